/*
 * Maps a picker country to and from JSON through a single field table, so both directions share
 * the same keys, such as "d_code" for dCode; a new member needs a row there.
 */
#include "business/sign/data/country_and_regions_entity.h"

namespace {

using E = CountryAndRegionsEntity;
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::name>("name"),
    EntityJson::field<&E::img>("img"),
    EntityJson::field<&E::dCode>("d_code"),
};

} // namespace

CountryAndRegionsEntity CountryAndRegionsEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void CountryAndRegionsEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
