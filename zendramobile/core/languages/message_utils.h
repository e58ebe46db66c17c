#pragma once

#include "core/languages/multi_language.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class LanguageTable;

// The translations of the interface and the current language.
//
// Views take every text from here by key and re-read their texts when
// languageChanged() is emitted, so a language switch needs no restart. Setting
// the locale also sets the application's layout direction (right to left for
// Arabic), which widgets follow by themselves.
//
// Lookup of a key in the locale L_C:
//   1. the table registered as "L_C", when it has a text for the key;
//   2. else the table registered last for the language code L ("zh" is the
//      traditional-Chinese table), when it has a text for the key;
//   3. else the key itself.
class Message : public QObject
{
    Q_OBJECT
public:
    // Short name -> table, in registration order.
    using Translations = QList<std::pair<QString, const LanguageTable *>>;

    static Message &instance();
    // Tests only: back to "en_US" and left to right, and no language-used listener.
    static void resetForTest();

    // The nine tables under their short names, in member order.
    static Translations keys();

    // Changes the locale; emits languageChanged() when it differs from the
    // current one and applies the direction of its language to the GUI
    // application (so set it once the application object exists).
    void setLocale(const QString &languageCode, const QString &countryCode);
    QString languageCode() const { return m_languageCode; }
    QString countryCode() const { return m_countryCode; }
    // The member named by the locale (enUS when it names none, e.g. "en_GB").
    MultiLanguage language() const { return m_language; }
    Qt::LayoutDirection layoutDirection() const { return m_language.layoutDirection(); }

    // The language in force as the run's configuration keeps it, in
    // `inForce` with its text direction in `direction` (the configuration's
    // fields): makes `language` the one in force, its text direction the
    // interface's, and tells the language-used listener (the views' loading
    // overlay). Setting the language already in force does nothing.
    void useLanguage(MultiLanguage language, MultiLanguage &inForce, DirectionMode &direction);
    void setLanguageUsedListener(std::function<void(MultiLanguage)> listener);

    // The text of a key in the current locale.
    static QString text(const QString &key);
    // The same with every "%s" filled by position (see fillArguments).
    static QString text(const QString &key, const QStringList &arguments);
    // The text of a key in a given locale, whatever the current one is.
    static QString textIn(const QString &key, const QString &languageCode, const QString &countryCode);
    // The lookup rule over any set of translations.
    static QString resolve(const Translations &translations, const QString &key, const QString &languageCode,
                           const QString &countryCode);

    // Replaces the "%s" of text one after another by the arguments, first argument
    // first. Surplus arguments change nothing; surplus "%s" stay. An argument is
    // inserted as it stands: a "%s" inside it is never filled.
    static QString fillArguments(const QString &text, const QStringList &arguments);

Q_SIGNALS:
    void languageChanged();
    void layoutDirectionChanged(Qt::LayoutDirection direction);

private:
    Message() = default;

    static void applyLayoutDirection(Qt::LayoutDirection direction);

    QString m_languageCode = QStringLiteral("en");
    QString m_countryCode = QStringLiteral("US");
    MultiLanguage m_language = MultiLanguage::enUS;
    // The tables of rules 1 and 2 for the current locale; null when there is none.
    const LanguageTable *m_exactTable = nullptr;
    const LanguageTable *m_groupTable = nullptr;
    bool m_tablesResolved = false;
    std::function<void(MultiLanguage)> m_languageUsedListener;

    void resolveTables();
};
