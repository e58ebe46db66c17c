#pragma once

#include "business/place_orders/place_orders_command.h"
#include "business/place_orders/place_orders_item_model.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/symbol.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct MainChartHooks;

class AppConfigs;
class BusinessManager;
class ChartDataModelApi;
class EventBus;
class PlaceOrdersPresenter;
class QuoteHub;
class Session;
class SettingsDataManager;
class SpUtils;

// The controller with observable values that an order panel's views watch:
// the panel's symbol title, its field table and a small chart model, fed by
// the quotes of the panel's symbol and by the trading server's events (chart
// history, connection state, server information). Views reach it through
// their view model (dataManager()) and redraw on changed().
class PlaceOrdersObserver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString symbolTitle READ symbolTitle NOTIFY changed)
public:
    // The chart model comes from the hooks (the session's) when they are given.
    // `quotes` (the session's) brings the symbol's quotes while it listens,
    // `events` (the session's serverEvents) the chart history, the login and
    // the server information; with no `events` (a books' modify form, which
    // has no chart) it hears only the quotes. The field table follows the
    // server version of `configs`.
    PlaceOrdersObserver(QuoteHub &quotes, EventBus *events, const AppConfigs &configs, const QString &symbol,
                        std::optional<BehaviorType> behavior, std::optional<OrderType> orderType,
                        QObject *parent = nullptr, const MainChartHooks *chartHooks = nullptr);
    ~PlaceOrdersObserver() override;

    QString symbolTitle() const { return m_symbolTitle; }
    void setSymbolTitle(const QString &title);
    PlaceOrdersDataModel &placeOrdersDataModel() { return *m_placeOrdersDataModel; }
    const PlaceOrdersDataModel &placeOrdersDataModel() const { return *m_placeOrdersDataModel; }
    // nullptr while the charts subsystem has installed no factory.
    ChartDataModelApi *chartDataModel() const { return m_chartDataModel.get(); }

    // The subscriptions to the quotes and the trading server's events.
    virtual void startListenBiz();
    virtual void stopListenBiz();
    bool isListening() const { return m_listening; }
    // Ends the chart model and empties the field table.
    void clear();

    void onTimeZoneChanged();
    // Tells the views to redraw.
    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

protected:
    // Hooks of the subclasses.
    virtual void onChartHisDataUpdated(const ChartData &data, bool answer);
    virtual void onMarketDataUpdated(const MarketData &data);
    virtual void onLoginDone() {}
    // The key under which this observer's listeners are kept on the buses.
    QString listenerKey() const;
    // The trading server's events it hears; none when made without.
    EventBus *events() const { return m_events; }

private:
    QuoteHub &m_quotes;
    EventBus *m_events;
    QString m_symbolTitle = QStringLiteral("--");
    std::unique_ptr<ChartDataModelApi> m_chartDataModel;
    // The server's time zone for the chart, from the chart hooks.
    std::function<int()> m_serverTimeZone;
    std::unique_ptr<PlaceOrdersDataModel> m_placeOrdersDataModel;
    bool m_listening = false;
};

// What an order panel's views hold: the panel's observer (told apart by
// observerTag), its symbol and its command; it hands the trader's Buy or
// Sell to the command, which sends through the order-request slot the view
// model is made with. Subclasses make their own observer and call setUp at
// the end of their constructor.
class PlaceOrdersViewModel : public QObject
{
    Q_OBJECT
public:
    ~PlaceOrdersViewModel() override;

    const QString &observerTag() const { return m_observerTag; }
    PlaceOrdersObserver *dataManager() const { return m_dataManager.get(); }

    // The observer's symbol title; setting it redraws the views.
    QString title() const;
    void setTitle(const QString &title);

    PlaceOrdersCommand &dataCommand();
    // The order-request slot the panel's requests go through.
    OrderRequestSlot &requests() const { return m_requests; }
    // The signed-in state the panel's checks and requests read.
    Session &session() const { return m_session; }
    // The run's configuration and the account's preferences the panel reads.
    const AppConfigs &configs() const { return m_configs; }
    const SettingsDataManager &accountSettings() const { return m_settings; }

    // The panel's Buy or Sell: the 2 s click gate, the trading guard, then the
    // command with the panel's fields.
    void placeOrderAction(OrderSide side);

