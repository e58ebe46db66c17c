/*
 * Maps the code check's single field to and from JSON; the value stays text, so comparing it with
 * "true" is left to the caller.
 */
#include "business/sign/data/security_2fa_check_entity.h"

namespace {

using E = Security2faCheckEntity;
constexpr EntityJson::Field<E> kFields[] = {EntityJson::field<&E::result>("Result")};

} // namespace

Security2faCheckEntity Security2faCheckEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void Security2faCheckEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
