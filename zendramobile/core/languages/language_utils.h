#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class SpUtils;

// Ties the language tables to the interface languages: casing of composed
// texts, named placeholders, and the conversions between the stored
// preference "language" ([language code, country code]), list positions and
// the members of MultiLanguage. Reads the current language from Message.
class LanguageUtils
{
public:
    // Name -> value, replaced in this order.
    using NamedValues = QList<std::pair<QString, QString>>;

    // Replaces every "{name}" of the text by its value. Names that the text
    // does not hold change nothing; "{name}" without a value stays. A value is
    // inserted as it stands: a "{name}" inside it is never replaced.
    static QString formatString(const QString &text, const NamedValues &values);

    // Whether the current language changes the case of composed texts and joins
    // them with a space (English, Spanish, Portuguese).
    static bool exitUpperAndLowerLan();
    // The text of the key, upper-cased in those languages.
    static QString upperEngLan(const QString &key);
    // The text of "behavior_type_threshold", lower-cased in those languages.
    static QString lowerEngLan();

    // The language stored in `store` as "en_US" (a missing element counts as
    // the empty text); "" when nothing is stored.
    static QString getSaveLanguageStr(const SpUtils &store);
    // The list position of the language stored in `store`; -1 when it names
    // none of the nine.
    static int indexOfSelectLanguage(const SpUtils &store);
    // The short name of the member at a list position; "en_US" for a position
    // outside the nine (also for -1).
    static QString languageOfIndex(int position);
    // The display names of the nine languages, in list order.
    static QStringList getChooseLanguageList();

    // The language to start with, from the stored list: the stored list itself
    // when it starts with "en" or names a member other than enUS; otherwise
    // the white label's default language `whiteLabel` as "en_US" (the text of
    // WhiteLabelConfigs::getLanguage; empty when it names none), which is then
    // stored in `store` as the preference "language"; ["en", "US"] when
    // nothing gives two parts.
    static QStringList convert2LocallySupported(const std::optional<QStringList> &stored,
                                                const QString &whiteLabel, SpUtils &store);
};
