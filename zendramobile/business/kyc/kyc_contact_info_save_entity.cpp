/*
 * Turns the contact record into JSON and back from one table of member and key pairs, so reading
 * and writing use the same keys.
 */
#include "business/kyc/kyc_contact_info_save_entity.h"

namespace {

using E = KycContactInfoSaveEntity;
// An entry ties a member to its JSON key, and the spelling counts: telphoneCode goes under
// "telphone_code", exactly as written here. A member added to the struct is neither read nor
// written until it has an entry, though the defaulted comparison takes it in at once.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::country>("country"),
    EntityJson::field<&E::city>("city"),
    EntityJson::field<&E::state>("state"),
    EntityJson::field<&E::countryCode>("country_code"),
    EntityJson::field<&E::cityCode>("city_code"),
    EntityJson::field<&E::stateCode>("state_code"),
    EntityJson::field<&E::preCountry>("pre_country"),
    EntityJson::field<&E::preCity>("pre_city"),
    EntityJson::field<&E::preState>("pre_state"),
    EntityJson::field<&E::preCountryCode>("pre_country_code"),
    EntityJson::field<&E::preCityCode>("pre_city_code"),
    EntityJson::field<&E::preStateCode>("pre_state_code"),
    EntityJson::field<&E::postcode>("postcode"),
    EntityJson::field<&E::prePostcode>("pre_postcode"),
    EntityJson::field<&E::yearCurrentAddress>("year_current_address"),
    EntityJson::field<&E::monthCurrentAddress>("month_current_address"),
    EntityJson::field<&E::telphoneCode>("telphone_code"),
    EntityJson::field<&E::telphoneNum>("telphone_num"),
    EntityJson::field<&E::email>("email"),
    EntityJson::field<&E::addressCertUploadId>("address_cert_upload_id"),
    EntityJson::field<&E::account>("account"),
    EntityJson::field<&E::address>("address"),
    EntityJson::field<&E::preAddress>("pre_address"),
};

} // namespace

// Gives back a plain entity, not an optional, since no member here is a list that could make the
// input unusable.
KycContactInfoSaveEntity KycContactInfoSaveEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void KycContactInfoSaveEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
