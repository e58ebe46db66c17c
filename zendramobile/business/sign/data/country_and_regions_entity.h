#pragma once

#include "business/common/back_office/entity_json.h"

// One country of a country picker.
struct CountryAndRegionsEntity
{
    std::optional<QString> name;  // "name"
    std::optional<QString> img;   // "img", the flag image address
    std::optional<QString> dCode; // "d_code", the dialling code

    static CountryAndRegionsEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const CountryAndRegionsEntity &) const = default;
};
