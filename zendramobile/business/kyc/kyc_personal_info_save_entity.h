#pragma once

#include "business/common/back_office/entity_json.h"

// The client's personal information. Every member is a text, read and written under its key.
struct KycPersonalInfoSaveEntity
{
    std::optional<QString> id;                         // "id"
    std::optional<QString> firstName;                  // "first_name"
    std::optional<QString> middleName;                 // "middle_name"
    std::optional<QString> lastName;                   // "last_name"
    std::optional<QString> dateOfBirth;                // "date_of_birth"
    std::optional<QString> gender;                     // "gender"
    std::optional<QString> citizenship;                // "citizenship"
    std::optional<QString> citizenshipCode;            // "citizenship_code"
    std::optional<QString> idInformationCode;          // "id_information_code"
    std::optional<QString> idNumber;                   // "id_number"
    std::optional<QString> countryOfResidence;         // "country_of_residence"
    std::optional<QString> employmentStatus;           // "employment_status"
    std::optional<QString> employmentIndustry;         // "employment_industry"
    std::optional<QString> occupation;                 // "occupation"
    std::optional<QString> previousEmploymentIndustry; // "previous_employment_industry"
    std::optional<QString> previousOccupation;         // "previous_occupation"
    std::optional<QString> taxCountry;                 // "tax_country"
    std::optional<QString> taxCountryCode;             // "tax_country_code"
    std::optional<QString> taxInformation;             // "tax_information"
    std::optional<QString> account;                    // "account"

    static KycPersonalInfoSaveEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycPersonalInfoSaveEntity &) const = default;
};
