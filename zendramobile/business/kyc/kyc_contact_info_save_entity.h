#pragma once

#include "business/common/back_office/entity_json.h"

// The client's contact information: the current and the previous address. Every member is a text, read and
// written under its key.
struct KycContactInfoSaveEntity
{
    std::optional<QString> id;                  // "id"
    std::optional<QString> country;             // "country"
    std::optional<QString> city;                // "city"
    std::optional<QString> state;               // "state"
    std::optional<QString> countryCode;         // "country_code"
    std::optional<QString> cityCode;            // "city_code"
    std::optional<QString> stateCode;           // "state_code"
    std::optional<QString> preCountry;          // "pre_country"
    std::optional<QString> preCity;             // "pre_city"
    std::optional<QString> preState;            // "pre_state"
    std::optional<QString> preCountryCode;      // "pre_country_code"
    std::optional<QString> preCityCode;         // "pre_city_code"
    std::optional<QString> preStateCode;        // "pre_state_code"
    std::optional<QString> postcode;            // "postcode"
    std::optional<QString> prePostcode;         // "pre_postcode"
    std::optional<QString> yearCurrentAddress;  // "year_current_address"
    std::optional<QString> monthCurrentAddress; // "month_current_address"
    std::optional<QString> telphoneCode;        // "telphone_code"
    std::optional<QString> telphoneNum;         // "telphone_num"
    std::optional<QString> email;               // "email"
    std::optional<QString> addressCertUploadId; // "address_cert_upload_id"
    std::optional<QString> account;             // "account"
    std::optional<QString> address;             // "address"
    std::optional<QString> preAddress;          // "pre_address"

    static KycContactInfoSaveEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycContactInfoSaveEntity &) const = default;
};
