/*
 * Builds the market watch tabs from two inputs that arrive separately: the symbol dictionary and
 * the JSON of shown and favourite names. The dictionary comes over the bus and is turned into
 * models in short slices; the JSON comes from the login profile, the back office or the manager's
 * held copy. parseNetworkData() joins the two, and prepareDatasource() subscribes and builds the
 * tabs. The local cache may fill them earlier. Quotes then update the same models through
 * symbolMap(). Counters let late slices and coroutines notice that they are outdated.
 */
#include "business/trade/data_manager/trade_list_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/common/view_model_registry.h"
#include "business/trade/data/symbol_map.h"
#include "business/trade/data_manager/trade_cache_data_manager.h"
#include "business/trade/data_manager/trade_client_port.h"
#include "business/trade/data_manager/trade_manager.h"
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

// Keys of the two parts of the list JSON. The first normally holds a map from tab key to an array
// of names, the second one array of names in favourite order.
const QString kDefaultSymbolList = QStringLiteral("default_symbol_list");
const QString kFavSymbolList = QStringLiteral("fav_symbol_list");

// A slice of a dictionary's listing ends after this long (checked every few models).
constexpr qint64 kSliceNs = 4'000'000;
constexpr qsizetype kTimeCheckEvery = 32;
// Symbols per slice when above zero; at zero the slice is bounded by time instead.
int g_sliceSymbols = 0;

TradeManager &manager()
{
    return TradeManager::instance();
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

// Orders symbols by the place of their name in `order`. Names not found there get -1 and so come
// first, and the stable sort keeps them in the order they had. With order [B, A], the symbols [A,
// X, B] become [X, B, A].
void sortByPosition(QList<SymbolModelPtr> &symbols, const QStringList &order)
{
    QHash<QString, qsizetype> position;
    position.reserve(order.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        // A repeated name keeps its first place: in [A, B, A], A stays at 0.
        position.insert(order.at(i), position.value(order.at(i), i));
    }
    // Each name is looked up once, not once per comparison: a tab may hold thousands.
    std::vector<std::pair<qsizetype, SymbolModelPtr>> keyed;
    keyed.reserve(size_t(symbols.size()));
    for (SymbolModelPtr &symbol : symbols) {
        const qsizetype at = position.value(symbol->name(), -1);
        // The pointers are moved out, so `symbols` holds empty entries until the last loop puts
        // them back in order.
        keyed.emplace_back(at, std::move(symbol));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        symbols[i] = std::move(keyed[size_t(i)].second);
    }
}

} // namespace

TradeListViewModel::TradeListViewModel(Callback callback, QObject *parent)
    : QObject(parent)
    , m_callback(std::move(callback))
    , m_throttle(new Throttle(RefreshInterval::kDepthSubscriptionMs, Throttle::FirstRun::atOnce, this))
{
    // One key per list, so an old list going away never ends a newer one's subscriptions.
    static quint64 serial = 0;
    m_busKey = QStringLiteral("TradeListViewModel#") + NumberFormat::integer(qint64(++serial));
    EventBus &bus = businessEventBus();
    bus.on<QList<SymbolPtr>>(busKey(), this,
                             [this](const QList<SymbolPtr> &symbols) { onSymbolList(symbols); });
    QuoteHub::instance().on(busKey(), this, [this](const MarketData &data) { onQuote(data); });
    bus.on<ConnectionStatus>(busKey(), this, [this](ConnectionStatus status) { onConnectionStatus(status); });
}

// In a new login process the server's dictionary brings its own list, so the cache only fills the
// screen while no symbols have arrived. Otherwise the cache and the back office are read side by
// side, and whichever builds from the server wins over the cache.
void TradeListViewModel::start()
{
    if (Session::instance().isNewLoginProcess) {
        if (manager().port().allSymbols().isEmpty()) {
            loadCache();
        }
    } else {
        loadCache();
        getBoSymbolList();
    }
    // The manager is process-wide and keeps this callback after the list is gone, hence the
    // QPointer. A newer list's start() replaces it.
    manager().updateCallback = [self = QPointer<TradeListViewModel>(this)] {
        if (self) {
            self->updateData();
        }
    };
}

