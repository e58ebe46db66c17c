// The order panel's view model and observer: tabs by execution mode, the
// starting texts of the fields, registration by type and tag, quotes of the
// panel's symbol only, the symbols-known flag, the Buy press through the
// click gate and the trading guard, and nothing reached after clear.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/quote_hub.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/ui/place_orders_registration.h"
#include "business/shell/data/chart_data_model_api.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/trade/symbol_map.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/session_store_fixture.h"
#include "support/shown_alerts.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");

SymbolPtr eurUsd()
{
    auto s = std::make_shared<Symbol>();
    s->sym = kEurUsd;
    s->secType = SecurityType::FOR;
    s->dec = 5;
    s->pip = 4;
    s->lotSize = 100'000;
    s->minQty = 1'000;
    s->maxQty = 10'000'000;
    s->minimumLot = 0.01;
    s->bid = 1.1;
    s->ask = 1.1002;
    return s;
}

MarketData quoteOf(const SymbolPtr &symbol)
{
    MarketData data;
    data.type = MarketDataType::L1;
    data.symbol = symbol;
    return data;
}

QString textOf(const PlaceOrdersItems &items, PlaceOrdersItemType type)
{
    const PlaceOrdersItemPtr item = PlaceOrdersDataModel::find(items, type);
    return item && item->text() ? *item->text() : QStringLiteral("<none>");
}

// The small chart of a panel, writing down what the observer asks of it.
class RecordingChart final : public ChartDataModelApi
{
public:
    explicit RecordingChart(QStringList *calls)
        : m_calls(calls)
    {}

    void setBigChart(bool big) override { m_calls->append(big ? "big" : "small"); }
    void setHideSettingsButton(bool hide) override
    {
        m_calls->append(hide ? "hideSettings" : "showSettings");
    }
    void queryChartCommand(const QString &symbol, const QString &, bool, int, int, ChartType) override
    {
        m_calls->append("query " + symbol);
    }
    int days() const override { return 1; }
    int groupSize() const override { return 1; }
    ChartType chartType() const override { return ChartType::minute; }
    int timeZone() const override { return 0; }
    std::optional<qint64> loadMoreRequestId() const override { return std::nullopt; }
    bool updateByChartHis(const ChartData &) override
    {
        m_calls->append("history");
        return true;
    }
    void updateChartBarData(const MarketData &data) override { m_calls->append("bar " + data.symbol->sym); }
    void addAskPriceLine(double) override {}
    void removeAskPriceLine() override {}
    void addAllOrderLines(const QList<Order> &) override {}
    void removeAllOrderLines() override {}
    void addAllTicketLines(const QList<Ticket> &) override {}
    void removeAllTicketLines() override {}
    void updateChartTheme(const QString &) override {}
    void updateChartLanguage(MultiLanguage) override {}
    void updateChartTimeZone(int minutes) override { m_calls->append("zone " + QString::number(minutes)); }
    void updateChartUI() override {}
    void clear() override { m_calls->append("clear"); }

private:
    QStringList *m_calls;
};

