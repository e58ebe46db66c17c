/*
 * Converts one uploaded image with two tables, a longer one for reading and a shorter, differently
 * ordered one for writing.
 */
#include "business/kyc/kyc_image_history_entity.h"

namespace {

using E = KycImageHistoryEntity;
// Holds the one entry that the write table lacks, parentCertId.
constexpr EntityJson::Field<E> kReadFields[] = {
    EntityJson::field<&E::uploadId>("upload_id"),
    EntityJson::field<&E::url>("url"),
    EntityJson::field<&E::parentCertId>("parent_cert_id"),
    EntityJson::field<&E::createTime>("create_time"),
    EntityJson::field<&E::status>("status"),
    EntityJson::field<&E::title>("title"),
    EntityJson::field<&E::titleCn>("title_cn"),
    EntityJson::field<&E::titleHk>("title_hk"),
    EntityJson::field<&E::certType>("certType"),
    EntityJson::field<&E::certTypeCn>("certType_cn"),
    EntityJson::field<&E::certTypeHk>("certType_hk"),
    EntityJson::field<&E::certCode>("certCode"),
    EntityJson::field<&E::language>("language"),
};
// A round trip loses a value: an input with "parent_cert_id" of "3" sets parentCertId, but the
// text written from the entity lacks the key, so reading that text back gives an entity that
// compares unequal to the first. A new member that must survive both ways needs an entry in both
// tables.
constexpr EntityJson::Field<E> kWriteFields[] = {
    EntityJson::field<&E::uploadId>("upload_id"),     EntityJson::field<&E::url>("url"),
    EntityJson::field<&E::createTime>("create_time"), EntityJson::field<&E::status>("status"),
    EntityJson::field<&E::certType>("certType"),      EntityJson::field<&E::certTypeCn>("certType_cn"),
    EntityJson::field<&E::certTypeHk>("certType_hk"), EntityJson::field<&E::certCode>("certCode"),
    EntityJson::field<&E::language>("language"),      EntityJson::field<&E::title>("title"),
    EntityJson::field<&E::titleCn>("title_cn"),       EntityJson::field<&E::titleHk>("title_hk"),
};

} // namespace

KycImageHistoryEntity KycImageHistoryEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kReadFields, json);
}

void KycImageHistoryEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kWriteFields, *this, writer);
}
