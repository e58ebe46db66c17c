#pragma once

#include "business/common/back_office/entity_json.h"

// One photo that a kind of identity certificate asks for; texts in three
// languages (plain, "_cn", "_hk").
struct KycPersonalCertTypePhotos
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> titleCn;
    std::optional<QString> titleHk;
    std::optional<QString> prompt;
    std::optional<QString> promptCn;
    std::optional<QString> promptHk;
    std::optional<qint64> selectType;
    std::optional<QString> detail;
    std::optional<QString> detailCn;
    std::optional<QString> detailHk;
    std::optional<QString> imageUrl;

    static KycPersonalCertTypePhotos fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycPersonalCertTypePhotos &) const = default;
};
