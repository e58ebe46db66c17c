#pragma once

#include "business/common/back_office/entity_json.h"

// The "data" of the back office's answer to the PIN-code request. A non-empty
// emailError or smsError means the code could not be sent.
struct SignInPinCodeEntity
{
    std::optional<QString> result;       // "Result"
    std::optional<QString> phoneNumber;  // "PhoneNumber"
    std::optional<QString> emailAddress; // "EmailAddress"
    std::optional<QString> emailError;   // "EmailError"
    std::optional<QString> smsError;     // "SmsError"

    static SignInPinCodeEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const SignInPinCodeEntity &) const = default;
};
