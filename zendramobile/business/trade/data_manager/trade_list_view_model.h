#pragma once

#include "business/trade/data/trade_list_model.h"
#include "core/models/throttle.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/symbol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The account's symbol lists: turns the trading server's symbol dictionary
// and the account's symbol-list JSON into the market-watch tabs, one list of
// tabs in use (the shown symbols, favourites tab in front) and one of tabs
// holding the hidden symbols. It places every model into symbolMap(),
// subscribes the level-1 quotes of the shown, favourite and account-currency
// symbols, and feeds every quote into its symbol's model (onQuote). Before
// the server answers it draws the tabs from the symbol cache.
//
// Made and owned by the market-watch controller; `callback` is told true
// each time the tabs were rebuilt (and when an empty dictionary arrived).
//
// The back office's list (old sign-in process): up to three GETs. A failed
// read never replaces the stored list: the tabs show the last stored list,
// else every symbol by type, and nothing is uploaded until a read succeeds.
// The edits the trader made before the server's list (the back office's or
// the profile's) was built are replayed onto it, then uploaded.
//
// New sign-in process: the first dictionary after the sign-in or an account
// switch builds from the account's profile list; a later one of the same
// account (after a re-login) keeps the list as the trader left it.
class TradeListViewModel : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(bool)>;
    static constexpr int kBoSymbolListTries = 3;

    // Listens to the business event bus at once.
    explicit TradeListViewModel(Callback callback, QObject *parent = nullptr);
    ~TradeListViewModel() override;
    // Draws the cached tabs and asks for the account's list (old sign-in
    // process); the callback may run before this returns.
    void start();

    QList<TradeListModelPtr> usedTabs;
    QList<TradeListModelPtr> unUseTabs;
    Throttle &throttle() { return *m_throttle; }

    // Reads the account's list from the back office and rebuilds.
    QCoro::Task<> getBoSymbolList();
    // TradeManager's update callback: refills the favourites when they
    // changed and notifies every tab in use.
    void updateData();
    // Stops listening and empties the tabs (and symbolMap() when nobody is signed in).
    void clear();

    // ---- what the lists react to -------------------------------------------------------
    // A new symbol dictionary. Its models are made a slice at a time, the
    // event loop getting a turn between two slices (a dictionary holds up to
    // tens of thousands of symbols); the tabs are built once all are made. A
    // newer dictionary or clear() ends a listing under way.
    void onSymbolList(const QList<SymbolPtr> &symbols);
    // Whether a dictionary's models are still being made.
    bool listing() const { return !m_listedSymbols.isEmpty(); }
    // Tests: each slice makes this many models whatever the time it takes (0: by time).
    static void setSliceSymbolsForTest(int symbols);
    // One quote or depth update.
    void onQuote(const MarketData &data);
    void onConnectionStatus(ConnectionStatus status);

    // The connection code a trading connection status stands for, given the
    // current code: 0 logged in; 1 lost from the first sign of loss (dropped,
    // given up) until signed in again; 2 while connecting without a loss.
    static int connectionCodeFor(ConnectionStatus status, int current);

    // The default lists of the models, tab key -> names ({"default_symbol_list",
    // "fav_symbol_list"}); only the named models when `names` is given.
    static QVariantMap defaultMap(const QList<SymbolModelPtr> &models,
                                  const std::optional<QStringList> &names = std::nullopt,
                                  const QStringList &favorites = {});

    // Counts the builds from the server's or the back office's data.
    quint64 buildGeneration() const { return m_buildGeneration; }

private:
    void setupBoSymbolJson(bool loaded, const QVariantMap &json);
    // Builds from the JSON and the dictionary; `store` false shows without
    // replacing the stored JSON. `fromServer`: the JSON is the server's list,
    // which gets the held edits and, once built, opens uploads.
    void parseNetworkData(const std::optional<QVariantMap> &json, const QList<SymbolModelPtr> &models,
                          bool store = true, bool fromServer = false);
    static QList<SymbolModelPtr> modelsOf(const QList<SymbolPtr> &symbols);
    // Makes the next slice of the listed dictionary's models; lists them once all are made.
    void makeModelSlice(quint64 listing);
    void listDictionary(const QList<SymbolPtr> &symbols, const QList<SymbolModelPtr> &models);
    static void configMT(const QList<SymbolModelPtr> &models);
    void prepareDatasource(const QList<SymbolModelPtr> &models, const QVariantMap &json, bool fromCache);
    void subscribeLevel1(const QList<SymbolModelPtr> &models, const QStringList &defaultNames,
                         const QStringList &favoriteNames);
    void buildTabs(const QList<SymbolModelPtr> &models, const QStringList &defaultNames,
                   const QStringList &favoriteNames);
    QCoro::Task<> loadCache();
    void clearTradeList();
    void updateFav();
    QString busKey() const;

    Callback m_callback;
    QString m_busKey;
    Throttle *m_throttle;
    // The latest depth update, for the throttled call that shows it.
    MarketData m_latestDepth{0};
    quint64 m_buildGeneration = 0;
    // Counts the back-office reads, so an answer of an older one is dropped.
    quint64 m_boAttempt = 0;
    // The back office's list while no dictionary has come to build it.
    std::optional<QVariantMap> m_unbuiltServerList;
    // New sign-in process: the account (preference key) whose profile list
    // the tabs were built from; a later dictionary of it keeps the held list.
    QString m_profileListAccount;
    bool m_cleared = false;
    // The dictionary whose models are being made, the models made so far, and
    // the serial of that listing (a newer one, or clear(), ends it).
    QList<SymbolPtr> m_listedSymbols;
    QList<SymbolModelPtr> m_listedModels;
    qsizetype m_listedNext = 0;
    quint64 m_listing = 0;
};
