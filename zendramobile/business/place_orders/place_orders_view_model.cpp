/*
 * Feeds an order panel with live data and passes its Buy or Sell on to the command. The view model
 * makes an observer under a unique tag and starts it; quotes and server events then reach the
 * chart model first and the subclass hooks after it, and changed() makes the views redraw. The
 * order-entry variant adds symbol lists, chart settings and starting field values. Subscriptions
 * are kept by a key built from the observer's address, so starting and stopping must happen on the
 * same object. The chart model is optional and is checked before each use.
 */
#include "business/place_orders/place_orders_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/quote_hub.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/place_orders_presenter.h"
#include "business/shell/data/chart_data_model_api.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/trade/symbol_map.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/time_utils.h"
#include "zendra_mds/business/symbol_dict.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with the plain texts arriving on the settings bus; a text that differs leaves the chart
// alone.
const QString kSettingsChartValueChanged = QStringLiteral("settingsChartValueChanged");

} // namespace

// ---- PlaceOrdersObserver ------------------------------------------------------------

PlaceOrdersObserver::PlaceOrdersObserver(QuoteHub &quotes, EventBus *events, const AppConfigs &configs,
                                         const QString &symbol, std::optional<BehaviorType> behavior,
                                         std::optional<OrderType> orderType, QObject *parent,
                                         const MainChartHooks *chartHooks)
    : QObject(parent)
    , m_quotes(quotes)
    , m_events(events)
    , m_placeOrdersDataModel(std::make_unique<PlaceOrdersDataModel>(configs.serverVersion))
{
    // The chart model and its time-zone source come from the same hooks. Without a factory both
    // stay unset, and the observer works with quotes and fields only.
    if (chartHooks && chartHooks->makeChartDataModel) {
        m_chartDataModel = chartHooks->makeChartDataModel();
        m_serverTimeZone = chartHooks->serverTimeZone;
    }
    m_symbolTitle = symbol;
    if (m_chartDataModel) {
        m_chartDataModel->setHideSettingsButton(true);
        m_chartDataModel->setBigChart(false);
    }
    m_placeOrdersDataModel->orderType = orderType;
    m_placeOrdersDataModel->behaviorType = behavior;
}

PlaceOrdersObserver::~PlaceOrdersObserver()
{
    // Qualified because the subclass part is already destroyed at this point, so its override
    // cannot run from here. PlaceOrdersViewModel therefore calls the virtual stopListenBiz()
    // itself while the observer is still whole.
    PlaceOrdersObserver::stopListenBiz();
}

void PlaceOrdersObserver::setSymbolTitle(const QString &title)
{
    // The title is also the quote filter: from now on only quotes of the new symbol pass. Views
    // are not told here; the caller does that.
    m_symbolTitle = title;
}

QString PlaceOrdersObserver::listenerKey() const
{
    // The address differs between living observers and stays the same for the object's life, so
    // off() finds exactly what on() registered.
    return QStringLiteral("PlaceOrdersObserver") + NumberFormat::integer(qint64(quintptr(this)));
}

void PlaceOrdersObserver::startListenBiz()
{
    // A second start must not register the same handlers again under this key.
    if (m_listening) {
        return;
    }
    m_listening = true;
    const QString key = listenerKey();
    if (m_events) {
        m_events->on<ChartData>(key, this, [this](const ChartData &data) {
            // The chart takes the history before the hook runs, so a subclass sees the updated
            // chart; `answer` is false when there is no chart.
            const bool answer = m_chartDataModel ? m_chartDataModel->updateByChartHis(data) : false;
            onChartHisDataUpdated(data, answer);
        });
    }
    m_quotes.on(key, this, [this](const MarketData &data) {
        // Only the panel's own symbol; other quotes change nothing here.
        if (!data.symbol || data.symbol->sym != m_symbolTitle) {
            return;
        }
        // The bar is updated before the hook, because TradeDetailDataModel redraws its views from
        // that hook and they should show the new price.
        if (m_chartDataModel) {
            m_chartDataModel->updateChartBarData(data);
        }
        onMarketDataUpdated(data);
    });
    if (m_events) {
        m_events->on<ConnectionStatus>(key, this, [this](ConnectionStatus status) {
            if (status == ConnectionStatus::loginDone) {
                onLoginDone();
            }
        });
        m_events->on<ServerInfo>(key, this, [this](const ServerInfo &) { onTimeZoneChanged(); });
    }
}

