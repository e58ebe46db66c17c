/*
 * Maps the second-factor state's single field to and from JSON; the value stays text, so comparing
 * it with "true" is left to the caller.
 */
#include "business/sign/data/security_2fa_enable_entity.h"

namespace {

using E = Security2faEnableEntity;
constexpr EntityJson::Field<E> kFields[] = {EntityJson::field<&E::enabled>("Enabled")};

} // namespace

Security2faEnableEntity Security2faEnableEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void Security2faEnableEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
