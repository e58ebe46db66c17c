// The whole trading-server client against the simulated broker over TLS and
// real WebSockets: login stages in both dialects, reconnection runs and the
// give-up, the missing pong, resubscription after a reconnect, the single
// re-login after a lost session, acknowledgements of frames the client cannot
// use, and signed order requests checked by the server. Timers run on the
// manual clock; network I/O is real and waited for.
#include "recording_biz_msg_handler.h"
#include "test_signer.h"

#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("SimDemo#1");

const QList<LoginInitSequences> kFullLogin{
    LoginInitSequences::LoginToREST, LoginInitSequences::LoginToWebsocket, LoginInitSequences::GetAccountInfo,
    LoginInitSequences::GetSymbolInfo, LoginInitSequences::InitDone};

} // namespace

class TestClientSim : public QObject
{
    Q_OBJECT

    IsolatedTestEnvironment m_env;
    ManualClock m_clock;
    std::unique_ptr<SimBroker> m_sim;
    QStringList m_simLog;
    std::shared_ptr<RecordingBizMsgHandler> m_handler;
    // The clients' REST posts go through it; it outlives them.
    HttpUtils m_http;
    std::unique_ptr<ZendraClientBiz> m_client;

    int simLogCount(const QString &part) const
    {
        int count = 0;
        for (const QString &line : m_simLog) {
            count += line.contains(part) ? 1 : 0;
        }
        return count;
    }

    void makeClient(const QString &account, int serverVersion, std::shared_ptr<MsgEncryptor> signer = {})
    {
        m_handler = std::make_shared<RecordingBizMsgHandler>();
        ZendraClientBiz::Options options;
        options.bizMsgHandler = m_handler;
        options.serverVersion = serverVersion;
        options.host = m_sim->tradingAddress();
        options.account = account;
        options.encryptor = std::move(signer);
        options.httpPoster = std::make_shared<HttpUtilsMds>(m_http);
        m_client = std::make_unique<ZendraClientBiz>(std::move(options));
    }

    // Both login steps, as the sign-in runs them.
    bool login(const QString &account, const QString &password = kPassword)
    {
        const BizApiRet3 rest = QCoro::waitFor(m_client->api()->login(account, password));
        if (!rest.success) {
            qWarning() << "REST login failed:" << rest.message;
            return false;
        }
        m_client->basicBiz()->lessAck = rest.data.value(QStringLiteral("LessAck")).toBool();
        return QCoro::waitFor(m_client->api()->loginSuccessAndInitWS(rest)).success;
    }

    bool loggedIn() const { return m_client->basicBiz()->loginStatus == ConnectionStatus::loginDone; }

    // Moves the clock on in steps, giving the network time after each step,
    // until the condition holds.
    bool driveUntil(const std::function<bool()> &condition, int stepMs, int maxSteps)
    {
        for (int i = 0; i < maxSteps; ++i) {
            if (condition()) {
                return true;
            }
            m_clock.advance(stepMs);
            QTest::qWaitFor(
                [this]() {
                    const ConnectionStatus status = m_client->comm()->status;
                    return status != ConnectionStatus::connecting;
                },
                5000);
            // Once a channel is open the rest is network round trips: give them time.
            if (m_client->comm()->isOpen()) {
                QTest::qWaitFor(condition, 2000);
            }
            QCoreApplication::processEvents();
        }
        return condition();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        AppClock::install(&m_clock);
    }
    void cleanupTestCase() { AppClock::install(nullptr); }

    void init()
    {
        m_simLog.clear();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
    }

    void cleanup()
    {
        if (m_client) {
            m_client->stop();
            m_clock.advance(1000);
        }
        m_client.reset();
        m_sim.reset();
        QCoreApplication::processEvents();
    }

    void fullLogin_data();
    void fullLogin();
    void reconnectResubscribes();
    void closedSocketRetriesThenGivesUp();
    void brokerBackAfterAGiveUpSignsInAgain();
    void silentServerReconnects();
    void lostSessionReLogsInOnce();
    void unusableFramesAreAcknowledged();
    void signedOrderIsVerified();
    void stoppedClientSendsNoRequest_data();
    void stoppedClientSendsNoRequest();
};