TradeListViewModel::~TradeListViewModel()
{
    businessEventBus().off(busKey());
}

QString TradeListViewModel::busKey() const
{
    return m_busKey;
}

// ---- symbol dictionary -----------------------------------------------------------------

void TradeListViewModel::onSymbolList(const QList<SymbolPtr> &symbols)
{
    symbolMap().clear();
    // A new number outdates any slice of the previous dictionary still queued; that slice sees the
    // mismatch and returns without touching the fields reset below.
    const quint64 listing = ++m_listing;
    m_listedSymbols.clear();
    m_listedModels.clear();
    m_listedNext = 0;
    if (symbols.isEmpty()) {
        if (m_callback) {
            m_callback(true);
        }
        return;
    }
    m_listedSymbols = symbols;
    m_listedModels.reserve(symbols.size());
    // The first slice runs within this call, so a small dictionary is listed before the handler
    // returns. A larger one goes on from the event loop.
    makeModelSlice(listing);
}

void TradeListViewModel::setSliceSymbolsForTest(int symbols)
{
    g_sliceSymbols = std::max(0, symbols);
}

// Turns the next part of m_listedSymbols into models and queues itself until the end is reached,
// then hands both lists to listDictionary(). Progress lives in m_listedNext, so each slice resumes
// where the last one stopped.
void TradeListViewModel::makeModelSlice(quint64 listing)
{
    if (listing != m_listing || m_cleared || m_listedSymbols.isEmpty()) {
        return;
    }
    // A slice ends after a few ms, so a paint or a socket read waits no longer.
    QElapsedTimer slice;
    slice.start();
    const qsizetype count = m_listedSymbols.size();
    // With 100 symbols per slice, a dictionary of 250 stops at 100, 200 and 250. Without that
    // setting the bound is the whole list, and the time check below ends the slice.
    const qsizetype last = g_sliceSymbols > 0 ? std::min(count, m_listedNext + g_sliceSymbols) : count;
    while (m_listedNext < last) {
        // Null entries are passed over but still counted in m_listedNext, so there may be fewer
        // models than symbols.
        if (const SymbolPtr &symbol = m_listedSymbols.at(m_listedNext); symbol) {
            m_listedModels.append(SymbolModel::fromSym(symbol));
        }
        ++m_listedNext;
        // The clock is read only at every 32nd symbol, so a slice may run past 4 ms by the time of
        // up to 32 models.
        if (g_sliceSymbols == 0 && m_listedNext % kTimeCheckEvery == 0 && slice.nsecsElapsed() > kSliceNs) {
            break;
        }
    }
    if (m_listedNext < count) {
        // Queued with this object as context: other events get their turn between slices, and Qt
        // drops the call if the object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, listing] { makeModelSlice(listing); }, Qt::QueuedConnection);
        return;
    }
    // The members are emptied before the lists are used, because building ends in m_callback,
    // which may lead to another dictionary being listed.
    const QList<SymbolPtr> symbols = std::exchange(m_listedSymbols, {});
    const QList<SymbolModelPtr> models = std::exchange(m_listedModels, {});
    m_listedNext = 0;
    listDictionary(symbols, models);
}

