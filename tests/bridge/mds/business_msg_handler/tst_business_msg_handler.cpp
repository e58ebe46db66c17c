/*
 * Checks what the business message handler makes of the trading server's callbacks: the events it
 * fires, the commands it gives the client and other collaborators, and the state it leaves in the
 * session. For each test function and data row, init() builds a signed-in session, a manual clock,
 * the fakes and a handler, and cleanup() takes them down again. A typical test runs a callback,
 * then compares m_bus->take() and the calls lists of the fakes with expected texts. Some tests
 * replace the handler by one with fewer links, to show how it behaves when a collaborator is
 * absent.
 */
#include "app/global/app_configs.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/quote_hub.h"
#include "bridge/mds/session_account_info_adapter.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge_fakes.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "fake_business_client_port.h"
#include "support/session_store_fixture.h"
#include "support/shown_alerts.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "zendra_mds/business/login_info.h"

#include <QtTest>

#include <memory>

namespace {

// The signed-in login is also spelled out as 10001 in many expected texts, so a change here has to
// be made there too.
const QString kSignedIn = QStringLiteral("10001");
const QString kLinked = QStringLiteral("10002");
const QString kOther = QStringLiteral("10003");
// The two hosts differ, which lets the tests show which one was used: back-office sign-in is asked
// with this one, certificates are kept under the next.
const QString kHost = QStringLiteral("trade.example.test/WEBTRADER");
const QString kWlHost = QStringLiteral("wl.example.test");

// Settings not given stay absent instead of false, since the handler treats a missing view-only or
// demo setting differently from one that is present.
AccountInfoPtr account(const QString &login, std::optional<bool> viewOnly = std::nullopt,
                       std::optional<bool> demo = std::nullopt)
{
    auto info = std::make_shared<AccountInfo>();
    info->login = login;
    info->setting.viewonly = viewOnly;
    info->setting.demo = demo;
    info->isInverstor = false;
    return info;
}

KorrinErrInfo error(int code, const QString &desc = {})
{
    KorrinErrInfo info;
    info.code = code;
    // Without a text the description stays as the record was constructed, which is how a server
    // error lacking a description is played.
    if (!desc.isEmpty()) {
        info.desc = desc;
    }
    return info;
}

// Works for record types with a sym member, here Order, Ticket and NetPosition; the other members
// keep their defaults.
template<class Record>
Record withSymbol(const QString &sym)
{
    Record record;
    record.sym = sym;
    return record;
}

Ticket ticket(const QString &sym, const QString &id)
{
    Ticket t = withSymbol<Ticket>(sym);
    t.tktId = id;
    return t;
}

SymbolPtr symbol(const QString &name)
{
    auto s = std::make_shared<Symbol>();
    s->sym = name;
    return s;
}

// The signed-in state a handler meets after a sign-in on a native server.
void signIn(Session &session)
{
    session.setSvrAddress(kHost);
    UserInfo &user = session.userInfo();
    user.hostUrl = kHost;
    user.wlHost = kWlHost;
    user.defaultAccount = kSignedIn;
    // Shown and signed-in account start out the same. Tests that need a linked account on screen
    // change this one and leave defaultAccount alone.
    user.account = kSignedIn;
    user.password = QStringLiteral("SimDemo#1");
    // A non-empty token is what being logged in amounts to in these tests; they clear it to play
    // the signed-out state.
    user.token = QStringLiteral("trading-token");
    user.boToken = QStringLiteral("bo-token");
}

} // namespace

