/*
 * Maps one requested photo to JSON and back with a single table for both directions.
 */
#include "business/kyc/kyc_personal_cert_type_photos.h"

namespace {

using E = KycPersonalCertTypePhotos;
// selectType is a whole number, the rest are texts. The language suffix takes an underscore in the
// key, so titleCn goes under "title_cn", while "selectType" and "imageUrl" keep the member's
// spelling.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::title>("title"),
    EntityJson::field<&E::titleCn>("title_cn"),
    EntityJson::field<&E::titleHk>("title_hk"),
    EntityJson::field<&E::prompt>("prompt"),
    EntityJson::field<&E::promptCn>("prompt_cn"),
    EntityJson::field<&E::promptHk>("prompt_hk"),
    EntityJson::field<&E::selectType>("selectType"),
    EntityJson::field<&E::detail>("detail"),
    EntityJson::field<&E::detailCn>("detail_cn"),
    EntityJson::field<&E::detailHk>("detail_hk"),
    EntityJson::field<&E::imageUrl>("imageUrl"),
};

} // namespace

KycPersonalCertTypePhotos KycPersonalCertTypePhotos::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void KycPersonalCertTypePhotos::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
