/*
 * Converts the contact block from and to JSON, with one table of keys for reading and another for
 * writing.
 */
#include "business/common/back_office/about_info_entity.h"

namespace {

using E = AboutInfoEntity;
constexpr EntityJson::Field<E> kReadFields[] = {
    EntityJson::field<&E::company>("Company"),     EntityJson::field<&E::website>("Website"),
    EntityJson::field<&E::email>("Contact_Email"), EntityJson::field<&E::phone>("PhoneNumber"),
    EntityJson::field<&E::address>("Address"),     EntityJson::field<&E::desc>("Copyright"),
};
constexpr EntityJson::Field<E> kWriteFields[] = {
    EntityJson::field<&E::company>("company"), EntityJson::field<&E::website>("website"),
    EntityJson::field<&E::email>("email"),     EntityJson::field<&E::phone>("phone"),
    EntityJson::field<&E::address>("address"), EntityJson::field<&E::desc>("desc"),
};

} // namespace

AboutInfoEntity AboutInfoEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kReadFields, json);
}

void AboutInfoEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kWriteFields, *this, writer);
}
