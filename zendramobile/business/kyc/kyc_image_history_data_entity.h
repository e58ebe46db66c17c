#pragma once

#include "business/kyc/kyc_image_history_entity.h"

// The uploaded images of one kind of certificate.
struct KycImageHistoryDataEntity
{
    std::optional<QString> certType;
    std::optional<QString> certTypeCn;
    std::optional<QString> certTypeHk;
    std::optional<QString> certCode;
    std::optional<QString> language;
    std::optional<QString> id;
    std::optional<QList<KycImageHistoryEntity>> photos;

    // None (logged) when "photos" is present but not a list.
    static std::optional<KycImageHistoryDataEntity> fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycImageHistoryDataEntity &) const = default;
};
