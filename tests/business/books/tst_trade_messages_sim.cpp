// Trade messages against the simulated broker over TLS: orders placed,
// replaced and cancelled through the order-request slot end it and become
// messages; the history pages of the own server, paged by 50, and each answer
// kept under the account it was asked for while the trader switches accounts.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/books/trade_message_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/trade_message_model.h"
#include "business/common/trade_message/transact_message_model.h"
#include "business/place_orders/place_orders_msg_manager.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/app/sim_app_fixture.h"
#include "support/test_ca.h"
#include "support/test_decimal.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kAccount = QStringLiteral("10001");
const QString kLinked = QStringLiteral("10002");
const QString kMtAccount = QStringLiteral("50001");

// A good-till-cancelled buy of the account.
OrderDraft buyDraft(const QString &account, const SymbolPtr &symbol, double quantity, OrderType type,
                    double limitPrice = 0)
{
    return {.acct = account,
            .type = type,
            .side = OrderSide::buy,
            .symbol = symbol,
            .quantity = dec(quantity),
            .tif = TimeInForce::GTC,
            .execInst = ExecInst::PartialFill,
            .limitPrice = dec(limitPrice)};
}

// The events of the stored trade messages, oldest first.
QList<TradeEventType> events(const QList<TradeMessagePtr> &messages)
{
    QList<TradeEventType> list;
    for (const TradeMessagePtr &message : messages) {
        list.prepend(message->tradeEventType());
    }
    return list;
}

QStringList texts(const SettingsDataManager &settings, const QList<TradeMessagePtr> &messages)
{
    QStringList list;
    for (const TradeMessagePtr &message : messages) {
        list << message->message(settings);
    }
    return list;
}

// The price a message tells after " at " ("1.08520"), empty when none.
QString priceIn(const QString &text)
{
    static const QRegularExpression kAt(QStringLiteral(" at ([0-9][0-9,]*\\.[0-9]+)"));
    const QRegularExpressionMatch match = kAt.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The filled-event messages of a list, oldest first.
QStringList filledTexts(const QList<TradeMessagePtr> &messages)
{
    QStringList list;
    for (const TradeMessagePtr &message : messages) {
        if (message->tradeEventType() == TradeEventType::filled) {
            list.prepend(std::dynamic_pointer_cast<const TradeMessageModel>(message)->message(false));
        }
    }
    return list;
}

} // namespace

class TestTradeMessagesSim : public QObject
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

    ZendraClientBiz *client() const { return m_app->business().client(); }
    std::shared_ptr<TradeMessageManager> m_messages;
    // The order messages' memory of the texts that just came, a fresh one for each test.
    std::unique_ptr<TradeManager> m_trades;
    // The request slot the order results end, new for every case.
    std::unique_ptr<OrderRequestSlot> m_requests;

    TradeMessageManager &store() { return *m_messages; }

    // Both login steps, as the sign-in runs them.
    bool login(const QString &account = kAccount) { return m_app->signIn(account, m_configs.serverVersion); }