void PlaceOrdersObserver::stopListenBiz()
{
    // Makes a repeated stop harmless, such as the destructor's after the view model has already
    // stopped the observer.
    if (!m_listening) {
        return;
    }
    m_listening = false;
    const QString key = listenerKey();
    // Listeners are removed by event type and key, so each on() in startListenBiz() needs its
    // matching off() here.
    if (m_events) {
        m_events->off<ChartData>(key);
    }
    m_quotes.off(key);
    if (m_events) {
        m_events->off<ConnectionStatus>(key);
        m_events->off<ServerInfo>(key);
    }
}

void PlaceOrdersObserver::clear()
{
    // Only data is cleared; the subscriptions stay, so later events still arrive until
    // stopListenBiz().
    if (m_chartDataModel) {
        m_chartDataModel->clear();
    }
    m_placeOrdersDataModel->clear();
}

void PlaceOrdersObserver::onTimeZoneChanged()
{
    // The zone is read from the hook, not from the ServerInfo event that triggers this, with the
    // default zone as fallback. An unchanged zone leaves the chart untouched.
    const int zone = m_serverTimeZone ? m_serverTimeZone() : TimeUtils::kDefaultTimeZone();
    if (m_chartDataModel && zone != m_chartDataModel->timeZone()) {
        m_chartDataModel->updateChartTimeZone(zone);
    }
}

void PlaceOrdersObserver::onChartHisDataUpdated(const ChartData &, bool) {}

void PlaceOrdersObserver::onMarketDataUpdated(const MarketData &) {}

// ---- PlaceOrdersViewModel -------------------------------------------------------------

PlaceOrdersViewModel::PlaceOrdersViewModel(OrderRequestSlot &requests, QuoteHub &quotes,
                                           const AppConfigs &configs, const SettingsDataManager &settings,
                                           Session &session, std::shared_ptr<PlaceOrdersPresenter> presenter,
                                           QObject *parent)
    : QObject(parent)
    , m_requests(requests)
    , m_quotes(quotes)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_presenter(std::move(presenter))
{}

PlaceOrdersViewModel::~PlaceOrdersViewModel()
{
    // Stopped explicitly because the observer is shared: another holder could keep it alive after
    // this model is gone.
    if (m_dataManager) {
        m_dataManager->stopListenBiz();
    }
}

void PlaceOrdersViewModel::setUp(const QString &module, const QString &symbol,
                                 std::optional<BehaviorType> behavior, std::optional<OrderType> orderType)
{
    // The time stamp keeps two panels of one module and symbol apart; two
    // panels opened within one millisecond take the next one.
    static qint64 lastStamp = 0;
    // With a last stamp of 1000 and a clock still at 1000, max(1000, 1001) gives 1001, and the
    // next panel gets 1002. The stamp also keeps rising if the clock steps back. It is shared by
    // all panels without a lock, so calls belong on one thread.
    lastStamp = std::max(TimeUtils::getCurrentTimeStamp(), lastStamp + 1);
    m_observerTag = module + symbol + NumberFormat::integer(lastStamp);
    // A virtual call that runs during construction: it reaches only the override of the class
    // whose constructor is running, which is why a subclass calls setUp() itself instead of
    // leaving it to the base constructor.
    m_dataManager = addObserverInstance(symbol, behavior, orderType);
    m_dataManager->startListenBiz();
}

std::shared_ptr<PlaceOrdersObserver>
PlaceOrdersViewModel::addObserverInstance(const QString &symbol, std::optional<BehaviorType> behavior,
                                          std::optional<OrderType> orderType)
{
    // The null bus means no chart history, login or server information is subscribed to.
    return std::make_shared<PlaceOrdersObserver>(m_quotes, nullptr, m_configs, symbol, behavior, orderType);
}

QString PlaceOrdersViewModel::title() const
{
    return m_dataManager ? m_dataManager->symbolTitle() : QString();
}

void PlaceOrdersViewModel::setTitle(const QString &title)
{
    if (m_dataManager) {
        // The title is set before the signal, so views that redraw on it read the new symbol.
        m_dataManager->setSymbolTitle(title);
        m_dataManager->notifyListeners();
    }
}

PlaceOrdersCommand &PlaceOrdersViewModel::dataCommand()
{
    // Made on first use and then kept, so later calls return the same command.
    if (!m_command) {
        m_command = std::make_unique<PlaceOrdersCommand>(m_requests, m_settings, m_session, m_presenter);
    }
    return *m_command;
}

void PlaceOrdersViewModel::placeOrderAction(OrderSide side)
{
    // The press is taken before the trading guard, so a quick second press is dropped before it
    // can bring up the refusal again.
    if (!PlaceOrdersPresenter::buttonPressTaken(m_presenter.get())) {
        return;
    }
    if (PlaceOrdersPresenter::tradingRefused(m_presenter.get(), m_session)) {
        return;
    }
    if (m_dataManager) {
        dataCommand().placeOrderByDataModel(m_dataManager->placeOrdersDataModel(), title(), side);
    }
}

