#pragma once

#include "business/common/back_office/entity_json.h"

// The reply to an image upload. Every member is a text, read and written under its key.
struct UploadImgEntity
{
    std::optional<QString> url;          // "url"
    std::optional<QString> certUploadId; // "cert_upload_id"

    static UploadImgEntity fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const UploadImgEntity &) const = default;
};
