/*
 * Keeps the symbol list in a local box so that it can be read again later. Saving turns symbols
 * into records and replaces the box's content as a whole; loading reads the records back, sorts
 * them by index and turns them into symbols. Each operation looks up the box from the session anew
 * and gives an empty list or false when the box is not open.
 */
#include "business/trade/trade_cache_data_manager.h"

#include "core/storage/database_manager.h"
#include "core/storage/record_box.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <utility>

QList<CacheSymbolModel> TradeCacheDataManager::findAllModels(const Session &session)
{
    const std::shared_ptr<RecordBox> box = DatabaseManager::symbolListBox(session);
    if (!box || !box->isOpen()) {
        return {};
    }
    QList<CacheSymbolModel> records = box->values<CacheSymbolModel>();
    // values() can return fewer records than the box holds. A partial list would look like a
    // complete one to the caller, so none of it is used.
    if (records.size() != box->length()) {
        Log::e(QStringLiteral("symbol cache holds records that do not read back; treated as empty"));
        return {};
    }
    return records;
}

QCoro::Task<QList<SymbolPtr>> TradeCacheDataManager::loadSymbols(const Session &session)
{
    // A test may drop its signed-in state during the turn.
    const QPointer<const Session> held(&session);
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    // The session may be gone when the coroutine resumes, so from here on only held is used.
    co_await turn;
    if (!held) {
        co_return {};
    }
    QList<CacheSymbolModel> records = findAllModels(*held);
    // Records with equal indexes keep the order in which the box gave them.
    std::stable_sort(records.begin(), records.end(),
                     [](const CacheSymbolModel &a, const CacheSymbolModel &b) { return a.index < b.index; });
    QList<SymbolPtr> symbols;
    symbols.reserve(records.size());
    for (const CacheSymbolModel &record : std::as_const(records)) {
        symbols.append(record.toSymbol());
    }
    co_return symbols;
}

bool TradeCacheDataManager::replaceAll(const Session &session, const QList<CacheSymbolModel> &records)
{
    const std::shared_ptr<RecordBox> box = DatabaseManager::symbolListBox(session);
    if (!box || !box->isOpen()) {
        return false;
    }
    // Each record under its symbol name; a later record of the same name wins.
    QList<std::pair<QString, CacheSymbolModel>> keyed;
    keyed.reserve(records.size());
    for (const CacheSymbolModel &record : records) {
        keyed.append({record.sym, record});
    }
    // One transaction: a stop half-way leaves the previous list, not an empty box.
    return box->replaceAll(keyed);
}

bool TradeCacheDataManager::deleteAll(const Session &session)
{
    const std::shared_ptr<RecordBox> box = DatabaseManager::symbolListBox(session);
    return box && box->isOpen() && box->clear();
}

bool TradeCacheDataManager::saveSymbols(const Session &session, const QList<SymbolPtr> &symbols)
{
    // replaceAll() with no records would wipe the cached list, so an empty list is refused before
    // it gets there.
    if (symbols.isEmpty()) {
        return false;
    }
    QList<CacheSymbolModel> records;
    records.reserve(symbols.size());
    for (const SymbolPtr &symbol : symbols) {
        if (symbol) {
            records.append(CacheSymbolModel::fromSymbol(*symbol));
        }
    }
    return replaceAll(session, records);
}
