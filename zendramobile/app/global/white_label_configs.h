#pragma once

#include "core/languages/multi_language.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

enum class WhiteLabel { zendra7, belmor };

// The broker edition's white-label record: one object of the shipped asset
// "assets/json/white_label.json", chosen by the asset's "run_as" id. Options
// are looked up per language first (an object under the language's short
// name, e.g. "zh_CN"), then at the top level. Before the record is loaded, and
// when no record matches, every lookup answers its default.
//
// The language of those lookups is the one it is made to follow: the run's
// configuration makes its own follow the configuration's interface language;
// one made alone follows English. A copy follows what its source follows; an
// assignment copies the record and keeps the language the target follows.
class WhiteLabelConfigs
{
public:
    WhiteLabelConfigs() = default;
    // Follows `language`, which outlives it.
    explicit WhiteLabelConfigs(const MultiLanguage &language)
        : m_language(&language)
    {}
    WhiteLabelConfigs(const WhiteLabelConfigs &) = default;
    WhiteLabelConfigs &operator=(const WhiteLabelConfigs &other);

    static constexpr const char *kAssetPath = ":/assets/json/white_label.json";

    WhiteLabel whiteLabel = WhiteLabel::belmor;
    int runAs = 1;
    std::optional<QString> wlHost;
    QVariantMap record;
    QString wlHomeLogoFormat = QStringLiteral("png");

    // Loads the asset and selects the record; does nothing once a record is held.
    // A missing or malformed asset is logged and leaves the record empty.
    void initCfg(const QString &assetPath = QString::fromLatin1(kAssetPath));
    // The same selection from the asset's JSON text.
    void initCfgFromJson(const QByteArray &assetJson);

    // The option for the current interface language, else the top-level one;
    // an invalid QVariant when the record has no top-level entry for the key.
    QVariant getOptionValueBy(const QString &key) const;
    // The option when it is text, else the translation of the key.
    QString getStringCfgBy(const QString &key) const;
    // The option when it is a boolean, else def.
    bool getBoolCfgBy(const QString &key, bool def = true) const;
    // The default interface language, e.g. {"zh_HK", {"zh", "HK"}}; "en_US" unless
    // "wl_language" names a language and a country.
    std::pair<QString, QStringList> getLanguage() const;
    // The English application name: folder name of the log file and the record store.
    QString getAppNameEnUs() const;
    bool displaySignInBgImage() const;
    bool poweredBy() const;

private:
    // The language the per-language options are read in; none: English.
    const MultiLanguage *m_language = nullptr;
};