// Chooses which JSON goes with the finished models. The two flags at the end of parseNetworkData()
// matter here: fromServer marks a list as the server's own, which replays held edits and opens
// uploads. The branches that use the held list leave it off.
void TradeListViewModel::listDictionary(const QList<SymbolPtr> &symbols, const QList<SymbolModelPtr> &models)
{
    const QString account = TradeManager::getKey();
    if (Session::instance().isNewLoginProcess && account == m_profileListAccount &&
        manager().remoteListKnown()) {
        // A later dictionary of the same account (a re-login): the profile
        // still holds the list read at sign-in, while the held list carries
        // the trader's edits since, which the uploads keep in step with the
        // back office. Only the symbols are new.
        parseNetworkData(manager().symbolJson(), models);
    } else if (Session::instance().isNewLoginProcess) {
        // The profile is the server's own copy, read with the login.
        const std::optional<QVariantMap> json = manager().port().accountSymbolListJson();
        // No profile list is recorded as not loaded, which lets parseNetworkData() fall back to
        // every symbol by type. A profile list that is present but empty stays empty.
        setupBoSymbolJson(json.has_value(), json.value_or(QVariantMap()));
        parseNetworkData(manager().symbolJsonCache(), models, true, true);
        // Noted only after the profile's list was used, so the next dictionary for this account
        // takes the first branch once the remote list is known.
        m_profileListAccount = account;
    } else if (m_unbuiltServerList) {
        // The back office answered before the dictionary came.
        const std::optional<QVariantMap> answer = m_unbuiltServerList;
        // The argument is taken by reference and parseNetworkData() resets m_unbuiltServerList, so
        // it gets a copy of its own.
        parseNetworkData(answer, models, true, true);
    } else {
        // Without a held list (old sign-in process) the back office's answer builds.
        parseNetworkData(manager().symbolJsonCache(), models);
    }
    // Stored in a turn of its own: the lists are on screen first.
    QMetaObject::invokeMethod(
        &manager(), [symbols] { TradeCacheDataManager::saveSymbols(symbols); }, Qt::QueuedConnection);
}

void TradeListViewModel::setupBoSymbolJson(bool loaded, const QVariantMap &json)
{
    // This flag separates an empty list that was really received from no answer at all;
    // parseNetworkData() reads it when the JSON is empty.
    manager().boSymbolListLoaded = loaded;
    manager().resetData();
    manager().setSymbolJson(json);
}

// ---- back office -------------------------------------------------------------------------

