#pragma once

#include "business/common/back_office/entity_json.h"

// The "data" of the second-factor state answer; "true" means the account
// needs a second factor (a JSON true reads as the text "true").
struct Security2faEnableEntity
{
    std::optional<QString> enabled; // "Enabled"

    static Security2faEnableEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const Security2faEnableEntity &) const = default;
};
