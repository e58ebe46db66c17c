#include "business/trade/trade_list_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/trade/symbol_map.h"
#include "business/trade/trade_cache_data_manager.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "ui_kit/helpers/connected_status_code.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kDefaultSymbolList = QStringLiteral("default_symbol_list");
const QString kFavSymbolList = QStringLiteral("fav_symbol_list");

// A slice of a dictionary's listing ends after this long (checked every few models).
constexpr qint64 kSliceNs = 4'000'000;
constexpr qsizetype kTimeCheckEvery = 32;
// A dictionary of fewer symbols is listed in the task that made its last
// models: its whole listing takes less than a slice.
constexpr qsizetype kStagedFrom = 1000;
int g_sliceSymbols = 0;
bool g_stepTurns = false;

// Whether a listing of `count` symbols yields between its steps (slices cut
// by a count, as tests set them, list in one task unless each step is to take
// a turn).
bool stagedListing(qsizetype count)
{
    return g_stepTurns || (g_sliceSymbols == 0 && count >= kStagedFrom);
}

TradeListModelPtr findTab(const QList<TradeListModelPtr> &tabs, int id)
{
    for (const TradeListModelPtr &tab : tabs) {
        if (tab->secType == id) {
            return tab;
        }
    }
    return nullptr;
}

void sortByPosition(QList<SymbolModelPtr> &symbols, const QStringList &order)
{
    QHash<QString, qsizetype> position;
    position.reserve(order.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        position.insert(order.at(i), position.value(order.at(i), i));
    }
    // Each name is looked up once, not once per comparison: a tab may hold thousands.
    std::vector<std::pair<qsizetype, SymbolModelPtr>> keyed;
    keyed.reserve(size_t(symbols.size()));
    for (SymbolModelPtr &symbol : symbols) {
        const qsizetype at = position.value(symbol->name(), -1);
        keyed.emplace_back(at, std::move(symbol));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        symbols[i] = std::move(keyed[size_t(i)].second);
    }
}

} // namespace

// One build of the tabs from a dictionary's models and the lists' names: the
// tabs filled a slice of models at a time (noting which quotes each symbol
// is needed for on the way), then, in the order a trader sees the effects,
// the symbol map filled and the quotes subscribed (each model takes its
// quotes from then on), the tabs sorted, and shown in place of the old ones
// with their rows; last the server's list opens uploads.
struct TradeListViewModel::Build
{
    enum class Step { fill, subscribe, arrange, publish, done };

    quint64 serial = 0;
    bool staged = false;
    bool fromCache = false;
    bool fromServer = false;
    QList<SymbolModelPtr> models;
    QStringList defaultNames;
    QStringList favoriteNames;
    QSet<QString> shown;
    QSet<QString> favorites;
    Step step = Step::fill;
    qsizetype next = 0;
    QList<TradeListModelPtr> used;
    QList<TradeListModelPtr> hidden;
    TradeListModelPtr favoriteTab;
    // The level-1 quotes each need, gathered while filling the tabs.
    QString currency;
    QStringList market;
    QStringList favorite;
    QStringList special;
    // The dictionary, stored once the tabs are shown.
    QList<SymbolPtr> toStore;
};

TradeListViewModel::TradeListViewModel(Callback callback, SymbolModelChanges &symbolChanges, QuoteHub &quotes,
                                       EventBus &events, TradeManager &trades,
                                       ConnectedStatusCode &connection, const AppConfigs &configs,
                                       const Session &session, QObject *parent)
    : QObject(parent)
    , m_callback(std::move(callback))
    , m_symbolChanges(symbolChanges)
    , m_quotes(quotes)
    , m_events(events)
    , m_trades(trades)
    , m_symbols(trades.symbols())
    , m_connection(connection)
    , m_configs(configs)
    , m_session(session)
    , m_throttle(new Throttle(RefreshInterval::kDepthSubscriptionMs, Throttle::FirstRun::atOnce, this))
{
    // One key per list, so an old list going away never ends a newer one's subscriptions.
    static quint64 serial = 0;
    m_busKey = QStringLiteral("TradeListViewModel#") + NumberFormat::integer(qint64(++serial));
    m_events.on<QList<SymbolPtr>>(busKey(), this,
                                  [this](const QList<SymbolPtr> &symbols) { onSymbolList(symbols); });
    m_quotes.on(busKey(), this, [this](const MarketData &data) { onQuote(data); });
    m_events.on<ConnectionStatus>(busKey(), this,
                                  [this](ConnectionStatus status) { onConnectionStatus(status); });
}

