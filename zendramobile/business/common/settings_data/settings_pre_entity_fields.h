#pragma once

#include "business/common/settings_data/settings_pre_entity.h"
#include "generated/json/json_convert.h"
#include "zendra_mds/util/json_writer.h"

#include "core/utils/log_utils.h"

#include <span>
#include <string_view>

// The key tables of the preference records drive reading, listing and writing,
// so a key's place in the JSON object is stated exactly once.
namespace SettingsPreFields {

template<class Entity>
struct Entry
{
    std::string_view key;
    SettingsPreEntity::Field Entity::*field;
};

inline QString keyText(std::string_view key)
{
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

template<class Entity>
Entity read(std::span<const Entry<Entity>> table, const QVariantMap &json)
{
    Entity entity;
    for (const Entry<Entity> &entry : table) {
        entity.*entry.field = JsonConvert::instance().convert<QString>(json.value(keyText(entry.key)));
    }
    return entity;
}

template<class Entity>
SettingsPreEntity::Members members(std::span<const Entry<Entity>> table, const Entity &entity)
{
    SettingsPreEntity::Members out;
    out.reserve(qsizetype(table.size()));
    for (const Entry<Entity> &entry : table) {
        out.append({keyText(entry.key), entity.*entry.field});
    }
    return out;
}

template<class Entity>
QByteArray write(std::span<const Entry<Entity>> table, const Entity &entity)
{
    JsonWriter writer;
    writer.beginObject();
    for (const Entry<Entity> &entry : table) {
        writer.key(entry.key);
        if (const SettingsPreEntity::Field &value = entity.*entry.field) {
            writer.string(QStringView(*value));
        } else {
            writer.null();
        }
    }
    writer.endObject();
    const JsonText text = writer.finish();
    if (!text.ok()) {
        // Only texts and nulls are written, so this is a fault of ours; say so
        // rather than send a broken record.
        Log::e(QStringLiteral("account preferences: ") + text.error);
        return QByteArrayLiteral("{}");
    }
    return text.text;
}

} // namespace SettingsPreFields
