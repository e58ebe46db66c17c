#pragma once

#include "business/common/back_office/entity_json.h"

// The logos of one theme of the white-label information (image addresses).
struct AboutThemeEntity
{
    std::optional<QString> logo;        // "Logo"
    std::optional<QString> powerByLogo; // "PowerByLogo"

    static AboutThemeEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const AboutThemeEntity &) const = default;
};
