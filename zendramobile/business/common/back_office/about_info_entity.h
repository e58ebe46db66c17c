#pragma once

#include "business/common/back_office/entity_json.h"

// The broker's contact block. Read from the server's keys ("Company",
// "Website", "Contact_Email", "PhoneNumber", "Address", "Copyright") and
// written with its own ("company", "website", "email", "phone", "address",
// "desc"), so the written form does not read back.
struct AboutInfoEntity
{
    std::optional<QString> company;
    std::optional<QString> website;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> desc; // the notice line (copyright)

    static AboutInfoEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const AboutInfoEntity &) const = default;
};
