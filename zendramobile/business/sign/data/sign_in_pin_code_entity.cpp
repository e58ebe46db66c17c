/*
 * Maps the PIN-code answer to and from JSON through one field table for both directions. The two
 * error texts are read as ordinary fields, so a caller has to look at them before treating the
 * code as sent.
 */
#include "business/sign/data/sign_in_pin_code_entity.h"

namespace {

using E = SignInPinCodeEntity;
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::result>("Result"),
    EntityJson::field<&E::phoneNumber>("PhoneNumber"),
    EntityJson::field<&E::emailAddress>("EmailAddress"),
    EntityJson::field<&E::emailError>("EmailError"),
    EntityJson::field<&E::smsError>("SmsError"),
};

} // namespace

SignInPinCodeEntity SignInPinCodeEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void SignInPinCodeEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