void TradeListViewModel::start()
{
    if (m_session.isNewLoginProcess) {
        if (manager().port().allSymbols().isEmpty()) {
            loadCache();
        }
    } else {
        loadCache();
        getBoSymbolList();
    }
    manager().updateCallback = [self = QPointer<TradeListViewModel>(this)] {
        if (self) {
            self->updateData();
        }
    };
}

TradeListViewModel::~TradeListViewModel()
{
    m_events.off(busKey());
}

QString TradeListViewModel::busKey() const
{
    return m_busKey;
}

// ---- symbol dictionary -----------------------------------------------------------------

void TradeListViewModel::onSymbolList(const QList<SymbolPtr> &symbols)
{
    m_symbols.clear();
    const quint64 listing = ++m_listing;
    m_listedSymbols.clear();
    m_listedModels.clear();
    m_listedNext = 0;
    m_listingQueued = false;
    dropBuild();
    if (symbols.isEmpty()) {
        if (m_callback) {
            m_callback(true);
        }
        return;
    }
    m_listedSymbols = symbols;
    m_listedModels.reserve(symbols.size());
    makeModelSlice(listing);
}

void TradeListViewModel::setSliceSymbolsForTest(int symbols)
{
    g_sliceSymbols = std::max(0, symbols);
}

void TradeListViewModel::setStepTurnsForTest(bool on)
{
    g_stepTurns = on;
}

void TradeListViewModel::makeModelSlice(quint64 listing)
{
    if (listing != m_listing || m_cleared || m_listedSymbols.isEmpty()) {
        return;
    }
    // A slice ends after a few ms, so a paint or a socket read waits no longer.
    QElapsedTimer slice;
    slice.start();
    const qsizetype count = m_listedSymbols.size();
    const qsizetype last = g_sliceSymbols > 0 ? std::min(count, m_listedNext + g_sliceSymbols) : count;
    while (m_listedNext < last) {
        if (const SymbolPtr &symbol = m_listedSymbols.at(m_listedNext); symbol) {
            m_listedModels.append(
                SymbolModel::fromSym(symbol, m_configs, m_session, &m_symbolChanges, &m_trades));
        }
        ++m_listedNext;
        if (g_sliceSymbols == 0 && m_listedNext % kTimeCheckEvery == 0 && slice.nsecsElapsed() > kSliceNs) {
            break;
        }
    }
    if (m_listedNext < count) {
        QMetaObject::invokeMethod(
            this, [this, listing] { makeModelSlice(listing); }, Qt::QueuedConnection);
        return;
    }
    const QList<SymbolPtr> symbols = std::exchange(m_listedSymbols, {});
    const QList<SymbolModelPtr> models = std::exchange(m_listedModels, {});
    m_listedNext = 0;
    if (stagedListing(count)) {
        // The lists take a turn of their own: this one has spent its slice.
        m_listingQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this, listing, symbols, models] {
                if (listing != m_listing || m_cleared || !m_listingQueued) {
                    return;
                }
                m_listingQueued = false;
                listDictionary(symbols, models);
            },
            Qt::QueuedConnection);
        return;
    }
    listDictionary(symbols, models);
}

void TradeListViewModel::listDictionary(const QList<SymbolPtr> &symbols, const QList<SymbolModelPtr> &models)
{
    const bool staged = stagedListing(models.size());
    const QString account = manager().getKey();
    if (m_session.isNewLoginProcess && account == m_profileListAccount && manager().remoteListKnown()) {
        // A later dictionary of the same account (a re-login): the profile
        // still holds the list read at sign-in, while the held list carries
        // the trader's edits since, which the uploads keep in step with the
        // back office. Only the symbols are new.
        parseNetworkData(manager().symbolJson(), models, true, false, staged);
    } else if (m_session.isNewLoginProcess) {
        // The profile is the server's own copy, read with the login.
        const std::optional<QVariantMap> json = manager().port().accountSymbolListJson();
        setupBoSymbolJson(json.has_value(), json.value_or(QVariantMap()));
        parseNetworkData(manager().symbolJsonCache(), models, true, true, staged);
        m_profileListAccount = account;
    } else if (m_unbuiltServerList) {
        // The back office answered before the dictionary came.
        const std::optional<QVariantMap> answer = m_unbuiltServerList;
        parseNetworkData(answer, models, true, true, staged);
    } else {
        // Without a held list (old sign-in process) the back office's answer builds.
        parseNetworkData(manager().symbolJsonCache(), models, true, false, staged);
    }
    // Stored in a turn of its own once the lists are on screen.
    if (m_build && m_build->staged) {
        m_build->toStore = symbols;
    } else {
        storeSymbols(symbols);
    }
}

