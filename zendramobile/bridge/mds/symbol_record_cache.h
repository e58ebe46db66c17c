#pragma once

#include "zendra_mds/business/symbol.h"

#include <cstddef>
#include <vector>

// A value per symbol record, found through the record's place in its
// dictionary: a quote's handler reads one entry instead of hashing the name.
// An entry holds its record, so that address is never another symbol's; a
// record of another (or a newer) dictionary at the same place is told apart
// by its address and finds nothing. Records without a place, or beyond the
// first 65,536, are not kept: their handlers go by name.
//
//   if (const bool *watched = cache.find(quote.symbol.get())) ...
//   else cache.keep(quote.symbol, m_names.contains(quote.symbol->sym));
template<typename T>
class SymbolRecordCache
{
public:
    static constexpr int kPlaces = 1 << 16;

    // The value kept for `record`, or nullptr.
    const T *find(const Symbol *record) const
    {
        if (!record || record->index < 0 || size_t(record->index) >= m_entries.size()) {
            return nullptr;
        }
        const Entry &entry = m_entries[size_t(record->index)];
        return entry.record.get() == record ? &entry.value : nullptr;
    }

    // Keeps `value` for the record, in place of what its place held.
    void keep(const SymbolPtr &record, T value)
    {
        if (!record || record->index < 0 || record->index >= kPlaces) {
            return;
        }
        const size_t place = size_t(record->index);
        if (place >= m_entries.size()) {
            m_entries.resize(place + 1);
        }
        m_entries[place] = Entry{record, std::move(value)};
    }

    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        SymbolPtr record;
        T value{};
    };
    std::vector<Entry> m_entries;
};
