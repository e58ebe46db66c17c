/*
 * Turns white-label JSON into a typed record and back, and moves its text in and out of the
 * session store. Stored text runs through loadStored, fromJsonStr and fromJson, where the three
 * blocks are read independently, so one malformed block does not cost the others. Saving goes
 * around the record: storeRaw writes the server's object itself, so keys the record has no member
 * for are not dropped.
 */
#include "business/sign/data/about_new_entity.h"

#include "core/network/json_variant.h"
#include "core/storage/session.h"

namespace {

// Gives none for a value that is not an object, but an empty map for an empty object, so absent
// and empty stay distinct. With {"en": {}, "fr": 5} both keys are kept, and "fr" stands as none.
template<class R>
std::optional<QMap<QString, std::optional<R>>> readEntries(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    QMap<QString, std::optional<R>> entries;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        entries.insert(it.key(), EntityJson::Value<std::optional<R>>::read(it.value()));
    }
    return entries;
}

// Entries come out in QMap's sorted key order, not in the order the server sent them.
template<class R>
void writeEntries(JsonWriter &writer, const QMap<QString, std::optional<R>> &entries)
{
    writer.beginObject();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        writer.key(it.key().toStdString());
        EntityJson::Value<std::optional<R>>::write(writer, it.value());
    }
    writer.endObject();
}

} // namespace

std::optional<AboutNewEntity> AboutNewEntity::fromJsonStr(const QString &text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString error;
    const std::optional<QVariant> json = JsonVariant::parse(text, &error);
    // The presence test has to come first because the type test dereferences `json`. A text such
    // as "[1]" parses but is a list, so it ends here too.
    if (!json || json->typeId() != QMetaType::QVariantMap) {
        Log::e(QStringLiteral("AboutNewEntity: the stored white-label information is not a JSON object"),
               error);
        return std::nullopt;
    }
    const QVariantMap object = json->toMap();
    // An empty object means no record, yet it is well-formed, so nothing is logged for it.
    if (object.isEmpty()) {
        return std::nullopt;
    }
    return fromJson(object);
}

AboutNewEntity AboutNewEntity::fromJson(const QVariantMap &json)
{
    AboutNewEntity entity;
    // A missing key yields an invalid QVariant, which fails the type test in readEntries and so
    // becomes none without a separate check.
    entity.language = readEntries<AboutInfoEntity>(json.value(QStringLiteral("language")));
    entity.theme = readEntries<AboutThemeEntity>(json.value(QStringLiteral("theme")));
    entity.settings =
        EntityJson::Value<std::optional<WlSettings>>::read(json.value(QStringLiteral("Settings")));
    return entity;
}

void AboutNewEntity::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    writer.key("language");
    if (language) {
        writeEntries(writer, *language);
    } else {
        writer.null();
    }
    // Unlike "language", an absent "theme" is written as an empty object.
    writer.key("theme");
    writeEntries(writer, theme.value_or(Themes()));
    writer.key("Settings");
    EntityJson::Value<std::optional<WlSettings>>::write(writer, settings);
    writer.endObject();
}

std::optional<AboutNewEntity> AboutNewEntity::loadStored(const Session &session, const QString &selectedHost)
{
    return fromJsonStr(session.loadWLInfo(selectedHost));
}

bool AboutNewEntity::storeRaw(Session &session, const QString &selectedHost, const QVariantMap &wlInfo)
{
    return session.saveWLInfo(selectedHost, QString::fromUtf8(JsonVariant::write(wlInfo)));
}

qint64 AboutNewEntity::settingsVersion(const std::optional<AboutNewEntity> &record)
{
    if (!record || !record->settings) {
        return 0;
    }
    return record->settings->version.value_or(0);
}