void TradeListViewModel::storeSymbols(const QList<SymbolPtr> &symbols)
{
    // Stored a turn later, for the account shown then.
    const QPointer<const Session> session(&m_session);
    QMetaObject::invokeMethod(
        &manager(),
        [session, symbols] {
            if (session) {
                TradeCacheDataManager::saveSymbols(*session, symbols);
            }
        },
        Qt::QueuedConnection);
}

void TradeListViewModel::setupBoSymbolJson(bool loaded, const QVariantMap &json)
{
    manager().boSymbolListLoaded = loaded;
    manager().resetData();
    manager().setSymbolJson(json);
}

// ---- back office -------------------------------------------------------------------------

QCoro::Task<> TradeListViewModel::getBoSymbolList()
{
    m_connection.setValue(ConnectedStatusCode::connected);
    const quint64 attempt = ++m_boAttempt;
    QPointer<TradeListViewModel> self(this);
    for (int tries = 1;; ++tries) {
        const auto [code, data] = co_await manager().getData();
        if (!self || self->m_cleared || attempt != self->m_boAttempt) {
            co_return;
        }
        if (code == 0) {
            setupBoSymbolJson(true, data.value_or(QVariantMap()));
            m_unbuiltServerList = data.value_or(QVariantMap());
            parseNetworkData(data.value_or(QVariantMap()), modelsOf(manager().port().allSymbols()), true,
                             true);
            co_return;
        }
        Log::e(QStringLiteral("symbol list read failed, code ") + NumberFormat::integer(code) +
               QStringLiteral(", try ") + NumberFormat::integer(tries));
        if (tries >= kBoSymbolListTries) {
            break;
        }
    }
    // Three failed reads: the back office's list is unknown. Show the stored
    // list (else every symbol by type) without replacing what is stored.
    manager().boSymbolListLoaded = false;
    m_unbuiltServerList.reset();
    manager().setRemoteListKnown(false);
    parseNetworkData(manager().symbolJson(), modelsOf(manager().port().allSymbols()), false);
}

// ---- building ----------------------------------------------------------------------------

QList<SymbolModelPtr> TradeListViewModel::modelsOf(const QList<SymbolPtr> &symbols) const
{
    QList<SymbolModelPtr> models;
    models.reserve(symbols.size());
    for (const SymbolPtr &symbol : symbols) {
        if (symbol) {
            models.append(SymbolModel::fromSym(symbol, m_configs, m_session, &m_symbolChanges, &m_trades));
        }
    }
    return models;
}

void TradeListViewModel::configMT(const QList<SymbolModelPtr> &models) const
{
    if (m_configs.serverVersion <= 0) {
        return;
    }
    TradeListModelMT::clear();
    for (const SymbolModelPtr &model : models) {
        TradeListModelMT::addSecTypeStr(model->group().value_or(QString()));
    }
    TradeListModelMT::configData();
    for (const SymbolModelPtr &model : models) {
        model->setSecType(TradeListModelMT::secTypeBy(model->group().value_or(QString())));
    }
}

