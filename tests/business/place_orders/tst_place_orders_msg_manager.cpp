// Order-result messages: what the server reports about the current
// account's orders becomes one line on the trade-message stack, in the store
// and as a sound; the pending order request ends with it.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/quote_hub.h"
#include "business/books/trade_message_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/trade_message_model.h"
#include "business/common/trade_message/trade_toast_policy.h"
#include "business/place_orders/place_orders_msg_manager.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/session_store_fixture.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/symbol_dict.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using BundleSetup = std::function<void(ExecutionAllData &)>;
Q_DECLARE_METATYPE(BundleSetup)

namespace {

const QString kAccount = QStringLiteral("10001");

// A limit buy order C1 of 100 EURUSD at 1.085, GTC.
Order limitOrder(const QString &clOrdId = QStringLiteral("C1"))
{
    Order o;
    o.acct = kAccount;
    o.clOrdId = clOrdId;
    o.sym = QStringLiteral("EURUSD");
    o.side = OrderSide::buy;
    o.ordType = OrderType::limit;
    o.tif = TimeInForce::GTC;
    o.px = 1.085;
    o.ordQty = 100;
    o.txTime = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0));
    return o;
}

// The bundle the server sends when it takes in a request.
ExecutionAllData takenIn(const AppConfigs &configs, Order info, ExecType pending)
{
    info.method = Method::NEW;
    info.execType = pending;
    ExecutionAllData bundle;
    bundle.login = kAccount;
    bundle.ordInfo = info;
    // The gateway names the method of its records; the own server leaves it empty.
    if (configs.serverVersion > 0) {
        bundle.method = QStringLiteral("POST");
    }
    return bundle;
}

// The examples read the same on the own server and on the MT gateway.
void addServerRows()
{
    QTest::addColumn<int>("serverVersion");
    QTest::addRow("own server") << 0;
    QTest::addRow("MT gateway") << 5;
}

Ticket ticket(const QString &tktId, OrderSide side, double sl, double tp)
{
    Ticket t;
    t.acct = kAccount;
    t.tktId = tktId;
    t.sym = QStringLiteral("EURUSD");
    t.side = side;
    t.opQty = 100'000;
    t.opPx = 1.08;
    t.ticketSummary = TicketSummary{.TP = tp, .SL = sl};
    return t;
}

} // namespace

