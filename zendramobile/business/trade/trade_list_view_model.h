#pragma once

#include "business/trade/trade_list_model.h"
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
#include <memory>
#include <optional>

class AppConfigs;
class ConnectedStatusCode;
class EventBus;
class QuoteHub;
class Session;
class SymbolMap;
class SymbolModelChanges;
class TradeManager;

// The account's symbol lists: turns the trading server's symbol dictionary
// and the account's symbol-list JSON into the market-watch tabs, one list of
// tabs in use (the shown symbols, favourites tab in front) and one of tabs
// holding the hidden symbols. It places every model into its trade manager's
// symbol map, subscribes the level-1 quotes of the shown, favourite and
// account-currency symbols, and feeds every quote into its symbol's model
// (onQuote). Before the server answers it draws the tabs from the symbol
// cache.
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

    // Listens to `quotes` and to the trading server's events `events` (the
    // session's serverEvents: the symbol lists and the connection's state)
    // at once. The symbol models it makes report their changes on
    // `symbolChanges`; the tabs and the symbol lists are kept in `trades`. It
    // keeps `connection` as the trading connection reports itself and as
    // quotes come. The tabs are of the server kind `configs` names; the
    // sign-in process and whether anyone is signed in are those of the
    // signed-in state `session`. All seven outlive it.
    TradeListViewModel(Callback callback, SymbolModelChanges &symbolChanges, QuoteHub &quotes,
                       EventBus &events, TradeManager &trades, ConnectedStatusCode &connection,
                       const AppConfigs &configs, const Session &session, QObject *parent = nullptr);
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
    // Stops listening and empties the tabs (and the symbol map when nobody is signed in).
    void clear();

    // ---- what the lists react to -------------------------------------------------------
    // A new symbol dictionary. Its models are made a slice at a time, the
    // event loop getting a turn between two slices (a dictionary holds up to
    // tens of thousands of symbols); the tabs are built once all are made, a
    // large dictionary's in steps with the event loop between them too. A
    // newer dictionary or clear() ends a listing under way.
    void onSymbolList(const QList<SymbolPtr> &symbols);
    // Whether a dictionary is still being listed (its models made, its tabs built).
    bool listing() const { return !m_listedSymbols.isEmpty() || m_listingQueued || m_build != nullptr; }
    // Tests: each slice makes this many models whatever the time it takes (0: by time).
    static void setSliceSymbolsForTest(int symbols);
    // Tests: after the models, each step of a listing (the lists, the map and
    // subscription, each slice of the tabs, their order, the rows) takes a
    // turn of its own whatever the dictionary's size; the tabs are filled a
    // slice (setSliceSymbolsForTest) at a time.
    static void setStepTurnsForTest(bool on);
    // One quote or depth update.
    void onQuote(const MarketData &data);
    void onConnectionStatus(ConnectionStatus status);

    // The connection code a trading connection status stands for, given the
    // current code: 0 logged in; 1 lost from the first sign of loss (dropped,
    // given up) until signed in again; 2 while connecting without a loss.
    static int connectionCodeFor(ConnectionStatus status, int current);

    // The default lists of the models, tab key -> names ({"default_symbol_list",
    // "fav_symbol_list"}); only the named models when `names` is given.
    QVariantMap defaultMap(const QList<SymbolModelPtr> &models,
                           const std::optional<QStringList> &names = std::nullopt,
                           const QStringList &favorites = {}) const;

    // Counts the builds from the server's or the back office's data.
    quint64 buildGeneration() const { return m_buildGeneration; }

private:
    TradeManager &manager() const { return m_trades; }
    void setupBoSymbolJson(bool loaded, const QVariantMap &json);
    // Builds from the JSON and the dictionary; `store` false shows without
    // replacing the stored JSON. `fromServer`: the JSON is the server's list,
    // which gets the held edits and, once built, opens uploads.
    // `staged`: a large dictionary's tabs are built in steps with the event
    // loop between them (see Build).
    void parseNetworkData(const std::optional<QVariantMap> &json, const QList<SymbolModelPtr> &models,
                          bool store = true, bool fromServer = false, bool staged = false);
    QList<SymbolModelPtr> modelsOf(const QList<SymbolPtr> &symbols) const;
    // Makes the next slice of the listed dictionary's models; lists them once all are made.
    void makeModelSlice(quint64 listing);
    void listDictionary(const QList<SymbolPtr> &symbols, const QList<SymbolModelPtr> &models);
    // Keeps the dictionary for the next start, in a turn of its own.
    void storeSymbols(const QList<SymbolPtr> &symbols);
    void configMT(const QList<SymbolModelPtr> &models) const;
    struct Build;
    void prepareDatasource(const QList<SymbolModelPtr> &models, const QVariantMap &json, bool fromCache,
                           bool fromServer = false, bool staged = false);
    // Runs the steps of the build under way; a staged one yields once its
    // slice of time is spent and goes on in a later turn.
    void runBuild(quint64 serial);
    // Ends a staged build under way (a newer build, a dictionary or a clear replaces it).
    void dropBuild();
    // Notes which level-1 quotes the symbol `name` is needed for.
    static void gatherQuoteNeeds(Build &build, const QString &name);
    // Sorts the filled tabs by the stored lists' order, then the tabs.
    static void arrangeTabs(Build &build);
    QCoro::Task<> loadCache();
    void clearTradeList();
    void updateFav();
    QString busKey() const;

    Callback m_callback;
    SymbolModelChanges &m_symbolChanges;
    QuoteHub &m_quotes;
    EventBus &m_events;
    TradeManager &m_trades;
    // The trade manager's, read per quote.
    SymbolMap &m_symbols;
    ConnectedStatusCode &m_connection;
    const AppConfigs &m_configs;
    const Session &m_session;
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
    // A large dictionary's models are made: its lists are built in the next turn.
    bool m_listingQueued = false;
    // The build under way, and the serial of the latest build.
    std::unique_ptr<Build> m_build;
    quint64 m_buildSerial = 0;
};
