#pragma once

#include "business/common/back_office/about_info_entity.h"
#include "business/common/back_office/wl_settings.h"

// The back office's about record of a white label: the contact block, two
// logo addresses and the white-label settings. The contact block is read from
// "info" and written as "infoEntity"; nothing reads the written form back.
struct AboutEntity
{
    std::optional<AboutInfoEntity> infoEntity; // "info" (only from a JSON object)
    std::optional<QString> logo;               // "logo"
    std::optional<QString> powerByLogo;        // "powerByLogo"
    std::optional<WlSettings> wlSettings;      // "Settings" (only from a JSON object)

    static AboutEntity fromJson(const QVariantMap &json);
    // {"logo", "infoEntity", "powerByLogo", "Settings"} in this order, absent members as null.
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const AboutEntity &) const = default;
};
