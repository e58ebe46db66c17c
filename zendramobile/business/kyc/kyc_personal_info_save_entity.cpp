/*
 * Carries the personal record between its struct and JSON, with one table serving both directions.
 */
#include "business/kyc/kyc_personal_info_save_entity.h"

namespace {

using E = KycPersonalInfoSaveEntity;
// The keys are the member names in lower case with underscores, so previousEmploymentIndustry goes
// under "previous_employment_industry". dateOfBirth stays a text and is not turned into a date, so
// its format is the one the input or the caller gave it.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::firstName>("first_name"),
    EntityJson::field<&E::middleName>("middle_name"),
    EntityJson::field<&E::lastName>("last_name"),
    EntityJson::field<&E::dateOfBirth>("date_of_birth"),
    EntityJson::field<&E::gender>("gender"),
    EntityJson::field<&E::citizenship>("citizenship"),
    EntityJson::field<&E::citizenshipCode>("citizenship_code"),
    EntityJson::field<&E::idInformationCode>("id_information_code"),
    EntityJson::field<&E::idNumber>("id_number"),
    EntityJson::field<&E::countryOfResidence>("country_of_residence"),
    EntityJson::field<&E::employmentStatus>("employment_status"),
    EntityJson::field<&E::employmentIndustry>("employment_industry"),
    EntityJson::field<&E::occupation>("occupation"),
    EntityJson::field<&E::previousEmploymentIndustry>("previous_employment_industry"),
    EntityJson::field<&E::previousOccupation>("previous_occupation"),
    EntityJson::field<&E::taxCountry>("tax_country"),
    EntityJson::field<&E::taxCountryCode>("tax_country_code"),
    EntityJson::field<&E::taxInformation>("tax_information"),
    EntityJson::field<&E::account>("account"),
};

} // namespace

// Builds a new entity from the map alone, so nothing of an earlier entity carries over into the
// result.
KycPersonalInfoSaveEntity KycPersonalInfoSaveEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void KycPersonalInfoSaveEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
