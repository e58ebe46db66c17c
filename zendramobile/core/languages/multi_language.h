#pragma once

#include <QString>
#include <QStringView>
#include <Qt>

#include <array>

class LanguageTable;

// The text direction of the interface as the run's configuration keeps it.
enum class DirectionMode { na, dLTR, dRTL };

// The nine interface languages. The member order is fixed: every language list
// of the interface follows it, and a list position is the member's index.
class MultiLanguage
{
public:
    enum Value : int { enUS, zhCN, zhHK, jaJP, esES, ptPT, thTH, idID, arAE };
    static constexpr int count = 9;

    constexpr MultiLanguage(Value value = enUS)
        : m_value(value)
    {}
    constexpr operator Value() const { return m_value; }
    constexpr int index() const { return int(m_value); }

    static const std::array<MultiLanguage, count> &values();

    QString languageCode() const;
    QString countryCode() const;
    // languageCode "_" countryCode, e.g. "en_US"; also the name of the member's data file.
    QString shortName() const;
    // The language's own name, shown as it stands in every interface language.
    QString displayName() const;
    // Right to left for Arabic only.
    Qt::LayoutDirection layoutDirection() const;

    // The member's text table, read from its data file on first use.
    const LanguageTable &message() const;

    // The first member whose short name equals the text; enUS when none does.
    static MultiLanguage fromShortName(QStringView shortName);
    static MultiLanguage formLocale(QStringView languageCode, QStringView countryCode);
    // The member at a list position; enUS for a position outside the nine, so a
    // position of -1 ("matches none") never indexes past the list.
    static MultiLanguage fromIndex(int position);

    // The interface's current text direction (follows the current language).
    static Qt::LayoutDirection textDirection();

private:
    Value m_value;
};