QVariantMap TradeListViewModel::defaultMap(const QList<SymbolModelPtr> &models,
                                           const std::optional<QStringList> &names,
                                           const QStringList &favorites) const
{
    // Sets and one list per tab: a dictionary has up to tens of thousands of symbols.
    std::optional<QSet<QString>> wanted;
    if (names) {
        wanted.emplace(names->cbegin(), names->cend());
    }
    QHash<int, QString> keyOfType;
    struct Tab
    {
        QVariantList names;
        QSet<QString> seen;
    };
    QHash<QString, Tab> byKey;
    for (const SymbolModelPtr &model : models) {
        const QString name = model->name();
        if (wanted && !wanted->contains(name)) {
            continue;
        }
        const int secType = model->secType().value_or(-1);
        auto key = keyOfType.constFind(secType);
        if (key == keyOfType.cend()) {
            TradeListModelPtr tab = TradeListViewModelTabs::createTradeListModel(m_configs);
            tab->secType = secType;
            key = keyOfType.insert(secType, tab->sortKey());
        }
        Tab &tab = byKey[*key];
        if (!tab.seen.contains(name)) {
            tab.seen.insert(name);
            tab.names.append(name);
        }
    }
    QVariantMap lists;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        lists.insert(it.key(), it.value().names);
    }
    QVariantList favoriteList;
    for (const QString &name : favorites) {
        favoriteList.append(name);
    }
    return {{kDefaultSymbolList, lists}, {kFavSymbolList, favoriteList}};
}

void TradeListViewModel::parseNetworkData(const std::optional<QVariantMap> &jsonIn,
                                          const QList<SymbolModelPtr> &models, bool store, bool fromServer,
                                          bool staged)
{
    if (!jsonIn || models.isEmpty()) {
        return;
    }
    QVariantMap json = *jsonIn;
    configMT(models);
    if (json.isEmpty() && !manager().boSymbolListLoaded) {
        json = defaultMap(models);
    }
    if (!json.isEmpty() && json.value(kDefaultSymbolList).typeId() == QMetaType::QVariantList) {
        // The back office may send the shown names as one array; it is kept by tab key.
        json = defaultMap(models, TradeManager::defaultNames(json), TradeManager::favoriteNames(json));
    }
    if (fromServer) {
        // What the trader changed before the server's list was known goes onto it.
        json = manager().replayHeldEdits(json);
    }
    if (store) {
        manager().resetJson(json);
    }
    if (fromServer) {
        // Built from now on: a list answered meanwhile is not this one.
        m_unbuiltServerList.reset();
    }
    prepareDatasource(models, json, false, fromServer, staged);
}

void TradeListViewModel::prepareDatasource(const QList<SymbolModelPtr> &models, const QVariantMap &json,
                                           bool fromCache, bool fromServer, bool staged)
{
    dropBuild();
    if (models.isEmpty()) {
        if (m_callback) {
            m_callback(true);
        }
        return;
    }
    m_build = std::make_unique<Build>();
    Build &build = *m_build;
    build.serial = ++m_buildSerial;
    build.staged = staged;
    build.fromCache = fromCache;
    build.fromServer = fromServer;
    build.models = models;
    build.defaultNames = TradeManager::defaultNames(json);
    build.favoriteNames = TradeManager::favoriteNames(json);
    build.currency = manager().port().accountCurrency().toLower();
    build.shown = QSet<QString>(build.defaultNames.cbegin(), build.defaultNames.cend());
    build.favorites = QSet<QString>(build.favoriteNames.cbegin(), build.favoriteNames.cend());
    if (staged) {
        QMetaObject::invokeMethod(
            this, [this, serial = build.serial] { runBuild(serial); }, Qt::QueuedConnection);
    } else {
        runBuild(build.serial);
    }
}

void TradeListViewModel::dropBuild()
{
    m_build.reset();
}

