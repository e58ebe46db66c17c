#pragma once

#include <QList>
#include <QString>

#include <utility>

// Listeners kept under text keys in registration order, so that a view can
// remove its own listener when it goes away. Adding under a key already taken
// replaces that listener and keeps its place.
template<class Fn>
class KeyedListeners
{
public:
    void add(const QString &key, Fn listener)
    {
        for (auto &entry : m_entries) {
            if (entry.first == key) {
                entry.second = std::move(listener);
                return;
            }
        }
        m_entries.append({key, std::move(listener)});
    }

    void remove(const QString &key)
    {
        m_entries.removeIf([&key](const auto &entry) { return entry.first == key; });
    }

    void clear() { m_entries.clear(); }
    bool contains(const QString &key) const
    {
        for (const auto &entry : m_entries) {
            if (entry.first == key) {
                return true;
            }
        }
        return false;
    }
    int size() const { return int(m_entries.size()); }

    // Calls every listener in registration order. A listener may add or remove
    // listeners while it runs: the call goes to those registered when it began,
    // except those removed meanwhile.
    template<class... Args>
    void notify(const Args &...args) const
    {
        const QList<std::pair<QString, Fn>> snapshot = m_entries;
        for (const auto &entry : snapshot) {
            if (contains(entry.first) && entry.second) {
                entry.second(args...);
            }
        }
    }

private:
    QList<std::pair<QString, Fn>> m_entries;
};