    // The panel goes: its observer stops listening.
    virtual void clear();

protected:
    // Requests go through `requests`, and the observers listen to `quotes`;
    // the panel reads `configs`, `settings` and the signed-in state `session`
    // (all the session's, outliving the model). The button lock, the trading
    // guard and the confirmation go through `presenter`, the session's (none
    // for a panel that places no order: every press acts and nothing is asked).
    PlaceOrdersViewModel(OrderRequestSlot &requests, QuoteHub &quotes, const AppConfigs &configs,
                         const SettingsDataManager &settings, Session &session,
                         std::shared_ptr<PlaceOrdersPresenter> presenter, QObject *parent = nullptr);
    // Tag = module + symbol + now in milliseconds; makes and starts the observer.
    void setUp(const QString &module, const QString &symbol, std::optional<BehaviorType> behavior,
               std::optional<OrderType> orderType);
    // The panel's observer; this one hears only the quotes.
    virtual std::shared_ptr<PlaceOrdersObserver> addObserverInstance(const QString &symbol,
                                                                     std::optional<BehaviorType> behavior,
                                                                     std::optional<OrderType> orderType);

    QuoteHub &quotes() const { return m_quotes; }

    QString m_observerTag;
    std::shared_ptr<PlaceOrdersObserver> m_dataManager;

private:
    OrderRequestSlot &m_requests;
    QuoteHub &m_quotes;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::shared_ptr<PlaceOrdersPresenter> m_presenter;
    std::unique_ptr<PlaceOrdersCommand> m_command;
};

// The observer of an order-entry panel: knows whether any symbols are known
// yet (the cached list of the account or the dictionary of the client
// `business` holds, which outlives the model).
class TradeDetailDataModel : public PlaceOrdersObserver
{
    Q_OBJECT
    Q_PROPERTY(bool hasSymbolData READ hasSymbolData NOTIFY hasSymbolDataChanged)
public:
    // The cached list is looked for in `preferences` under the account of
    // `session`; the server's symbol lists are heard on `events` (the
    // session's serverEvents), the chart settings' changes on
    // `settingsChanges` (SettingsDataManager::changes()); all outlive the model.
    TradeDetailDataModel(QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
                         const BusinessManager *business, const Session &session, SpUtils &preferences,
                         EventBus &settingsChanges, const QString &symbol, QObject *parent = nullptr,
                         const MainChartHooks *chartHooks = nullptr);

    bool hasSymbolData() const { return m_hasSymbolData; }
    // "tradeCacheSymbol" + the login of the account signed in to `session`.
    static QString getKey(const Session &session);

    void startListenBiz() override;
    void stopListenBiz() override;

    // A history request of the panel's symbol when the client can take one.
    void queryChartCommand(const QString &source);

Q_SIGNALS:
    void hasSymbolDataChanged();

protected:
    void onMarketDataUpdated(const MarketData &data) override;
    void onLoginDone() override;
    virtual void onSymbolDataUpdated(const QList<SymbolPtr> &symbols);
    // The chart settings changed; the main window's subclass redraws its chart.
    virtual void onChartSettingsChanged() {}

private:
    void setHasSymbolData(bool has);

    const BusinessManager *m_business = nullptr;
    EventBus &m_settingsChanges;
    bool m_hasSymbolData = false;
};

// The order-entry panel's view model: one tab per purpose (market, limit,
// stop, and threshold in position execution mode), each tab's fields started
// with 1 lot, GTC, partial fills and prices around the current quote.
class TradeDetailDataManager : public PlaceOrdersViewModel
{
    Q_OBJECT
public:
    static inline const QString kModule = QStringLiteral("TradeDetail");

    // The chart hooks are the session's; without them the panel has no chart.
    // The observer hears the trading server's events on `events` (the
    // session's serverEvents) and looks for the account's cached symbol list
    // in `preferences`; both outlive the panel. The order buttons ask through
    // `presenter`, the session's order-entry presenter.
    TradeDetailDataManager(OrderRequestSlot &requests, QuoteHub &quotes, EventBus &events,
                           const AppConfigs &configs, const SettingsDataManager &settings, Session &session,
                           std::shared_ptr<PlaceOrdersPresenter> presenter, SpUtils &preferences,
                           const QString &symbol, const QString &module = kModule, QObject *parent = nullptr,
                           const MainChartHooks *chartHooks = nullptr);
    ~TradeDetailDataManager() override;

    const QList<BehaviorType> &behaviorTypes() const { return m_behaviorTypes; }
    TradeDetailDataModel *tradeDetailModel() const;
    // The trading server's events the panel hears, for the panel's views.
    EventBus &events() const { return m_events; }

    // The starting texts of every tab's fields.
    void initPlaceOrdersItems(const QString &symbol);

protected:
    std::shared_ptr<PlaceOrdersObserver> addObserverInstance(const QString &symbol,
                                                             std::optional<BehaviorType> behavior,
                                                             std::optional<OrderType> orderType) override;

private:
    QList<BehaviorType> m_behaviorTypes;
    EventBus &m_events;
    SpUtils &m_preferences;
    const MainChartHooks *m_chartHooks;
};
