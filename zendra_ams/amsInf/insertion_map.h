#pragma once

#include <QHash>
#include <QList>

#include <utility>

// A map that keeps its keys in insertion order and can drop keys: the pools
// list orders, tickets and accounts in the order the server reported them.
// Putting an existing key replaces its value in place.
template<typename Key, typename Value>
class InsertionMap
{
public:
    void insert(const Key &key, const Value &value)
    {
        auto it = m_values.find(key);
        if (it != m_values.end()) {
            *it = value;
            return;
        }
        m_keys.append(key);
        m_values.insert(key, value);
    }

    // True when the key was held.
    bool remove(const Key &key)
    {
        if (!m_values.remove(key)) {
            return false;
        }
        m_keys.removeOne(key);
        return true;
    }

    bool contains(const Key &key) const { return m_values.contains(key); }
    const Value *find(const Key &key) const
    {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? nullptr : &*it;
    }
    Value *find(const Key &key)
    {
        const auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &*it;
    }
    Value value(const Key &key, const Value &fallback = Value()) const
    {
        const Value *stored = find(key);
        return stored ? *stored : fallback;
    }

    const QList<Key> &keys() const { return m_keys; }
    QList<Value> values() const
    {
        QList<Value> result;
        result.reserve(m_keys.size());
        for (const Key &key : m_keys) {
            result.append(m_values.value(key));
        }
        return result;
    }
    // Calls f(key, value) in insertion order; f must not add or remove keys.
    template<typename F>
    void forEach(F &&f) const
    {
        for (const Key &key : m_keys) {
            f(key, *m_values.constFind(key));
        }
    }
    template<typename F>
    void forEach(F &&f)
    {
        for (const Key &key : m_keys) {
            f(key, *m_values.find(key));
        }
    }

    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    void clear()
    {
        m_keys.clear();
        m_values.clear();
    }

private:
    QList<Key> m_keys;
    QHash<Key, Value> m_values;
};
