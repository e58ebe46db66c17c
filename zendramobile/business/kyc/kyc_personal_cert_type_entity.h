#pragma once

#include "business/kyc/kyc_personal_cert_type_photos.h"

// One kind of identity certificate with the photos it asks for.
struct KycPersonalCertTypeEntity
{
    std::optional<QString> id;
    std::optional<QString> certType;
    std::optional<QString> certTypeCn;
    std::optional<QString> certTypeHk;
    std::optional<bool> isShowCertNo;
    std::optional<QString> inputType;
    std::optional<QString> certCode;
    std::optional<QList<KycPersonalCertTypePhotos>> photos;

    // None (logged) when "photos" is present but not a list.
    static std::optional<KycPersonalCertTypeEntity> fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycPersonalCertTypeEntity &) const = default;
};
