/*
 * Reads and writes one certificate kind with its nested list of images through a single table.
 */
#include "business/kyc/kyc_image_history_data_entity.h"

namespace {

using E = KycImageHistoryDataEntity;
// The keys mix two styles, as in "certCode" and "certType_cn", so they can't be derived from the
// member names by one rule.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::certType>("certType"),      EntityJson::field<&E::certTypeCn>("certType_cn"),
    EntityJson::field<&E::certTypeHk>("certType_hk"), EntityJson::field<&E::certCode>("certCode"),
    EntityJson::field<&E::language>("language"),      EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::photos>("photos"),
};

} // namespace

// A missing "photos" is no reason for failure; a text or an object in its place is.
std::optional<KycImageHistoryDataEntity> KycImageHistoryDataEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::tryRead<E>(kFields, json, "KycImageHistoryDataEntity");
}

void KycImageHistoryDataEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
