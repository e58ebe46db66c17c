#pragma once

#include "business/common/back_office/entity_json.h"

// One entry of the back office's address regions: names in several
// languages, codes and coordinates. The "any" members keep the JSON value as
// received; the writer puts "es_name" before "pt_name".
struct KycAddressEntity
{
    std::optional<QString> id;        // "id"
    std::optional<QString> pid;       // "pid"
    std::optional<QString> shortName; // "short_name"
    std::optional<QString> name;      // "name"
    QVariant mergerName;              // "merger_name"
    std::optional<QString> level;     // "level"
    std::optional<QString> enName;    // "en_name"
    std::optional<QString> twName;    // "tw_name"
    std::optional<QString> jaName;    // "ja_name"
    std::optional<QString> ptName;    // "pt_name"
    std::optional<QString> esName;    // "es_name"
    std::optional<QString> arName;    // "ar_name"
    QVariant phoneCode;               // "phone_code"
    QVariant zipCode;                 // "zip_code"
    QVariant first;                   // "first"
    QVariant lng;                     // "lng"
    QVariant lat;                     // "lat"
    QVariant areaCode;                // "area_code"
    std::optional<QString> code;      // "code"
    std::optional<QString> dCode;     // "d_code"

    static KycAddressEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycAddressEntity &) const = default;
};
