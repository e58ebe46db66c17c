/*
 * Maps a theme's logos to and from JSON through a single field table, so both directions share the
 * same keys; a new member needs a row there.
 */
#include "business/sign/data/about_theme_entity.h"

namespace {

using E = AboutThemeEntity;
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::logo>("Logo"),
    EntityJson::field<&E::powerByLogo>("PowerByLogo"),
};

} // namespace

AboutThemeEntity AboutThemeEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void AboutThemeEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
