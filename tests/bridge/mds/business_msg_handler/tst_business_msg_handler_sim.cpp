// The bridge against the simulated broker over TLS: a sign-in's client built
// by the business manager reports through the business message handler, and
// what the server pushes reaches Session and the business bus.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/quote_hub.h"
#include "bridge_fakes.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/session_store_fixture.h"
#include "support/test_ca.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QtTest>

#include <QSet>

#include <memory>

namespace {

const QString kAccount = QStringLiteral("10001");
const QString kPassword = QStringLiteral("SimDemo#1");

} // namespace

class TestBusinessMsgHandlerSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the signed-in
    // state of the test function under way.
    HttpUtils m_http;

    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<ManualClock> m_clock;
    BusinessEventBus m_events;
    QuoteHub m_quotes;
    AppUtils m_appUtils;
    std::unique_ptr<SimBroker> m_sim;
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    std::unique_ptr<BusRecorder> m_bus;
    std::shared_ptr<FakeTradeMessageManager> m_tradeMessages;
    std::shared_ptr<FakePlaceOrdersMsgManager> m_placeOrders;
    // Where the handlers find them, as the session context keeps them.
    std::shared_ptr<TradeMessageManagerInterface> m_tradeMessagesSlot;
    std::shared_ptr<PlaceOrdersMsgManagerInterface> m_orderMessagesSlot;

    ZendraClientBiz *client() const { return m_business->client(); }
    // The preferences store and signed-in state of the test function under way.
    SpUtils &store() { return m_store->store(); }
    Session &session() { return m_store->session(); }
    UserInfo &user() { return session().userInfo(); }

    // Both login steps, as the sign-in runs them.
    bool login()
    {
        const BizApiRet3 rest = QCoro::waitFor(client()->api()->login(kAccount, kPassword));
        if (!rest.success) {
            qWarning() << "REST login failed:" << rest.message;
            return false;
        }
        user().token = rest.data.value(QStringLiteral("Tok")).toString();
        return QCoro::waitFor(client()->api()->loginSuccessAndInitWS(rest)).success;
    }

    // Moves the manual clock in small steps while the real network works, until the condition holds.
    bool driveUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
    {
        return QTest::qWaitFor(
            [&] {
                if (condition()) {
                    return true;
                }
                m_clock->advance(250);
                return false;
            },
            timeoutMs);
    }

    // Moves the manual clock by the steps of 250 ms while the real network
    // works, whatever happens (time going by with no broker to reach).
    void driveFor(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            m_clock->advance(250);
            QTest::qWait(5);
        }
    }

    bool signedIn() const
    {
        return client() && client()->basicBiz()->loginStatus == ConnectionStatus::loginDone;
    }

    // The open orders and positions of the account in the client's pools and on the server, as
    // "order:<clOrdId>" and "position:<symbol>".
    QSet<QString> clientPools() const
    {
        QSet<QString> pools;
        const auto *ams = dynamic_cast<const ZendraAMS *>(client()->ams());
        for (const Order &order : ams->orderPool().getAccountOrders(kAccount)) {
            pools.insert(QStringLiteral("order:") + order.clOrdId);
        }
        for (const PositionPtr &position : ams->positionPool().getAllPositions(kAccount)) {
            pools.insert(QStringLiteral("position:") + position->sym);
        }
        return pools;
    }
    QSet<QString> serverPools() const
    {
        QSet<QString> pools;
        for (const SimOrder &order : m_sim->engine().openOrders(kAccount)) {
            pools.insert(QStringLiteral("order:") + order.clOrdId);
        }
        for (const SimNetPosition &position : m_sim->engine().positions(kAccount)) {
            pools.insert(QStringLiteral("position:") + position.sym);
        }
        return pools;
    }
    void submit(const QString &sym, const QString &type, double qty, double price = 0)
    {
        SimOrderRequest request;
        request.acct = kAccount;
        request.user = kAccount;
        request.sym = sym;
        request.side = 1;
        request.type = type;
        request.qty = qty;
        request.px = price;
        const SimTradingEngine::Result result = m_sim->engine().submit(request);
        QVERIFY2(result.error == SimError::None, qPrintable(result.errorText));
    }

    // The recorded event texts, with the bus drained first.
    QStringList events()
    {
        BusRecorder::drain();
        return m_bus->texts;
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_http.setSession(session());
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());

        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));

        session().setSvrAddress(m_sim->tradingAddress());
        user().hostUrl = m_sim->tradingAddress();
        user().account = kAccount;
        user().defaultAccount = kAccount;
        user().password = kPassword;
        m_tradeMessages = std::make_shared<FakeTradeMessageManager>();
        m_placeOrders = std::make_shared<FakePlaceOrdersMsgManager>();
        m_tradeMessagesSlot = m_tradeMessages;
        m_orderMessagesSlot = m_placeOrders;
        m_bus = std::make_unique<BusRecorder>(m_events);

        m_business = std::make_unique<BusinessManager>();
        BusinessMsgHandler::install(
            *m_business, m_quotes, m_events, m_configs, session(), store(), m_appUtils,
            BusinessMsgLinks{.tradeMessages = &m_tradeMessagesSlot, .orderMessages = &m_orderMessagesSlot});
        m_business->setupBiz(kAccount, nullptr, m_sim->tradingAddress(), m_http, m_configs, store(),
                             session());
        QVERIFY(client());
    }

    void cleanup()
    {
        m_business.reset();
        m_clock->advance(1000);
        QCoreApplication::processEvents();
        m_bus.reset();
        m_events.resetForTest();
        m_tradeMessagesSlot = nullptr;
        m_orderMessagesSlot = nullptr;
        m_sim.reset();
        AppClock::install(nullptr);
        m_clock.reset();
        m_store.reset();
    }

    // A login reaches Session and the bus; the symbol list waits for the main
    // window, whose first frame starts the queries whose replies follow.
    void loginThenMainWindow()
    {
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        const QStringList atLogin = m_bus->texts;
        for (const QString &expected :
             {QStringLiteral("LoginInitSequences.LoginToREST"), QStringLiteral("WSMsgType.login"),
              QStringLiteral("ServerInfo"), QStringLiteral("AccountInfo:10001")}) {
            QVERIFY2(atLogin.contains(expected), qPrintable(expected));
        }
        QVERIFY(atLogin.indexOf(QStringLiteral("LoginInitSequences.LoginToREST")) <
                atLogin.indexOf(QStringLiteral("LoginInitSequences.InitDone")));
        QVERIFY2(!atLogin.contains(QStringLiteral("symbols:6")), "the main window is not up yet");

        Session &session = m_store->session();
        QCOMPARE(session.executionMode(), QStringLiteral("position"));
        QCOMPARE(session.currentAccountInfo()->accountLogin(), kAccount);
        QCOMPARE(session.defaultAccountInfo()->accountLogin(), kAccount);
        QCOMPARE(session.allSymbolInfos<QList<SymbolPtr>>()->size(), 6);

        m_bus->texts.clear();
        BusinessMsgHandler::onMainPageReady(m_quotes, m_events, BusinessClientPort::over(m_business.get()),
                                            m_configs, session, store(), &m_tradeMessagesSlot);
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("positions:0")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("orders:0")), 10000);
        QCOMPARE(m_bus->texts.first(), QStringLiteral("symbols:6"));
        QCOMPARE(m_tradeMessages->calls,
                 (QStringList{QStringLiteral("clearHeldBackTexts"), QStringLiteral("refreshData")}));
        QVERIFY(!session.hasAllSymbolInfos());
    }

    void serverPushes()
    {
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        m_bus->texts.clear();

        m_sim->setServerStatus(QStringLiteral("Connected"), QStringLiteral("Disconnected"));
        QTRY_VERIFY_WITH_TIMEOUT(!session().tradeServerConnected(), 10000);
        QVERIFY(session().quoteServerConnected());

        m_sim->deposit(kAccount, 250);
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("text:kDepositWithdrawServerCallBack")),
                                 10000);
        QCOMPARE(m_tradeMessages->calls.filter(QStringLiteral("deposit:")).size(), 1);
        QVERIFY(m_tradeMessages->calls.filter(QStringLiteral("deposit:")).first().contains(kAccount));
    }

    // The broker goes away for longer than the quick reconnection lasts and comes
    // back on the same port without the sessions it issued: the terminal keeps
    // trying, signs in again, and its pools hold what the new server holds.
    void brokerBackAfterAGiveUpSignsInAgainWithItsPools()
    {
        submit(QStringLiteral("EUR/USD"), QStringLiteral("1"), 10000);
        submit(QStringLiteral("EUR/USD"), QStringLiteral("2"), 10000, 0.5);
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        BusinessMsgHandler::onMainPageReady(m_quotes, m_events, BusinessClientPort::over(m_business.get()),
                                            m_configs, session(), store(), &m_tradeMessagesSlot);
        QVERIFY(driveUntil([this] { return !serverPools().isEmpty() && clientPools() == serverPools(); }));
        const QSet<QString> before = clientPools();

        const quint16 port = m_sim->port();
        m_sim.reset();
        QVERIFY(driveUntil([this] { return client()->comm()->recovering(); }));
        QVERIFY(!signedIn());
        m_bus->texts.clear();
        driveFor(120); // 30 s more without a broker
        QVERIFY(!signedIn());
        // Lost between the slow attempts, connecting during each.
        const QStringList states = events().filter(QStringLiteral("ConnectionStatus."));
        QVERIFY(states.contains(QStringLiteral("ConnectionStatus.connecting")));
        QCOMPARE(states.last(), QStringLiteral("ConnectionStatus.multipleReconnectFail"));

        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey(), port));
        submit(QStringLiteral("GBP/USD"), QStringLiteral("1"), 20000);
        submit(QStringLiteral("USD/JPY"), QStringLiteral("2"), 30000, 50);
        QVERIFY(driveUntil([this] { return signedIn() && clientPools() == serverPools(); }));
        QVERIFY(clientPools() != before);
        QVERIFY(!client()->comm()->recovering());
        QVERIFY(events().contains(QStringLiteral("ConnectionStatus.loginDone")));
    }

    // With a 200 ms quote throttle and the broker sending as fast as it can,
    // every acknowledgement leaves 200 ms after its frame from one timer (the
    // count of armed timers stays small), and the quote hub's listener ends
    // with the latest quote of every symbol.
    void fastFeedWithThrottleKeepsUp()
    {
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        client()->basicBiz()->ackDelay = 200;
        QStringList names;
        for (const SymbolPtr &symbol : client()->symDict()->allSymbols()) {
            names << symbol->sym;
            client()->symbolSubscribe()->addSymName(symbol->sym, EssentialSymbolType::market);
        }
        QVERIFY(names.size() > 1);
        QHash<QString, double> heard;
        QObject context;
        m_quotes.on(QStringLiteral("fastFeed"), &context, [&heard](const MarketData &data) {
            if (!data.bids.isEmpty()) {
                heard[data.symbol->sym] = data.bids.first().p;
            }
        });
        QVERIFY(driveUntil([&] {
            m_sim->pushQuoteNow();
            return heard.size() == names.size();
        }));

        int mostTimers = 0;
        const int framesBefore = m_sim->counters(kAccount).framesSent;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 10; ++i) {
                m_sim->pushQuoteNow();
            }
            QCoreApplication::processEvents();
            m_clock->advance(20);
            mostTimers = qMax(mostTimers, m_clock->pendingTimers());
        }
        const int frames = m_sim->counters(kAccount).framesSent - framesBefore;
        QVERIFY2(frames >= 2000 * names.size(), qPrintable(QString::number(frames)));
        // Every frame is handled once its acknowledgement has been sent or is due.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->counters(kAccount).acksReceived + client()->comm()->pendingAcks(),
                                  m_sim->counters(kAccount).acksExpected, 20000);
        QVERIFY2(mostTimers < 12, qPrintable(QString::number(mostTimers)));

        // The acknowledgements of the last frames are due 200 ms after they came.
        const int pending = client()->comm()->pendingAcks();
        QVERIFY(pending > 0);
        QVERIFY(client()->comm()->ackTimerRunning());
        m_clock->advance(200);
        QCOMPARE(client()->comm()->pendingAcks(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->counters(kAccount).acksReceived,
                                  m_sim->counters(kAccount).acksExpected, 10000);

        QCoreApplication::processEvents();
        for (const QString &name : std::as_const(names)) {
            QCOMPARE(heard.value(name), m_sim->feed().quote(name).bid);
        }
        m_quotes.off(QStringLiteral("fastFeed"));
    }

    // The reply to a query the handler started says the password was changed:
    // the session ends with its own kind.
    void passwordChangedEndsTheSession()
    {
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        m_sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("OpenOrdReq"), 13,
                                    QStringLiteral("The password of this user has been changed."));
        BusinessMsgHandler handler(m_quotes, m_events, BusinessClientPort::over(m_business.get()), m_configs,
                                   session(), store());
        handler.onRequestOrder();
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("end:userPwdChanged:13")), 10000);
    }
};

QTEST_MAIN(TestBusinessMsgHandlerSim)
#include "tst_business_msg_handler_sim.moc"