QCoro::Task<> TradeListViewModel::getBoSymbolList()
{
    ConnectedStatusCode::instance().setValue(ConnectedStatusCode::connected);
    // A later call raises the number, so an earlier read still waiting gives up when it resumes.
    const quint64 attempt = ++m_boAttempt;
    QPointer<TradeListViewModel> self(this);
    for (int tries = 1;; ++tries) {
        const auto [code, data] = co_await manager().getData();
        // Checked after every wait, and `self` first: once the object is gone, no member may be
        // read.
        if (!self || self->m_cleared || attempt != self->m_boAttempt) {
            co_return;
        }
        if (code == 0) {
            setupBoSymbolJson(true, data.value_or(QVariantMap()));
            // Set before parsing on purpose. If no symbols have arrived, parseNetworkData()
            // returns early and the answer stays here for listDictionary(); if they have, the
            // build clears it.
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
    // An answer left over from an earlier read must not be built by the next dictionary as if it
    // were current.
    m_unbuiltServerList.reset();
    manager().setRemoteListKnown(false);
    parseNetworkData(manager().symbolJson(), modelsOf(manager().port().allSymbols()), false);
}

// ---- building ----------------------------------------------------------------------------

QList<SymbolModelPtr> TradeListViewModel::modelsOf(const QList<SymbolPtr> &symbols)
{
    QList<SymbolModelPtr> models;
    models.reserve(symbols.size());
    for (const SymbolPtr &symbol : symbols) {
        // Null symbols are dropped, so the result may be shorter than the input.
        if (symbol) {
            models.append(SymbolModel::fromSym(symbol));
        }
    }
    return models;
}

// Regroups the models by their group text in two passes: all groups are collected and configured
// first, and only then can each model be given its type. It has to run before defaultMap() and
// buildTabs(), which both sort models into tabs by type. With a server version of 0 or less the
// types stay as they were.
void TradeListViewModel::configMT(const QList<SymbolModelPtr> &models)
{
    if (AppConfigs::instance().serverVersion <= 0) {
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

// Builds list JSON in the by-tab form from a dictionary. Without `names` every model is listed;
// with an empty `names` none is. Names within a tab follow the dictionary's order, not that of
// `names`, and names without a model are left out. Favourites are copied as given, without such a
// check.
QVariantMap TradeListViewModel::defaultMap(const QList<SymbolModelPtr> &models,
                                           const std::optional<QStringList> &names,
                                           const QStringList &favorites)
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
        // A tab model is created only to learn the sort key of a type, once per type: 10,000
        // symbols of 5 types need 5 of them. Types that share a key share one list.
        if (key == keyOfType.cend()) {
            TradeListModelPtr tab = TradeListViewModelTabs::createTradeListModel();
            tab->secType = secType;
            key = keyOfType.insert(secType, tab->sortKey());
        }
        Tab &tab = byKey[*key];
        // A name that occurs twice in the dictionary is listed once, at its first place.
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

// Joins a list with the models and rebuilds the tabs. Nothing happens without a list or without
// models, so whichever input comes first just waits for the other. The order matters: types first,
// then the JSON's form, then the held edits, and only then storing and building, so that what is
// stored and what is shown agree. `store` is off when the list is only a stand-by that must not
// replace the kept one.
void TradeListViewModel::parseNetworkData(const std::optional<QVariantMap> &jsonIn,
                                          const QList<SymbolModelPtr> &models, bool store, bool fromServer)
{
    if (!jsonIn || models.isEmpty()) {
        return;
    }
    QVariantMap json = *jsonIn;
    configMT(models);
    // An empty list that was really loaded is left alone: the trader shows no symbols. Only when
    // none was loaded does every symbol appear, by type.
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
    prepareDatasource(models, json, false);
    if (fromServer) {
        m_unbuiltServerList.reset();
        // Opens uploads and sends the replayed edits, now that the tabs show them.
        manager().setRemoteListKnown(true);
    }
}

// With models, the old tabs are replaced; without, they stay and only the callback runs. A build
// from the cache neither subscribes nor counts as a build, so server data can still replace it.
void TradeListViewModel::prepareDatasource(const QList<SymbolModelPtr> &models, const QVariantMap &json,
                                           bool fromCache)
{
    if (!models.isEmpty()) {
        // buildTabs() adds to the existing lists, so old tabs left in place would get their
        // symbols twice.
        clearTradeList();
        const QStringList defaultNames = TradeManager::defaultNames(json);
        const QStringList favoriteNames = TradeManager::favoriteNames(json);
        if (!fromCache) {
            subscribeLevel1(models, defaultNames, favoriteNames);
            // loadCache() compares this number across its wait and gives way when it has changed.
            ++m_buildGeneration;
        }
        buildTabs(models, defaultNames, favoriteNames);
    }
    if (m_callback) {
        m_callback(true);
    }
}

// Sorts the names into three subscription groups. They may overlap: a shown favourite such as
// EURUSD is in all three. Names in the lists without a model are not subscribed.
void TradeListViewModel::subscribeLevel1(const QList<SymbolModelPtr> &models, const QStringList &defaultNames,
                                         const QStringList &favoriteNames)
{
    const QString currency = manager().port().accountCurrency().toLower();
    const QString usd = QStringLiteral("usd");
    const QSet<QString> shown(defaultNames.cbegin(), defaultNames.cend());
    const QSet<QString> favorites(favoriteNames.cbegin(), favoriteNames.cend());
    QStringList market;
    QStringList favorite;
    QStringList special;
    for (const SymbolModelPtr &model : models) {
        const QString name = model->name();
        if (shown.contains(name)) {
            market.append(name);
        }
        if (favorites.contains(name)) {
            favorite.append(name);
        }
        const QString lower = name.toLower();
        // A case-insensitive substring match on the account currency or usd. For a EUR account,
        // EURGBP and XAUUSD match but GBPJPY does not. The empty check is needed because every
        // string contains the empty one, which would select the whole dictionary.
        if ((!currency.isEmpty() && lower.contains(currency)) || lower.contains(usd)) {
            special.append(name);
        }
    }
    manager().port().initSymNamesMap({{EssentialSymbolType::market, market},
                                      {EssentialSymbolType::favorite, favorite},
                                      {EssentialSymbolType::special, special}});
}

// Places each model in the shown or the hidden tab of its type, and also in the favourites tab if
// it is a favourite. These are the same model objects, also held by symbolMap(), so a quote
// reaches every place at once. Expects the tab lists to have been cleared.
void TradeListViewModel::buildTabs(const QList<SymbolModelPtr> &models, const QStringList &defaultNames,
                                   const QStringList &favoriteNames)
{
    const QSet<QString> shown(defaultNames.cbegin(), defaultNames.cend());
    const QSet<QString> favorites(favoriteNames.cbegin(), favoriteNames.cend());
    TradeListModelPtr favoriteTab;
    symbolMap().insertAll(models);
    for (const SymbolModelPtr &model : models) {
        const QString name = model->name();
        const int id = model->secType().value_or(0);
        TradeListModelPtr used = findTab(usedTabs, id);
        // Both tabs are made for each type that occurs, so a type whose symbols are all hidden
        // still has an empty shown tab.
        if (!used) {
            used = TradeListViewModelTabs::createTradeListModel();
            used->secType = id;
            usedTabs.append(used);
        }
        TradeListModelPtr hidden = findTab(unUseTabs, id);
        if (!hidden) {
            hidden = TradeListViewModelTabs::createTradeListModel();
            hidden->secType = id;
            unUseTabs.append(hidden);
        }
        if (shown.contains(name)) {
            model->setIsUsed(true);
            used->symbols.append(model);
        } else {
            model->setIsUsed(false);
            hidden->symbols.append(model);
        }
        // Looked up or made with the first model and then kept, so the tab exists even when there
        // are no favourites. Id 0 is its type.
        if (!favoriteTab) {
            favoriteTab = findTab(usedTabs, 0);
            if (!favoriteTab) {
                favoriteTab = TradeListViewModelTabs::createTradeListModel();
                favoriteTab->secType = 0;
                usedTabs.prepend(favoriteTab);
            }
        }
        if (favorites.contains(name)) {
            favoriteTab->symbols.append(model);
        }
    }

    // Sorting: each shown tab by the order of the stored lists, the
    // favourites by theirs, then the tabs by their sort index.
    qsizetype leading = 0;
    // Counts the tabs at the front with sort index 0, which are left out of the sort by default
    // names.
    while (leading < usedTabs.size() && usedTabs.at(leading)->index() == 0) {
        ++leading;
    }
    if (leading < usedTabs.size() && !defaultNames.isEmpty()) {
        for (qsizetype i = leading; i < usedTabs.size(); ++i) {
            sortByPosition(usedTabs[i]->symbols, defaultNames);
        }
    }
    if (!favoriteNames.isEmpty()) {
        for (const TradeListModelPtr &tab : std::as_const(usedTabs)) {
            if (tab->index() == 0) {
                sortByPosition(tab->symbols, favoriteNames);
                break;
            }
        }
    }
    TradeListViewModelTabs::sortTabs(usedTabs);
    TradeListViewModelTabs::sortTabs(unUseTabs);
    // Handed over after sorting, so the manager gets the tabs in their final order. It holds the
    // same tab objects as this list.
    manager().tradeLists = usedTabs;
}

// ---- cache ---------------------------------------------------------------------------------

QCoro::Task<> TradeListViewModel::loadCache()
{
    // The cache only fills an empty screen; tabs that already exist are kept.
    if (!usedTabs.isEmpty() || !unUseTabs.isEmpty()) {
        co_return;
    }
    // Taken before the wait: if it was 0 here and a server build made it 1 meanwhile, the cached
    // symbols are dropped below.
    const quint64 generation = m_buildGeneration;
    QPointer<TradeListViewModel> self(this);
    const QList<SymbolPtr> symbols = co_await TradeCacheDataManager::loadSymbols();
    if (!self || m_cleared) {
        co_return;
    }
    // Tabs built from the server or the back office meanwhile are fresher than the cache.
    if (generation != m_buildGeneration) {
        co_return;
    }
    const QVariantMap json = manager().symbolJson();
    // Both halves are needed: symbols without a stored list, or a list without symbols, give no
    // tabs.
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
    const bool signedIn = Session::instance().userInfo().isLogin();
    for (const TradeListModelPtr &tab : std::as_const(usedTabs)) {
        // Clears the tab object itself, so other holders of it, such as the manager's tradeLists,
        // let go of the models too.
        tab->symbols.clear();
        if (!signedIn) {
            // The registry entries are found by title, so they go while the tabs are still here.
            // During a signed-in rebuild they stay registered.
            ViewModelRegistry::instance().remove<TradeListModelAbstract>(tab->title());
        }
    }
    usedTabs = {};
    for (const TradeListModelPtr &tab : std::as_const(unUseTabs)) {
        tab->symbols.clear();
    }
    unUseTabs = {};
}

void TradeListViewModel::updateData()
{
    // The favourites are refilled before the tabs update, so their update already shows the new
    // set.
    if (manager().isFavoritesChanged) {
        updateFav();
        manager().isFavoritesChanged = false;
    }
    for (const TradeListModelPtr &tab : std::as_const(usedTabs)) {
        tab->update();
    }
}

// Refills the favourites in the order of the manager's array. The tab is taken by place, not by
// id, so it relies on the favourites being first in usedTabs. Names the symbol map does not know
// are left out.
void TradeListViewModel::updateFav()
{
    if (usedTabs.isEmpty()) {
        return;
    }
    const TradeListModelPtr &favorites = usedTabs.first();
    favorites->symbols.clear();
    for (const QString &name : std::as_const(manager().favoritesArr())) {
        if (const SymbolModelPtr model = symbolMap().value(name)) {
            favorites->symbols.append(model);
        }
    }
}

void TradeListViewModel::clear()
{
    // Tells queued slices and waiting coroutines to give up when they next run; the new listing
    // number does the same for slices.
    m_cleared = true;
    ++m_listing;
    m_listedSymbols.clear();
    m_listedModels.clear();
    businessEventBus().off(busKey());
    QuoteHub::instance().off(busKey());
    // A waiting depth call holds `this` and would otherwise still run after the list was cleared.
    m_throttle->cancel();
    clearTradeList();
    // While signed in the shared map is left filled, as it is process-wide and not this list's
    // own.
    if (!Session::instance().userInfo().isLogin()) {
        symbolMap().clear();
    }
}

// ---- quotes and the connection -------------------------------------------------------------

void TradeListViewModel::onQuote(const MarketData &data)
{
    // Null for a symbol outside the map. The depth and connection steps below run all the same.
    SymbolModel *const model = symbolMap().modelOf(data.symbol);
    if (model) {
        model->update(data);
    }
    if (data.type == MarketDataType::L2) {
        // Kept in one record, so a depth update copies into it without allocating.
        m_latestDepth = data;
        // The call reads m_latestDepth when it runs, not when it is made, so a delayed one passes
        // on the newest depth received.
        m_throttle->call([this] { TradeManager::instance().updateSubscribe(m_latestDepth); });
    }
    if (model) {
        model->updateMarketDataForDesktop();
    }
    // A quote proves the trading connection is up.
    ConnectedStatusCode::instance().setValue(ConnectedStatusCode::connected);
    manager().monitoringL2MarketData();
}

// Works out the shown state from the event and the state before it, without side effects. For a
// status that is neither a login nor a loss, `lost` stays `lost`, while `connected` becomes
// `connecting`.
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
    ConnectedStatusCode &code = ConnectedStatusCode::instance();
    code.setValue(connectionCodeFor(status, code.value()));
    // Only a finished login asks the manager to subscribe again; the other statuses change just
    // the shown code.
    if (status == ConnectionStatus::loginDone) {
        manager().resubscribeAfterLogin();
    }
}
