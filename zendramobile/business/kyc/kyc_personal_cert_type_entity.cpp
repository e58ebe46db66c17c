/*
 * Maps a certificate kind and its nested photo list to JSON and back with one table.
 */
#include "business/kyc/kyc_personal_cert_type_entity.h"

namespace {

using E = KycPersonalCertTypeEntity;
// isShowCertNo is a truth value and photos a list; the other members are texts.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::certType>("certType"),
    EntityJson::field<&E::certTypeCn>("certType_cn"),
    EntityJson::field<&E::certTypeHk>("certType_hk"),
    EntityJson::field<&E::isShowCertNo>("isShowCertNo"),
    EntityJson::field<&E::inputType>("inputType"),
    EntityJson::field<&E::certCode>("certCode"),
    EntityJson::field<&E::photos>("photos"),
};

} // namespace

// Callers must test the result before use: a "photos" holding a text gives none, while an absent
// one does not.
std::optional<KycPersonalCertTypeEntity> KycPersonalCertTypeEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::tryRead<E>(kFields, json, "KycPersonalCertTypeEntity");
}

void KycPersonalCertTypeEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