private Q_SLOTS:
    void init()
    {
        // The history window is read against the server's real clock.
        m_clock = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        m_configs = AppConfigs();
        m_app = std::make_unique<SimAppFixture>(m_configs);
        m_http.setSession(m_app->session());
        m_trades = std::make_unique<TradeManager>(TradeClientPort::over(m_app->business(), m_app->session()),
                                                  m_http, m_app->session(), m_app->store());
        m_sim = &m_app->sim();
        QVERIFY(m_app->start());
        m_accountSettings.emplace(m_configs, m_app->session());
        m_presenter = std::make_shared<RecordingTradeNoticePresenter>();
        m_messages =
            std::make_shared<TradeMessageManager>(&m_app->business(), m_app->appUtils(), *m_accountSettings,
                                                  m_app->session(), m_app->events(), m_presenter);
        m_app->setTradeMessages(m_messages);
        m_requests = std::make_unique<OrderRequestSlot>(&m_app->business(), &m_app->session());
        m_requests->setNotices(m_presenter);
        m_app->setOrderMessages(std::make_shared<PlaceOrdersMsgManager>(
            *m_requests, &m_app->business(), m_app->events(), *m_trades, m_app->appUtils(), m_configs,
            *m_accountSettings, m_app->session(), m_messages));
        store().setup();
    }

    void cleanup()
    {
        m_app->business().clear();
        m_clock->advance(1000);
        m_trades.reset();
        m_requests.reset();
        // The fixture's teardown lets the store go, listening no more.
        m_messages.reset();
        m_app.reset();
        m_sim = nullptr;
        m_clock.reset();
    }

    // One resting limit order placed, moved and cancelled: each request's
    // answer ends the overlay; the messages tell what happened, and the
    // history tells it again with the cancel a replace implies.
    void placeReplaceCancel()
    {
        m_sim->setPrice(QStringLiteral("EUR/USD"), 1.0850, 1.0852);
        QVERIFY(login());
        ZendraAMS *ams = m_app->business().ams();
        const SymbolPtr symbol = ams->findSymbolByName(QStringLiteral("EUR/USD"));
        OrderRequestSlot &slot = *m_requests;

        std::optional<OrderRequestResult> answer = QCoro::waitFor(slot.send(
            [&] { return ams->placeOrder(buyDraft(kAccount, symbol, 1000, OrderType::limit, 1.06)); }));
        QVERIFY(answer && answer->success);
        QVERIFY(m_presenter->overlayShows > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->tradeMessages.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!slot.orderRequestPending(), 10000);
        QVERIFY(!m_presenter->overlayShowing);
        const QString clOrdId = answer->clOrdId;
        QVERIFY(!clOrdId.isEmpty());
        QCOMPARE(
            m_presenter->tradeMessages.first(),
            QStringLiteral("Order#%1 Enter Buy 1,000 EUR/USD at 1.06000 Limit on DUZO GTC").arg(clOrdId));

        QTRY_VERIFY_WITH_TIMEOUT(ams->orderPool().getOrder(kAccount, clOrdId), 10000);
        Order moved = *ams->orderPool().getOrder(kAccount, clOrdId);
        moved.px = 1.065;
        answer = QCoro::waitFor(slot.send([&] { return ams->modifyOrder(moved); }));
        QVERIFY(answer && answer->success);
        // One toast for the modify: the replace with the new price (the
        // cancel it implies and the old order's X are kept, not shown).
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 4, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!slot.orderRequestPending(), 10000);
        QVERIFY(!m_presenter->overlayShowing);
        QCOMPARE(m_presenter->tradeMessages.size(), 2);
        QCOMPARE(
            m_presenter->tradeMessages.at(1),
            QStringLiteral("Order#%1 Replace Buy 1,000 EUR/USD at 1.06500 Limit on DUZO GTC").arg(clOrdId));

        answer = QCoro::waitFor(
            slot.send([&] { return ams->cancelOrder(*ams->orderPool().getOrder(kAccount, clOrdId)); }));
        QVERIFY(answer && answer->success);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 6, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!slot.orderRequestPending(), 10000);
        QVERIFY(!m_presenter->overlayShowing);
        QCOMPARE(m_presenter->tradeMessages.size(), 3);
        QCOMPARE(
            m_presenter->tradeMessages.at(2),
            QStringLiteral("Order#%1 Cancel Buy 1,000 EUR/USD at 1.06500 Limit on DUZO GTC").arg(clOrdId));
        QCOMPARE(
            events(store().getMessages(kAccount)),
            (QList<TradeEventType>{TradeEventType::enter, TradeEventType::cancel, TradeEventType::replace,
                                   TradeEventType::x, TradeEventType::cancel, TradeEventType::x}));
        m_clock->advance(10'000);
        QVERIFY(m_presenter->toasts.isEmpty());
        QVERIFY(m_presenter->messageBoxes.isEmpty());

        // The history, newest first: the cancel, the replace with the cancel
        // of the order it replaced, and the entry.
        store().refreshData(false);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 4, 10000);
        QCOMPARE(events(store().getMessages(kAccount)),
                 (QList<TradeEventType>{TradeEventType::enter, TradeEventType::cancel,
                                        TradeEventType::replace, TradeEventType::x}));
        const auto replace =
            std::dynamic_pointer_cast<const TradeMessageModel>(store().getMessages(kAccount).at(1));
        QCOMPARE(replace->message(false), QStringLiteral("Buy 1,000 EUR/USD at 1.06500 Limit on DUZO GTC"));
        const auto cancel =
            std::dynamic_pointer_cast<const TradeMessageModel>(store().getMessages(kAccount).at(2));
        QCOMPARE(cancel->message(false), QStringLiteral("Buy 1,000 EUR/USD at 1.06000 Limit on DUZO GTC"));
        QCOMPARE(cancel->orderId, clOrdId);
    }

    // A market buy with a slippage goes as a limit above the ask and fills at
    // the ask; a resting limit fills when the market passes below it. After
    // each fill the toast, the kept message, the holding's price and the
    // history tell the price it happened at, never the limit.
    void fillsAreToldAtTheirPrice_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addRow("position account") << kAccount;
        QTest::addRow("ticket account") << kLinked;
    }

    void fillsAreToldAtTheirPrice()
    {
        QFETCH(QString, account);
        const QString eurUsd = QStringLiteral("EUR/USD");
        m_sim->setPrice(eurUsd, 1.0850, 1.0852);
        user().account = account;
        user().defaultAccount = account;
        QVERIFY(login(account));
        ZendraAMS *ams = m_app->business().ams();
        const SymbolPtr symbol = ams->findSymbolByName(eurUsd);
        const bool ticketMode = m_app->session().executionMode() == QLatin1String("ticket");
        QCOMPARE(ticketMode, account == kLinked);
        // The price the books hold for what the account bought.
        const auto heldPrice = [&]() -> double {
            if (ticketMode) {
                const std::optional<QList<TicketPtr>> tickets = ams->positionPool().getAllTickets(account);
                return tickets && !tickets->isEmpty() ? tickets->last()->opPx : 0;
            }
            const PositionPtr position = ams->positionPool().getPosition(account, eurUsd);
            return position ? position->avgPx : 0;
        };

        // Market with a slippage of 2 pips: a limit at the ask + 0.0002.
        std::optional<OrderRequestResult> answer = QCoro::waitFor(m_requests->send(
            [&] { return ams->placeOrder(buyDraft(account, symbol, 1000, OrderType::limit, 1.0854)); }));
        QVERIFY(answer && answer->success);
        QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->tradeMessages.isEmpty() &&
                                     m_presenter->tradeMessages.last().contains(QStringLiteral(" Filled ")),
                                 10000);
        QCOMPARE(priceIn(m_presenter->tradeMessages.last()), QStringLiteral("1.08520"));
        QTRY_COMPARE_WITH_TIMEOUT(heldPrice(), 1.0852, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(filledTexts(store().getMessages(account)).size(), 1, 10000);
        QCOMPARE(priceIn(filledTexts(store().getMessages(account)).first()), QStringLiteral("1.08520"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_requests->orderRequestPending(), 10000);

        // A resting limit at 1.0840; the ask falls to 1.0838 and it fills there.
        m_clock->advance(10'000);
        answer = QCoro::waitFor(m_requests->send(
            [&] { return ams->placeOrder(buyDraft(account, symbol, 1000, OrderType::limit, 1.0840)); }));
        QVERIFY(answer && answer->success);
        QTRY_VERIFY_WITH_TIMEOUT(!m_requests->orderRequestPending(), 10000);
        const qsizetype shown = m_presenter->tradeMessages.size();
        m_sim->setPrice(eurUsd, 1.0836, 1.0838);
        QTRY_VERIFY_WITH_TIMEOUT(m_presenter->tradeMessages.size() > shown &&
                                     m_presenter->tradeMessages.last().contains(QStringLiteral(" Filled ")),
                                 10000);
        QCOMPARE(priceIn(m_presenter->tradeMessages.last()), QStringLiteral("1.08380"));
        if (ticketMode) {
            QTRY_COMPARE_WITH_TIMEOUT(heldPrice(), 1.0838, 10000);
        } else {
            // The position holds both buys at their average.
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(heldPrice() - 1.0845) < 1e-9, 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(filledTexts(store().getMessages(account)).size(), 2, 10000);
        QCOMPARE(priceIn(filledTexts(store().getMessages(account)).last()), QStringLiteral("1.08380"));

        // The history from the server tells both fills at the same prices.
        store().refreshData(false);
        QTRY_VERIFY_WITH_TIMEOUT(store().requestCount(account) == 1, 10000);
        const QStringList history = filledTexts(store().getMessages(account));
        QCOMPARE(history.size(), 2);
        QCOMPARE(priceIn(history.first()), QStringLiteral("1.08520"));
        QCOMPARE(priceIn(history.last()), QStringLiteral("1.08380"));
    }

    // A cancel of an order the server no longer holds: the refusal ends the
    // request and, not held as a pending request, shows as a toast.
    void refusedCancel()
    {
        QVERIFY(login());
        ZendraAMS *ams = m_app->business().ams();
        Order ghost;
        ghost.acct = kAccount;
        ghost.clOrdId = QStringLiteral("999999");
        ghost.sym = QStringLiteral("EUR/USD");
        ghost.symbol = ams->findSymbolByName(ghost.sym);
        ghost.ordType = OrderType::limit;
        ghost.side = OrderSide::buy;
        ghost.ordQty = 1000;
        ghost.px = 1.06;
        ams->orderPool().onNewOrder(ghost);
        OrderRequestSlot &slot = *m_requests;
        const std::optional<OrderRequestResult> answer =
            QCoro::waitFor(slot.send([&] { return ams->cancelOrder(ghost); }));
        QVERIFY(answer && answer->success);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter->toasts.size(), 1, 10000);
        QVERIFY(m_presenter->toasts.first().text.startsWith(QStringLiteral("Cancel request rejected:")));
        QVERIFY(!slot.orderRequestPending());
        QVERIFY(!m_presenter->overlayShowing);
    }

    // The MT gateway: a pending order is confirmed and its record ends the
    // request, reading as placed; a market order's fill (which the gateway
    // reports only as a position and its deal) shows and keeps its message as
    // the own server's does; a refused one ends the request and says so.
    void mtGateway()
    {
        m_app->business().clear();
        m_configs.serverVersion = 5;
        user().account = kMtAccount;
        user().defaultAccount = kMtAccount;
        BusinessMsgHandler::install(m_app->business(), m_app->quotes(), m_app->events(), m_configs,
                                    m_app->session(), m_app->store(), m_app->appUtils(),
                                    m_app->messageLinks());
        m_app->business().setupBiz(kMtAccount, nullptr, m_sim->tradingAddress(), m_http, m_configs,
                                   m_app->store(), m_app->session());
        m_sim->setPrice(QStringLiteral("EUR/USD"), 1.0850, 1.0852);
        QVERIFY(login(kMtAccount));
        ZendraAMS *ams = m_app->business().ams();
        const SymbolPtr symbol = ams->findSymbolByName(QStringLiteral("EUR/USD"));
        OrderRequestSlot &slot = *m_requests;

        std::optional<OrderRequestResult> answer = QCoro::waitFor(slot.send(
            [&] { return ams->placeOrder(buyDraft(kMtAccount, symbol, 10'000, OrderType::limit, 1.06)); }));
        QVERIFY(answer && answer->success);
        QTRY_VERIFY_WITH_TIMEOUT(!slot.orderRequestPending(), 10000);
        QVERIFY(!m_presenter->overlayShowing);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter->tradeMessages.size(), 1, 10000);
        // Lots on the gateway; its new order record reads as placed.
        QCOMPARE(m_presenter->tradeMessages,
                 QStringList{
                     QStringLiteral("Order#700001 Enter Buy 0.1 lot 10,000 EUR/USD at 1.06000 Limit GTC")});

        // A market order fills at the ask: one toast with the price, one
        // stored fill.
        answer = QCoro::waitFor(slot.send(
            [&] { return ams->placeOrder(buyDraft(kMtAccount, symbol, 10'000, OrderType::market)); }));
        QVERIFY(answer && answer->success);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter->tradeMessages.size(), 2, 10000);
        QVERIFY2(m_presenter->tradeMessages.at(1).endsWith(
                     QStringLiteral(" Filled Bought 0.1 lot 10,000 EUR/USD at 1.08520")),
                 qPrintable(m_presenter->tradeMessages.at(1)));
        QVERIFY(m_presenter->tradeMessages.at(1).startsWith(QStringLiteral("Ticket#")));
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kMtAccount).size(), 2, 10000);
        const auto fill =
            std::dynamic_pointer_cast<const TradeMessageModel>(store().getMessages(kMtAccount).first());
        QVERIFY(fill);
        QCOMPARE(fill->event, TradeEventType::filled);
        QCOMPARE(fill->message(false), QStringLiteral("Bought 10,000 EUR/USD at 1.08520"));
        QTRY_VERIFY_WITH_TIMEOUT(!slot.orderRequestPending(), 10000);

        // More than the margin allows: the gateway refuses it with the
        // request (echoed with the type it was sent with), and the trader is told.
        answer = QCoro::waitFor(slot.send(
            [&] { return ams->placeOrder(buyDraft(kMtAccount, symbol, 10'000'000, OrderType::market)); }));
        QVERIFY(answer && answer->success);
        QTRY_VERIFY_WITH_TIMEOUT(!slot.orderRequestPending(), 10000);
        QVERIFY(!m_presenter->overlayShowing);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter->tradeMessages.size(), 3, 10000);
        QVERIFY2(m_presenter->tradeMessages.at(2).startsWith(QStringLiteral("Failed request 66 ")),
                 qPrintable(m_presenter->tradeMessages.at(2)));
        QVERIFY(m_presenter->tradeMessages.at(2).contains(QStringLiteral("(code ")));
        m_clock->advance(10'000);
        QVERIFY(m_presenter->toasts.isEmpty());
        QVERIFY(m_presenter->messageBoxes.isEmpty());
    }

    // 55 deposits: a full first page, newest first, then the last 5.
    void historyPagesOfFifty()
    {
        for (int i = 0; i < 55; ++i) {
            m_sim->deposit(kAccount, 100 + i);
        }
        QVERIFY(login());

        store().refreshData(false);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 50, 10000);
        QList<TradeMessagePtr> messages = store().getMessages(kAccount);
        QCOMPARE(messages.first()->message(*m_accountSettings), QStringLiteral("USD 154.00"));
        QCOMPARE(messages.first()->tradeEventType(), TradeEventType::deposit);
        QCOMPARE(messages.last()->message(*m_accountSettings), QStringLiteral("USD 105.00"));
        QVERIFY(store().canRequestMore(kAccount));

        store().refreshData(true);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 55, 10000);
        messages = store().getMessages(kAccount);
        QCOMPARE(texts(*m_accountSettings, messages.mid(50)),
                 (QStringList{"USD 104.00", "USD 103.00", "USD 102.00", "USD 101.00", "USD 100.00"}));
        QVERIFY(!store().canRequestMore(kAccount));

        // A first page again starts over.
        store().refreshData(false);
        QVERIFY(store().getMessages(kAccount).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 50, 10000);
    }

    // A deposit while signed in is a message at once; a dividend is only in
    // the history, which lists it with the deposit, newest first.
    void liveDepositAndDividendInTheHistory()
    {
        QVERIFY(login());
        m_sim->deposit(kAccount, 1234.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter->tradeMessages,
                                  QStringList{QStringLiteral("Deposit USD 1,234.50")}, 10000);
        QCOMPARE(store().getMessages(kAccount).size(), 1);
        const auto live =
            std::dynamic_pointer_cast<const TransactMessageModel>(store().getMessages(kAccount).first());
        QVERIFY(live);
        QCOMPARE(live->title(), QStringLiteral("Deposit"));
        QCOMPARE(live->message(*m_accountSettings), QStringLiteral("USD 1,234.50"));

        m_sim->payDividend(kAccount, QStringLiteral("EUR/USD"), 12.5);
        store().refreshData(false);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 2, 10000);
        const QList<TradeMessagePtr> messages = store().getMessages(kAccount);
        QCOMPARE(messages.at(0)->type(), TradeMsgType::dividend);
        QCOMPARE(messages.at(0)->tradeEventType(), TradeEventType::dividend);
        QVERIFY2(messages.at(0)->fullId().startsWith(QStringLiteral("Ticket#")),
                 qPrintable(messages.at(0)->fullId()));
        QVERIFY2(messages.at(0)
                     ->message(*m_accountSettings)
                     .startsWith(QStringLiteral("Cash 12.50 USD 1 12.50 USD [EUR/USD ")),
                 qPrintable(messages.at(0)->message(*m_accountSettings)));
        QCOMPARE(messages.at(1)->type(), TradeMsgType::transact);
        QCOMPARE(messages.at(1)->message(*m_accountSettings), QStringLiteral("USD 1,234.50"));
        QCOMPARE(messages.at(1)->time(), live->time());
        // The dividend is not announced: the deposit stays the only line shown.
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
    }

    // The trader switches to the linked account while the first account's
    // history is on its way: each answer lands in its own account's list.
    void accountSwitchDuringAHistoryLoad()
    {
        m_sim->deposit(kAccount, 10);
        m_sim->withdraw(kAccount, 4);
        m_sim->deposit(kLinked, 7);
        QVERIFY(login());

        store().refreshData(false);
        user().account = kLinked;
        store().refreshData(false);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kLinked).size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 2, 10000);
        QCOMPARE(texts(*m_accountSettings, store().getMessages(kAccount)),
                 (QStringList{"USD 4.00", "USD 10.00"}));
        QCOMPARE(store().getMessages(kAccount).first()->tradeEventType(), TradeEventType::withdrawal);
        QCOMPARE(texts(*m_accountSettings, store().getMessages(kLinked)), QStringList{"USD 7.00"});
        QCOMPARE(store().requestCount(kAccount), 1);
        QCOMPARE(store().requestCount(kLinked), 1);
    }

    // The trader switches accounts while the next page of the first account's
    // history, orders and money, is on its way: the page is added to the first
    // account's list, and the linked account's first page to its own.
    void accountSwitchDuringALoadMore()
    {
        for (int i = 0; i < 50; ++i) {
            m_sim->deposit(kAccount, 100 + i);
        }
        m_sim->deposit(kLinked, 7);
        m_sim->setPrice(QStringLiteral("EUR/USD"), 1.0850, 1.0852);
        QVERIFY(login());
        ZendraAMS *ams = m_app->business().ams();
        const SymbolPtr symbol = ams->findSymbolByName(QStringLiteral("EUR/USD"));
        const std::optional<OrderRequestResult> placed = QCoro::waitFor(m_requests->send(
            [&] { return ams->placeOrder(buyDraft(kAccount, symbol, 1000, OrderType::limit, 1.06)); }));
        QVERIFY(placed && placed->success);
        const QString clOrdId = placed->clOrdId;
        QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->tradeMessages.isEmpty(), 10000);

        store().refreshData(false);
        QTRY_VERIFY_WITH_TIMEOUT(store().requestCount(kAccount) == 1, 10000);
        QCOMPARE(store().getMessages(kAccount).size(), 50);
        QVERIFY(store().canRequestMore(kAccount));
        // The newest entry is the order, and the page ends before the oldest deposits.
        QCOMPARE(store().getMessages(kAccount).first()->fullId(), QStringLiteral("Order#") + clOrdId);
        QCOMPARE(store().getMessages(kAccount).first()->tradeEventType(), TradeEventType::enter);
        // Every deposit the first page leaves out comes on the next one.
        qsizetype orderEntries = 0;
        for (const TradeMessagePtr &message : store().getMessages(kAccount)) {
            orderEntries += message->type() == TradeMsgType::trade ? 1 : 0;
        }
        QVERIFY(orderEntries > 0);

        store().refreshData(true);
        user().account = kLinked;
        store().refreshData(false);
        QTRY_VERIFY_WITH_TIMEOUT(store().requestCount(kAccount) == 2 && store().requestCount(kLinked) == 1,
                                 10000);
        const QList<TradeMessagePtr> first = store().getMessages(kAccount);
        QCOMPARE(first.size(), 50 + orderEntries);
        QCOMPARE(first.last()->message(*m_accountSettings), QStringLiteral("USD 100.00"));
        QVERIFY(!store().canRequestMore(kAccount));
        QCOMPARE(texts(*m_accountSettings, store().getMessages(kLinked)), QStringList{"USD 7.00"});
    }
};

QTEST_MAIN(TestTradeMessagesSim)
#include "tst_trade_messages_sim.moc"
