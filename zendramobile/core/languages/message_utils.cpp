/*
 * Holds the current locale and answers text lookups for it. text() asks the single instance, which
 * picks up to two tables for the locale and keeps their pointers until setLocale() marks them
 * stale; textIn() and resolve() follow the same lookup for a given locale without that cache.
 * setLocale() updates its state before it emits a signal, so slots already read the new language.
 * useLanguage() changes the caller's configuration fields and calls the listener, but leaves the
 * locale alone.
 */
#include "core/languages/message_utils.h"

#include "core/languages/language_table.h"

#include <QGuiApplication>

namespace {

// Made by the first call of instance() and never deleted, so references to it stay valid to the
// end of the process.
Message *s_instance = nullptr;

const Message::Translations &registeredTranslations()
{
    // Built once. The table pointers in it stay valid because the tables live in a static array
    // inside MultiLanguage::message().
    static const Message::Translations registered = Message::keys();
    return registered;
}

QString languageCodeOf(const QString &shortName)
{
    return shortName.section(QLatin1Char('_'), 0, 0);
}

// The tables of rules 1 and 2 for one locale.
std::pair<const LanguageTable *, const LanguageTable *>
tablesFor(const Message::Translations &translations, const QString &languageCode, const QString &countryCode)
{
    const QString shortName = languageCode + QLatin1Char('_') + countryCode;
    const LanguageTable *exact = nullptr;
    const LanguageTable *group = nullptr;
    // The loop has to run to the end, as the last match counts. With the nine tables, "zh_CN"
    // gives zhCN as exact and zhHK as group, while "zh_TW" gives no exact table and zhHK as group.
    for (const auto &[name, table] : translations) {
        // As in a map, a table registered later under the same name replaces the
        // earlier one; so does a later table of the same language code.
        if (name == shortName) {
            exact = table;
        }
        if (languageCodeOf(name) == languageCode) {
            group = table;
        }
    }
    return {exact, group};
}

QString lookUp(const LanguageTable *exact, const LanguageTable *group, const QString &key)
{
    if (exact) {
        // find() gives null for a key held without a text as well, so such a key moves on to the
        // group table.
        if (const QString *text = exact->find(key)) {
            return *text;
        }
    }
    if (group) {
        if (const QString *text = group->find(key)) {
            return *text;
        }
    }
    return key;
}

} // namespace

Message &Message::instance()
{
    if (!s_instance) {
        s_instance = new Message;
    }
    return *s_instance;
}

void Message::resetForTest()
{
    // setLocale() returns early when the locale is already "en_US", so the listener has to be
    // cleared separately.
    instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
    instance().m_languageUsedListener = nullptr;
}

Message::Translations Message::keys()
{
    Translations translations;
    for (const MultiLanguage language : MultiLanguage::values()) {
        translations.append({language.shortName(), &language.message()});
    }
    return translations;
}

void Message::setLocale(const QString &languageCode, const QString &countryCode)
{
    if (languageCode == m_languageCode && countryCode == m_countryCode) {
        return;
    }
    // Taken before m_language changes, because layoutDirection() reads that member.
    const Qt::LayoutDirection before = layoutDirection();
    m_languageCode = languageCode;
    m_countryCode = countryCode;
    m_language = MultiLanguage::formLocale(languageCode, countryCode);
    // The next text() picks the tables again. Were this set after the signals, views that re-read
    // their texts in a slot would still get the old language.
    m_tablesResolved = false;

    const Qt::LayoutDirection after = layoutDirection();
    if (after != before) {
        applyLayoutDirection(after);
        // Sent before languageChanged(), so slots of that signal find the direction already
        // switched.
        Q_EMIT layoutDirectionChanged(after);
    }
    Q_EMIT languageChanged();
}

void Message::useLanguage(MultiLanguage language, MultiLanguage &inForce, DirectionMode &direction)
{
    if (inForce == language) {
        return;
    }
    // Both fields are written before the listener runs, so it finds the new state, and a repeated
    // call with the same language from inside it returns at once.
    inForce = language;
    direction = language.layoutDirection() == Qt::RightToLeft ? DirectionMode::dRTL : DirectionMode::dLTR;
    if (m_languageUsedListener) {
        m_languageUsedListener(language);
    }
}

void Message::setLanguageUsedListener(std::function<void(MultiLanguage)> listener)
{
    m_languageUsedListener = std::move(listener);
}

void Message::applyLayoutDirection(Qt::LayoutDirection direction)
{
    // Programs and tests without a GUI application only keep the direction here.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setLayoutDirection(direction);
    }
}

void Message::resolveTables()
{
    if (m_tablesResolved) {
        return;
    }
    // Either pointer may be null, for a locale without a table of its own or an unknown language
    // code; lookUp() then skips that step.
    std::tie(m_exactTable, m_groupTable) = tablesFor(registeredTranslations(), m_languageCode, m_countryCode);
    m_tablesResolved = true;
}

QString Message::text(const QString &key)
{
    Message &message = instance();
    message.resolveTables();
    return lookUp(message.m_exactTable, message.m_groupTable, key);
}

QString Message::text(const QString &key, const QStringList &arguments)
{
    return fillArguments(text(key), arguments);
}

QString Message::textIn(const QString &key, const QString &languageCode, const QString &countryCode)
{
    return resolve(registeredTranslations(), key, languageCode, countryCode);
}

QString Message::resolve(const Translations &translations, const QString &key, const QString &languageCode,
                         const QString &countryCode)
{
    const auto [exact, group] = tablesFor(translations, languageCode, countryCode);
    return lookUp(exact, group, key);
}

QString Message::fillArguments(const QString &text, const QStringList &arguments)
{
    static const QString placeholder = QStringLiteral("%s");
    QString filled;
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        // The search runs over the original text, never over the filled one. "%s of %s" with the
        // single argument "3" gives "3 of %s".
        const qsizetype at = text.indexOf(placeholder, from);
        if (at < 0) {
            break;
        }
        filled += QStringView(text).mid(from, at - from);
        filled += argument;
        from = at + placeholder.size();
    }
    // A replacement moves from by at least the two characters of "%s", so 0 means that nothing was
    // replaced.
    if (from == 0) {
        return text;
    }
    filled += QStringView(text).mid(from);
    return filled;
}
