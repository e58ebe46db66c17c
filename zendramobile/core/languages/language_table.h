#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// One language table: text key -> text. Built once from its data file (a JSON
// object whose members are keys and whose values are texts, or null for a key
// whose text is not written yet) and never changed afterwards.
//
// A key with a null value is still held by the table, so the key sets can be
// checked, but it has no text: lookups treat it like a missing key and show
// the key itself.
class LanguageTable
{
public:
    LanguageTable() = default;

    // Reads a table from JSON text. Every problem (not JSON, not an object, a
    // key given twice, a value that is neither a text nor null) is appended to
    // problems; the table keeps what it could read, the first of repeated keys.
    static LanguageTable fromJson(const QByteArray &json, QStringList *problems = nullptr);
    // Reads the data file at path (normally a resource ":/assets/i18n/<name>.json").
    // Problems are logged and also appended to problems when given; a file that
    // cannot be read gives an empty table, so every lookup shows its key.
    static LanguageTable load(const QString &path, QStringList *problems = nullptr);
    // The table of the data file at path, read (as load() reads it) on the
    // first call that needs its keys or texts: a program shows one or two of
    // its languages, so the others are never read. Tables are read on the UI
    // thread only.
    static LanguageTable deferred(const QString &path);

    // Whether the table holds the key, with or without a text.
    bool contains(const QString &key) const { return read().m_held.contains(key); }
    // The key's text, or nullptr when the table lacks the key or has no text for it.
    const QString *find(const QString &key) const;
    // The key's text, or the key itself when there is none.
    QString textOrKey(const QString &key) const;

    // Every key held, in the order of the data file.
    const QStringList &keys() const { return read().m_keys; }
    qsizetype size() const { return read().m_keys.size(); }
    const QHash<QString, QString> &texts() const { return read().m_texts; }

private:
    // This table, its file read first when it was deferred.
    const LanguageTable &read() const
    {
        if (!m_deferredPath.isEmpty()) {
            readDeferred();
        }
        return *this;
    }
    void readDeferred() const;

    // Filled once; a deferred table fills them on its first use.
    mutable QStringList m_keys;
    mutable QSet<QString> m_held;
    mutable QHash<QString, QString> m_texts;
    // The data file of a deferred table not read yet.
    mutable QString m_deferredPath;
};
