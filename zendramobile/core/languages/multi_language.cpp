/*
 * Describes the nine interface languages through one constant table indexed by the member's value,
 * from which codes, short names, display names and data file paths are derived. Lookups by name or
 * position go through values() and fall back to enUS. message() ties a member to its text table,
 * while textDirection() asks Message for the current language.
 */
#include "core/languages/multi_language.h"

#include "core/languages/language_table.h"
#include "core/languages/message_utils.h"

namespace {

struct LanguageInfo
{
    const char *languageCode;
    const char *countryCode;
    const char *displayName; // UTF-8
};

// The rows must stand in the order of the enum, since index() is the subscript: swapping two would
// give each member the other's codes and data file. A row missing at the end would still compile
// and leave null pointers.
constexpr std::array<LanguageInfo, MultiLanguage::count> kLanguages{{
    {"en", "US", "English"},
    {"zh", "CN", "简体中文"},
    {"zh", "HK", "繁體中文"},
    {"ja", "JP", "日本語"},
    {"es", "ES", "Española"},
    {"pt", "PT", "Português"},
    {"th", "TH", "แบบไทย"},
    {"id", "ID", "Indonesia"},
    {"ar", "AE", "بالعربية"},
}};

} // namespace

const std::array<MultiLanguage, MultiLanguage::count> &MultiLanguage::values()
{
    static constexpr std::array<MultiLanguage, count> all{enUS, zhCN, zhHK, jaJP, esES,
                                                          ptPT, thTH, idID, arAE};
    return all;
}

QString MultiLanguage::languageCode() const
{
    return QString::fromLatin1(kLanguages[index()].languageCode);
}

QString MultiLanguage::countryCode() const
{
    return QString::fromLatin1(kLanguages[index()].countryCode);
}

QString MultiLanguage::shortName() const
{
    return languageCode() + QLatin1Char('_') + countryCode();
}

QString MultiLanguage::displayName() const
{
    return QString::fromUtf8(kLanguages[index()].displayName);
}

Qt::LayoutDirection MultiLanguage::layoutDirection() const
{
    return m_value == arAE ? Qt::RightToLeft : Qt::LeftToRight;
}

const LanguageTable &MultiLanguage::message() const
{
    // Each table reads its file when a text of it is first asked for: the
    // start-up registers all nine, but the program shows one or two.
    static const std::array<LanguageTable, count> tables = [] {
        std::array<LanguageTable, count> loaded;
        for (const MultiLanguage language : values()) {
            // deferred() only records the path, so filling the array opens no file.
            loaded[language.index()] = LanguageTable::deferred(
                QStringLiteral(":/assets/i18n/") + language.shortName() + QStringLiteral(".json"));
        }
        return loaded;
    }();
    // The array is static and filled once, so callers may keep references and pointers to its
    // tables.
    return tables[index()];
}

MultiLanguage MultiLanguage::fromShortName(QStringView shortName)
{
    for (const MultiLanguage language : values()) {
        // The comparison is exact and case-sensitive: "zh_cn" matches no member and ends as enUS.
        if (shortName == language.shortName()) {
            return language;
        }
    }
    return enUS;
}

MultiLanguage MultiLanguage::formLocale(QStringView languageCode, QStringView countryCode)
{
    // This shares the fallback of fromShortName(), so the result alone does not tell "en_US" from
    // an unknown pair.
    return fromShortName(languageCode.toString() + QLatin1Char('_') + countryCode.toString());
}

MultiLanguage MultiLanguage::fromIndex(int position)
{
    return position >= 0 && position < count ? values()[position] : MultiLanguage(enUS);
}

Qt::LayoutDirection MultiLanguage::textDirection()
{
    return Message::instance().layoutDirection();
}
