/*
 * Stores the entries in a list, in insertion order, with a hash from each key to its index in that
 * list. Lookups go through the hash to the list, while iteration and comparison use the list
 * alone. The indexes stay right because entries are not removed singly: clear() empties both
 * together.
 */
#pragma once

#include <QHash>
#include <QList>

#include <utility>

// A map that keeps its keys in insertion order. Putting an existing key
// replaces its value in place; removing is not needed by its users.
template<typename Key, typename Value>
class OrderedMap
{
public:
    // Inserting a=1, b=2, a=3 leaves (a,3), (b,2): the second a keeps position 0.
    void insert(const Key &key, const Value &value)
    {
        const auto it = m_positions.constFind(key);
        if (it != m_positions.cend()) {
            m_entries[*it].second = value;
            return;
        }
        // The size before the append is the index the new entry will get, so these two lines must
        // keep their order.
        m_positions.insert(key, m_entries.size());
        m_entries.append({key, value});
    }

    bool contains(const Key &key) const { return m_positions.contains(key); }

    // Pointer to the stored value, or nullptr.
    const Value *find(const Key &key) const
    {
        // The pointer leads into the list, so a later insert() or clear() can leave it dangling.
        const auto it = m_positions.constFind(key);
        return it == m_positions.cend() ? nullptr : &m_entries.at(*it).second;
    }
    Value *find(const Key &key)
    {
        const auto it = m_positions.constFind(key);
        return it == m_positions.cend() ? nullptr : &m_entries[*it].second;
    }

    Value value(const Key &key, const Value &fallback = Value()) const
    {
        // Returns a copy, which outlives later changes to the map. A stored value equal to the
        // fallback looks the same as a missing key; contains() tells them apart.
        const Value *stored = find(key);
        return stored ? *stored : fallback;
    }

    QList<Key> keys() const
    {
        QList<Key> result;
        result.reserve(m_entries.size());
        for (const auto &entry : m_entries) {
            result.append(entry.first);
        }
        return result;
    }

    QList<Value> values() const
    {
        QList<Value> result;
        result.reserve(m_entries.size());
        for (const auto &entry : m_entries) {
            result.append(entry.second);
        }
        return result;
    }

    const QList<std::pair<Key, Value>> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    void clear()
    {
        m_positions.clear();
        m_entries.clear();
    }

    // Order counts: the same pairs inserted in another order compare unequal. The positions follow
    // from the entries and need no comparison.
    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    QHash<Key, qsizetype> m_positions;
    QList<std::pair<Key, Value>> m_entries;
};
