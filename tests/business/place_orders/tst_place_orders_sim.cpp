// Order entry against the simulated broker over TLS, in both dialects: the
// order command places market, limit, stop and threshold orders from the
// panels' fields, the modify operations move each kind of working order and
// a ticket's stop loss and take profit, and every request ends with the
// server's execution report, without a time-out or a message. A view-only
// account is refused by the client's guard and, when a request gets past
// it, by the server; the symbol settings of a panel arrive from the back office.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/books/trade_message_manager.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_modify_operations.h"
#include "business/place_orders/place_orders_command.h"
#include "business/place_orders/place_orders_item_model.h"
#include "business/place_orders/place_orders_msg_manager.h"
#include "business/place_orders/symbol_settings_data_manager.h"
#include "business/place_orders/ui/place_orders_registration.h"
#include "business/trade/symbol_map.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/app/sim_app_fixture.h"
#include "support/shown_alerts.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/page_navigator.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kPassword = SimAppFixture::kPassword;
const QString kEurUsd = QStringLiteral("EUR/USD");
const QString kViewOnly = QStringLiteral("10009");
const QString kMtViewOnly = QStringLiteral("50009");

// Writes what a trader entered into the fields of a purpose and order type,
// as their views do: "1" is a buy side, GTC and partial fills; any other
// field takes the number typed.
PlaceOrdersItems fill(PlaceOrdersDataModel &model, BehaviorType behavior, std::optional<OrderType> type,
                      const QList<std::pair<PlaceOrdersItemType, QString>> &texts)
{
    model.behaviorType = behavior;
    model.orderType = type;
    const PlaceOrdersItems items = model.currentItems();
    for (const auto &[kind, text] : texts) {
        const PlaceOrdersItemPtr item = PlaceOrdersDataModel::find(items, kind);
        if (!item) {
            continue;
        }
        const bool one = text == QLatin1String("1");
        switch (kind) {
        case PlaceOrdersItemType::orderSide:
            item->side = one ? OrderSide::buy : OrderSide::sell;
            break;
        case PlaceOrdersItemType::tif:
            item->tif = one ? TimeInForce::GTC : TimeInForce::IOC;
            break;
        case PlaceOrdersItemType::partialFills:
            item->execInst = one ? ExecInst::PartialFill : ExecInst::AllOrNone;
            break;
        default:
            item->number = Decimal::parse(text);
            break;
        }
    }
    return items;
}

using Kind = PlaceOrdersItemType;

} // namespace

class TestPlaceOrdersSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed.
    HttpUtils m_http;

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimAppFixture> m_app;
    UserInfo &user() const { return m_app->user(); }
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    SimBroker *m_sim = nullptr;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    // The window the program's alert boxes show over.
    std::unique_ptr<PageNavigator> m_navigator;
    QString m_account;

    ZendraClientBiz *client() const { return m_app->business().client(); }
    ZendraAMS *ams() const { return m_app->business().ams(); }
    // The order messages' memory of the texts that just came, a fresh one for each test.
    std::unique_ptr<TradeManager> m_trades;
    // The slot the orders go through and the order results end, new for every case.
    std::unique_ptr<OrderRequestSlot> m_requests;
    // The desktop presenter the commands are handed, so the refusals and
    // questions reach the recorded alert box.
    std::shared_ptr<PlaceOrdersPresenter> m_orderEntry;
    OrderRequestSlot &slot() { return *m_requests; }

    bool signIn(const QString &account, int serverVersion)
    {
        m_account = account;
        if (!m_app->signIn(account, serverVersion)) {
            return false;
        }
        // What the market watch does with the dictionary: one model per symbol.
        const SymbolPtr symbol = ams()->findSymbolByName(kEurUsd);
        if (!QTest::qWaitFor([&symbol] { return symbol->bid > 0 && symbol->ask > 0; }, 10000)) {
            return false;
        }
        m_trades->symbols().insert(kEurUsd, SymbolModel::fromSym(symbol, m_configs, m_app->session()));
        return true;
    }

    // The request the last action started has ended by the server's report,
    // without a time-out or any message.
    bool endedByTheReport()
    {
        if (!QTest::qWaitFor([this] { return !slot().orderRequestPending(); }, 10000)) {
            qWarning() << "still pending; boxes" << m_presenter->messageBoxes;
            return false;
        }
        return !m_presenter->overlayShowing && m_presenter->messageBoxes.isEmpty() &&
               m_presenter->toasts.isEmpty() && !slot().hasTimer();
    }

    std::optional<Order> workingOrder(OrderType type)
    {
        std::optional<Order> found;
        QTest::qWaitFor(
            [&] {
                for (const Order &order : ams()->orderPool().getAccountOrders(m_account)) {
                    if (order.ordType == type && order.tktType != TicketType::toClose) {
                        found = order;
                        return true;
                    }
                }
                return false;
            },
            10000);
        return found;
    }

    bool orderMatches(const QString &clOrdId, const std::function<bool(const Order &)> &check)
    {
        return QTest::qWaitFor(
            [&] {
                const std::optional<Order> order = ams()->orderPool().getOrder(m_account, clOrdId);
                return order && check(*order);
            },
            10000);
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        m_configs = AppConfigs();
        m_app = std::make_unique<SimAppFixture>(m_configs);
        m_http.setSession(m_app->session());
        m_trades = std::make_unique<TradeManager>(TradeClientPort::over(m_app->business(), m_app->session()),
                                                  m_http, m_app->session(), m_app->store());
        m_sim = &m_app->sim();
        SimAccount viewOnly;
        viewOnly.login = kViewOnly;
        viewOnly.password = kPassword;
        viewOnly.name = QStringLiteral("View-only account");
        viewOnly.viewOnly = true;
        m_sim->addAccount(viewOnly);
        viewOnly.login = kMtViewOnly;
        viewOnly.dialect = SimServerDialect::Mt5;
        m_sim->addAccount(viewOnly);
        QVERIFY(m_app->start());
        m_accountSettings.emplace(m_configs, m_app->session());
        m_sim->setPrice(kEurUsd, 1.0850, 1.0852);
        m_presenter = std::make_shared<RecordingTradeNoticePresenter>();
        m_navigator = std::make_unique<PageNavigator>();
        PageNavigator::setAppNavigator(m_navigator.get());
        m_orderEntry = std::make_shared<MovableAlertPlaceOrdersPresenter>(m_app->session());
        const auto messages =
            std::make_shared<TradeMessageManager>(&m_app->business(), m_app->appUtils(), *m_accountSettings,
                                                  m_app->session(), m_app->events(), m_presenter);
        m_app->setTradeMessages(messages);
        m_requests = std::make_unique<OrderRequestSlot>(&m_app->business(), &m_app->session());
        m_requests->setNotices(m_presenter);
        m_requests->setSymbols(m_trades->symbols());
        m_app->setOrderMessages(std::make_shared<PlaceOrdersMsgManager>(
            *m_requests, &m_app->business(), m_app->events(), *m_trades, m_app->appUtils(), m_configs,
            *m_accountSettings, m_app->session(), messages));
        // Sent at the first click.
        m_accountSettings->orderConfirmText = QStringLiteral("0");
    }

    void cleanup()
    {
        m_orderEntry.reset();
        m_app->business().clear();
        m_clock->advance(1000);
        m_trades.reset();
        m_requests.reset();
        m_app.reset();
        m_sim = nullptr;
        m_clock.reset();
        PageNavigator::setAppNavigator(nullptr);
        m_navigator.reset();
    }

    void placeAndModify_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("serverVersion");
        QTest::addRow("own server, position account") << QStringLiteral("10001") << 0;
        QTest::addRow("MT5 gateway") << QStringLiteral("50001") << 5;
    }

    // Market, limit, stop and (own server) threshold orders from the panels'
    // fields; each working order moved through its modify panel.
    void placeAndModify()
    {
        QFETCH(QString, account);
        QFETCH(int, serverVersion);
        QVERIFY(signIn(account, serverVersion));
        const bool mt = serverVersion > 0;
        PlaceOrdersCommand command(slot(), *m_accountSettings, m_app->session(), m_orderEntry);
        PlaceOrdersDataModel panel(m_configs.serverVersion);
        QCOMPARE(panel.isMtTable(), mt);

        fill(panel, BehaviorType::marketEnter, OrderType::market, {{Kind::quantity, QStringLiteral("0.1")}});
        command.placeOrderByDataModel(panel, kEurUsd, OrderSide::buy);
        QVERIFY(m_presenter->overlayShowing);
        QVERIFY(endedByTheReport());
        // The fill is told on both servers (the gateway's from its deal).
        QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->tradeMessages.isEmpty(), 10000);

        fill(panel, BehaviorType::limitEnter, OrderType::limit,
             {{Kind::quantity, QStringLiteral("0.1")}, {Kind::limitPrice, QStringLiteral("1.0600")}});
        command.placeOrderByDataModel(panel, kEurUsd, OrderSide::buy);
        QVERIFY(endedByTheReport());
        const std::optional<Order> limit = workingOrder(OrderType::limit);
        QVERIFY(limit);
        QCOMPARE(limit->px, 1.06);
        QCOMPARE(limit->ordQty, 10'000.0);

        fill(panel, BehaviorType::stopEnter, OrderType::stop,
             {{Kind::quantity, QStringLiteral("0.2")}, {Kind::stopPrice, QStringLiteral("1.1000")}});
        command.placeOrderByDataModel(panel, kEurUsd, OrderSide::buy);
        QVERIFY(endedByTheReport());
        const std::optional<Order> stop = workingOrder(OrderType::stop);
        QVERIFY(stop);
        QCOMPARE(mt ? stop->px : stop->stopPx, 1.1);

        // The limit order moves up and gets a stop loss below it.
        PlaceOrdersDataModel modifyPanel(m_configs.serverVersion);
        PlaceOrdersItems items = fill(modifyPanel, BehaviorType::orderModify, OrderType::limit,
                                      {{Kind::orderSide, QStringLiteral("1")},
                                       {Kind::quantity, QStringLiteral("0.1")},
                                       {Kind::limitPrice, QStringLiteral("1.0650")},
                                       {Kind::sl, QStringLiteral("1.0500")},
                                       {Kind::tif, QStringLiteral("1")},
                                       {Kind::partialFills, QStringLiteral("1")}});
        bool closed = false;
        QVERIFY(ModifyOrder::modifyOrder(
            slot(), m_configs, *m_accountSettings, m_app->session(), *limit, [&closed] { closed = true; },
            OrderType::limit, items));
        QVERIFY(endedByTheReport());
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
        QVERIFY(orderMatches(limit->clOrdId, [](const Order &o) { return o.px == 1.065 && o.sl == 1.05; }));

        // The stop order moves up.
        items = fill(modifyPanel, BehaviorType::orderModify, OrderType::stop,
                     {{Kind::orderSide, QStringLiteral("1")},
                      {Kind::quantity, QStringLiteral("0.2")},
                      {Kind::stopPrice, QStringLiteral("1.1100")},
                      {Kind::tif, QStringLiteral("1")},
                      {Kind::partialFills, QStringLiteral("1")}});
        QVERIFY(ModifyOrder::modifyOrder(slot(), m_configs, *m_accountSettings, m_app->session(), *stop, {},
                                         OrderType::stop, items));
        QVERIFY(endedByTheReport());
        QVERIFY(orderMatches(stop->clOrdId, [mt](const Order &o) { return (mt ? o.px : o.stopPx) == 1.11; }));

        if (!mt) {
            // Through the market panel with a slippage of 2 pips: the limit
            // order becomes a buy limit at the ask + 2 pips and fills.
            items = fill(modifyPanel, BehaviorType::orderModify, OrderType::market,
                         {{Kind::orderSide, QStringLiteral("1")},
                          {Kind::quantity, QStringLiteral("0.1")},
                          {Kind::slippage, QStringLiteral("2")},
                          {Kind::tif, QStringLiteral("1")},
                          {Kind::partialFills, QStringLiteral("1")}});
            const std::optional<Order> moved = ams()->orderPool().getOrder(m_account, limit->clOrdId);
            QVERIFY(moved);
            QVERIFY(ModifyOrder::modifyOrder(slot(), m_configs, *m_accountSettings, m_app->session(), *moved,
                                             {}, OrderType::market, items));
            QVERIFY(endedByTheReport());
            QTRY_VERIFY_WITH_TIMEOUT(!ams()->orderPool().getOrder(m_account, limit->clOrdId), 10000);

            fill(panel, BehaviorType::threshold, OrderType::threshold,
                 {{Kind::quantity, QStringLiteral("0.1")},
                  {Kind::upperBound, QStringLiteral("1.1000")},
                  {Kind::lowerBound, QStringLiteral("1.0700")},
                  {Kind::tif, QStringLiteral("1")},
                  {Kind::partialFills, QStringLiteral("1")}});
            command.placeOrderByDataModel(panel, kEurUsd, OrderSide::buy);
            QVERIFY(endedByTheReport());
            const std::optional<Order> threshold = workingOrder(OrderType::threshold);
            QVERIFY(threshold);
            QCOMPARE(threshold->px, 1.1);
            QCOMPARE(threshold->px2, 1.07);

            items = fill(modifyPanel, BehaviorType::orderModify, OrderType::threshold,
                         {{Kind::orderSide, QStringLiteral("1")},
                          {Kind::quantity, QStringLiteral("0.1")},
                          {Kind::upperBound, QStringLiteral("1.1100")},
                          {Kind::lowerBound, QStringLiteral("1.0600")},
                          {Kind::tif, QStringLiteral("1")},
                          {Kind::partialFills, QStringLiteral("1")}});
            QVERIFY(ModifyOrder::modifyOrder(slot(), m_configs, *m_accountSettings, m_app->session(),
                                             *threshold, {}, OrderType::threshold, items));
            QVERIFY(endedByTheReport());
            QVERIFY(orderMatches(threshold->clOrdId,
                                 [](const Order &o) { return o.px == 1.11 && o.px2 == 1.06; }));
        }
    }

    void modifyTicket_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("serverVersion");
        QTest::addRow("own server, ticket account") << QStringLiteral("10002") << 0;
        QTest::addRow("MT5 gateway") << QStringLiteral("50001") << 5;
    }

    // A market buy opens a ticket; its stop loss and take profit are set
    // through the ticket panel's fields, and a wrong side is refused.
    void modifyTicket()
    {
        QFETCH(QString, account);
        QFETCH(int, serverVersion);
        QVERIFY(signIn(account, serverVersion));
        PlaceOrdersCommand command(slot(), *m_accountSettings, m_app->session(), m_orderEntry);
        PlaceOrdersDataModel panel(m_configs.serverVersion);
        fill(panel, BehaviorType::marketEnter, OrderType::market, {{Kind::quantity, QStringLiteral("0.1")}});
        command.placeOrderByDataModel(panel, kEurUsd, OrderSide::buy);
        QVERIFY(endedByTheReport());
        TicketPtr ticket;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto tickets = ams()->positionPool().getAllTickets(account);
                ticket = tickets && !tickets->isEmpty() ? tickets->first() : nullptr;
                return ticket != nullptr;
            }(),
            10000);

        PlaceOrdersDataModel ticketPanel(m_configs.serverVersion);
        PlaceOrdersItems items = fill(ticketPanel, BehaviorType::ticketModify, std::nullopt,
                                      {{Kind::orderSide, QStringLiteral("1")},
                                       {Kind::sl, QStringLiteral("1.2000")},
                                       {Kind::tp, QStringLiteral("1.1500")}});
        QVERIFY(!ModifyTicket::modifyTicket(slot(), m_app->session(), *ticket, {}, items));
        QCOMPARE(m_presenter->messageBoxes,
                 QStringList{QStringLiteral("Invalid Stop Loss or Take Profit Price.")});
        m_presenter->messageBoxes.clear();

        items = fill(ticketPanel, BehaviorType::ticketModify, std::nullopt,
                     {{Kind::sl, QStringLiteral("1.0500")}, {Kind::tp, QStringLiteral("1.1500")}});
        bool closed = false;
        QVERIFY(ModifyTicket::modifyTicket(
            slot(), m_app->session(), *ticket, [&closed] { closed = true; }, items));
        QVERIFY(endedByTheReport());
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    }

    // The client refuses a view-only account with the guard's text before
    // anything is raised; a request that gets past the client anyway is
    // refused by the server, and the trader reads its answer.
    void viewOnlyIsRefusedAtTheClientAndTheServer_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("serverVersion");
        QTest::addRow("own server") << kViewOnly << 0;
        QTest::addRow("MT5 gateway") << kMtViewOnly << 5;
    }

    void viewOnlyIsRefusedAtTheClientAndTheServer()
    {
        QFETCH(QString, account);
        QFETCH(int, serverVersion);
        QVERIFY(signIn(account, serverVersion));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->session().isViewOnly(), 10000);
        PlaceOrdersCommand command(slot(), *m_accountSettings, m_app->session(), m_orderEntry);
        PlaceOrdersDataModel panel(m_configs.serverVersion);
        fill(panel, BehaviorType::marketEnter, OrderType::market, {{Kind::quantity, QStringLiteral("0.1")}});
        command.placeOrderByDataModel(panel, kEurUsd, OrderSide::buy);
        QCOMPARE(shownAlertTexts(m_navigator.get()),
                 QStringList{QStringLiteral("Trading is disabled, please contact the support team.")});
        QCOMPARE(m_presenter->overlayShows, 0);

        // Past every client check: the server says no.
        const std::optional<PlaceOrderRequest> request =
            command.validate(PlaceOrderArgs{.symbol = kEurUsd,
                                            .side = OrderSide::buy,
                                            .qty = Decimal::fromUnits(10'000, 0),
                                            .lots = Decimal::fromUnits(1, 1)});
        QVERIFY(!request);
        slot().setAccessCheck([] { return false; });
        const OrderDraft forced{.acct = account,
                                .side = OrderSide::buy,
                                .symbol = ams()->findSymbolByName(kEurUsd),
                                .quantity = Decimal::fromUnits(10'000, 0)};
        const std::optional<OrderRequestResult> answer =
            QCoro::waitFor(PlaceOrdersCommand::executePlaceOrderInterFace(slot(), forced));
        QVERIFY(answer);
        // Both servers answer the request with their refusal, shown as it came.
        QVERIFY(!answer->success);
        QCOMPARE(m_presenter->messageBoxes, QStringList{answer->message});
        QVERIFY(!m_presenter->overlayShowing);
        QVERIFY(ams()->orderPool().getAccountOrders(account).isEmpty());
        QVERIFY(!ams()->positionPool().getAllTickets(account).value_or(QList<TicketPtr>()).size());
    }

    // The order panel's symbol settings come from the back office once it
    // has signed in: the initial margin the forms show, the schedules kept.
    void symbolSettingsFromTheBackOffice()
    {
        user().hostUrl = m_sim->host();
        user().account = QStringLiteral("10001");
        user().defaultAccount = QStringLiteral("10001");
        SignInHelper backOffice;
        const SignInBOResult signedIn = QCoro::waitFor(
            backOffice.signInToBO(m_http, QStringLiteral("10001"), nullptr, m_sim->host(), kPassword));
        QVERIFY(signedIn.value);
        user().boToken = signedIn.token();
        user().boSignedIn.reset();

        int rebuilt = 0;
        SymbolSettingsDataManager settings(m_http, &backOffice, m_configs, m_app->session(), kEurUsd,
                                           [&rebuilt] { ++rebuilt; });
        // Still signing in to the back office: nothing asked yet.
        QVERIFY(!settings.isRequesting());
        user().boSignedIn = true;
        backOffice.noticeEventListener();
        QTRY_COMPARE_WITH_TIMEOUT(rebuilt, 1, 10000);
        QVERIFY(settings.model());
        // The broker writes its rates as whole numbers ("Initial_Margin": 1):
        // read as numbers all the same.
        QCOMPARE(settings.initialMargin(), 1.0);
        QCOMPARE(settings.model()->symbol.lotSize, std::optional<qint64>(100'000));
        QCOMPARE(settings.model()->swapSchedule.size(), 5);
        QCOMPARE(settings.model()->tradeSchedule.size(), 5);

        // Another symbol on request; an unknown one leaves the model empty.
        settings.resetSymbolSetting2(QStringLiteral("NOPE"));
        QVERIFY(!settings.model());
        QTRY_VERIFY_WITH_TIMEOUT(!settings.isRequesting(), 10000);
        QVERIFY(!settings.model());
        QCOMPARE(rebuilt, 1);

        // clear during a request cancels it, and later sign-in notices ask nothing.
        settings.resetSymbolSetting2(kEurUsd);
        QVERIFY(settings.isRequesting());
        settings.clear();
        QVERIFY(!settings.isRequesting());
        backOffice.noticeEventListener();
        QVERIFY(!settings.isRequesting());
        QVERIFY(!settings.model());
        QCOMPARE(rebuilt, 1);
    }
};

QTEST_MAIN(TestPlaceOrdersSim)
#include "tst_place_orders_sim.moc"
