#pragma once

#include "business/common/back_office/about_info_entity.h"
#include "business/common/back_office/wl_settings.h"
#include "business/sign/data/about_theme_entity.h"

#include <QMap>

class Session;

// The white-label information of an account's edition: contact blocks per
// language, logos per theme and the settings block. The trading server sends
// it as "WL_info" in its login reply; the raw object of the last reply that
// carried one is kept per selected host and its settings version is sent with
// the next login.
struct AboutNewEntity
{
    // Entries whose value was not a JSON object stand as none.
    using Languages = QMap<QString, std::optional<AboutInfoEntity>>;
    using Themes = QMap<QString, std::optional<AboutThemeEntity>>;

    std::optional<Languages> language;  // "language", keys as the server names its languages
    std::optional<Themes> theme;        // "theme"
    std::optional<WlSettings> settings; // "Settings"

    // None for an empty text, a text that is not a JSON object (logged) and an
    // empty object.
    static std::optional<AboutNewEntity> fromJsonStr(const QString &text);
    // A "language", "theme" or "Settings" that is not an object counts as absent.
    static AboutNewEntity fromJson(const QVariantMap &json);

    // {"language": {…} or null, "theme": {…} (an empty object when absent), "Settings": {…} or null}.
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    // The record `session` keeps for a selected host; none when nothing usable is stored.
    static std::optional<AboutNewEntity> loadStored(const Session &session, const QString &selectedHost);
    // Keeps the raw "WL_info" object of a login reply for a selected host in `session`.
    static bool storeRaw(Session &session, const QString &selectedHost, const QVariantMap &wlInfo);
    // The settings version of a record, 0 without record, settings or version.
    static qint64 settingsVersion(const std::optional<AboutNewEntity> &record);

    bool operator==(const AboutNewEntity &) const = default;
};
