#pragma once

#include "zendra_mds/business/symbol.h"
#include "zendra_mds/util/ordered_map.h"

#include <QList>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The symbols of one trading-server session, by name and by full name, both
// in the order the server listed them. A later symbol with an equal key
// replaces the earlier one in its place. Lookups of unknown names answer
// nullptr. Cleared only with the client object; a new symbol list adds to it.
class SymbolDict
{
public:
    void _add(const SymbolPtr &symbol);

    SymbolPtr findSymByName(const QString &sym) const;
    // findSymByName for a name as the UTF-8 bytes of a message, without
    // building a QString (the quote path looks up one name per message).
    SymbolPtr findSymByUtf8Name(std::string_view sym) const;
    SymbolPtr findSymByFullName(const QString &fullName) const;
    // Native records name their symbol by "secType" text and sym: the full
    // name first, then the plain name.
    SymbolPtr findBySecTypeAndName(const QString &secType, const QString &sym) const;

    // A new list of the symbols by name, in insertion order.
    QList<SymbolPtr> allSymbols() const;
    QList<SymbolPtr> symbolsByFullName() const;
    qsizetype size() const { return m_byName.size(); }
    bool isEmpty() const { return m_byName.isEmpty(); }

    void clear();

private:
    // FNV-1a: names are a few bytes, where it beats the library's hash.
    static quint64 utf8Hash(std::string_view text)
    {
        quint64 hash = 14695981039346656037ull;
        for (const char ch : text) {
            hash = (hash ^ uchar(ch)) * 1099511628211ull;
        }
        return hash ^ (hash >> 32);
    }
    void insertUtf8(std::string name, const SymbolPtr &symbol);

    OrderedMap<QString, SymbolPtr> m_byName;
    OrderedMap<QString, SymbolPtr> m_byFullName;
    // The same entries as m_byName, keyed by the UTF-8 bytes of the name: one
    // array, open addressing, at most half full, so the quote path's lookup
    // reads one entry (or a neighbour) and short names sit inside it. An
    // entry fills one cache line, so a lookup touches one line, not two.
    struct alignas(64) Utf8Entry
    {
        quint64 hash = 0;
        std::string name;
        SymbolPtr symbol; // none: a free entry
    };
    std::vector<Utf8Entry> m_byUtf8Name;
    size_t m_utf8Count = 0;
};