void TestClientSim::fullLogin_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("serverVersion");
    QTest::addRow("native") << "10001" << 0;
    QTest::addRow("MT5") << "50001" << 5;
    QTest::addRow("MT4") << "40001" << 4;
}

void TestClientSim::fullLogin()
{
    QFETCH(QString, account);
    QFETCH(int, serverVersion);
    makeClient(account, serverVersion);
    QVERIFY(login(account));
    QTRY_COMPARE_WITH_TIMEOUT(m_handler->stages, kFullLogin, 10000);
    QVERIFY(loggedIn());
    QVERIFY(!m_handler->symbols.isEmpty());
    QCOMPARE(m_handler->accountInfos.first()->login, account);
    QCOMPARE(m_client->basicBiz()->currentAccount, account);
    QVERIFY(m_client->comm()->heartbeatRunning());
    // The simulator agrees on gzip frames at the WebSocket login.
    QVERIFY(m_client->comm()->supportsGZip);

    // Quotes flow for what is subscribed, and every frame is acknowledged.
    const SymbolPtr symbol = m_handler->symbols.first();
    m_client->symbolSubscribe()->addSymName(symbol->sym, EssentialSymbolType::market);
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->quotes.isEmpty(), 10000);
    QVERIFY(m_handler->quotes.last().symbol == symbol);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->counters(account).acksReceived, m_sim->counters(account).acksExpected,
                              10000);

    // A quote carries the time its bytes were read, not a time kept from an earlier read.
    QCOMPARE(m_handler->quotes.last().rtMs, m_clock.currentMSecsSinceEpoch());
    m_clock.setCurrentMSecsSinceEpoch(m_clock.currentMSecsSinceEpoch() + 90'000);
    m_handler->quotes.clear();
    m_sim->pushQuoteNow(symbol->sym);
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->quotes.isEmpty(), 10000);
    QCOMPARE(m_handler->quotes.last().rtMs, m_clock.currentMSecsSinceEpoch());
}

void TestClientSim::reconnectResubscribes()
{
    makeClient(QStringLiteral("10001"), 0);
    QVERIFY(login(QStringLiteral("10001")));
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->stages.size() == 5, 10000);
    m_client->symbolSubscribe()->addSymName(QStringLiteral("EUR/USD"), EssentialSymbolType::market);
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->quotes.isEmpty(), 10000);
    const int subscriptions = simLogCount(QStringLiteral("REST QReq"));

    m_sim->closeWebSockets(QStringLiteral("10001"));
    QTRY_VERIFY_WITH_TIMEOUT(m_client->comm()->status == ConnectionStatus::disconnected, 10000);
    QVERIFY(m_handler->sawStatus(ConnectionStatus::disconnected,
                                 QStringLiteral("connection is closed in onDone(0")));

    QVERIFY(driveUntil([this]() { return loggedIn() && m_handler->count("onRequestOrder") == 1; }, 250, 40));
    // The symbols were known, so the stages stop at the account information.
    QCOMPARE(m_handler->stages.size(), 6);
    QCOMPARE(m_handler->stages.last(), LoginInitSequences::GetAccountInfo);
    QTRY_VERIFY_WITH_TIMEOUT(simLogCount(QStringLiteral("REST QReq")) == subscriptions + 1, 10000);

    m_handler->quotes.clear();
    m_sim->pushQuoteNow(QStringLiteral("EUR/USD"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->quotes.isEmpty(), 10000);
}

