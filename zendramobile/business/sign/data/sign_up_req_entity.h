#pragma once

#include "business/common/back_office/entity_json.h"

// The sign-up request. The invitation code is read from "invitationcode" and
// written as "invitation", and only when it is present.
struct SignUpReqEntity
{
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> country;
    std::optional<QString> invitationCode;

    static SignUpReqEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const SignUpReqEntity &) const = default;
};
