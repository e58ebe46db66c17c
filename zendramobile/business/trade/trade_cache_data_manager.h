#pragma once

#include "business/trade/cache_symbol_model.h"

#include <QList>

#include <qcoro/qcorotask.h>

class Session;

// The symbol cache: the last symbol dictionary of the shown account in its
// own box of the record store (DatabaseManager::symbolListBox, one box per
// login and white-label host), so the tabs can be drawn before the server
// answers. Every operation opens the box of the account `session` shows at
// the time of the call (the state outlives the call); a box that cannot be opened reads as empty and takes no
// writes.
class TradeCacheDataManager
{
public:
    // Every record of the box, in no set order. A box with any record that
    // does not read back (another layout, damage) counts as empty.
    static QList<CacheSymbolModel> findAllModels(const Session &session);
    // The records in index order, as symbols; after one turn of the event
    // loop, like every read the lists wait for.
    static QCoro::Task<QList<SymbolPtr>> loadSymbols(const Session &session);
    // Empties the box and puts the records, each under its symbol name (a later
    // record of the same name wins), in one transaction.
    static bool replaceAll(const Session &session, const QList<CacheSymbolModel> &records);
    static bool deleteAll(const Session &session);
    // replaceAll of the symbols' records; an empty list leaves the box alone.
    static bool saveSymbols(const Session &session, const QList<SymbolPtr> &symbols);
};
