#pragma once

#include "business/common/back_office/entity_json.h"

// One uploaded certificate image. The writer leaves "parent_cert_id" out and
// puts the titles last; an "id" of the input is not a member.
struct KycImageHistoryEntity
{
    std::optional<QString> uploadId;     // "upload_id"
    std::optional<QString> url;          // "url"
    std::optional<QString> parentCertId; // "parent_cert_id", read only
    std::optional<QString> createTime;   // "create_time"
    std::optional<QString> status;       // "status"
    std::optional<QString> title;        // "title"
    std::optional<QString> titleCn;      // "title_cn"
    std::optional<QString> titleHk;      // "title_hk"
    std::optional<QString> certType;     // "certType"
    std::optional<QString> certTypeCn;   // "certType_cn"
    std::optional<QString> certTypeHk;   // "certType_hk"
    std::optional<QString> certCode;     // "certCode"
    std::optional<QString> language;     // "language"

    static KycImageHistoryEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const KycImageHistoryEntity &) const = default;
};
