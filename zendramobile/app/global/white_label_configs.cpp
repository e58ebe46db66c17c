/*
 * Picks one JSON object out of the asset and answers typed options from it. initCfg reads the file
 * and initCfgFromJson selects the record; the text and boolean getters then go through
 * getOptionValueBy, which prefers the value of the followed language. An empty record doubles as
 * the "not loaded" state, so a failed load can be tried again, while a held record is not replaced
 * by another load. getLanguage and getAppNameEnUs read the record directly, so their answers do
 * not follow the interface language.
 */
#include "app/global/white_label_configs.h"

#include "core/languages/language_table.h"
#include "core/languages/local_strings.h"
#include "core/languages/message_utils.h"
#include "core/utils/log_utils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kAppNameKey = QStringLiteral("wl_app_name");

bool isText(const QVariant &value)
{
    // QVariant::toString() would also turn numbers and booleans into text, so the stored type is
    // checked instead.
    return value.metaType().id() == QMetaType::QString;
}

} // namespace

// Leaves out m_language, which in an AppConfigs points at that object's own language field;
// copying it would tie the target to the source's configuration and could dangle once that is
// gone.
WhiteLabelConfigs &WhiteLabelConfigs::operator=(const WhiteLabelConfigs &other)
{
    whiteLabel = other.whiteLabel;
    runAs = other.runAs;
    wlHost = other.wlHost;
    record = other.record;
    wlHomeLogoFormat = other.wlHomeLogoFormat;
    return *this;
}

void WhiteLabelConfigs::initCfg(const QString &assetPath)
{
    if (!record.isEmpty()) {
        return;
    }
    QFile asset(assetPath);
    if (!asset.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("white label: cannot read ") + assetPath, asset.errorString());
        return;
    }
    initCfgFromJson(asset.readAll());
}

void WhiteLabelConfigs::initCfgFromJson(const QByteArray &assetJson)
{
    if (!record.isEmpty()) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(assetJson, &error);
    if (!document.isObject()) {
        Log::e(QStringLiteral("white label: the asset is not a JSON object"), error.errorString());
        return;
    }
    const QJsonObject asset = document.object();
    // toInteger() answers 0 for 2.5, so the comparison below fails and runAs stays; 2.0 passes as
    // 2.
    if (const QJsonValue runAsValue = asset.value(QStringLiteral("run_as")); !runAsValue.isUndefined()) {
        // Only a whole number selects a record; anything else keeps the built-in id.
        if (runAsValue.isDouble() && runAsValue.toDouble() == double(runAsValue.toInteger())) {
            runAs = int(runAsValue.toInteger());
        } else {
            Log::e(QStringLiteral("white label: \"run_as\" is not an integer"));
        }
    }
    const QJsonArray records = asset.value(QStringLiteral("RECORDS")).toArray();
    QJsonObject chosen;
    for (const QJsonValue &entry : records) {
        // Entries that are not objects are skipped; of several matches the last one wins.
        if (entry.isObject() && entry.toObject().value(QStringLiteral("id")).isDouble() &&
            entry.toObject().value(QStringLiteral("id")).toDouble() == runAs) {
            chosen = entry.toObject();
        }
    }
    // A matching entry holds at least its id, so an empty object means that none matched.
    if (chosen.isEmpty()) {
        Log::e(QStringLiteral("white label: no record with the id %1").arg(runAs));
        return;
    }
    record = chosen.toVariantMap();
    if (const QJsonValue format = chosen.value(QStringLiteral("wl_home_logo_format")); format.isString()) {
        wlHomeLogoFormat = format.toString();
    }
    if (const QJsonValue host = chosen.value(QStringLiteral("wl_host")); host.isString()) {
        wlHost = host.toString();
    }
}

QVariant WhiteLabelConfigs::getOptionValueBy(const QString &key) const
{
    // The top-level entry decides whether the option exists: a key found only under "zh_CN" still
    // gives an invalid QVariant. With "x" at the top and "y" under "zh_CN", that language reads
    // "y" and one without its own entry reads "x".
    const auto topLevel = record.constFind(key);
    if (topLevel == record.constEnd()) {
        return {};
    }
    const QVariant perLanguage =
        record.value((m_language ? *m_language : MultiLanguage(MultiLanguage::enUS)).shortName());
    if (perLanguage.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap values = perLanguage.toMap();
        if (const auto localized = values.constFind(key); localized != values.constEnd()) {
            return *localized;
        }
    }
    return *topLevel;
}

QString WhiteLabelConfigs::getStringCfgBy(const QString &key) const
{
    const QVariant value = getOptionValueBy(key);
    return isText(value) ? value.toString() : Message::text(key);
}

bool WhiteLabelConfigs::getBoolCfgBy(const QString &key, bool def) const
{
    const QVariant value = getOptionValueBy(key);
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : def;
}

std::pair<QString, QStringList> WhiteLabelConfigs::getLanguage() const
{
    QString language;
    const QVariant value = record.value(QStringLiteral("wl_language"));
    if (isText(value)) {
        // "zh-HK" becomes "zh_HK"; the list ["zh", "HK"] below is joined to the same text.
        language = value.toString().replace(QLatin1Char('-'), QLatin1Char('_'));
    } else if (value.metaType().id() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &item : value.toList()) {
            if (isText(item)) {
                parts << item.toString();
            }
        }
        language = parts.join(QLatin1Char('_'));
    }
    // A bare "zh" names no country and falls back too, as does a missing entry.
    if (!language.contains(QLatin1Char('_'))) {
        language = QStringLiteral("en_US");
    }
    return {language, language.split(QLatin1Char('_'))};
}

QString WhiteLabelConfigs::getAppNameEnUs() const
{
    // Read from "en_US" whatever the interface language, so the folder name stays the same when
    // the language changes.
    const QVariant fromRecord = record.value(QStringLiteral("en_US")).toMap().value(kAppNameKey);
    if (isText(fromRecord) && !fromRecord.toString().isEmpty()) {
        return fromRecord.toString();
    }
    const QString *english = LocalEnsString::enMap().find(kAppNameKey);
    return english ? *english : QString();
}

bool WhiteLabelConfigs::displaySignInBgImage() const
{
    // The default is passed because getBoolCfgBy would otherwise answer true for a missing option.
    return getBoolCfgBy(QStringLiteral("wl_display_signin_bg_image"), false);
}

bool WhiteLabelConfigs::poweredBy() const
{
    return getBoolCfgBy(QStringLiteral("powered_by"), false);
}
