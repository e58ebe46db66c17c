/*
 * Maps the sign-up request to and from JSON with one table per direction, because the invitation
 * code has a different key in each. Text written by toJson therefore loses that code when read
 * back through fromJson.
 */
#include "business/sign/data/sign_up_req_entity.h"

namespace {

using E = SignUpReqEntity;
constexpr EntityJson::Field<E> kReadFields[] = {
    EntityJson::field<&E::username>("username"), EntityJson::field<&E::password>("password"),
    EntityJson::field<&E::phone>("phone"),       EntityJson::field<&E::email>("email"),
    EntityJson::field<&E::country>("country"),   EntityJson::field<&E::invitationCode>("invitationcode"),
};
// The extra `true` on the last row is what leaves the invitation code out when it is absent. A new
// member needs a row in both tables.
constexpr EntityJson::Field<E> kWriteFields[] = {
    EntityJson::field<&E::username>("username"), EntityJson::field<&E::password>("password"),
    EntityJson::field<&E::phone>("phone"),       EntityJson::field<&E::email>("email"),
    EntityJson::field<&E::country>("country"),   EntityJson::field<&E::invitationCode>("invitation", true),
};

} // namespace

SignUpReqEntity SignUpReqEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kReadFields, json);
}

void SignUpReqEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kWriteFields, *this, writer);
}