void PlaceOrdersViewModel::clear()
{
    // The observer is stopped but kept, so the title and the fields can still be read afterwards.
    if (m_dataManager) {
        m_dataManager->stopListenBiz();
    }
}

// ---- TradeDetailDataModel ---------------------------------------------------------------

TradeDetailDataModel::TradeDetailDataModel(QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
                                           const BusinessManager *business, const Session &session,
                                           SpUtils &preferences, EventBus &settingsChanges,
                                           const QString &symbol, QObject *parent,
                                           const MainChartHooks *chartHooks)
    : PlaceOrdersObserver(quotes, &events, configs, symbol, BehaviorType::marketEnter, std::nullopt, parent,
                          chartHooks)
    , m_business(business)
    , m_settingsChanges(settingsChanges)
{
    // Without a client this starts false and waits for a symbol list from the server. A cached
    // entry counts as soon as it exists, even if its list is empty; the dictionary must hold
    // something.
    if (business && business->client()) {
        const bool cached = preferences.getListString(getKey(session)).has_value();
        const SymbolDict *dict = business->symDict();
        m_hasSymbolData = cached || (dict && !dict->isEmpty());
    }
}

QString TradeDetailDataModel::getKey(const Session &session)
{
    return PreferenceKeys::tradeCacheSymbol(session.userInfo().account);
}

void TradeDetailDataModel::setHasSymbolData(bool has)
{
    // Signals only on a real change, so repeated symbol lists do not make the views update for
    // nothing.
    if (m_hasSymbolData != has) {
        m_hasSymbolData = has;
        Q_EMIT hasSymbolDataChanged();
    }
}

void TradeDetailDataModel::startListenBiz()
{
    // Checked here as well as in the base: the base's early return would not stop the subclass
    // from adding its own listeners a second time.
    if (isListening()) {
        return;
    }
    PlaceOrdersObserver::startListenBiz();
    const QString key = listenerKey();
    // Made with a bus: it is always there.
    events()->on<QList<SymbolPtr>>(key, this, [this](const QList<SymbolPtr> &symbols) {
        // The flag is set before the hook, so a subclass already finds hasSymbolData() true. The
        // arrival of a list is enough; its length is not checked.
        setHasSymbolData(true);
        onSymbolDataUpdated(symbols);
    });
    m_settingsChanges.on<QString>(key, this, [this](const QString &text) {
        if (text == kSettingsChartValueChanged) {
            onChartSettingsChanged();
        }
    });
}

void TradeDetailDataModel::stopListenBiz()
{
    // Own listeners go first, then the base clears the listening flag, after which
    // startListenBiz() can subscribe afresh.
    const QString key = listenerKey();
    events()->off<QList<SymbolPtr>>(key);
    m_settingsChanges.off<QString>(key);
    PlaceOrdersObserver::stopListenBiz();
}

void TradeDetailDataModel::onMarketDataUpdated(const MarketData &)
{
    // The base has already dropped quotes of other symbols, so each one arriving here concerns
    // this panel.
    notifyListeners();
}

void TradeDetailDataModel::onSymbolDataUpdated(const QList<SymbolPtr> &) {}

void TradeDetailDataModel::onLoginDone()
{
    // A history request of the chart that is still under way is not repeated.
    ChartDataModelApi *chart = chartDataModel();
    // A missing id and an id of 0 both mean that no request is under way.
    if (chart && chart->loadMoreRequestId().value_or(0) != 0) {
        return;
    }
    queryChartCommand(QStringLiteral("TradeDetailDataModel@onLoginDone"));
}

void TradeDetailDataModel::queryChartCommand(const QString &source)
{
    ChartDataModelApi *chart = chartDataModel();
    // The request is dropped silently, not queued, when there is no chart or the client cannot
    // take commands; a later login asks again through onLoginDone().
    if (!chart || !m_business || !m_business->canExecuteCommands()) {
        return;
    }
    chart->queryChartCommand(symbolTitle(), source, false, chart->days(), chart->groupSize(),
                             chart->chartType());
}

// ---- TradeDetailDataManager ---------------------------------------------------------------

