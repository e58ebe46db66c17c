#pragma once

#include "zendra_mds/business/symbol.h"
#include "zendra_mds/util/ordered_map.h"

#include <QList>
#include <QString>

#include <cstring>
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
    void add(const SymbolPtr &symbol);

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
    // Names are a few bytes: read eight (or four) at a time, the last word
    // overlapping the one before it, and mix each in with one multiplication,
    // instead of a multiplication per byte.
    static quint64 utf8Hash(std::string_view text)
    {
        constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;
        const char *bytes = text.data();
        const size_t size = text.size();
        quint64 hash = size * kMix;
        const auto mix = [&hash](quint64 word) {
            hash = (hash ^ word) * kMix;
            hash ^= hash >> 29;
        };
        if (size >= 8) {
            for (size_t at = 0; at + 8 < size; at += 8) {
                mix(load<quint64>(bytes + at));
            }
            mix(load<quint64>(bytes + size - 8));
        } else if (size >= 4) {
            mix(quint64(load<quint32>(bytes)) << 32 | load<quint32>(bytes + size - 4));
        } else if (size > 0) {
            mix(quint64(uchar(bytes[0])) << 16 | quint64(uchar(bytes[size / 2])) << 8 |
                uchar(bytes[size - 1]));
        }
        return hash ^ (hash >> 32);
    }
    template<typename Word>
    static Word load(const char *at)
    {
        Word word;
        std::memcpy(&word, at, sizeof word);
        return word;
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
