/*
 * Maps the two texts of an upload reply to JSON and back through one table.
 */
#include "business/kyc/upload_img_entity.h"

namespace {

using E = UploadImgEntity;
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::url>("url"),
    EntityJson::field<&E::certUploadId>("cert_upload_id"),
};

} // namespace

// The result is not an optional, so callers check url and certUploadId themselves.
UploadImgEntity UploadImgEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void UploadImgEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