void drain()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestPlaceOrdersViewModel : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    // The slot the panels send through, new for every case.
    QuoteHub m_quotes;
    // The trading server's events the panels hear, emptied after every case.
    BusinessEventBus m_events;
    BusinessManager m_business;
    std::unique_ptr<SymbolMap> m_symbols;
    std::unique_ptr<OrderRequestSlot> m_requests;
    // The desktop presenter the panels are handed, so the refusals and
    // questions reach the alert box over the test's window.
    std::shared_ptr<PlaceOrdersPresenter> m_orderEntry;
    std::unique_ptr<PageNavigator> m_navigator;

    Session &session() { return m_store->session(); }
    SpUtils &store() { return m_store->store(); }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_clock = std::make_unique<ManualClock>(1'700'000'000'000);
        AppClock::install(m_clock.get());
        Message::resetForTest();
        m_accountSettings.emplace(m_configs, session());
        m_symbols = std::make_unique<SymbolMap>();
        m_requests = std::make_unique<OrderRequestSlot>(&m_business, &session());
        m_requests->setSymbols(*m_symbols);
        m_requests->setConnectionCheck([] { return false; });
        m_presenter = RecordingTradeNoticePresenter::setOn(*m_requests);
        m_navigator = std::make_unique<PageNavigator>();
        PageNavigator::setAppNavigator(m_navigator.get());
        m_orderEntry = std::make_shared<MovableAlertPlaceOrdersPresenter>(session());
        session().setSvrAddress(QStringLiteral("localhost:1/WEBTRADER"));
        m_symbols->insert(kEurUsd, SymbolModel::fromSym(eurUsd(), m_configs, session()));
    }

    void cleanup()
    {
        m_orderEntry.reset();
        m_events.resetForTest();
        m_requests.reset();
        m_symbols.reset();
        PageNavigator::setAppNavigator(nullptr);
        m_navigator.reset();
        AppClock::install(nullptr);
        m_clock.reset();
        m_accountSettings.reset();
        m_store.reset();
    }

    void tabsByExecutionMode()
    {
        session().setExecutionMode(QStringLiteral("ticket"));
        TradeDetailDataManager ticket(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                      session(), m_orderEntry, store(), kEurUsd);
        QCOMPARE(ticket.behaviorTypes(),
                 (QList<BehaviorType>{BehaviorType::marketEnter, BehaviorType::limitEnter,
                                      BehaviorType::stopEnter}));
        // A signed-in state of its own, read afresh from the same store.
        Session other(store());
        other.setSvrAddress(QStringLiteral("localhost:2/WEBTRADER"));
        other.setExecutionMode(QStringLiteral("position"));
        TradeDetailDataManager position(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings, other,
                                        m_orderEntry, store(), kEurUsd);
        QCOMPARE(position.behaviorTypes().size(), 4);
        QCOMPARE(position.behaviorTypes().last(), BehaviorType::threshold);
        ticket.clear();
        position.clear();
    }

    // Bid 1.10000, ask 1.10020, 5 digits, 4 pip decimals, increment 2 pips.
    void startingTexts()
    {
        session().setExecutionMode(QStringLiteral("position"));
        m_accountSettings->priceIncrement = 2;
        TradeDetailDataManager manager(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                       session(), m_orderEntry, store(), kEurUsd);
        const PlaceOrdersDataModel &table = manager.dataManager()->placeOrdersDataModel();
        QCOMPARE(table.behaviorType, std::optional<BehaviorType>(BehaviorType::marketEnter));
        QCOMPARE(table.orderType, std::optional<OrderType>(OrderType::market));
        const PlaceOrdersItems market = table.getItemsByBehaviorAndOrderType(BehaviorType::marketEnter, {});
        QCOMPARE(textOf(market, PlaceOrdersItemType::quantity), QStringLiteral("1"));
        QCOMPARE(textOf(market, PlaceOrdersItemType::tif), QStringLiteral("1"));
        QCOMPARE(textOf(market, PlaceOrdersItemType::partialFills), QStringLiteral("1"));
        QCOMPARE(textOf(market, PlaceOrdersItemType::sl), QStringLiteral("<none>"));
        QCOMPARE(textOf(market, PlaceOrdersItemType::slippage), QStringLiteral("<none>"));
        const PlaceOrdersItems limit = table.getItemsByBehaviorAndOrderType(BehaviorType::limitEnter, {});
        QCOMPARE(textOf(limit, PlaceOrdersItemType::limitPrice), QStringLiteral("1.10010"));
        const PlaceOrdersItems stop = table.getItemsByBehaviorAndOrderType(BehaviorType::stopEnter, {});
        QCOMPARE(textOf(stop, PlaceOrdersItemType::stopPrice), QStringLiteral("1.10010"));
        const PlaceOrdersItems threshold = table.getItemsByBehaviorAndOrderType(BehaviorType::threshold, {});
        QCOMPARE(textOf(threshold, PlaceOrdersItemType::upperBound), QStringLiteral("1.10040"));
        QCOMPARE(textOf(threshold, PlaceOrdersItemType::lowerBound), QStringLiteral("1.09980"));
        manager.clear();

        // An unknown symbol leaves the prices as they are.
        TradeDetailDataManager unknown(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                       session(), m_orderEntry, store(), QStringLiteral("NOPE"));
        const PlaceOrdersItems none =
            unknown.dataManager()->placeOrdersDataModel().getItemsByBehaviorAndOrderType(
                BehaviorType::limitEnter, {});
        QCOMPARE(textOf(none, PlaceOrdersItemType::limitPrice), QStringLiteral("<none>"));
        QCOMPARE(textOf(none, PlaceOrdersItemType::quantity), QStringLiteral("1"));
        unknown.clear();
    }

    // Two panels of one symbol in the same millisecond still get their own
    // tags and their own observers.
    void ownTagAndObserverPerPanel()
    {
        TradeDetailDataManager first(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                     session(), m_orderEntry, store(), kEurUsd);
        TradeDetailDataManager second(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                      session(), m_orderEntry, store(), kEurUsd);
        QVERIFY(first.observerTag().startsWith(QStringLiteral("TradeDetailEUR/USD")));
        QVERIFY(first.observerTag() != second.observerTag());
        QVERIFY(first.tradeDetailModel());
        QCOMPARE(static_cast<PlaceOrdersObserver *>(first.tradeDetailModel()), first.dataManager());
        QVERIFY(second.dataManager() && second.dataManager() != first.dataManager());
        QCOMPARE(first.title(), kEurUsd);
        first.clear();
        second.clear();
    }

    // A quote of the panel's symbol redraws it; another symbol's does not;
    // after clear nothing arrives.
    void quotesOfThePanelsSymbolOnly()
    {
        TradeDetailDataManager manager(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                       session(), m_orderEntry, store(), kEurUsd);
        QSignalSpy changed(manager.dataManager(), &PlaceOrdersObserver::changed);
        auto other = std::make_shared<Symbol>();
        other->sym = QStringLiteral("GBP/USD");
        m_quotes.post(quoteOf(other));
        drain();
        QCOMPARE(changed.count(), 0);
        m_quotes.post(quoteOf(m_symbols->value(kEurUsd)->symbol()));
        drain();
        QCOMPARE(changed.count(), 1);
        manager.setTitle(QStringLiteral("GBP/USD"));
        QCOMPARE(changed.count(), 2);
        m_quotes.post(quoteOf(other));
        drain();
        QCOMPARE(changed.count(), 3);

        manager.clear();
        QVERIFY(!manager.dataManager()->isListening());
        m_quotes.post(quoteOf(other));
        drain();
        QCOMPARE(changed.count(), 3);
    }

    // The panel's chart is a small one without the settings button; it gets
    // the history answers and the bars of the panel's symbol only, and ends
    // with the panel's observer.
    void smallChartOfThePanel()
    {
        QStringList calls;
        MainChartHooks hooks;
        hooks.makeChartDataModel = [&calls] {
            return std::make_unique<RecordingChart>(&calls);
        };
        TradeDetailDataManager manager(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                       session(), m_orderEntry, store(), kEurUsd,
                                       TradeDetailDataManager::kModule, nullptr, &hooks);
        QCOMPARE(calls, (QStringList{"hideSettings", "small"}));
        auto other = std::make_shared<Symbol>();
        other->sym = QStringLiteral("GBP/USD");
        m_quotes.post(quoteOf(other));
        m_quotes.post(quoteOf(m_symbols->value(kEurUsd)->symbol()));
        m_events.fire(ChartData());
        drain();
        QCOMPARE(calls.mid(2), (QStringList{"bar EUR/USD", "history"}));
        // Without a connected client no history is asked for at login.
        m_events.fire(ConnectionStatus::loginDone);
        drain();
        QCOMPARE(calls.size(), 4);
        manager.clear();
        manager.dataManager()->clear();
        QCOMPARE(calls.last(), QStringLiteral("clear"));
        QVERIFY(manager.dataManager()->placeOrdersDataModel().currentItems().isEmpty());
    }

    // An observer made without the server's events (a books' modify form)
    // follows its symbol's quotes all the same and listens on no bus; the
    // panel's observer listens on the bus it was handed, not on another one.
    void observerHearsOnlyTheBusItIsHanded()
    {
        QStringList calls;
        MainChartHooks hooks;
        hooks.makeChartDataModel = [&calls] {
            return std::make_unique<RecordingChart>(&calls);
        };
        PlaceOrdersObserver quotesOnly(m_quotes, nullptr, m_configs, kEurUsd, BehaviorType::orderModify,
                                       OrderType::limit, nullptr, &hooks);
        quotesOnly.startListenBiz();
        QVERIFY(quotesOnly.isListening());
        QCOMPARE(m_events.listenerCount(), 0);
        m_quotes.post(quoteOf(m_symbols->value(kEurUsd)->symbol()));
        m_events.fire(ChartData());
        drain();
        QCOMPARE(calls.mid(2), (QStringList{"bar EUR/USD"}));
        quotesOnly.stopListenBiz();
        QVERIFY(!quotesOnly.isListening());

        BusinessEventBus otherSession;
        TradeDetailDataManager manager(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                       session(), m_orderEntry, store(), kEurUsd);
        QVERIFY(m_events.listenerCount() > 0);
        QCOMPARE(otherSession.listenerCount(), 0);
        otherSession.fire(QList<SymbolPtr>{eurUsd()});
        drain();
        QVERIFY(!manager.tradeDetailModel()->hasSymbolData());
        manager.clear();
        QCOMPARE(m_events.listenerCount(), 0);
    }

    // No cached list and no client dictionary: no symbols until the list arrives.
    void symbolsKnownFromTheFirstList()
    {
        TradeDetailDataManager manager(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                       session(), m_orderEntry, store(), kEurUsd);
        TradeDetailDataModel *model = manager.tradeDetailModel();
        QVERIFY(!model->hasSymbolData());
        m_events.fire(QList<SymbolPtr>{eurUsd()});
        drain();
        QVERIFY(model->hasSymbolData());
        QCOMPARE(TradeDetailDataModel::getKey(session()), QStringLiteral("tradeCacheSymbol"));
        manager.clear();
    }

    // Buy: the 2 s click gate, the trading guard, then the command with the
    // panel's fields (which here reach the send point and learn that nothing
    // is connected).
    void buyPassesTheGateAndTheGuard()
    {
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        TradeDetailDataManager manager(*m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                       session(), m_orderEntry, store(), kEurUsd);
        manager.placeOrderAction(OrderSide::buy);
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, OrderRequestSlot::notConnectedText());
        manager.placeOrderAction(OrderSide::buy);
        QCOMPARE(m_presenter->toasts.size(), 1);
        m_clock->advance(2'000);

        session().userInfo().viewOnly = true;
        manager.placeOrderAction(OrderSide::sell);
        QCOMPARE(shownAlertTexts(m_navigator.get()),
                 QStringList{QStringLiteral("Trading is disabled, please contact the support team.")});
        QCOMPARE(m_presenter->toasts.size(), 1);
        session().userInfo().viewOnly = false;
        manager.clear();
    }
};

QTEST_MAIN(TestPlaceOrdersViewModel)
#include "tst_place_orders_view_model.moc"