void TestClientSim::closedSocketRetriesThenGivesUp()
{
    makeClient(QStringLiteral("10001"), 0);
    QVERIFY(login(QStringLiteral("10001")));
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), 10000);
    m_handler->calls.clear();

    // The server goes away: every retry is refused.
    m_sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(m_client->comm()->status == ConnectionStatus::disconnected, 10000);
    const QString giveUp = QStringLiteral("connect.connCheck multiple reconnect fail(6)");
    QVERIFY(driveUntil(
        [&]() { return m_handler->sawStatus(ConnectionStatus::multipleReconnectFail, giveUp); }, 250, 400));
    // One retry after the close, then one after each failed check: five in all.
    QCOMPARE(m_handler->count("onReconnectingWebsocket"), 5);
    QCOMPARE(m_client->basicBiz()->loginStatus, ConnectionStatus::multipleReconnectFail);
    QCOMPARE(m_client->comm()->reconnectCount, 0);

    // After the give-up it keeps trying at a slower pace while signed in:
    // 5, 10 and 20 s apart, then every 30 s. The connection counts as lost
    // between the attempts and as connecting during each.
    QVERIFY(m_client->comm()->recovering());
    int attempts = 5;
    for (const int delay : {5000, 10000, 20000, 30000, 30000}) {
        m_handler->statuses.clear();
        m_clock.advance(delay - 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_handler->count("onReconnectingWebsocket"), attempts);
        m_clock.advance(1);
        ++attempts;
        QTRY_COMPARE_WITH_TIMEOUT(m_handler->count("onReconnectingWebsocket"), attempts, 5000);
        QVERIFY(m_handler->sawStatus(ConnectionStatus::connecting, QStringLiteral("opening the connection")));
        QCOMPARE(m_client->basicBiz()->loginStatus, ConnectionStatus::multipleReconnectFail);
    }
    // The connection check of a slow attempt starts no quick run of its own.
    m_clock.advance(29000);
    QCOMPARE(m_handler->count("onReconnectingWebsocket"), attempts);

    // An outside reconnect starts a fresh quick run with all its tries, then the slow ones again.
    m_handler->statuses.clear();
    m_client->comm()->reconnect();
    QVERIFY(!m_client->comm()->recovering());
    QVERIFY(driveUntil(
        [&]() { return m_handler->sawStatus(ConnectionStatus::multipleReconnectFail, giveUp); }, 250, 400));
    QCOMPARE(m_handler->count("onReconnectingWebsocket"), attempts + 6);
    QVERIFY(m_client->comm()->recovering());
    // A failed attempt never reported the connection as open.
    for (const auto &[from, to, reason] : std::as_const(m_handler->statuses)) {
        QVERIFY2(to != ConnectionStatus::loginInProgress, qPrintable(reason));
    }

    // A log-out ends the slow attempts.
    QCoro::waitFor(m_client->comm()->disconnect());
    QVERIFY(!m_client->comm()->recovering());
    QVERIFY(!m_client->comm()->recoveryTimerRunning());
}

void TestClientSim::brokerBackAfterAGiveUpSignsInAgain()
{
    makeClient(QStringLiteral("10001"), 0);
    QVERIFY(login(QStringLiteral("10001")));
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->stages.size() == 5, 10000);
    const quint16 port = m_sim->port();

    // The broker is gone for longer than the quick run lasts.
    m_sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(m_client->comm()->status == ConnectionStatus::disconnected, 10000);
    QVERIFY(driveUntil([&]() { return m_client->comm()->recovering(); }, 250, 400));
    QCOMPARE(m_client->basicBiz()->loginStatus, ConnectionStatus::multipleReconnectFail);
    m_clock.advance(30000);
    QVERIFY(!loggedIn());

    // Back on the same port, with sessions it never issued: the terminal signs in again.
    m_sim = std::make_unique<SimBroker>();
    m_sim->setQuoteInterval(0);
    connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
    QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey(), port));
    // The session it issued is unknown to the new broker: the terminal signs in
    // over REST and WebSocket again. Real round trips, so the clock moves slowly.
    const int stages = int(m_handler->stages.size());
    const auto signedInAgain = [&] {
        return loggedIn() && m_handler->stages.mid(stages).contains(LoginInitSequences::InitDone);
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (signedInAgain()) {
                return true;
            }
            m_clock.advance(250);
            return false;
        },
        20000));
    QVERIFY(!m_client->comm()->recovering());
    QCOMPARE(simLogCount(QStringLiteral("REST Login login=10001")), 2);
}