void TradeListViewModel::runBuild(quint64 serial)
{
    // A newer build, a dictionary or a clear dropped it.
    if (!m_build || m_build->serial != serial) {
        return;
    }
    Build &build = *m_build;
    QElapsedTimer slice;
    slice.start();
    // Whether this turn is spent: a staged build goes on in the next one.
    const auto spent = [&build, &slice] {
        return build.staged && (g_stepTurns || slice.nsecsElapsed() > kSliceNs);
    };
    const auto goOnLater = [this, serial] {
        QMetaObject::invokeMethod(
            this, [this, serial] { runBuild(serial); }, Qt::QueuedConnection);
    };
    while (build.step != Build::Step::done) {
        switch (build.step) {
        case Build::Step::subscribe:
            m_symbols.insertAll(build.models);
            if (!build.fromCache) {
                manager().port().initSymNamesMap({{EssentialSymbolType::market, build.market},
                                                  {EssentialSymbolType::favorite, build.favorite},
                                                  {EssentialSymbolType::special, build.special}});
                ++m_buildGeneration;
            }
            build.step = Build::Step::arrange;
            break;
        case Build::Step::fill: {
            const qsizetype count = build.models.size();
            const qsizetype last = build.staged && g_stepTurns && g_sliceSymbols > 0
                                       ? std::min(count, build.next + g_sliceSymbols)
                                       : count;
            while (build.next < last) {
                const SymbolModelPtr &model = build.models.at(build.next++);
                const QString name = model->name();
                const int id = model->secType().value_or(0);
                TradeListModelPtr used = findTab(build.used, id);
                if (!used) {
                    used = TradeListViewModelTabs::createTradeListModel(m_configs);
                    used->secType = id;
                    build.used.append(used);
                }
                TradeListModelPtr hidden = findTab(build.hidden, id);
                if (!hidden) {
                    hidden = TradeListViewModelTabs::createTradeListModel(m_configs);
                    hidden->secType = id;
                    build.hidden.append(hidden);
                }
                if (build.shown.contains(name)) {
                    model->setIsUsed(true);
                    used->symbols.append(model);
                } else {
                    model->setIsUsed(false);
                    hidden->symbols.append(model);
                }
                if (!build.favoriteTab) {
                    build.favoriteTab = findTab(build.used, 0);
                    if (!build.favoriteTab) {
                        build.favoriteTab = TradeListViewModelTabs::createTradeListModel(m_configs);
                        build.favoriteTab->secType = 0;
                        build.used.prepend(build.favoriteTab);
                    }
                }
                if (build.favorites.contains(name)) {
                    build.favoriteTab->symbols.append(model);
                }
                if (!build.fromCache) {
                    gatherQuoteNeeds(build, name);
                }
                if (build.staged && !g_stepTurns && build.next % kTimeCheckEvery == 0 && spent()) {
                    break;
                }
            }
            if (build.next >= count) {
                build.step = Build::Step::subscribe;
            }
            break;
        }
        case Build::Step::arrange:
            arrangeTabs(build);
            build.step = Build::Step::publish;
            break;
        case Build::Step::publish: {
            // The old tabs go and the new ones come in one turn, with their rows.
            clearTradeList();
            usedTabs = std::move(build.used);
            unUseTabs = std::move(build.hidden);
            manager().tradeLists = usedTabs;
            const bool fromServer = build.fromServer;
            const QList<SymbolPtr> toStore = std::move(build.toStore);
            build.step = Build::Step::done;
            m_build.reset();
            if (!toStore.isEmpty()) {
                storeSymbols(toStore);
            }
            if (m_callback) {
                m_callback(true);
            }
            if (fromServer) {
                // Opens uploads and sends the replayed edits, now that the tabs show them.
                manager().setRemoteListKnown(true);
            }
            return;
        }
        case Build::Step::done:
            break;
        }
        if (spent()) {
            goOnLater();
            return;
        }
    }
}

void TradeListViewModel::gatherQuoteNeeds(Build &build, const QString &name)
{
    // The shown and favourite symbols, and those of the account's currency or
    // the dollar (for conversions).
    if (build.shown.contains(name)) {
        build.market.append(name);
    }
    if (build.favorites.contains(name)) {
        build.favorite.append(name);
    }
    const QString lower = name.toLower();
    if ((!build.currency.isEmpty() && lower.contains(build.currency)) || lower.contains(u"usd")) {
        build.special.append(name);
    }
}

void TradeListViewModel::arrangeTabs(Build &build)
{
    // Sorting: each shown tab by the order of the stored lists, the
    // favourites by theirs, then the tabs by their sort index.
    QList<TradeListModelPtr> &used = build.used;
    qsizetype leading = 0;
    while (leading < used.size() && used.at(leading)->index() == 0) {
        ++leading;
    }
    if (leading < used.size() && !build.defaultNames.isEmpty()) {
        for (qsizetype i = leading; i < used.size(); ++i) {
            sortByPosition(used[i]->symbols, build.defaultNames);
        }
    }
    if (!build.favoriteNames.isEmpty()) {
        for (const TradeListModelPtr &tab : std::as_const(used)) {
            if (tab->index() == 0) {
                sortByPosition(tab->symbols, build.favoriteNames);
                break;
            }
        }
    }
    TradeListViewModelTabs::sortTabs(used);
    TradeListViewModelTabs::sortTabs(build.hidden);
}

