/*
 * Keeps headers as name and value pairs in a list that is searched from the front, trading lookup
 * speed for a stable order. Writing goes through set(), which keeps names unique, so lookups can
 * stop at the first match.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Request headers in the order they were set. Names compare without regard to
// case; setting a name again overwrites its value in place.
class HttpHeaders
{
public:
    using Entry = std::pair<QString, QString>;

    void set(const QString &name, const QString &value)
    {
        // After "os" is stored, setting "OS" changes the value but keeps the first spelling and
        // position.
        for (Entry &entry : m_entries) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                entry.second = value;
                return;
            }
        }
        m_entries.append({name, value});
    }

    void remove(const QString &name)
    {
        m_entries.removeIf(
            [&](const Entry &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
    }

    std::optional<QString> value(const QString &name) const
    {
        for (const Entry &entry : m_entries) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                return entry.second;
            }
        }
        return std::nullopt;
    }

    // A header set to an empty value still counts as present; only value() returning nullopt means
    // absent.
    bool contains(const QString &name) const { return value(name).has_value(); }
    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<Entry> m_entries;
};
