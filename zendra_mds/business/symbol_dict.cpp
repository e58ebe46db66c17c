/*
 * Keeps shared symbols in three indexes: by name, by full name and by the UTF-8 bytes of the name.
 * add writes to all three and clear empties them together. The UTF-8 index is a hash table with
 * linear probing, where insertUtf8 and findSymByUtf8Name must walk the same slots from the same
 * hash.
 */
#include "zendra_mds/business/symbol_dict.h"

#include <algorithm>
#include <utility>

void SymbolDict::add(const SymbolPtr &symbol)
{
    if (!symbol) {
        return;
    }
    m_byName.insert(symbol->sym, symbol);
    insertUtf8(symbol->sym.toStdString(), symbol);
    // The key is computed now, so secType, subType and sym must be final before a symbol is added.
    m_byFullName.insert(symbol->fullName(), symbol);
}

SymbolPtr SymbolDict::findSymByName(const QString &sym) const
{
    return m_byName.value(sym);
}

void SymbolDict::insertUtf8(std::string name, const SymbolPtr &symbol)
{
    // Grows before the table would pass half full: the 33rd name turns 64 slots into 128. The size
    // stays a power of two, which the mask needs, and re-inserting into the doubled table cannot
    // trigger another growth.
    if ((m_utf8Count + 1) * 2 > m_byUtf8Name.size()) {
        std::vector<Utf8Entry> old = std::exchange(m_byUtf8Name, {});
        m_byUtf8Name.resize(std::max<size_t>(64, old.size() * 2));
        m_utf8Count = 0;
        for (Utf8Entry &entry : old) {
            if (entry.symbol) {
                insertUtf8(std::move(entry.name), entry.symbol);
            }
        }
    }
    const quint64 hash = utf8Hash(name);
    const size_t mask = m_byUtf8Name.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Utf8Entry &entry = m_byUtf8Name[i];
        if (!entry.symbol) {
            entry = {hash, std::move(name), symbol};
            ++m_utf8Count;
            return;
        }
        if (entry.hash == hash && entry.name == name) {
            entry.symbol = symbol;
            return;
        }
    }
}

SymbolPtr SymbolDict::findSymByUtf8Name(std::string_view sym) const
{
    if (m_byUtf8Name.empty()) {
        return {};
    }
    const quint64 hash = utf8Hash(sym);
    const size_t mask = m_byUtf8Name.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Utf8Entry &entry = m_byUtf8Name[i];
        // A free slot ends the search. Entries are not removed singly and half the table stays
        // free, so the loop terminates.
        if (!entry.symbol) {
            return {};
        }
        if (entry.hash == hash && entry.name == sym) {
            return entry.symbol;
        }
    }
}

SymbolPtr SymbolDict::findSymByFullName(const QString &fullName) const
{
    return m_byFullName.value(fullName);
}

SymbolPtr SymbolDict::findBySecTypeAndName(const QString &secType, const QString &sym) const
{
    // The key has no subtype, so a symbol stored as "CFD.Indices.US30" is missed here and found by
    // its plain name below.
    if (SymbolPtr symbol = findSymByFullName(Symbol::makeFullName(secType, QString(), sym))) {
        return symbol;
    }
    return findSymByName(sym);
}

QList<SymbolPtr> SymbolDict::allSymbols() const
{
    return m_byName.values();
}

QList<SymbolPtr> SymbolDict::symbolsByFullName() const
{
    return m_byFullName.values();
}

void SymbolDict::clear()
{
    m_byName.clear();
    m_byFullName.clear();
    m_byUtf8Name.clear();
    m_utf8Count = 0;
}
