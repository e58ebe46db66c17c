#pragma once

#include "business/common/back_office/entity_json.h"

// The "data" of the second-factor code check; "true" means the code was accepted.
struct Security2faCheckEntity
{
    std::optional<QString> result; // "Result"

    static Security2faCheckEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const Security2faCheckEntity &) const = default;
};
