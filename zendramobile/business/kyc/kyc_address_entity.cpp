/*
 * Converts an address region between JSON and its struct by means of two field tables, each
 * pairing a member with its JSON key. Reading walks one table and writing the other; both cover
 * the same 20 members and differ only in the order of two names.
 */
#include "business/kyc/kyc_address_entity.h"

namespace {

using E = KycAddressEntity;
// A new member needs an entry in both tables: missing here it is not filled from JSON, missing
// below it is not written.
constexpr EntityJson::Field<E> kReadFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::pid>("pid"),
    EntityJson::field<&E::shortName>("short_name"),
    EntityJson::field<&E::name>("name"),
    EntityJson::field<&E::mergerName>("merger_name"),
    EntityJson::field<&E::level>("level"),
    EntityJson::field<&E::enName>("en_name"),
    EntityJson::field<&E::twName>("tw_name"),
    EntityJson::field<&E::jaName>("ja_name"),
    EntityJson::field<&E::ptName>("pt_name"),
    EntityJson::field<&E::esName>("es_name"),
    EntityJson::field<&E::arName>("ar_name"),
    EntityJson::field<&E::phoneCode>("phone_code"),
    EntityJson::field<&E::zipCode>("zip_code"),
    EntityJson::field<&E::first>("first"),
    EntityJson::field<&E::lng>("lng"),
    EntityJson::field<&E::lat>("lat"),
    EntityJson::field<&E::areaCode>("area_code"),
    EntityJson::field<&E::code>("code"),
    EntityJson::field<&E::dCode>("d_code"),
};
// Kept apart from the read table only for its order, with Spanish before Portuguese. Merging the
// two would change the order of the written keys.
constexpr EntityJson::Field<E> kWriteFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::pid>("pid"),
    EntityJson::field<&E::shortName>("short_name"),
    EntityJson::field<&E::name>("name"),
    EntityJson::field<&E::mergerName>("merger_name"),
    EntityJson::field<&E::level>("level"),
    EntityJson::field<&E::enName>("en_name"),
    EntityJson::field<&E::twName>("tw_name"),
    EntityJson::field<&E::jaName>("ja_name"),
    EntityJson::field<&E::esName>("es_name"),
    EntityJson::field<&E::ptName>("pt_name"),
    EntityJson::field<&E::arName>("ar_name"),
    EntityJson::field<&E::phoneCode>("phone_code"),
    EntityJson::field<&E::zipCode>("zip_code"),
    EntityJson::field<&E::first>("first"),
    EntityJson::field<&E::lng>("lng"),
    EntityJson::field<&E::lat>("lat"),
    EntityJson::field<&E::areaCode>("area_code"),
    EntityJson::field<&E::code>("code"),
    EntityJson::field<&E::dCode>("d_code"),
};

} // namespace

// Builds the entity from the read table's keys; other keys in the map have no member to go to.
KycAddressEntity KycAddressEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kReadFields, json);
}

void KycAddressEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kWriteFields, *this, writer);
}
