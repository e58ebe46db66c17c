#pragma once

#include "business/common/back_office/entity_json.h"

// The client's bank information. Every member is a text, read and written under its key.
struct KycBankInfoSaveEntity
{
    std::optional<QString> id;                // "id"
    std::optional<QString> bankName;          // "bank_name"
    std::optional<QString> swiftCode;         // "swift_code"
    std::optional<QString> bankAccountNumber; // "bank_account_number"
    std::optional<QString> bankAccountName;   // "bank_account_name"
    std::optional<QString> country;           // "country"
    std::optional<QString> countryCode;       // "country_code"
    std::optional<QString> city;              // "city"
    std::optional<QString> cityCode;          // "city_code"
    std::optional<QString> state;             // "state"
    std::optional<QString> stateCode;         // "state_code"
    std::optional<QString> bankAddress;       // "bank_address"
    std::optional<QString> bankCertUploadId;  // "bank_cert_upload_id"
    std::optional<QString> account;           // "account"

    static KycBankInfoSaveEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycBankInfoSaveEntity &) const = default;
};
