/*
 * Converts the bank details between JSON and their struct. One table of 14 member and key pairs
 * serves both directions, so the two cannot drift apart.
 */
#include "business/kyc/kyc_bank_info_save_entity.h"

namespace {

using E = KycBankInfoSaveEntity;
// A member added to the struct is neither read nor written until it has an entry here.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::bankName>("bank_name"),
    EntityJson::field<&E::swiftCode>("swift_code"),
    EntityJson::field<&E::bankAccountNumber>("bank_account_number"),
    EntityJson::field<&E::bankAccountName>("bank_account_name"),
    EntityJson::field<&E::country>("country"),
    EntityJson::field<&E::countryCode>("country_code"),
    EntityJson::field<&E::city>("city"),
    EntityJson::field<&E::cityCode>("city_code"),
    EntityJson::field<&E::state>("state"),
    EntityJson::field<&E::stateCode>("state_code"),
    EntityJson::field<&E::bankAddress>("bank_address"),
    EntityJson::field<&E::bankCertUploadId>("bank_cert_upload_id"),
    EntityJson::field<&E::account>("account"),
};

} // namespace

KycBankInfoSaveEntity KycBankInfoSaveEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

// Uses the same table as fromJson, so each key read is also one that is written.
void KycBankInfoSaveEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