void TestClientSim::silentServerReconnects()
{
    makeClient(QStringLiteral("10001"), 0);
    QVERIFY(login(QStringLiteral("10001")));
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->stages.size() == 5, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->counters(QStringLiteral("10001")).acksReceived,
                              m_sim->counters(QStringLiteral("10001")).acksExpected, 10000);

    // An answered ping keeps the connection.
    m_clock.advance(30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->counters(QStringLiteral("10001")).pingsReceived, 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_client->comm()->pongReceived, 10000);
    m_clock.advance(10000);
    QVERIFY(loggedIn());

    m_sim->faults().setAnswerPings(false);
    m_clock.advance(20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->counters(QStringLiteral("10001")).pingsReceived, 2, 10000);
    m_clock.advance(9000);
    QVERIFY(loggedIn());
    m_clock.advance(1000);
    QVERIFY(m_handler->sawStatus(
        ConnectionStatus::disconnected,
        QStringLiteral("connection set status disconnected to reconnect no pong msg back")));
    m_sim->faults().setAnswerPings(true);
    QVERIFY(driveUntil([this]() { return loggedIn(); }, 250, 40));
    QCOMPARE(m_handler->count("onWebsocketLogin"), 2);
}

void TestClientSim::lostSessionReLogsInOnce()
{
    makeClient(QStringLiteral("10001"), 0);
    QVERIFY(login(QStringLiteral("10001")));
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->stages.size() == 5, 10000);
    const QString oldToken = m_client->api()->loginInfo.tok;

    m_sim->expireSessions(QStringLiteral("10001"));
    int answered = 0;
    for (int i = 0; i < 2; ++i) {
        QCoro::connect(m_client->api()->queryOpenOrders(QStringLiteral("10001")), this,
                       [&](const BizApiRet3 &r) {
                           QVERIFY(!r.success);
                           ++answered;
                       });
    }
    QTRY_COMPARE_WITH_TIMEOUT(answered, 2, 10000);
    // The re-login closes the WebSocket as a log-out first (half a second), then
    // logs in over REST and WebSocket again.
    m_clock.advance(KorrinClientComm::kCloseWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->stages.size() == 10 && loggedIn(), 10000);
    QCOMPARE(m_handler->stages.mid(5), kFullLogin);
    QCOMPARE(m_handler->count("onReLoginToREST"), 1);
    QCOMPARE(simLogCount(QStringLiteral("REST Login login=10001")), 2);
    QVERIFY(m_client->api()->loginInfo.tok != oldToken);
    QCOMPARE(m_handler->reLoginTokens.first(), m_client->api()->loginInfo.tok);
}

void TestClientSim::unusableFramesAreAcknowledged()
{
    makeClient(QStringLiteral("10001"), 0);
    QVERIFY(login(QStringLiteral("10001")));
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->stages.size() == 5, 10000);
    m_handler->debugLines.clear();

    m_sim->sendRawText(QStringLiteral("{\"MT\":\"SomethingNew\",\"x\":1}"), QStringLiteral("10001"));
    m_sim->sendMalformedFrame(QStringLiteral("10001"));
    m_sim->sendHugeGzip(48 * 1024 * 1024, QStringLiteral("10001"));
    m_sim->sendRawText(QStringLiteral("{\"MT\":\"ServerStatus\"}"), QStringLiteral("10001"));
    QTRY_COMPARE_WITH_TIMEOUT(m_handler->count("onServerStatus"), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->counters(QStringLiteral("10001")).acksReceived,
                              m_sim->counters(QStringLiteral("10001")).acksExpected, 10000);
    QCOMPARE(m_handler->debugLines.size(), 2);
    QVERIFY(m_handler->debugLines.at(0).startsWith(QStringLiteral("exception occurred in BasicBizHandler")));
    QVERIFY(m_handler->debugLines.at(1).startsWith(
        QStringLiteral("WebSkt KorrinClientComm exception for processing")));
    QVERIFY(loggedIn());
}

