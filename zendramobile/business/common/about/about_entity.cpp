/*
 * Converts the about record from and to JSON through two field tables, each pairing a member with
 * its key.
 */
#include "business/common/about/about_entity.h"

namespace {

using E = AboutEntity;
constexpr EntityJson::Field<E> kReadFields[] = {
    EntityJson::field<&E::infoEntity>("info"),
    EntityJson::field<&E::logo>("logo"),
    EntityJson::field<&E::powerByLogo>("powerByLogo"),
    EntityJson::field<&E::wlSettings>("Settings"),
};
// A separate table is needed because infoEntity changes its key between reading and writing; a new
// member needs a row in both.
constexpr EntityJson::Field<E> kWriteFields[] = {
    EntityJson::field<&E::logo>("logo"),
    EntityJson::field<&E::infoEntity>("infoEntity"),
    EntityJson::field<&E::powerByLogo>("powerByLogo"),
    EntityJson::field<&E::wlSettings>("Settings"),
};

} // namespace

AboutEntity AboutEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kReadFields, json);
}

void AboutEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kWriteFields, *this, writer);
}