TradeDetailDataManager::TradeDetailDataManager(OrderRequestSlot &requests, QuoteHub &quotes, EventBus &events,
                                               const AppConfigs &configs, const SettingsDataManager &settings,
                                               Session &session,
                                               std::shared_ptr<PlaceOrdersPresenter> presenter,
                                               SpUtils &preferences, const QString &symbol,
                                               const QString &module, QObject *parent,
                                               const MainChartHooks *chartHooks)
    : PlaceOrdersViewModel(requests, quotes, configs, settings, session, std::move(presenter), parent)
    , m_events(events)
    , m_preferences(preferences)
    , m_chartHooks(chartHooks)
{
    m_behaviorTypes = {BehaviorType::marketEnter, BehaviorType::limitEnter, BehaviorType::stopEnter};
    // Server version 0 in "position" mode gives four tabs; version 1, or another mode, gives
    // three. This is decided once, so a later change of mode does not alter an open panel.
    if (configs.serverVersion < 1 && session.executionMode() == QLatin1String("position")) {
        m_behaviorTypes.append(BehaviorType::threshold);
    }
    // addObserverInstance() reads the event bus, the preferences and the chart hooks, so those
    // members must be set before this call.
    setUp(module, symbol, BehaviorType::marketEnter, std::nullopt);
    // Set afterwards because this class's addObserverInstance() ignores the behavior and order
    // type handed to setUp().
    m_dataManager->placeOrdersDataModel().orderType = OrderType::market;
    initPlaceOrdersItems(symbol);
}

TradeDetailDataManager::~TradeDetailDataManager() = default;

TradeDetailDataModel *TradeDetailDataManager::tradeDetailModel() const
{
    // Needs no runtime check because this class's addObserverInstance() makes a
    // TradeDetailDataModel; a changed factory must keep to that type or derive from it.
    return static_cast<TradeDetailDataModel *>(m_dataManager.get());
}

std::shared_ptr<PlaceOrdersObserver> TradeDetailDataManager::addObserverInstance(const QString &symbol,
                                                                                 std::optional<BehaviorType>,
                                                                                 std::optional<OrderType>)
{
    // The parent is null because the shared pointer owns the observer; a QObject parent would
    // delete it a second time.
    return std::make_shared<TradeDetailDataModel>(quotes(), m_events, configs(), requests().business(),
                                                  session(), m_preferences, accountSettings().changes(),
                                                  symbol, nullptr, m_chartHooks);
}

void TradeDetailDataManager::initPlaceOrdersItems(const QString &symbol)
{
    // The symbol may be unknown. Quantity, TIF and partial fills still get their defaults then,
    // while the price fields keep what they held.
    const SymbolModelPtr model = symbolModelIn(requests().symbols(), symbol);
    const int digits = model ? model->digits() : 0;
    // The increment counts pips: 10 with 4 pip decimals is 0.0010. A negative decimal count is
    // raised to 0.
    const Decimal offset = Decimal::fromUnits(accountSettings().priceIncrementOrDefault(),
                                              model ? std::max(model->pipDecimals(), 0) : 0);
    const auto price = [digits](double value) {
        // A quote that cannot be converted becomes zero instead of leaving the field without a
        // number.
        return Decimal::fromDouble(value, digits).value_or(Decimal());
    };
    const PlaceOrdersDataModel &table = m_dataManager->placeOrdersDataModel();
    for (const BehaviorType behavior : m_behaviorTypes) {
        // The items are pointers, so writing through them fills the panel's fields although the
        // table is held by const reference.
        for (const PlaceOrdersItemPtr &item :
             table.getItemsByBehaviorAndOrderType(behavior, OrderType::market)) {
            switch (item->itemType) {
            case PlaceOrdersItemType::quantity:
                item->number = Decimal::fromUnits(1, 0);
                break;
            case PlaceOrdersItemType::tif:
                item->tif = TimeInForce::GTC;
                break;
            case PlaceOrdersItemType::partialFills:
                item->execInst = ExecInst::PartialFill;
                break;
            case PlaceOrdersItemType::sl:
            case PlaceOrdersItemType::tp:
                // No number at all, which differs from a price of zero: the trader starts without
                // SL or TP.
                item->number.reset();
                break;
            case PlaceOrdersItemType::limitPrice:
            case PlaceOrdersItemType::stopPrice:
                if (model) {
                    // Starts at the middle of the quote: bid 1.08500 and ask 1.08520 give 1.08510.
                    item->number = price((model->ask() + model->bid()) / 2);
                }
                break;
            case PlaceOrdersItemType::upperBound:
                if (model) {
                    // The bounds lie outside the spread: with 5 digits, an offset of 0.0010, ask
                    // 1.08520 and bid 1.08500, the upper one is 1.08620 and the lower one 1.08400.
                    // atDecimals() brings the sum back to the symbol's digits, as the offset
                    // follows the pip decimals.
                    item->number = (price(model->ask()) + offset).atDecimals(digits);
                }
                break;
            case PlaceOrdersItemType::lowerBound:
                if (model) {
                    item->number = (price(model->bid()) - offset).atDecimals(digits);
                }
                break;
            default:
                break;
            }
        }
    }
}