void TestClientSim::signedOrderIsVerified()
{
    const TestCa::Issued issued = TestCa::instance().issue(QStringLiteral("10009"), false);
    SimAccount account = *m_sim->scenario().account(QStringLiteral("10001"));
    account.login = QStringLiteral("10009");
    account.linkedLogins.clear();
    account.certificatePem = issued.certificate.toPem();
    account.requireSignature = true;
    m_sim->addAccount(account);

    auto signer = std::make_shared<TestSigner>(QStringLiteral("10009"), issued.keyPem);
    makeClient(QStringLiteral("10009"), 0, signer);
    QVERIFY(login(QStringLiteral("10009")));
    QTRY_VERIFY_WITH_TIMEOUT(m_handler->stages.size() == 5, 10000);
    QCOMPARE(signer->signatures, 1);
    // The REST login carried the hash; the WebSocket login the typed password.
    QVERIFY(m_client->api()->loginInfo.passwordHash.has_value());

    const SymbolPtr eur = m_client->symDict()->findSymByName(QStringLiteral("EUR/USD"));
    QVERIFY(eur);
    const OrderDraft buy{.acct = QStringLiteral("10009"),
                         .type = OrderType::market,
                         .side = OrderSide::buy,
                         .symbol = eur,
                         .quantity = Decimal::fromUnits(1000, 0),
                         .tif = TimeInForce::IOC,
                         .execInst = ExecInst::AllOrNone,
                         .execDst = QStringLiteral("DUZO"),
                         .tktType = TicketType::toOpen};
    const OrderRequestResult placed = QCoro::waitFor(m_client->api()->placeOrder(buy));
    QVERIFY2(placed.success, qPrintable(placed.message));
    QCOMPARE(signer->signatures, 2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->executions.isEmpty(), 10000);
    QCOMPARE(m_handler->executions.first().login, QStringLiteral("10009"));

    // A signature of another key is refused by the server and reaches the certificate path.
    const TestCa::Issued stranger = TestCa::instance().issue(QStringLiteral("stranger"), false);
    auto forger = std::make_shared<TestSigner>(QStringLiteral("10009"), stranger.keyPem);
    ZendraClientBiz::Options options;
    options.bizMsgHandler = m_handler;
    options.host = m_sim->tradingAddress();
    options.account = QStringLiteral("10009");
    options.encryptor = forger;
    options.httpPoster = std::make_shared<HttpUtilsMds>(m_http);
    ZendraClientBiz forged(std::move(options));
    forged.basicBiz()->loginStatus = ConnectionStatus::loginDone;
    forged.api()->loginInfo = m_client->api()->loginInfo;
    const OrderRequestResult refused = QCoro::waitFor(forged.api()->placeOrder(buy));
    QVERIFY(!refused.success);
    QCOMPARE(m_handler->count("onCertRejectData"), 1);
    QCOMPARE(m_handler->errors.last().code, 124);
    forged.stop();
}

void TestClientSim::stoppedClientSendsNoRequest_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("serverVersion");
    QTest::addRow("native") << "10001" << 0;
    QTest::addRow("MT5") << "50001" << 5;
}

// A sign-in step or a reply handled after the stop still asks the stopped
// client for a REST call (a login needs no session, so the login state does
// not refuse it): it ends at once, cancelled, and nothing reaches the broker.
// A request going out then would outlive everything that could cancel it.
void TestClientSim::stoppedClientSendsNoRequest()
{
    QFETCH(QString, account);
    QFETCH(int, serverVersion);
    makeClient(account, serverVersion);
    QVERIFY(login(account));
    QTRY_COMPARE_WITH_TIMEOUT(m_handler->stages, kFullLogin, 10000);
    const int requests = simLogCount(QStringLiteral("REST "));

    m_client->stop();
    const BizApiRet3 again = QCoro::waitFor(m_client->api()->login(account, kPassword));
    QVERIFY(!again.success);
    const BizApiRet3 info = QCoro::waitFor(m_client->api()->queryAccountInfo(account));
    QVERIFY(!info.success);
    QCOMPARE(simLogCount(QStringLiteral("REST ")), requests);
}

QTEST_GUILESS_MAIN(TestClientSim)
#include "tst_client_sim.moc"