// QtTest runs the private slots as test functions, except init(), cleanup() and those ending in
// _data, which supply rows to the function they are named after.
class TestBusinessMsgHandler : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<ManualClock> m_clock;
    // The tests keep the concrete types of the fakes to set answers and read calls, while the
    // handler sees the interfaces.
    std::shared_ptr<FakeBusinessClientPort> m_port;
    std::shared_ptr<FakePlaceOrdersMsgManager> m_placeOrders;
    std::shared_ptr<FakeTradeMessageManager> m_tradeMessages;
    std::shared_ptr<FakeAccountPage> m_accountPage;
    std::shared_ptr<FakeChartServer> m_chartServer;
    // Where the handlers find the chart server and the trade and order
    // messages, as the session context keeps them.
    std::shared_ptr<ChartServerLink> m_chartServerSlot;
    // The handler is handed the address of such a slot, not the object in it. A test can therefore
    // empty the slot under a living handler, and the slot has to outlive that handler.
    std::shared_ptr<TradeMessageManagerInterface> m_tradeMessagesSlot;
    std::shared_ptr<PlaceOrdersMsgManagerInterface> m_orderMessagesSlot;
    std::shared_ptr<FakeBoSignIn> m_boSignIn;
    std::shared_ptr<FakePfxDialogs> m_pfxDialogs;
    // The run's certificate memory, a new run for each test function.
    std::unique_ptr<PFXFileViewModel> m_certificates;
    std::unique_ptr<BusRecorder> m_bus;
    // One bus and one quote hub serve the whole run, unlike the members rebuilt in init(). What a
    // test registers on them has to be taken off again.
    BusinessEventBus m_events;
    QuoteHub m_quotes;
    std::shared_ptr<BusinessMsgHandler> m_handler;

    // The preferences store and signed-in state of the test function under way.
    SpUtils &store() { return m_store->store(); }
    Session &session() { return m_store->session(); }
    UserInfo &user() { return session().userInfo(); }

    // The session stores the mode as the enum's name, so the ticket mode is the text ticket.
    void setExecutionMode(ExecutionMode mode) { session().setExecutionMode(enumName(mode)); }
    // Version 5 plays an MT server and 0 a native one. Tests call this after init() has made the
    // handler, so they depend on the configuration being read when a callback runs, not at
    // construction.
    void setMt(bool mt) { m_configs.serverVersion = mt ? 5 : 0; }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        // 2023-11-14 22:13:20 UTC.
        m_clock = std::make_unique<ManualClock>();
        // The clock is installed by address, so it has to stay alive until cleanup() installs
        // null.
        AppClock::install(m_clock.get());
        // Starts from default settings, so a server version chosen by an earlier test does not
        // carry over.
        m_configs = AppConfigs();
        // Needs the store fixture made above, which owns the session filled here.
        signIn(session());

        m_port = std::make_shared<FakeBusinessClientPort>();
        m_placeOrders = std::make_shared<FakePlaceOrdersMsgManager>();
        m_tradeMessages = std::make_shared<FakeTradeMessageManager>();
        m_accountPage = std::make_shared<FakeAccountPage>();
        m_chartServer = std::make_shared<FakeChartServer>();
        m_chartServerSlot = m_chartServer;
        m_boSignIn = std::make_shared<FakeBoSignIn>();
        m_pfxDialogs = std::make_shared<FakePfxDialogs>();
        m_certificates = std::make_unique<PFXFileViewModel>();
        m_orderMessagesSlot = m_placeOrders;
        m_tradeMessagesSlot = m_tradeMessages;

        // Subscribes before the handler exists, so an event fired during construction would be
        // recorded as well.
        m_bus = std::make_unique<BusRecorder>(m_events);
        // The lookup captures this copy instead of the test object, so it keeps the page alive by
        // itself.
        const std::shared_ptr<FakeAccountPage> page = m_accountPage;
        // The links are filled by position: certificate dialogs, sign-in, account page lookup, the
        // three slots for chart server, trade messages and order messages, then the certificate
        // memory. A change in the order of the struct's members has to be followed here.
        m_handler = std::make_shared<BusinessMsgHandler>(
            m_quotes, m_events, m_port, m_configs, session(), store(),
            BusinessMsgLinks{m_pfxDialogs, m_boSignIn, [page] { return page; }, &m_chartServerSlot,
                             &m_tradeMessagesSlot, &m_orderMessagesSlot, m_certificates.get()});
    }

    void cleanup()
    {
        // The handler goes first because it was given references and addresses to almost
        // everything released below.
        m_handler.reset();
        // The recorder unsubscribes in its destructor, so it goes while the bus still has its
        // subscriptions, before the reset on the next line.
        m_bus.reset();
        m_events.resetForTest();
        m_orderMessagesSlot = nullptr;
        m_tradeMessagesSlot = nullptr;

        // Navigators are locals of the test functions and are destroyed by now. Clearing the
        // app-wide pointer here also covers a test that a failed check ended early.
        PageNavigator::setAppNavigator(nullptr);
        m_certificates.reset();
        m_configs = AppConfigs();
        // Uninstalled before the clock is destroyed, so nothing reads the time through a dangling
        // address.
        AppClock::install(nullptr);
        m_clock.reset();
        // Last, because the session and preferences it owns were handed to the handler released at
        // the top.
        m_store.reset();
    }

    // Events reach listeners later on the event loop, one after the other in
    // the order the callbacks fired them.
    void eventsArriveLaterInFiringOrder()
    {
        MarketData quote;
        quote.symbol = symbol(QStringLiteral("EUR/USD"));
        QStringList hubQuotes;
        QObject hubContext;
        // The listener writes to a local list, so it is taken off by the same name before the
        // function ends.
        m_quotes.on(QStringLiteral("eventsArriveLaterInFiringOrder"), &hubContext,
                    [&hubQuotes](const MarketData &data) { hubQuotes << data.symbol->sym; });
        ServerInfo server;
        // Chosen so that the session's execution mode can be checked at the end against something
        // the server sent.
        server.srvExecMode = ExecutionMode::ticket;

        m_handler->onLoginInitSequence(LoginInitSequences::LoginToWebsocket);
        // The event carries the second status, the one now in force; connected does not appear
        // among the expected texts.
        m_handler->onWebsocketStatus(ConnectionStatus::connected, ConnectionStatus::loginDone,
                                     QStringLiteral("ok"));
        m_handler->onWebsocketLogin();
        m_handler->onServerInfo(server);
        // Three overloads take different routes: the quote goes to the hub, while the chart data
        // and the confirmation request go to the bus.
        m_handler->onMarketData(quote);
        m_handler->onMarketData(ChartData());
        m_handler->onMarketData(ReqConfirmInfo());
        // Just these three keys are present, so the check of body and time below shows what a
        // missing key turns into.
        m_handler->onNews(QVariantMap{{QStringLiteral("MT"), QStringLiteral("News")},
                                      {QStringLiteral("Id"), QStringLiteral("n1")},
                                      {QStringLiteral("HdLn"), QStringLiteral("CPI")}});
        m_handler->onChangePassword(std::nullopt);
        m_handler->onChangePassword(error(16, QStringLiteral("Invalid login or password")));
        // The requested types decide the kind of reply: deposit_withdraw gives
        // events:deposit_withdraw:1, while dividend with two events gives events:all:2.
        m_handler->onEvent({Event()}, {QStringLiteral("deposit_withdraw")});
        m_handler->onEvent({Event(), Event()}, {QStringLiteral("dividend")});
        m_handler->onTradeHistory(TradeHistoryRequest(), {ExecutionReport(), ExecutionReport()});
        // The two calls end in different events. The first delivers its one deal as a history; the
        // second, empty and with the flag off, gives the text that tells views to refresh.
        m_handler->onMtTradeHistory(MtTradeHistory{{Ticket()}}, true);
        m_handler->onMtTradeHistory(MtTradeHistory{}, false);
        m_handler->onReconnectingWebsocket();
        m_handler->onWebsocketLogout();
        // Reads the list directly, because take() would run the event loop and deliver everything.
        QVERIFY2(m_bus->texts.isEmpty(), "nothing is delivered while the callbacks run");

        // Seventeen callbacks ran and sixteen events are expected; the one without an event here
        // is the quote.
        QCOMPARE(m_bus->take(), (QStringList{
                                    QStringLiteral("LoginInitSequences.LoginToWebsocket"),
                                    QStringLiteral("ConnectionStatus.loginDone"),
                                    QStringLiteral("WSMsgType.login"),
                                    QStringLiteral("ServerInfo"),
                                    QStringLiteral("ChartData"),
                                    QStringLiteral("ReqConfirmInfo"),
                                    QStringLiteral("news:CPI"),
                                    QStringLiteral("password:none"),
                                    QStringLiteral("password:16"),
                                    QStringLiteral("events:deposit_withdraw:1"),
                                    QStringLiteral("events:all:2"),
                                    QStringLiteral("TradeHistory:2"),
                                    QStringLiteral("MtTradeHistory:1"),
                                    QStringLiteral("text:orderHistoryRefreshData"),
                                    QStringLiteral("WSMsgType.reconnectWs"),
                                    QStringLiteral("WSMsgType.logout"),
                                }));
        // Quotes go to the quote hub's typed listeners, not the bus.
        QCOMPARE(hubQuotes, QStringList{QStringLiteral("EUR/USD")});
        m_quotes.off(QStringLiteral("eventsArriveLaterInFiringOrder"));
        const QList<QVariant> events = m_bus->lastEvents;
        // Index 6 is the news, the seventh text in the list above; a callback inserted before it
        // shifts the index.
        const NewsCallBack news = events.at(6).value<NewsCallBack>();
        QCOMPARE(news.headline, QStringLiteral("CPI"));
        QCOMPARE(news.id, QStringLiteral("n1"));
        QVERIFY2(news.body.isEmpty() && news.dateTime.isEmpty(), "absent members are empty texts");
        // The server information also fixed the execution mode of the server.
        QCOMPARE(session().executionMode(), QStringLiteral("ticket"));
        // The whole sequence asks for this exactly once; the check does not say which callback
        // does it.
        QCOMPARE(m_tradeMessages->calls, QStringList{QStringLiteral("clearHeldBackTexts")});
    }

    void typedListenersSeeOnlyTheirType()
    {
        QStringList heard;
        QObject context;
        // The type argument is the filter: this listener gets lists of orders and no other event
        // on the same bus.
        m_events.on<QList<Order>>(QStringLiteral("orders"), &context, [&heard](const QList<Order> &o) {
            heard << QStringLiteral("orders:") + NumberFormat::integer(o.size());
        });
        m_events.on<QString>(QStringLiteral("texts"), &context,
                             [&heard](const QString &text) { heard << text; });
        m_port->orders[kSignedIn] = {withSymbol<Order>(QStringLiteral("EUR/USD"))};
        // This update fires two events, the modified orders and then the list of open orders. The
        // typed listener is expected to hear the second alone.
        m_handler->onOpenOrder({withSymbol<Order>(QStringLiteral("EUR/USD"))}, false, true, false);
        m_handler->onExecutionData(ExecutionAllData{.login = kSignedIn});
        BusRecorder::drain();
        QCOMPARE(heard, (QStringList{QStringLiteral("orders:1"), QStringLiteral("orderHistoryRefreshData")}));
        // The listeners refer to the local list, so they go before it does.
        m_events.off(QStringLiteral("orders"));
        m_events.off(QStringLiteral("texts"));
    }

    void accountInfo_data()
    {
        QTest::addColumn<bool>("mt");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("isRequest");
        QTest::addColumn<QStringList>("fired");
        QTest::addColumn<QString>("currentInfo"); // login Session holds as the current account's
        QTest::addColumn<QString>("defaultInfo"); // login Session holds as the signed-in account's
        QTest::addColumn<QString>("shownAccount");

        // An empty login in the expected columns means that the session holds no such information.
        const QString none;
        // This row and the next differ in the request flag alone: the signed-in account's
        // information is stored from a reply, but not from a server update.
        QTest::addRow("native, current and signed in, request")
            << false << kSignedIn << true << QStringList{QStringLiteral("AccountInfo:10001")} << kSignedIn
            << kSignedIn << kSignedIn;
        QTest::addRow("native, current and signed in, update")
            << false << kSignedIn << false << QStringList{QStringLiteral("AccountInfo:10001")} << kSignedIn
            << none << kSignedIn;
        // Fires nothing and leaves both records and the shown account as they were, even though it
        // arrives as a reply.
        QTest::addRow("native, linked account neither current nor signed in")
            << false << kOther << true << QStringList() << none << none << kSignedIn;
        // Account 10003 is neither shown nor signed in, yet on MT it becomes the current and shown
        // one, while the signed-in account's record stays empty.
        QTest::addRow("MT, any account becomes the current one")
            << true << kOther << true << QStringList{QStringLiteral("AccountInfo:10003")} << kOther << none
            << kOther;
    }

    void accountInfo()
    {
        QFETCH(bool, mt);
        QFETCH(QString, login);
        QFETCH(bool, isRequest);
        setMt(mt);
        m_handler->onAccountInfo(account(login), isRequest);

        QTEST(m_bus->take(), "fired");
        const Session &state = session();
        // Missing information is turned into an empty text, to match the empty login in the data
        // rows.
        QTEST(state.currentAccountInfo() ? state.currentAccountInfo()->accountLogin() : QString(),
              "currentInfo");
        QTEST(state.defaultAccountInfo() ? state.defaultAccountInfo()->accountLogin() : QString(),
              "defaultInfo");
        QTEST(user().account, "shownAccount");
        // Session holds the pool's own record, so it reads the latest values.
        if (state.currentAccountInfo()) {
            QCOMPARE(SessionAccountInfoAdapter::accountOf(state.currentAccountInfo())->login, login);
        }
    }

    // The signed-in account's reply while a linked account is shown: only the
    // signed-in account's information and the lot-trading switch change.
    void signedInAccountWhileLinkedIsShown()
    {
        // With 10002 shown, a reply for 10001 concerns the signed-in account but not the current
        // one, which separates the two updates.
        user().account = kLinked;
        m_port->enableLotTrading = false;
        m_handler->onAccountInfo(account(kSignedIn), true);
        QCOMPARE(m_bus->take(), QStringList());
        QVERIFY(!session().currentAccountInfo());
        QCOMPARE(session().defaultAccountInfo()->accountLogin(), kSignedIn);
        // The switch is copied from the client, which was told to answer false above.
        QCOMPARE(user().enableLotTrading, false);

        // Without a client the switch is off as well.
        user().enableLotTrading = true;
        // The user's switch was put back to true first, since it was already false from the
        // earlier reply and the check could not have failed.
        m_port->clientHeld = false;
        m_handler->onAccountInfo(account(kSignedIn), true);
        QCOMPARE(user().enableLotTrading, false);
    }

    void accountInfoFlags()
    {
        // The demo flag of any account sets the live-host flag, nothing else.
        user().hostType = false;
        // Demo false means a live host, so the flag turns true. The account is neither shown nor
        // signed in, hence no event and no current record.
        m_handler->onAccountInfo(account(kOther, std::nullopt, false), false);
        QCOMPARE(user().hostType, true);
        QCOMPARE(m_bus->take(), QStringList());
        QVERIFY(!session().currentAccountInfo());

        // An empty login is ignored altogether.
        m_handler->onAccountInfo(account(QString(), std::nullopt, true), true);
        // The nameless account had its demo flag on, which would have turned this to false had it
        // been processed.
        QCOMPARE(user().hostType, true);
        // A null record is ignored in the same way as an empty login.
        m_handler->onAccountInfo(nullptr, true);
        QCOMPARE(m_bus->take(), QStringList());

        // A view-only setting that differs from the state in force changes it
        // and the account page's indicator.
        QVERIFY(!session().isViewOnly());
        m_handler->onAccountInfo(account(kSignedIn, true), true);
        QVERIFY(session().isViewOnly());
        QCOMPARE(m_accountPage->indicator, std::optional<bool>(true));
        // Emptied so that the repeated reply can show whether the indicator is set again.
        m_accountPage->indicator.reset();
        m_handler->onAccountInfo(account(kSignedIn, true), true);
        // Still empty: the setting equals the state in force, so the page is not told twice.
        QCOMPARE(m_accountPage->indicator, std::optional<bool>());
        // Back off: the indicator follows the view-only password of the sign-in.
        user().viewOnlyPassword = false;
        m_handler->onAccountInfo(account(kSignedIn, false), true);
        QVERIFY(!session().isViewOnly());
        QCOMPARE(m_accountPage->indicator, std::optional<bool>(false));
        QCOMPARE(user().isInvestor, std::optional<bool>(false));

        // A handler that reaches no account page (none handed, or none made
        // yet) still changes the state in force.
        m_accountPage->indicator.reset();
        // Covers both ways of reaching no page: an empty function, which must not be called, and a
        // function that returns null.
        for (const AccountPageIndicatorsInterface::Lookup &lookup :
             {AccountPageIndicatorsInterface::Lookup(),
              AccountPageIndicatorsInterface::Lookup([] { return nullptr; })}) {
            // Links not named in the initializer keep their defaults, so this handler has no
            // sign-in, dialogs, slots or certificates either.
            BusinessMsgHandler handler(m_quotes, m_events, m_port, m_configs, session(), store(),
                                       BusinessMsgLinks{.accountPage = lookup});
            handler.onAccountInfo(account(kSignedIn, true), true);
            QVERIFY(session().isViewOnly());
            handler.onAccountInfo(account(kSignedIn, false), true);
            QVERIFY(!session().isViewOnly());
        }
        // The page made in init() was not reached by these two handlers, though they share the
        // session with the test's own.
        QCOMPARE(m_accountPage->indicator, std::optional<bool>());
    }

    void tickets_data()
    {
        QTest::addColumn<bool>("mt");
        // The mode travels through the data table as an int and is cast back in the test function.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("isRequest");
        QTest::addColumn<QList<Ticket>>("tickets");
        QTest::addColumn<QStringList>("fired");
        QTest::addColumn<QStringList>("calls");

        // Three tickets over two symbols. XAUUSD comes twice, so the expected symbol list shows
        // that repeats are dropped and first-seen order is kept: XAUUSD,EUR/USD.
        const QList<Ticket> two{ticket(QStringLiteral("XAUUSD"), QStringLiteral("T7")),
                                ticket(QStringLiteral("EUR/USD"), QStringLiteral("T8")),
                                ticket(QStringLiteral("XAUUSD"), QStringLiteral("T9"))};
        const int ticketMode = int(ExecutionMode::ticket);
        QTest::addRow("position mode fires nothing at all")
            << false << int(ExecutionMode::position) << true << two << QStringList() << QStringList();
        QTest::addRow("native server update fires nothing")
            << false << ticketMode << false << two << QStringList() << QStringList();
        // Three tickets arrive but a single event is fired, with the id of the first, T7.
        QTest::addRow("MT server update names the first ticket")
            << true << ticketMode << false << two << QStringList{QStringLiteral("ticketModified:T7")}
            << QStringList();
        QTest::addRow("MT server update without tickets fires nothing")
            << true << ticketMode << false << QList<Ticket>() << QStringList() << QStringList();
        QTest::addRow("native query reply")
            << false << ticketMode << true << two << QStringList{QStringLiteral("tickets:3")}
            << QStringList{QStringLiteral("symbols:ticket:XAUUSD,EUR/USD")};
        // The order of the calls is part of the check: the revaluation has to come before the
        // symbols are subscribed.
        QTest::addRow("MT query reply revalues the positions first")
            << true << ticketMode << true << two << QStringList{QStringLiteral("tickets:3")}
            << QStringList{QStringLiteral("mtValueUpdateByTickets"),
                           QStringLiteral("symbols:ticket:XAUUSD,EUR/USD")};
    }

    void tickets()
    {
        QFETCH(bool, mt);
        QFETCH(int, mode);
        QFETCH(bool, isRequest);
        QFETCH(QList<Ticket>, tickets);
        setMt(mt);
        // Set before the callback, because the mode decides whether tickets are handled at all.
        setExecutionMode(ExecutionMode(mode));
        m_handler->onTicket(tickets, isRequest);
        QTEST(m_bus->take(), "fired");
        QTEST(m_port->calls, "calls");
    }

    void openOrders()
    {
        // Differs from the orders the client holds, so the counts tell the sources apart: 1 comes
        // from the update, 3 from the client.
        const QList<Order> update{withSymbol<Order>(QStringLiteral("GBP/USD"))};
        m_port->orders[kSignedIn] = {withSymbol<Order>(QStringLiteral("US30")),
                                     withSymbol<Order>(QStringLiteral("GBP/USD")),
                                     withSymbol<Order>(QStringLiteral("US30"))};
        m_port->orders[kLinked] = {withSymbol<Order>(QStringLiteral("BTC/USD"))};

        // A server update: the update itself, then the current account's open orders.
        m_handler->onOpenOrder(update, false, true, false);
        QCOMPARE(m_bus->take(),
                 (QStringList{QStringLiteral("ordersModified:1"), QStringLiteral("orders:3")}));
        // The counts alone would not show which orders were passed on, so the payload itself is
        // opened.
        QCOMPARE(m_bus->lastEvents.first().value<OrdersModifiedByServer>().orders.first().sym,
                 QStringLiteral("GBP/USD"));
        // Built from the three held orders, not from the update: US30 is named once although two
        // orders have it.
        QCOMPARE(m_port->calls, QStringList{QStringLiteral("symbols:order:US30,GBP/USD")});

        // A reply that changed nothing fires nothing.
        m_port->calls.clear();
        // The third argument, false here, is what marks the reply as having changed nothing.
        m_handler->onOpenOrder(update, true, false, false);
        QCOMPARE(m_bus->take(), QStringList());
        QCOMPARE(m_port->calls, QStringList());

        // No orders left: the order category is emptied.
        user().account = QStringLiteral("20001");
        // The client holds no orders under the login just set, so its answer is an empty list.
        // Sending an empty symbol list is what drops the quotes of orders that are gone.
        m_handler->onOpenOrder({}, true, true, false);
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("orders:0")});
        QCOMPARE(m_port->calls, QStringList{QStringLiteral("symbols:order:")});

        // Without a client only the server update goes out.
        m_port->calls.clear();
        m_port->clientHeld = false;
        // The modified orders come from the callback's own argument and need no client, whereas
        // the open orders and the symbols do.
        m_handler->onOpenOrder(update, false, true, false);
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("ordersModified:1")});
        QCOMPARE(m_port->calls, QStringList());
    }

    void netPositions()
    {
        // The second argument has three states: false is a push to merge with what is known, while
        // true and no value both mean a complete list.
        m_handler->onNetPosition({withSymbol<NetPosition>(QStringLiteral("EUR/USD")),
                                  withSymbol<NetPosition>(QStringLiteral("EUR/USD")),
                                  withSymbol<NetPosition>(QStringLiteral("USD/JPY"))},
                                 std::nullopt);
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("positions:3")});
        // Three positions but two symbols, since EUR/USD is held twice.
        QCOMPARE(m_port->calls, QStringList{QStringLiteral("symbols:position:EUR/USD,USD/JPY")});

        // A push carries the changed positions only: the others keep their
        // quotes; a new symbol joins them.
        m_port->calls.clear();
        m_handler->onNetPosition({withSymbol<NetPosition>(QStringLiteral("GBP/USD"))}, false);
        // EUR/USD is already known, so the merged list stays the same, but it is sent again in
        // full.
        m_handler->onNetPosition({withSymbol<NetPosition>(QStringLiteral("EUR/USD"))}, false);
        QCOMPARE(m_bus->take(), (QStringList{QStringLiteral("positions:1"), QStringLiteral("positions:1")}));
        QCOMPARE(m_port->calls, (QStringList{QStringLiteral("symbols:position:EUR/USD,USD/JPY,GBP/USD"),
                                             QStringLiteral("symbols:position:EUR/USD,USD/JPY,GBP/USD")}));

        // A reply lists them all anew.
        m_port->calls.clear();
        // A complete list replaces the merged one: EUR/USD and GBP/USD drop out and USD/JPY is
        // left.
        m_handler->onNetPosition({withSymbol<NetPosition>(QStringLiteral("USD/JPY"))}, true);
        // An empty complete list clears the category; the same list as a push would not name any
        // changed position.
        m_handler->onNetPosition({}, std::nullopt);
        QCOMPARE(m_port->calls, (QStringList{QStringLiteral("symbols:position:USD/JPY"),
                                             QStringLiteral("symbols:position:")}));
    }

    // The symbol list waits for the main window's first frame, then starts the
    // follow-up queries and goes out.
    void symbolListWaitsForTheMainWindow_data()
    {
        QTest::addColumn<bool>("mt");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<QStringList>("messages");

        // The date is the clock's local date. The test moves the clock to local noon because the
        // start at 22:13:20 UTC would already be 00:13:20 on the 15th in a zone at UTC+2.
        const QString ticketsOfToday = QStringLiteral("queryTickets:10001:2023/11/14");
        const QStringList orders{QStringLiteral("queryOpenOrders:10001"),
                                 QStringLiteral("queryNetPosition:10001")};
        QTest::addRow("native position mode")
            << false << int(ExecutionMode::position) << orders << QStringList{QStringLiteral("refreshData")};
        // The ticket query comes first and the two queries of position mode follow, in this order.
        QTest::addRow("native ticket mode")
            << false << int(ExecutionMode::ticket) << (QStringList{ticketsOfToday} + orders)
            << QStringList{QStringLiteral("refreshData")};
        // On MT the ticket query stands alone: neither orders nor positions are queried, and the
        // trade messages are not refreshed.
        QTest::addRow("MT ticket mode")
            << true << int(ExecutionMode::ticket) << QStringList{ticketsOfToday} << QStringList();
    }

    void symbolListWaitsForTheMainWindow()
    {
        QFETCH(bool, mt);
        QFETCH(int, mode);
        setMt(mt);
        setExecutionMode(ExecutionMode(mode));
        // The local date of the clock's start, whatever the machine's zone.
        m_clock->setCurrentMSecsSinceEpoch(QDateTime(QDate(2023, 11, 14), QTime(12, 0)).toMSecsSinceEpoch());
        const QList<SymbolPtr> symbols{symbol(QStringLiteral("EUR/USD")), symbol(QStringLiteral("XAUUSD"))};

        m_handler->onSymbolInfo(symbols);
        // Neither an event nor a query may go out before the main page is ready; the list is just
        // held in the session.
        QCOMPARE(m_bus->take(), QStringList());
        QCOMPARE(m_port->calls, QStringList());
        QCOMPARE(session().allSymbolInfos<QList<SymbolPtr>>()->size(), 2);

        // Static, so it works without a handler and takes the same collaborators as arguments. The
        // trade messages come as a slot and are looked up when the queries start.
        BusinessMsgHandler::onMainPageReady(m_quotes, m_events, m_port, m_configs, session(), store(),
                                            &m_tradeMessagesSlot);
        // From here on the flag lets onSymbolInfo() apply a list directly instead of holding it.
        QVERIFY(session().mainPageReady);
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("symbols:2")});
        QTEST(m_port->calls, "queries");
        QTEST(m_tradeMessages->calls, "messages");
        QVERIFY2(!session().hasAllSymbolInfos(), "the held list is forgotten once applied");

        // Once the main window is up a new list is applied at once.
        m_port->calls.clear();
        m_handler->onSymbolInfo({symbol(QStringLiteral("US30"))});
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("symbols:1")});
        // The follow-up queries run again with each applied list, not just with the first.
        QTEST(m_port->calls, "queries");
    }

    void symbolListWithoutTokenIsDropped()
    {
        // Without a token the list is not even held, so a later main page has nothing to apply.
        user().token.clear();
        m_handler->onSymbolInfo({symbol(QStringLiteral("EUR/USD"))});
        QVERIFY(!session().hasAllSymbolInfos());
        // Called without a trade messages slot, which is optional.
        BusinessMsgHandler::onMainPageReady(m_quotes, m_events, m_port, m_configs, session(), store());
        QCOMPARE(m_bus->take(), QStringList());
        QCOMPARE(m_port->calls, QStringList());

        // A held list without a client stays where it is.
        session().mainPageReady = false;
        // The main-page flag was put back to false and the token is restored, because both are
        // needed for a list to be held rather than applied or dropped.
        user().token = QStringLiteral("trading-token");
        m_handler->onSymbolInfo({symbol(QStringLiteral("EUR/USD"))});
        // The client goes away after the list was stored, so it is the main page's call that meets
        // the missing client.
        m_port->clientHeld = false;
        BusinessMsgHandler::onMainPageReady(m_quotes, m_events, m_port, m_configs, session(), store());
        QCOMPARE(m_bus->take(), QStringList());
        // Kept and not forgotten, in contrast to a list that was applied.
        QVERIFY(session().hasAllSymbolInfos());
    }

    void requestOrderAfterReconnect()
    {
        // Position mode keeps the ticket query out of the expected calls.
        setExecutionMode(ExecutionMode::position);
        m_handler->onRequestOrder();
        QCOMPARE(m_port->calls, (QStringList{QStringLiteral("queryOpenOrders:10001"),
                                             QStringLiteral("queryNetPosition:10001")}));
        QCOMPARE(m_tradeMessages->calls, QStringList{QStringLiteral("refreshData")});

        m_port->calls.clear();
        m_port->clientHeld = false;
        m_handler->onRequestOrder();
        QCOMPARE(m_port->calls, QStringList());
    }

    void serverStatus_data()
    {
        // No value means that the server did not mention this connection, which has to be told
        // from a text reporting it as down.
        QTest::addColumn<std::optional<QString>>("quote");
        QTest::addColumn<std::optional<QString>>("trade");
        QTest::addColumn<bool>("quoteConnected");
        QTest::addColumn<bool>("tradeConnected");

        const std::optional<QString> none;
        const std::optional<QString> up = QStringLiteral("Connected");
        const std::optional<QString> down = QStringLiteral("Disconnected");
        // Both start true.
        QTest::addRow("quotes up, trading down") << up << down << true << false;
        // Only quotes are reported, as down; trading keeps its starting value of true.
        QTest::addRow("only quotes: trading as it was") << down << none << false << true;
        // The comparison is case-sensitive: connected in lower case is not taken for Connected,
        // and an empty text changes nothing either.
        QTest::addRow("other texts change nothing") << std::optional<QString>(QStringLiteral("connected"))
                                                    << std::optional<QString>(QString()) << true << true;
    }

    void serverStatus()
    {
        QFETCH(std::optional<QString>, quote);
        QFETCH(std::optional<QString>, trade);
        m_handler->onServerStatus(quote, trade);
        QTEST(session().quoteServerConnected(), "quoteConnected");
        QTEST(session().tradeServerConnected(), "tradeConnected");
    }

    void forcedLogout_data()
    {
        QTest::addColumn<int>("code");
        // Code 13 has an ending of its own, userPwdChanged; the other two codes tested share
        // forceLogout and differ by the code they carry.
        QTest::addColumn<QString>("fired");
        QTest::addRow("13: the password was changed") << 13 << QStringLiteral("end:userPwdChanged:13");
        QTest::addRow("14: the user was deleted") << 14 << QStringLiteral("end:forceLogout:14");
        QTest::addRow("12: disconnected by the server") << 12 << QStringLiteral("end:forceLogout:12");
    }

    void forcedLogout()
    {
        QFETCH(int, code);
        int heard = 0;
        QObject context;
        // A second, typed listener beside the recorder, to show that the event reaches others on
        // the bus too.
        m_events.on<SessionEndEvent>(QStringLiteral("title bar"), &context,
                                     [&heard, code](const SessionEndEvent &end) {
                                         // A failed QCOMPARE here returns from the lambda and not
                                         // from the test. The counter then stays at 0, so the
                                         // check after delivery fails as well.
                                         QCOMPARE(end.second.code, code);
                                         ++heard;
                                     });
        m_handler->forceLogout(error(code, QStringLiteral("session ended")));
        // value(0) gives an empty text when nothing was fired, so the comparison fails instead of
        // reading past the end.
        QTEST(m_bus->take().value(0), "fired");
        QCOMPARE(heard, 1);
        m_events.off(QStringLiteral("title bar"));
    }

    void certificateReject_data()
    {
        QTest::addColumn<int>("code");
        // Two separate states: whether the sign-in was completed, kept in the session, and whether
        // a token exists. The handler uses the first for code 120, the second for 121 and 125.
        QTest::addColumn<bool>("signInCompleted");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<std::optional<bool>>("importCert");
        QTest::addColumn<QStringList>("fired");
        QTest::addColumn<QStringList>("alerts");

        const std::optional<bool> none;
        // A missing import_cert is treated like false: the trader is asked for a local certificate
        // file.
        QTest::addRow("120 before sign-in, no import_cert")
            << 120 << false << false << none
            << QStringList{QStringLiteral("text:certificateRequiredFromLocal")} << QStringList();
        QTest::addRow("120 before sign-in, import_cert false")
            << 120 << false << false << std::optional<bool>(false)
            << QStringList{QStringLiteral("text:certificateRequiredFromLocal")} << QStringList();
        QTest::addRow("120 before sign-in, import_cert true")
            << 120 << false << false << std::optional<bool>(true)
            << QStringList{QStringLiteral("text:certificateRequiredFromKorrin")} << QStringList();
        // With no window to show a dialog over, the session ends; the case with a window has a
        // test of its own.
        QTest::addRow("120 after sign-in without a navigator logs out")
            << 120 << true << true << none << QStringList{QStringLiteral("end:forceLogout:120")}
            << QStringList();
        QTest::addRow("121 logged in")
            << 121 << true << true << none << QStringList()
            << QStringList{QStringLiteral("Certificate is missing, please contact customer service.")};
        // The same code gives a different alert once a token exists, as the row above shows.
        QTest::addRow("121 not logged in")
            << 121 << false << false << none << QStringList()
            << QStringList{QStringLiteral(
                   "Login denied. Certificate (public key) not available, unable to verify signature.")};
        QTest::addRow("122") << 122 << true << true << none << QStringList()
                             << QStringList{QStringLiteral(
                                    "Certificate is invalid, please contact customer service.")};
        QTest::addRow("123") << 123 << true << true << none << QStringList()
                             << QStringList{QStringLiteral(
                                    "Certificate is expired, please contact customer service.")};
        QTest::addRow("124 is only logged") << 124 << true << true << none << QStringList() << QStringList();
        QTest::addRow("125 logged in") << 125 << true << true << none << QStringList() << QStringList();
        // The event is fired before log-in only, but the certificate is dropped in both rows of
        // this code, as the end of the test checks.
        QTest::addRow("125 not logged in")
            << 125 << false << false << none << QStringList{QStringLiteral("text:certificateNoRequired")}
            << QStringList();
        QTest::addRow("other codes are only logged")
            << 7 << true << true << none << QStringList() << QStringList();
    }

    void certificateReject()
    {
        QFETCH(int, code);
        QFETCH(bool, signInCompleted);
        QFETCH(bool, loggedIn);
        QFETCH(std::optional<bool>, importCert);
        session().signInCompleted = signInCompleted;
        if (!loggedIn) {
            user().token.clear();
        }
        // Gives the memory a certificate in use, with data and password under the same login and
        // host. Without it the final checks could not tell dropping one from never having had one.
        m_certificates->setCurrentSignIn(kSignedIn, kWlHost);
        m_certificates->setLoggedInWithCertificate(true);
        m_certificates->setPFXData(QByteArray("pfx bytes"), kSignedIn, kWlHost);
        m_certificates->setPFXFilePwd(QStringLiteral("pfx password"), kSignedIn, kWlHost);
        // The alerts show over the window; 120 after sign-in with a window is
        // the next test's.
        PageNavigator navigator;
        // Code 120 after sign-in is the one case left without a navigator, which its row expects
        // to end in a log-out.
        if (code != 120 || !signInCompleted) {
            PageNavigator::setAppNavigator(&navigator);
        }

        m_handler->onCertRejectData(error(code), importCert);
        QTEST(m_bus->take(), "fired");
        QTEST(shownAlertTexts(&navigator), "alerts");
        // Holds for all rows, including 120 before sign-in, where an event asks for the
        // certificate and no dialog is opened.
        QCOMPARE(m_pfxDialogs->calls, QStringList());

        // 125: the certificate is no longer used, in memory nor on disk.
        const bool dropped = code == 125;
        // The full list is compared, so codes other than 125 are also shown to give the client no
        // command.
        QCOMPARE(m_port->calls, dropped ? QStringList{QStringLiteral("signer:none")} : QStringList());
        QCOMPARE(m_certificates->loggedInWithCertificate(), !dropped);
        QCOMPARE(m_certificates->hasPfxData(kSignedIn, kWlHost), !dropped);
    }

    // 120 after sign-in with a window: the trader imports a certificate and
    // the client signs with it from then on.
    void signatureRequiredAfterSignInImportsACertificate()
    {
        session().signInCompleted = true;
        PageNavigator navigator;
        PageNavigator::setAppNavigator(&navigator);
        // The login and host set here are the ones the import dialog is opened with.
        m_certificates->setCurrentSignIn(kSignedIn, kWlHost);

        m_handler->onCertRejectData(error(120), std::nullopt);
        // No event: unlike the case without a window, the session goes on while the trader chooses
        // a file.
        QCOMPARE(m_bus->take(), QStringList());
        QCOMPARE(m_pfxDialogs->calls, QStringList{QStringLiteral("importDialog:10001:wl.example.test")});
        // The certificate goes into the store the handler was made with.
        QCOMPARE(m_pfxDialogs->importStore, &store());
        // The signer is not touched before the import has finished.
        QCOMPARE(m_port->calls, QStringList());

        // The fake dialog imports nothing, so the test does its part: it stores data and password,
        // then reports the import as done, and the handler builds the signer from what the memory
        // holds.
        m_certificates->setPFXData(QByteArray("pfx bytes"), kSignedIn, kWlHost);
        m_certificates->setPFXFilePwd(QStringLiteral("pfx password"), kSignedIn, kWlHost);
        m_pfxDialogs->finishImport();
        QCOMPARE(m_port->calls, QStringList{QStringLiteral("signer:10001")});

        // A handler gone with its client installs nothing any more.
        m_port->calls.clear();
        m_handler->onCertRejectData(error(120), std::nullopt);
        // Drops the last reference. The pending callback must not keep the handler alive or reach
        // into it, since it runs on the next line.
        m_handler.reset();
        m_pfxDialogs->finishImport();
        // The certificate is still in memory, so it is the missing handler alone that prevents a
        // new signer.
        QCOMPARE(m_port->calls, QStringList());
    }

    // 120 after sign-in with a window, but a handler handed no certificate
    // dialogs: nowhere to ask, so the session ends.
    void signatureRequiredWithoutDialogsEndsTheSession()
    {
        // The dialogs are left out by not naming them; sign-in and certificates are given, so
        // nothing else explains the ending.
        m_handler = std::make_shared<BusinessMsgHandler>(
            m_quotes, m_events, m_port, m_configs, session(), store(),
            BusinessMsgLinks{.signIn = m_boSignIn, .certificates = m_certificates.get()});
        session().signInCompleted = true;
        PageNavigator navigator;
        PageNavigator::setAppNavigator(&navigator);
        m_certificates->setCurrentSignIn(kSignedIn, kWlHost);

        m_handler->onCertRejectData(error(120), std::nullopt);
        // The same ending as without a window, although a navigator is registered here.
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("end:forceLogout:120")});
        QCOMPARE(m_pfxDialogs->calls, QStringList());
    }

    void executionsGoToTheOrderMessages()
    {
        m_handler->onExecutionData(ExecutionAllData{.login = kLinked});
        m_handler->onExecutionData(ExecutionAllData{.login = kSignedIn});
        // Two executions but one refresh: both go to the order messages, and the one for linked
        // account 10002 fires nothing.
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("text:orderHistoryRefreshData")});
        QCOMPARE(m_placeOrders->calls,
                 (QStringList{QStringLiteral("execution:10002"), QStringLiteral("execution:10001")}));

        KorrinOrdRejInfo reject;
        reject.clOrdId = QStringLiteral("C42");
        m_handler->onExecutionOrdRejectData(error(48), reject, std::nullopt);
        m_handler->onExecutionOrdRejectData(error(10006), std::nullopt, ReqConfirmInfo());
        // Skips the two executions recorded above. A reject with details gives reject:48:C42:none,
        // one with just a confirmation gives reject:10006:none:confirmation.
        QCOMPARE(m_placeOrders->calls.mid(2),
                 (QStringList{QStringLiteral("reject:48:C42:none"),
                              QStringLiteral("reject:10006:none:confirmation")}));
        QCOMPARE(m_bus->take(), QStringList());

        // None kept: nothing breaks, the history still refreshes.
        m_orderMessagesSlot = nullptr;
        // The slot was emptied and not the handler rebuilt, so the change is seen because the slot
        // is read at each callback.
        m_handler->onExecutionData(ExecutionAllData{.login = kSignedIn});
        m_handler->onExecutionOrdRejectData(error(48), reject, std::nullopt);
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("text:orderHistoryRefreshData")});
    }

    void depositsAndWithdrawals()
    {
        m_handler->depositedWithdrawn(QStringLiteral("USD"), QStringLiteral("20240501-10:00:00"), kSignedIn,
                                      1, 250.5);
        m_handler->depositedWithdrawn(QStringLiteral("EUR"), QStringLiteral("20240501-11:00:00"), kLinked, 1,
                                      -20);
        // Both bookings are passed on with their own login and sign; a withdrawal is the same call
        // with a negative value.
        QCOMPARE(m_tradeMessages->calls,
                 (QStringList{QStringLiteral("deposit:USD:20240501-10:00:00:10001:1:250.5"),
                              QStringLiteral("deposit:EUR:20240501-11:00:00:10002:1:-20.0")}));
        // A single event for the two calls, so not each booking on a known account announces
        // itself on the bus.
        QCOMPARE(m_bus->take(), QStringList{QStringLiteral("text:kDepositWithdrawServerCallBack")});
    }

    void rejectToastOnlyOnMt_data()
    {
        QTest::addColumn<bool>("mt");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QStringList>("toasts");
        // The toast ends the server's text with a full stop: Market is closed becomes Market is
        // closed. with the stop added.
        QTest::addRow("MT with a description")
            << true << QStringLiteral("Market is closed") << QStringList{QStringLiteral("Market is closed.")};
        // Nothing to say means no toast, rather than an empty one.
        QTest::addRow("MT without a description") << true << QString() << QStringList();
        QTest::addRow("native server") << false << QStringLiteral("Market is closed") << QStringList();
    }

    void rejectToastOnlyOnMt()
    {
        QFETCH(bool, mt);
        QFETCH(QString, desc);
        setMt(mt);
        // The host is given the frame's address, so the frame is declared first and destroyed
        // last.
        QWidget frame;
        ToastHost host(&frame);
        m_handler->onRejectData(error(10018, desc));
        QTEST(host.texts(), "toasts");
    }

    void tokensAndWebServer()
    {
        // An empty token is ignored; storing it would make the session look logged out.
        m_handler->onReLoginToREST(QString());
        QCOMPARE(user().token, QStringLiteral("trading-token"));
        m_handler->onReLoginToREST(QStringLiteral("renewed-token"));
        QCOMPARE(user().token, QStringLiteral("renewed-token"));

        // The first argument marks the check as optional and the second is its reason. The handler
        // does not ask for a forced restart, hence noForce.
        m_handler->onCheckWebServer(true, QStringLiteral("Companion detection"));
        QCOMPARE(m_chartServer->calls,
                 QStringList{QStringLiteral("check:Companion detection:noForce:optional")});
    }

    void loginToBackOffice_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<bool>("loggedIn");
        // What onLoginToBO() returns. It is kept apart from the stored token, because the two
        // disagree in the row after log-out.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("boToken");
        QTest::addColumn<QStringList>("calls");

        const QVariant withToken = QVariantMap{{QStringLiteral("token"), QStringLiteral("new-bo-token")}};
        const QStringList reconnect{QStringLiteral("reconnectWebsocket")};
        QTest::addRow("new token while logged in")
            << true << withToken << true << true << QStringLiteral("new-bo-token") << reconnect;
        // The sign-in itself succeeded, so the answer is true, but the session ended meanwhile:
        // the old token stays and no reconnect is asked for.
        QTest::addRow("new token after log-out stores nothing")
            << true << withToken << false << true << QStringLiteral("bo-token") << QStringList();
        // Success without a token in the data counts as a failure.
        QTest::addRow("reply without a token")
            << true << QVariant(QVariantMap{{QStringLiteral("user"), 1}}) << true << false
            << QStringLiteral("bo-token") << QStringList();
        // The data does hold a token, which shows that the success flag is checked first.
        QTest::addRow("failed sign-in")
            << false << withToken << true << false << QStringLiteral("bo-token") << QStringList();
    }

    void loginToBackOffice()
    {
        QFETCH(bool, success);
        QFETCH(QVariant, data);
        QFETCH(bool, loggedIn);
        // Has to be in place before the call, since the fake returns a copy of it as soon as it
        // runs.
        m_boSignIn->answer = AccessServerBoSignInResult{success, data};
        if (!loggedIn) {
            user().token.clear();
        }
        // Runs the event loop until the coroutine has finished and hands back its result.
        const bool answer = QCoro::waitFor(m_handler->onLoginToBO());
        QTEST(answer, "answer");
        QTEST(user().boToken, "boToken");
        QTEST(m_port->calls, "calls");
        // Asked once in every row, also when logged out, with the host URL of the sign-in and not
        // the second host.
        QCOMPARE(m_boSignIn->calls,
                 QStringList{QStringLiteral("signInToBO:10001:trade.example.test/WEBTRADER:SimDemo#1")});
    }

    void loginToBackOfficeWithoutSignIn()
    {
        m_handler = std::make_shared<BusinessMsgHandler>(
            m_quotes, m_events, m_port, m_configs, session(), store(),
            BusinessMsgLinks{.certificateDialogs = m_pfxDialogs, .certificates = m_certificates.get()});
        // Without a sign-in link the coroutine still completes, with false, and the stored token
        // is left alone.
        QCOMPARE(QCoro::waitFor(m_handler->onLoginToBO()), false);
        QCOMPARE(user().boToken, QStringLiteral("bo-token"));
    }

    void decryptTokenWithoutCertificate()
    {
        // A sign-in is known but no certificate was stored for it, so decryption answers with no
        // value instead of an empty text.
        m_certificates->setCurrentSignIn(kSignedIn, kWlHost);
        QCOMPARE(QCoro::waitFor(m_handler->onDecryptToken(QStringLiteral("c2VjcmV0"))),
                 std::optional<QString>());
    }

    // A handler handed no certificate memory holds no certificate: a refused
    // one only leaves its client unsigned, and the certificates another
    // memory holds stay.
    void handlerWithoutCertificatesTouchesNone()
    {
        // Fills the test's own memory with a certificate in use, which the handler made below is
        // not told about.
        m_certificates->setCurrentSignIn(kSignedIn, kWlHost);
        m_certificates->setLoggedInWithCertificate(true);
        m_certificates->setPFXData(QByteArray("pfx bytes"), kSignedIn, kWlHost);
        m_certificates->setPFXFilePwd(QStringLiteral("pfx password"), kSignedIn, kWlHost);
        // Two links given by position; the rest, the certificate memory among them, keep their
        // defaults.
        m_handler = std::make_shared<BusinessMsgHandler>(m_quotes, m_events, m_port, m_configs, session(),
                                                         store(), BusinessMsgLinks{m_pfxDialogs, m_boSignIn});

        m_handler->onCertRejectData(error(125), std::nullopt);
        // The client loses its signer even so, because that step does not depend on the memory.
        QCOMPARE(m_port->calls, QStringList{QStringLiteral("signer:none")});
        QVERIFY(m_certificates->loggedInWithCertificate());
        QVERIFY(m_certificates->hasPfxData(kSignedIn, kWlHost));
        QCOMPARE(QCoro::waitFor(m_handler->onDecryptToken(QStringLiteral("c2VjcmV0"))),
                 std::optional<QString>());
    }
};

QTEST_MAIN(TestBusinessMsgHandler)
#include "tst_business_msg_handler.moc"