// ---- cache ---------------------------------------------------------------------------------

QCoro::Task<> TradeListViewModel::loadCache()
{
    if (!usedTabs.isEmpty() || !unUseTabs.isEmpty()) {
        co_return;
    }
    const quint64 generation = m_buildGeneration;
    QPointer<TradeListViewModel> self(this);
    const QList<SymbolPtr> symbols = co_await TradeCacheDataManager::loadSymbols(m_session);
    if (!self || m_cleared) {
        co_return;
    }
    // Tabs built (or being built) from the server or the back office meanwhile
    // are fresher than the cache.
    if (generation != m_buildGeneration || listing()) {
        co_return;
    }
    const QVariantMap json = manager().symbolJson();
    if (symbols.isEmpty() || json.isEmpty()) {
        co_return;
    }
    const QList<SymbolModelPtr> models = modelsOf(symbols);
    configMT(models);
    prepareDatasource(models, json, true);
}

// ---- updates -------------------------------------------------------------------------------

void TradeListViewModel::clearTradeList()
{
    for (const TradeListModelPtr &tab : std::as_const(usedTabs)) {
        tab->symbols.clear();
    }
    usedTabs = {};
    for (const TradeListModelPtr &tab : std::as_const(unUseTabs)) {
        tab->symbols.clear();
    }
    unUseTabs = {};
}

void TradeListViewModel::updateData()
{
    if (manager().isFavoritesChanged) {
        updateFav();
        manager().isFavoritesChanged = false;
    }
    for (const TradeListModelPtr &tab : std::as_const(usedTabs)) {
        tab->update();
    }
}

void TradeListViewModel::updateFav()
{
    if (usedTabs.isEmpty()) {
        return;
    }
    const TradeListModelPtr &favorites = usedTabs.first();
    favorites->symbols.clear();
    for (const QString &name : std::as_const(manager().favoritesArr())) {
        if (const SymbolModelPtr model = m_symbols.value(name)) {
            favorites->symbols.append(model);
        }
    }
}

void TradeListViewModel::clear()
{
    m_cleared = true;
    ++m_listing;
    m_listedSymbols.clear();
    m_listedModels.clear();
    m_listingQueued = false;
    dropBuild();
    m_events.off(busKey());
    m_quotes.off(busKey());
    m_throttle->cancel();
    clearTradeList();
    if (!m_session.isLogin()) {
        m_symbols.clear();
    }
}

// ---- quotes and the connection -------------------------------------------------------------

void TradeListViewModel::onQuote(const MarketData &data)
{
    SymbolModel *const model = m_symbols.modelOf(data.symbol);
    if (model) {
        model->update(data);
    }
    if (data.type == MarketDataType::L2) {
        // Kept in one record, so a depth update copies into it without allocating.
        m_latestDepth = data;
        m_throttle->call([this] { m_trades.updateSubscribe(m_latestDepth); });
    }
    if (model) {
        model->updateMarketDataForDesktop();
    }
    // A quote proves the trading connection is up.
    m_connection.setValue(ConnectedStatusCode::connected);
    manager().monitoringL2MarketData();
}

int TradeListViewModel::connectionCodeFor(ConnectionStatus status, int current)
{
    if (status == ConnectionStatus::loginDone) {
        return ConnectedStatusCode::connected;
    }
    // The first sign of loss (a socket error, a close, a missed heartbeat)
    // shows at once, not only once the quick reconnection gave up.
    if (status == ConnectionStatus::multipleReconnectFail || status == ConnectionStatus::disconnected) {
        return ConnectedStatusCode::lost;
    }
    // The attempts to come back keep it lost until signed in again (or a quote comes).
    return current == ConnectedStatusCode::lost ? ConnectedStatusCode::lost : ConnectedStatusCode::connecting;
}

void TradeListViewModel::onConnectionStatus(ConnectionStatus status)
{
    m_connection.setValue(connectionCodeFor(status, m_connection.value()));
    if (status == ConnectionStatus::loginDone) {
        manager().resubscribeAfterLogin();
    }
}
