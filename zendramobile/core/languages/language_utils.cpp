/*
 * Converts between the forms an interface language takes: the stored list of codes, the position
 * in the language list and the member of MultiLanguage. It also fills named placeholders and
 * changes the case of texts, for which exitUpperAndLowerLan() asks Message for the current
 * language. Of these functions, convert2LocallySupported() is the one that writes to the
 * preference store.
 */
#include "core/languages/language_utils.h"

#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"

#include <algorithm>

QString LanguageUtils::formatString(const QString &text, const NamedValues &values)
{
    if (values.isEmpty()) {
        return text;
    }
    QString formatted;
    formatted.reserve(text.size());
    qsizetype copiedUpTo = 0;
    qsizetype open = text.indexOf(QLatin1Char('{'));
    // Each pass replaces one placeholder or steps over one "{". copiedUpTo moves only on a
    // replacement, so skipped text is copied along with the next piece. With n = 7, "{a {n}" first
    // tries the name "a {n", finds no value, goes on from the inner "{" and gives "{a 7".
    while (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) {
            // Without a "}" after this "{", no later one can be closed either, so the rest is
            // plain text.
            break;
        }
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        // When a name is listed twice, the first entry wins.
        const auto value = std::find_if(values.cbegin(), values.cend(),
                                        [name](const auto &entry) { return entry.first == name; });
        if (value == values.cend()) {
            // Not ours, or a "{" of plain text: look again from the next character.
            open = text.indexOf(QLatin1Char('{'), open + 1);
            continue;
        }
        formatted += QStringView(text).mid(copiedUpTo, open - copiedUpTo);
        formatted += value->second;
        copiedUpTo = close + 1;
        open = text.indexOf(QLatin1Char('{'), copiedUpTo);
    }
    formatted += QStringView(text).mid(copiedUpTo);
    return formatted;
}

bool LanguageUtils::exitUpperAndLowerLan()
{
    switch (Message::instance().language()) {
    case MultiLanguage::enUS:
    case MultiLanguage::esES:
    case MultiLanguage::ptPT:
        return true;
    default:
        return false;
    }
}

QString LanguageUtils::upperEngLan(const QString &key)
{
    const QString text = Message::text(key);
    return exitUpperAndLowerLan() ? text.toUpper() : text;
}

QString LanguageUtils::lowerEngLan()
{
    const QString text = Message::text(QStringLiteral("behavior_type_threshold"));
    return exitUpperAndLowerLan() ? text.toLower() : text;
}

QString LanguageUtils::getSaveLanguageStr(const SpUtils &store)
{
    const std::optional<QStringList> stored = store.getListString(PreferenceKeys::language);
    if (!stored || stored->isEmpty()) {
        return {};
    }
    // value() gives an empty text for a missing element, so the stored list ["en"] becomes "en_",
    // which equals no member's short name.
    return stored->value(0) + QLatin1Char('_') + stored->value(1);
}

int LanguageUtils::indexOfSelectLanguage(const SpUtils &store)
{
    const QString saved = getSaveLanguageStr(store);
    for (const MultiLanguage language : MultiLanguage::values()) {
        // This compares short names directly instead of calling fromShortName(), whose fallback to
        // enUS would hide that nothing matched: a stored "en_GB" gives -1 here, not 0.
        if (language.shortName() == saved) {
            return language.index();
        }
    }
    return -1;
}

QString LanguageUtils::languageOfIndex(int position)
{
    return MultiLanguage::fromIndex(position).shortName();
}

QStringList LanguageUtils::getChooseLanguageList()
{
    QStringList names;
    for (const MultiLanguage language : MultiLanguage::values()) {
        names.append(language.displayName());
    }
    return names;
}

QStringList LanguageUtils::convert2LocallySupported(const std::optional<QStringList> &stored,
                                                    const QString &whiteLabel, SpUtils &store)
{
    if (stored && stored->size() >= 2) {
        const bool english = stored->at(0) == QLatin1String("en");
        // formLocale() answers enUS for a pair it does not know, so that answer means
        // "unsupported" unless the code is "en", which is why English is tested apart. ["fr",
        // "FR"] goes on to the white label, while ["en", "GB"] is kept as stored.
        if (english || MultiLanguage::formLocale(stored->at(0), stored->at(1)) != MultiLanguage::enUS) {
            return *stored;
        }
    }

    // As the white-label record reads it: a value without "_" means US English.
    const QString language = whiteLabel.contains(QLatin1Char('_')) ? whiteLabel : QStringLiteral("en_US");
    const QStringList parts = language.split(QLatin1Char('_'));
    if (parts.size() >= 2) {
        // Only the fallback is written; a stored list that was accepted above is returned without
        // touching the store.
        store.setListString(PreferenceKeys::language, parts);
        return parts;
    }
    return {QStringLiteral("en"), QStringLiteral("US")};
}