class TestPlaceOrdersMsgManager : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the fixture's
    // signed-in state, handed to it for each case.
    HttpUtils m_http;

    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    std::unique_ptr<ManualClock> m_clock;
    QuoteHub m_quotes;
    // The trading server's events: the handler fires on it, the manager
    // announces its ticket changes on it; emptied after every case.
    BusinessEventBus m_events;
    // Its time zone follows the signed-in client's server.
    AppUtils m_appUtils;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    std::shared_ptr<TradeMessageManager> m_messages;
    // Each test's own, with nothing of an earlier test's toasts remembered.
    // The slot the manager ends the requests of, new for every case.
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    std::unique_ptr<OrderRequestSlot> m_requests;
    // The memory of the texts that just came, new for every case.
    std::unique_ptr<TradeManager> m_trades;
    std::unique_ptr<PlaceOrdersMsgManager> m_manager;
    QList<TicketModifyAction> m_ticketActions;

    Session &session() { return m_store->session(); }
    SpUtils &store() { return m_store->store(); }
    UserInfo &user() { return session().userInfo(); }

    QList<std::shared_ptr<const TradeMessageModel>> stored() const
    {
        QList<std::shared_ptr<const TradeMessageModel>> list;
        for (const TradeMessagePtr &message : m_messages->getMessages(kAccount)) {
            list << std::dynamic_pointer_cast<const TradeMessageModel>(message);
        }
        return list;
    }

    void drainBus()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    ZendraAMS &ams() const { return *m_business->ams(); }
    SymbolPtr eurusd() const { return m_business->findSymByName(QStringLiteral("EURUSD")); }

    void signIn(int serverVersion)
    {
        m_configs.serverVersion = serverVersion;
        user().hostUrl = QStringLiteral("localhost:1");
        user().account = kAccount;
        user().defaultAccount = kAccount;
        user().password = QStringLiteral("SimDemo#1");
        user().token = QStringLiteral("token");
        user().boToken = QStringLiteral("bo");
        m_business->setupBiz(kAccount, nullptr, QStringLiteral("localhost:1"), m_http, m_configs, store(),
                             session());
        auto symbol = std::make_shared<Symbol>();
        symbol->sym = QStringLiteral("EURUSD");
        symbol->dec = 5;
        symbol->lotSize = 100'000;
        symbol->qtyPerVolume = 1'000;
        symbol->secType = SecurityType::FOR;
        m_business->symDict()->add(symbol);
    }

    // The gateway decides that its users trade by lots; a user without lot
    // trading trades by quantity on either server.
    void tradeByQuantityOn(int serverVersion)
    {
        m_configs.serverVersion = serverVersion;
        user().enableLotTrading = false;
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_http.setSession(session());
        m_accountSettings.emplace(m_configs, session());
        m_business = std::make_unique<BusinessManager>();
        m_requests = std::make_unique<OrderRequestSlot>(m_business.get(), &session());
        m_requests->setConnectionCheck([] { return true; });
        m_trades = std::make_unique<TradeManager>(TradeClientPort::over(*m_business, session()), m_http,
                                                  session(), store());
        m_presenter = RecordingTradeNoticePresenter::setOn(*m_requests);
        m_messages = std::make_shared<TradeMessageManager>(m_business.get(), m_appUtils, *m_accountSettings,
                                                           session(), m_events, m_presenter);
        m_manager = std::make_unique<PlaceOrdersMsgManager>(*m_requests, m_business.get(), m_events,
                                                            *m_trades, m_appUtils, m_configs,
                                                            *m_accountSettings, session(), m_messages);
        m_clock = std::make_unique<ManualClock>(
            QDateTime(QDate(2024, 3, 15), QTime(9, 30), Qt::UTC).toMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        BusinessMsgHandler::install(*m_business, m_quotes, m_events, m_configs, session(), store(),
                                    m_appUtils);
        session().setSvrAddress(QStringLiteral("localhost:1"));
        session().setExecutionMode(QStringLiteral("ticket"));
        signIn(0);
        m_accountSettings->lotTradingText = QStringLiteral("0");
        m_accountSettings->sound = true;
        m_ticketActions.clear();
        m_events.on<TicketModifyAction>(
            QStringLiteral("test"), this,
            [this](const TicketModifyAction &event) { m_ticketActions << event; });
    }

    void cleanup()
    {
        m_manager.reset();
        m_events.resetForTest();
        m_business->clear();
        m_trades.reset();
        m_requests.reset();
        m_messages->unSubscribe();
        m_messages.reset();
        m_configs.serverVersion = 0;
        AppClock::install(nullptr);
        m_clock.reset();
        m_accountSettings.reset();
        m_store.reset();
    }

    // A limit order taken in: the line on the stack, the stored tail and
    // event, the placed sound; the request waiting for it ends silently.
    void limitOrderTakenIn_data() { addServerRows(); }

    void limitOrderTakenIn()
    {
        QFETCH(int, serverVersion);
        tradeByQuantityOn(serverVersion);
        QVERIFY(m_requests->showLoadingWillDismissAfterCustomTime());
        m_manager->onExecutionDataHandle(takenIn(m_configs, limitOrder(), ExecType::PendingNew));
        QCOMPARE(m_presenter->tradeMessages,
                 QStringList{QStringLiteral("Order#C1 Enter Buy 100 EURUSD at 1.08500 Limit GTC")});
        QVERIFY(!m_presenter->overlayShowing);
        QVERIFY(!m_requests->orderRequestPending());
        const auto messages = stored();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first()->lastMsg, QStringLiteral("EURUSD at 1.08500 Limit GTC"));
        QCOMPARE(messages.first()->event, TradeEventType::enter);
        QCOMPARE(messages.first()->fullIdText, QStringLiteral("Order#C1"));
        QCOMPARE(messages.first()->orderId, QStringLiteral("C1"));
        QCOMPARE(messages.first()->time(), QStringLiteral("2024.03.01 10:00:00"));
        QCOMPARE(m_presenter->sounds,
                 QStringList{QStringLiteral("assets/sounds/order_placed_successfully.wav")});
        m_clock->advance(10'000);
        QVERIFY(m_presenter->toasts.isEmpty());
    }

    // The same text with the same quantities again within 6 s is dropped;
    // other quantities, or a later time, show it again.
    void duplicatesWithinSixSeconds()
    {
        ExecutionAllData bundle = takenIn(m_configs, limitOrder(), ExecType::PendingNew);
        ExecutionReport report;
        report.cumQty = 0;
        report.lvQty = 100;
        bundle.report = report;
        m_manager->onExecutionDataHandle(bundle);
        m_manager->onExecutionDataHandle(bundle);
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(m_presenter->sounds.size(), 1);

        bundle.report->cumQty = 40;
        m_manager->onExecutionDataHandle(bundle);
        QCOMPARE(m_presenter->tradeMessages.size(), 2);

        m_clock->advance(6'000);
        m_manager->onExecutionDataHandle(bundle);
        QCOMPARE(m_presenter->tradeMessages.size(), 3);
    }

    void droppedBundles_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<BundleSetup>("setup");
        QTest::addColumn<bool>("endsRequest");
        QTest::addRow("another account of the user")
            << 0 << BundleSetup([](ExecutionAllData &b) { b.login = QStringLiteral("10002"); }) << false;
        QTest::addRow("own server bundle with an error")
            << 0 << BundleSetup([](ExecutionAllData &b) { b.errInfo = KorrinErrInfo{}; }) << true;
        QTest::addRow("MT bundle that is not POST")
            << 5 << BundleSetup([](ExecutionAllData &b) { b.method = QStringLiteral("PUT"); }) << true;
        QTest::addRow("no order information")
            << 0 << BundleSetup([](ExecutionAllData &b) { b.ordInfo.reset(); }) << true;
        QTest::addRow("a DEL without a report")
            << 0 << BundleSetup([](ExecutionAllData &b) { b.ordInfo->method = Method::DEL; }) << true;
    }

    // A bundle that makes no message; the request ends only when the bundle
    // is of the current account.
    void droppedBundles()
    {
        QFETCH(int, serverVersion);
        QFETCH(BundleSetup, setup);
        QFETCH(bool, endsRequest);
        m_configs.serverVersion = serverVersion;
        QVERIFY(m_requests->showLoadingWillDismissAfterCustomTime());
        ExecutionAllData bundle = takenIn(m_configs, limitOrder(), ExecType::PendingNew);
        bundle.method = QStringLiteral("POST");
        setup(bundle);
        m_manager->onExecutionDataHandle(bundle);
        QVERIFY(m_presenter->tradeMessages.isEmpty());
        QVERIFY(stored().isEmpty());
        QVERIFY(m_presenter->sounds.isEmpty());
        QCOMPARE(m_requests->orderRequestPending(), !endsRequest);
    }

    // An MT bundle must say POST; it is then read like the own server's.
    void mtBundleOfPost()
    {
        m_configs.serverVersion = 5;
        ExecutionAllData bundle = takenIn(m_configs, limitOrder(), ExecType::PendingNew);
        bundle.method = QStringLiteral("POST");
        m_manager->onExecutionDataHandle(bundle);
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
    }

    // An event the tables do not name: about an order, an empty word between
    // two blanks; about a ticket, nothing.
    void unknownEvent()
    {
        m_manager->onExecutionDataHandle(takenIn(m_configs, limitOrder(), ExecType::New));
        QCOMPARE(m_presenter->tradeMessages,
                 QStringList{QStringLiteral("Order#C1  Buy 100 EURUSD at 1.08500 Limit GTC")});

        ams().positionPool().onTicket(ticket(QStringLiteral("555"), OrderSide::buy, 0, 0));
        Order info = limitOrder(QStringLiteral("C2"));
        info.tktId = QStringLiteral("555");
        m_manager->onExecutionDataHandle(takenIn(m_configs, info, ExecType::New));
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
    }

    // Replacing a working order: the cancel of the old one, then the replace,
    // both kept; the toast is the replace's alone (a "Cancel" toast read as if
    // the order had gone).
    void replaceOfAWorkingOrder_data() { addServerRows(); }

    void replaceOfAWorkingOrder()
    {
        QFETCH(int, serverVersion);
        tradeByQuantityOn(serverVersion);
        ams().orderPool().onNewOrder(limitOrder(QStringLiteral("C1")));
        Order info = limitOrder(QStringLiteral("C2"));
        info.origClOrdId = QStringLiteral("C1");
        info.px = 1.086;
        m_manager->onExecutionDataHandle(takenIn(m_configs, info, ExecType::PendingReplace));
        QCOMPARE(m_presenter->tradeMessages,
                 (QStringList{QStringLiteral("Order#C2 Replace Buy 100 EURUSD at 1.08600 Limit GTC")}));
        const auto messages = stored();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0)->event, TradeEventType::replace);
        QCOMPARE(messages.at(1)->event, TradeEventType::cancel);
    }

    // A refused cancel of a working order: "Reject Cancel" and "Reject
    // Enter" kept, each ending in the error text, with the failed sound; one
    // toast, the refused cancel's.
    void refusedCancelOfAWorkingOrder_data() { addServerRows(); }

    void refusedCancelOfAWorkingOrder()
    {
        QFETCH(int, serverVersion);
        tradeByQuantityOn(serverVersion);
        QVERIFY(m_requests->showLoadingWillDismissAfterCustomTime());
        Order pending = limitOrder(QStringLiteral("C9"));
        pending.origClOrdId = QStringLiteral("C1");
        ams().orderPool().onNewReplaceAndCancelOrder(pending);
        KorrinOrdRejInfo reject;
        reject.acct = kAccount;
        reject.clOrdId = QStringLiteral("C9");
        reject.cxlRejRespTo = QStringLiteral("1");
        reject.txTime = QStringLiteral("20240301-10:05:00");
        KorrinErrInfo error;
        error.desc = QStringLiteral("Too late to cancel");
        m_manager->onExecutionOrdRejectData(error, reject, std::nullopt);

        QVERIFY(!m_requests->orderRequestPending());
        QCOMPARE(m_presenter->tradeMessages,
                 (QStringList{QStringLiteral(
                     "Order#C9 Reject Cancel Buy 100 EURUSD at 1.08500 Limit GTC Too late to cancel")}));
        const auto messages = stored();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(1)->event, TradeEventType::rejectCancel);
        QCOMPARE(messages.at(0)->event, TradeEventType::rejectEnter);
        QCOMPARE(messages.at(0)->errorMsg, std::optional<QString>(QStringLiteral("Too late to cancel")));
        QCOMPARE(messages.at(0)->time(), QStringLiteral("2024.03.01 10:05:00"));
        QCOMPARE(m_presenter->sounds, (QStringList{QStringLiteral("assets/sounds/order_placed_failed.wav"),
                                                   QStringLiteral("assets/sounds/order_placed_failed.wav")}));
    }

    // A refused cancel-replace on a ticket is one message of its own event;
    // a time the server wrote badly is now on the server's clock.
    void refusedReplaceOnATicket()
    {
        m_appUtils.setServerTimeZoneSource([] { return std::optional<int>(120); });
        ams().positionPool().onTicket(ticket(QStringLiteral("555"), OrderSide::buy, 1.1, 1.3));
        Order pending = limitOrder(QStringLiteral("C9"));
        pending.tktId = QStringLiteral("555");
        ams().orderPool().onNewReplaceAndCancelOrder(pending);
        KorrinOrdRejInfo reject;
        reject.acct = kAccount;
        reject.clOrdId = QStringLiteral("C9");
        reject.cxlRejRespTo = QStringLiteral("2");
        reject.txTime = QStringLiteral("not a time");
        KorrinErrInfo error;
        error.hint = QStringLiteral("Price moved");
        m_manager->onExecutionOrdRejectData(error, reject, std::nullopt);
        m_appUtils.setServerTimeZoneSource(nullptr);

        QCOMPARE(m_presenter->tradeMessages,
                 QStringList{QStringLiteral(
                     "Ticket#555 Reject Enter Buy 100 EURUSD at 1.08500 Limit GTC Price moved")});
        const auto messages = stored();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first()->time(), QStringLiteral("2024.03.15 11:30:00"));
    }

    // A refusal of a request the pool does not hold: its text as a centred
    // toast, nothing stored, no sound.
    void refusalOfAnUnknownRequest()
    {
        KorrinOrdRejInfo reject;
        reject.acct = kAccount;
        reject.clOrdId = QStringLiteral("C404");
        reject.cxlRejRespTo = QStringLiteral("1");
        KorrinErrInfo error;
        error.desc = QStringLiteral("Unknown order");
        m_manager->onExecutionOrdRejectData(error, reject, std::nullopt);
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, QStringLiteral("Cancel request rejected:Unknown order"));
        QVERIFY(stored().isEmpty());
        QVERIFY(m_presenter->sounds.isEmpty());
    }

    // A ticket's levels held as a threshold order, moved from 1.1 / 1.3 to
    // 1.05 / 1.35: the ticket's side, both pairs, and the ticket-panel event.
    void thresholdLevelsOfATicket()
    {
        ams().positionPool().onTicket(ticket(QStringLiteral("555"), OrderSide::buy, 1.1, 1.3));
        Order info;
        info.acct = kAccount;
        info.clOrdId = QStringLiteral("T2");
        info.sym = QStringLiteral("EURUSD");
        info.side = OrderSide::sell;
        info.ordType = OrderType::threshold;
        info.tif = TimeInForce::GTC;
        info.tktId = QStringLiteral("555");
        info.px = 1.05;
        info.px2 = 1.35;
        info.ordQty = 100'000;
        info.execDst = QStringLiteral("DUZO");
        m_manager->onExecutionDataHandle(takenIn(m_configs, info, ExecType::PendingReplace));
        QCOMPARE(
            m_presenter->tradeMessages,
            QStringList{QStringLiteral("Ticket#555 Modify SL/TP Buy 100,000 EURUSD SL: 1.10000 TP: 1.30000 "
                                       "-> SL: 1.05000 TP: 1.35000 on DUZO GTC")});
        drainBus();
        QCOMPARE(m_ticketActions.size(), 1);
        QCOMPARE(m_ticketActions.first().tickId, QStringLiteral("555"));
        QVERIFY(m_ticketActions.first().success);
        QCOMPARE(stored().first()->event, TradeEventType::modify);
        QCOMPARE(stored().first()->ticketId, QStringLiteral("555"));
    }

    void lotsWording_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        for (const int version : {0, 5}) {
            const char *server = version == 0 ? "own server" : "MT gateway";
            QTest::addRow("%s, one lot", server)
                << version << 100'000.0 << "Order#C1 Enter Buy 1 lot 100,000 EURUSD at 1.08500 Limit GTC";
            QTest::addRow("%s, one and a half", server)
                << version << 150'000.0 << "Order#C1 Enter Buy 1.5 lots 150,000 EURUSD at 1.08500 Limit GTC";
            QTest::addRow("%s, half", server)
                << version << 50'000.0 << "Order#C1 Enter Buy 0.5 lot 50,000 EURUSD at 1.08500 Limit GTC";
        }
    }

    void lotsWording()
    {
        QFETCH(int, serverVersion);
        QFETCH(double, quantity);
        QFETCH(QString, text);
        m_configs.serverVersion = serverVersion;
        m_accountSettings->lotTradingText = QStringLiteral("1");
        Order info = limitOrder();
        info.ordQty = quantity;
        m_manager->onExecutionDataHandle(takenIn(m_configs, info, ExecType::PendingNew));
        QCOMPARE(m_presenter->tradeMessages, QStringList{text});
    }

    // A fill of a market order that opens a ticket: "Bought", the fill price
    // and the market maker, the action word in ticket mode.
    void fillOpensATicket()
    {
        Order info = limitOrder(QStringLiteral("C5"));
        info.ordType = OrderType::market;
        info.method = Method::PUT;
        info.tagType = OrderTagType::vz7;
        ExecutionReport r;
        r.acct = kAccount;
        r.clOrdId = QStringLiteral("C5");
        r.sym = QStringLiteral("EURUSD");
        r.side = OrderSide::buy;
        r.ordType = OrderType::market;
        r.execType = ExecType::Trade;
        r.ordStatus = OrderStatus::Filled;
        r.lastPx = 1.0851;
        r.lastQty = 100;
        r.cumQty = 100;
        r.mmid = QStringLiteral("LP1");
        r.tagType = OrderTagType::vz7;
        r.tktId = QStringLiteral("556");
        r.txTime = QDateTime(QDate(2024, 3, 1), QTime(10, 1, 0));
        ExecutionAllData bundle;
        bundle.login = kAccount;
        bundle.ordInfo = info;
        bundle.report = r;
        bundle.actionType = OrderActionType::open;
        Order held = limitOrder(QStringLiteral("C5"));
        held.ordType = OrderType::market;
        held.px = 0;
        ams().orderPool().onNewOrder(held);
        m_manager->onExecutionDataHandle(bundle);
        QCOMPARE(m_presenter->tradeMessages,
                 QStringList{QStringLiteral("Order#C5 Open Filled Bought 100 EURUSD at 1.08510 LP1")});
        drainBus();
        QCOMPARE(m_ticketActions.size(), 1);
        QCOMPARE(stored().first()->event, TradeEventType::filled);
        QCOMPARE(stored().first()->action, ActionType::order);
        QCOMPARE(stored().first()->time(), QStringLiteral("2024.03.01 10:01:00"));

        // The same fill again is dropped as a duplicate; the ticket panels still hear of it.
        m_manager->onExecutionDataHandle(bundle);
        drainBus();
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(m_ticketActions.size(), 2);
    }

    // An order of a symbol the dictionary does not know: prices with 6
    // decimals, a zero level with 2, and one unit to the lot.
    void orderWithoutASymbol()
    {
        Order info = limitOrder();
        info.sym = QStringLiteral("XYZ");
        info.px = 1.5;
        info.sl = 1.2;
        m_manager->onExecutionDataHandle(takenIn(m_configs, info, ExecType::PendingNew));
        m_accountSettings->lotTradingText = QStringLiteral("1");
        info.clOrdId = QStringLiteral("C2");
        m_manager->onExecutionDataHandle(takenIn(m_configs, info, ExecType::PendingNew));
        QCOMPARE(
            m_presenter->tradeMessages,
            (QStringList{
                QStringLiteral("Order#C1 Enter Buy 100 XYZ at 1.500000 Limit SL: 1.200000 TP: 0.00 GTC"),
                QStringLiteral(
                    "Order#C2 Enter Buy 100 lots 100 XYZ at 1.500000 Limit SL: 1.200000 TP: 0.00 GTC")}));
        QCOMPARE(stored().first()->symbol, nullptr);
    }

    // Nothing is shown while the trader turned the messages off, or while the
    // application is in the background; the message is still stored.
    void messagesOff()
    {
        m_accountSettings->showOrderEntryMessage = false;
        m_accountSettings->sound = std::nullopt;
        m_manager->onExecutionDataHandle(takenIn(m_configs, limitOrder(), ExecType::PendingNew));
        QVERIFY(m_presenter->tradeMessages.isEmpty());
        QVERIFY(m_presenter->sounds.isEmpty());
        QCOMPARE(stored().size(), 1);
    }

    // One toast per trader action, saying what happened; every message is
    // still kept. Bundles as the own server sends them.
    void oneToastPerAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("kept");
        QTest::addRow("modify: the replace alone, not cancel, replace and X")
            << "modify" << QStringList{QStringLiteral("Order#C1 Replace Buy 100 EURUSD at 1.08600 Limit GTC")}
            << 3;
        QTest::addRow("cancel: the cancel, not its X")
            << "cancel" << QStringList{QStringLiteral("Order#C1 Cancel Buy 100 EURUSD at 1.08500 Limit GTC")}
            << 2;
        QTest::addRow("cancelled by the server: its X")
            << "server cancel"
            << QStringList{QStringLiteral("Order#C1 X Buy 100 EURUSD at 1.08500 Limit GTC")} << 1;
        QTest::addRow("market order: the fill with its price, not \"X at Market\"")
            << "market"
            << QStringList{QStringLiteral("Order#C1 Aggregation Filled Bought 100 EURUSD at 1.08512 LP1")}
            << 2;
    }
    void oneToastPerAction()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, toasts);
        QFETCH(int, kept);
        tradeByQuantityOn(0);
        const auto report = [](const Order &order, ExecType execType) {
            ExecutionReport r;
            r.acct = kAccount;
            r.clOrdId = order.clOrdId;
            r.sym = order.sym;
            r.side = order.side;
            r.ordType = order.ordType;
            r.execType = execType;
            r.tif = order.tif;
            r.px = order.px;
            r.ordQty = order.ordQty;
            r.txTime = order.txTime;
            Order changed = order;
            changed.method = Method::PUT;
            ExecutionAllData bundle;
            bundle.login = kAccount;
            bundle.ordInfo = changed;
            bundle.report = r;
            return bundle;
        };
        Order held = limitOrder(QStringLiteral("C1"));
        if (action == QLatin1String("modify")) {
            ams().orderPool().onNewOrder(held);
            Order moved = held;
            moved.origClOrdId = QStringLiteral("C1");
            moved.px = 1.086;
            m_manager->onExecutionDataHandle(takenIn(m_configs, moved, ExecType::PendingReplace));
            m_manager->onExecutionDataHandle(report(moved, ExecType::Replaced));
        } else if (action == QLatin1String("cancel")) {
            ams().orderPool().onNewOrder(held);
            m_manager->onExecutionDataHandle(takenIn(m_configs, held, ExecType::PendingCancel));
            m_manager->onExecutionDataHandle(report(held, ExecType::Canceled));
        } else if (action == QLatin1String("server cancel")) {
            ams().orderPool().onNewOrder(held);
            m_manager->onExecutionDataHandle(report(held, ExecType::Canceled));
        } else {
            held.ordType = OrderType::market;
            held.px = 0;
            held.tif = TimeInForce::na;
            ams().orderPool().onNewOrder(held);
            m_manager->onExecutionDataHandle(takenIn(m_configs, held, ExecType::PendingNew));
            ExecutionAllData fill = report(held, ExecType::Fill);
            fill.report->ordStatus = OrderStatus::Filled;
            fill.report->lastPx = 1.08512;
            fill.report->lastQty = 100;
            fill.report->cumQty = 100;
            fill.report->mmid = QStringLiteral("LP1");
            m_manager->onExecutionDataHandle(fill);
        }
        QCOMPARE(m_presenter->tradeMessages, toasts);
        QCOMPARE(stored().size(), kept);
    }

    // A fill is told at the price it happened at, never at the limit the
    // order allowed: a market order with a slippage goes as a limit and fills
    // better; a resting limit fills when the market passes it.
    void fillIsToldAtTheFillPrice_data()
    {
        QTest::addColumn<int>("ordType");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("lastPx");
        QTest::addColumn<double>("avgPx");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("toast");
        QTest::addRow("limit from a slippage fills below it: not the limit")
            << int(OrderType::limit) << 1.0854 << 1.0852 << 1.0852 << false
            << "Order#C1 Filled Bought 100 EURUSD at 1.08520 LP1";
        QTest::addRow("resting limit partly filled below it")
            << int(OrderType::limit) << 1.085 << 1.08497 << 1.08497 << true
            << "Order#C1 Filled Bought 100 EURUSD at 1.08497 LP1";
        QTest::addRow("no last price: the average")
            << int(OrderType::limit) << 1.085 << 0.0 << 1.08491 << false
            << "Order#C1 Filled Bought 100 EURUSD at 1.08491 LP1";
        QTest::addRow("market order held with a price")
            << int(OrderType::market) << 1.0854 << 1.08523 << 1.08523 << false
            << "Order#C1 Filled Bought 100 EURUSD at 1.08523 LP1";
        QTest::addRow("neither: the order's price") << int(OrderType::limit) << 1.085 << 0.0 << 0.0 << false
                                                    << "Order#C1 Filled Bought 100 EURUSD at 1.08500 LP1";
    }

    void fillIsToldAtTheFillPrice()
    {
        QFETCH(int, ordType);
        QFETCH(double, limit);
        QFETCH(double, lastPx);
        QFETCH(double, avgPx);
        QFETCH(bool, partial);
        QFETCH(QString, toast);
        tradeByQuantityOn(0);
        // A position account: no ticket action word.
        session().setExecutionMode(QStringLiteral("position"));
        Order held = limitOrder(QStringLiteral("C1"));
        held.ordType = OrderType(ordType);
        held.px = limit;
        ams().orderPool().onNewOrder(held);
        Order info = held;
        info.method = Method::PUT;
        ExecutionReport r;
        r.acct = kAccount;
        r.clOrdId = held.clOrdId;
        r.sym = held.sym;
        r.side = held.side;
        r.ordType = held.ordType;
        r.tif = held.tif;
        r.px = limit;
        r.ordQty = partial ? 200 : 100;
        r.execType = ExecType::Trade;
        r.ordStatus = partial ? OrderStatus::PartiallyFilled : OrderStatus::Filled;
        r.lastPx = lastPx;
        r.avgPx = avgPx;
        r.lastQty = 100;
        r.cumQty = 100;
        r.lvQty = partial ? 100 : 0;
        r.mmid = QStringLiteral("LP1");
        r.txTime = held.txTime;
        ExecutionAllData bundle;
        bundle.login = kAccount;
        bundle.ordInfo = info;
        bundle.report = r;
        m_manager->onExecutionDataHandle(bundle);
        QCOMPARE(m_presenter->tradeMessages, QStringList{toast});
        // The kept message reads the same price.
        QCOMPARE(stored().first()->lastMsg, toast.mid(toast.indexOf(QStringLiteral("EURUSD"))));
    }

    void mtRefusals_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("cmd");
        QTest::addColumn<bool>("byLots");
        QTest::addColumn<QString>("text");
        QTest::addRow("open buy limit")
            << qint64(132) << qint64(2) << false
            << "Failed Buy Limit 100,000 EURUSD SL:1.07000 TP:0.00 on GTC Not enough money";
        QTest::addRow("open sell at market in lots")
            << qint64(134) << qint64(1) << true
            << "Failed Sell 1 lot 100,000 EURUSD SL:1.07000 TP:0.00 on GTC Not enough money";
        QTest::addRow("close a ticket")
            << qint64(140) << qint64(1) << true
            << "Ticket#555 Failed Close 1 lot 100,000 EURUSD SL:1.10000 TP:1.30000 on GTC Not enough money";
        QTest::addRow("change a ticket's levels") << qint64(142) << qint64(0) << false
                                                  << "Ticket#555 Failed Modify SL/TP Buy 100,000 EURUSD "
                                                     "SL:1.10000 TP:1.30000 -> SL:1.07000 TP:0.00 on GTC "
                                                     "Not enough money";
    }

    // A refusal of the MT gateway is one line on the stack; nothing is stored.
    void mtRefusals()
    {
        QFETCH(qint64, type);
        QFETCH(qint64, cmd);
        QFETCH(bool, byLots);
        QFETCH(QString, text);
        m_configs.serverVersion = 5;
        m_accountSettings->lotTradingText = QStringLiteral("1");
        if (!byLots) {
            user().enableLotTrading = false;
        }
        Ticket held = ticket(QStringLiteral("555"), OrderSide::buy, 0, 0);
        held.ticketSummary.reset();
        held.sl = 1.1;
        held.tp = 1.3;
        held.symbol = eurusd();
        ams().positionPool().onTicket(held);

        ReqConfirmInfo request;
        request.login = kAccount.toLongLong();
        request.trade.type = type;
        request.trade.cmd = cmd;
        request.trade.symbol = QStringLiteral("FOR.EURUSD");
        request.trade.volume = 100;
        request.trade.order = 555;
        request.trade.sl = 1.07;
        KorrinOrdRejInfo reject;
        reject.acct = kAccount;
        KorrinErrInfo error;
        error.desc = QStringLiteral("Not enough money");
        m_manager->onExecutionOrdRejectData(error, reject, request);
        QCOMPARE(m_presenter->tradeMessages, QStringList{text});
        QVERIFY(stored().isEmpty());
    }

    // A refusal the texts above do not cover (the gateway echoes the request
    // type as sent, the ticket or symbol is not held) used to show nothing:
    // it tells the trader with a generic text and the code.
    void mtRefusalWithoutItsOwnTextIsShown_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::addRow("market open echoed as sent") << qint64(66) << "FOR.EURUSD"
                                                    << "Failed request 66 Not enough money (code 134)";
        QTest::addRow("pending order echoed as sent") << qint64(67) << "FOR.EURUSD"
                                                      << "Failed request 67 Not enough money (code 134)";
        QTest::addRow("close echoed as sent") << qint64(70) << "FOR.EURUSD"
                                              << "Failed request 70 Not enough money (code 134)";
        QTest::addRow("close of a ticket not held") << qint64(140) << "FOR.EURUSD"
                                                    << "Failed request 140 Not enough money (code 134)";
        QTest::addRow("open of an unknown symbol") << qint64(132) << "FOR.NOPE"
                                                   << "Failed request 132 Not enough money (code 134)";
    }
    void mtRefusalWithoutItsOwnTextIsShown()
    {
        QFETCH(qint64, type);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        m_configs.serverVersion = 5;
        ReqConfirmInfo request;
        request.login = kAccount.toLongLong();
        request.trade.type = type;
        request.trade.cmd = 0;
        request.trade.symbol = symbol;
        request.trade.volume = 100;
        request.trade.order = 999;
        KorrinOrdRejInfo reject;
        reject.acct = kAccount;
        KorrinErrInfo error;
        error.code = 134;
        error.desc = QStringLiteral("Not enough money");
        m_manager->onExecutionOrdRejectData(error, reject, request);
        QCOMPARE(m_presenter->tradeMessages, QStringList{text});
    }

    // A pending order the gateway placed arrives as its new order record:
    // it reads as taken in ("Enter"), not with an empty word.
    void mtPendingOrderReadsAsPlaced()
    {
        tradeByQuantityOn(5);
        m_manager->onExecutionDataHandle(takenIn(m_configs, limitOrder(), ExecType::New));
        QCOMPARE(m_presenter->tradeMessages,
                 QStringList{QStringLiteral("Order#C1 Enter Buy 100 EURUSD at 1.08500 Limit GTC")});
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first()->event, TradeEventType::enter);
    }

    // A market fill on the gateway comes only as a position and its deal,
    // with no order record: the deal makes the fill's message, toast and sound.
    void mtMarketFillIsAnnounced_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<bool>("byLots");
        QTest::addColumn<QString>("text");
        QTest::addRow("buy") << 0 << false << "Ticket#700002 Filled Bought 100,000 EURUSD at 1.08512";
        QTest::addRow("sell in lots")
            << 1 << true << "Ticket#700002 Filled Sold 1 lot 100,000 EURUSD at 1.08512";
    }
    void mtMarketFillIsAnnounced()
    {
        QFETCH(int, cmd);
        QFETCH(bool, byLots);
        QFETCH(QString, text);
        m_configs.serverVersion = 5;
        m_accountSettings->lotTradingText = QStringLiteral("1");
        if (!byLots) {
            user().enableLotTrading = false;
        }
        Ticket position;
        position.recordType = MtTradeRecordType::position;
        position.tktId = QStringLiteral("700002");
        position.sym = QStringLiteral("EURUSD");
        position.symbol = eurusd();
        position.opQty = 100'000;
        position.opPx = 1.08512;
        Ticket deal = position;
        deal.recordType = MtTradeRecordType::deal;
        deal.dealAction = cmd == 0 ? MtDealAction::buy : MtDealAction::sell;
        deal.side = cmd == 0 ? OrderSide::buy : OrderSide::sell;
        deal.clsPx = 1.08512;
        deal.clsTm = QStringLiteral("20240301-10:01:00");
        for (const Ticket &record : {position, deal}) {
            ExecutionAllData bundle;
            bundle.login = kAccount;
            bundle.method = QStringLiteral("POST");
            bundle.tickets = QList<Ticket>{record};
            m_manager->onExecutionDataHandle(bundle);
        }
        QCOMPARE(m_presenter->tradeMessages, QStringList{text});
        QCOMPARE(m_presenter->sounds.size(), 1);
        QCOMPARE(stored().size(), 1);
        const std::shared_ptr<const TradeMessageModel> message = stored().first();
        QCOMPARE(message->event, TradeEventType::filled);
        QCOMPARE(message->fullId(), QStringLiteral("Ticket#700002"));
        QCOMPARE(message->lastMsg, QStringLiteral("EURUSD at 1.08512"));
        QCOMPARE(message->time(), QStringLiteral("2024.03.01 10:01:00"));

        // A balance deal is no fill.
        Ticket balance = deal;
        balance.dealAction = MtDealAction::balance;
        ExecutionAllData bundle;
        bundle.login = kAccount;
        bundle.method = QStringLiteral("POST");
        bundle.tickets = QList<Ticket>{balance};
        m_manager->onExecutionDataHandle(bundle);
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
    }
};

QTEST_MAIN(TestPlaceOrdersMsgManager)
#include "tst_place_orders_msg_manager.moc"
