// The owner of the trading-server client: one client per sign-in built from
// the run-time configuration, stopped and dropped at log-out, the shell's
// link to it, and the symbol lookups through the client and the market watch.
#include "core/network/http_utils.h"
#include "recording_biz_msg_handler.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/fake_key_backend.h"
#include "support/test_env.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/trading_client_link.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QtTest>

#include <optional>

namespace {

const QString kAddress = QStringLiteral("127.0.0.1:9/WEBTRADER");

// How the manager was handed the connection status of a row.
enum class StatusHanded { yes, never, ended };

const char *kSymbols = R"({"MT":"SymListReq","CfgSymAry":[{"sym":"EUR/USD","secType":3,"dec":5}]})";

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

Q_DECLARE_METATYPE(StatusHanded)

class TestBusinessManager : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the signed-in
    // state below.
    HttpUtils m_http;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store, opened once in the temporary tree, and the
    // signed-in state kept in it: made after the store is open and again
    // after a test drops it.
    SpUtils m_store;
    std::unique_ptr<Session> m_session;
    ManualClock m_clock;
    QList<std::shared_ptr<RecordingBizMsgHandler>> m_handlers;
    // The connection status the manager is handed, as start-up hands it the session's.
    ConnectedStatusCode m_connection;

    // A new manager per test function.
    std::unique_ptr<BusinessManager> m_business;

    BusinessManager &manager() { return *m_business; }
    Session &session() { return *m_session; }
    void setup(const QString &account = QStringLiteral("10001"))
    {
        manager().setupBiz(account, nullptr, kAddress, m_http, m_configs, m_store, session());
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppClock::install(&m_clock);
        m_env = std::make_unique<IsolatedTestEnvironment>();
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'b')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        QCoro::waitFor(m_store.init());
        QVERIFY(m_store.isOpen());
    }
    void cleanupTestCase()
    {
        m_session.reset();
        AppClock::install(nullptr);
    }

    void init()
    {
        m_configs = AppConfigs();
        if (!m_session) {
            m_session = std::make_unique<Session>(m_store);
        }
        m_http.setSession(session());
        m_connection.setValue(ConnectedStatusCode::connected);
        m_business = std::make_unique<BusinessManager>();
        manager().setConnectionStatus(m_connection);
        session().setEnableSaveLog(false);
        m_handlers.clear();
        manager().setMsgHandlerFactory([this]() {
            auto handler = std::make_shared<RecordingBizMsgHandler>();
            m_handlers << handler;
            return handler;
        });
    }
    void cleanup()
    {
        m_business.reset();
        flushDeletes();
    }

    void clientIsBuiltFromTheConfiguration();
    void setupTwiceStopsTheFirst();
    void statisticsFollowLogSaving();
    void clearDropsTheClient();
    void canExecuteCommands_data();
    void canExecuteCommands();
    void symbolLookups();
    void shellLinkReachesTheClient();
    void noHandlerNoClient();
};

void TestBusinessManager::clientIsBuiltFromTheConfiguration()
{
    AppConfigs &configs = m_configs;
    configs.serverVersion = 5;
    configs.quoteThrottleMs = 250;
    configs.enableL2 = false;
    session().setSvrAddress(kAddress);
    session().setExecutionMode(QStringLiteral("ticket"));
    setup(QStringLiteral("50001"));

    ZendraClientBiz *client = manager().client();
    QVERIFY(client);
    QVERIFY(client->basicBiz()->isMt());
    QCOMPARE(client->basicBiz()->mtVer, 5);
    QCOMPARE(client->basicBiz()->ackDelay, 250);
    QVERIFY(!client->basicBiz()->enableL2);
    QVERIFY(client->basicBiz()->execModeKnown);
    QVERIFY(!client->basicBiz()->loggedOut);
    QCOMPARE(client->basicBiz()->clientAppType, ClientAppType::zendra7Win);
    QCOMPARE(client->basicBiz()->currentAccount, QStringLiteral("50001"));
    // "GLOBAL_DEV_MODE" is absent.
    QVERIFY(!client->api()->devMode);
    QCOMPARE(client->comm()->restUrl, QStringLiteral("https://127.0.0.1:9/WEBTRADER/rest"));
    QCOMPARE(client->comm()->wsUrl, QStringLiteral("wss://127.0.0.1:9/WEBTRADER/ws"));
    QVERIFY(manager().ams());
    QCOMPARE(manager().ams()->mtVer(), 5);
    QCOMPARE(manager().api(), client->api());
    QCOMPARE(manager().symDict(), client->symDict());
    QCOMPARE(manager().symbolSubscribe(), client->symbolSubscribe());

    // The handler of the factory receives the client's callbacks.
    QCOMPARE(m_handlers.size(), 1);
    QCOMPARE(manager().msgHandler(), m_handlers.first());
    client->basicBiz()->onWebsocketData(QByteArray(R"({"MT":"GetAcctInfo","UserInfo":{"login":50001}})"));
    QCOMPARE(m_handlers.first()->count("onAccountInfo"), 1);
    QVERIFY(manager().ams()->getAccountInfo(QStringLiteral("50001")));

    session().setExecutionMode(QStringLiteral("na"));
    setup();
    QVERIFY(!manager().client()->basicBiz()->execModeKnown);
}

void TestBusinessManager::setupTwiceStopsTheFirst()
{
    session().setEnableSaveLog(true);
    QSignalSpy changed(&manager(), &BusinessManager::clientChanged);
    setup();
    QPointer<ZendraClientBiz> first = manager().client();
    const std::shared_ptr<Statistics> statistics = manager().statistics();
    QVERIFY(statistics);
    QCOMPARE(first->basicBiz()->statistics(), statistics.get());

    setup(QStringLiteral("10002"));
    QVERIFY(manager().client() != first);
    QCOMPARE(manager().client()->basicBiz()->currentAccount, QStringLiteral("10002"));
    QVERIFY(first);
    QVERIFY(first->basicBiz()->loggedOut);
    // Messages of the stopped client are dropped.
    first->basicBiz()->onWebsocketData(QByteArray(kSymbols));
    QCOMPARE(m_handlers.first()->count("onSymbolInfo"), 0);
    // One statistics object serves both.
    QCOMPARE(manager().statistics(), statistics);
    QCOMPARE(manager().client()->basicBiz()->statistics(), statistics.get());
    QCOMPARE(changed.size(), 2);

    flushDeletes();
    QVERIFY(!first);
}

void TestBusinessManager::statisticsFollowLogSaving()
{
    setup();
    QVERIFY(!manager().statistics());
    QVERIFY(!manager().client()->basicBiz()->statistics());

    session().setEnableSaveLog(true);
    setup();
    const std::shared_ptr<Statistics> made = manager().statistics();
    QVERIFY(made);
    // Switched off later: the one made earlier is still passed on.
    session().setEnableSaveLog(false);
    setup();
    QCOMPARE(manager().statistics(), made);
    QCOMPARE(manager().client()->basicBiz()->statistics(), made.get());
}

void TestBusinessManager::clearDropsTheClient()
{
    session().setEnableSaveLog(true);
    setup();
    QPointer<ZendraClientBiz> client = manager().client();
    manager().clear();
    QVERIFY(!manager().client());
    QVERIFY(!manager().api());
    QVERIFY(!manager().ams());
    QVERIFY(!manager().statistics());
    QVERIFY(client->basicBiz()->loggedOut);
    flushDeletes();
    QVERIFY(!client);
    // Clearing twice is harmless.
    manager().clear();
}

void TestBusinessManager::canExecuteCommands_data()
{
    QTest::addColumn<bool>("withClient");
    QTest::addColumn<int>("loginStatus");
    QTest::addColumn<int>("connectedCode");
    QTest::addColumn<StatusHanded>("handed");
    QTest::addColumn<bool>("expected");
    const int loginDone = int(ConnectionStatus::loginDone);
    const StatusHanded yes = StatusHanded::yes;
    QTest::addRow("no client") << false << loginDone << 0 << yes << false;
    QTest::addRow("logged in and connected") << true << loginDone << 0 << yes << true;
    QTest::addRow("logged in without connectivity") << true << loginDone << 1 << yes << false;
    QTest::addRow("logged in while connecting") << true << loginDone << 2 << yes << false;
    QTest::addRow("login in progress") << true << int(ConnectionStatus::loginInProgress) << 0 << yes << false;
    // No state of the connection known: nothing may run.
    QTest::addRow("no status handed in") << true << loginDone << 0 << StatusHanded::never << false;
    QTest::addRow("status handed in has ended") << true << loginDone << 0 << StatusHanded::ended << false;
}

void TestBusinessManager::canExecuteCommands()
{
    QFETCH(bool, withClient);
    QFETCH(int, loginStatus);
    QFETCH(int, connectedCode);
    QFETCH(StatusHanded, handed);
    std::optional<ConnectedStatusCode> shortLived;
    if (handed == StatusHanded::never) {
        // A new manager has none.
        m_business = std::make_unique<BusinessManager>();
        manager().setMsgHandlerFactory([] { return std::make_shared<RecordingBizMsgHandler>(); });
    } else if (handed == StatusHanded::ended) {
        shortLived.emplace();
        manager().setConnectionStatus(*shortLived);
    }
    if (withClient) {
        setup();
        manager().client()->basicBiz()->loginStatus = ConnectionStatus(loginStatus);
    }
    m_connection.setValue(connectedCode);
    if (shortLived) {
        shortLived->setValue(connectedCode);
        QVERIFY(manager().canExecuteCommands());
        shortLived.reset();
    }
    QTEST(manager().canExecuteCommands(), "expected");
}

void TestBusinessManager::symbolLookups()
{
    auto watched = std::make_shared<Symbol>();
    watched->sym = QStringLiteral("GBP/USD");
    manager().setSymbolMapLookup([watched](const QString &name) {
        return name == watched->sym || name == QLatin1String("FOR.GBP/USD") ? watched : nullptr;
    });
    // Before any sign-in only the market watch is asked.
    QCOMPARE(manager().findSymByName(QStringLiteral("GBP/USD")), watched);
    QVERIFY(!manager().findSymByName(std::nullopt));
    QVERIFY(!manager().findSymByName(QStringLiteral("EUR/USD")));

    setup();
    manager().client()->basicBiz()->onWebsocketData(QByteArray(kSymbols));
    const SymbolPtr served = manager().findSymByName(QStringLiteral("EUR/USD"));
    QVERIFY(served);
    QCOMPARE(served, manager().symDict()->findSymByName(QStringLiteral("EUR/USD")));
    QCOMPARE(manager().findSymByFullName(QStringLiteral("FOR.EUR/USD")), served);
    // The server's dictionary lacks it, the market watch has it.
    QCOMPARE(manager().findSymByName(QStringLiteral("GBP/USD")), watched);
    QCOMPARE(manager().findSymByFullName(QStringLiteral("FOR.GBP/USD")), watched);
    QVERIFY(!manager().findSymByFullName(std::nullopt));
}

void TestBusinessManager::shellLinkReachesTheClient()
{
    const std::shared_ptr<TradingClientLink> link = BusinessManager::clientLink(manager());
    QVERIFY(link);
    QVERIFY(!link->hasClient());
    QVERIFY(!link->hasSymbols());
    link->sendHeartPacket(3); // nothing to reach: no effect, no crash

    setup();
    QVERIFY(link->hasClient());
    QVERIFY(!link->hasSymbols());
    QVERIFY(!link->websocketClosed());
    manager().client()->basicBiz()->onWebsocketData(QByteArray(kSymbols));
    QVERIFY(link->hasSymbols());

    link->onAppForegroundChanged(false, 4);
    QVERIFY(!manager().client()->comm()->atForeground);
    link->onAppForegroundChanged(true, 4);
    QVERIFY(manager().client()->comm()->atForeground);
    // Whether a sign-in is held comes from the state handed to the set-up;
    // once that state is gone the link still reaches the transport.
    QCOMPARE(manager().session(), &session());
    m_session.reset();
    QVERIFY(!manager().session());
    link->onAppForegroundChanged(false, 4);
    QVERIFY(!manager().client()->comm()->atForeground);
    link->onAppForegroundChanged(true, 4);
    // Commands wait for the login the client has not done.
    QVERIFY(!link->canExecuteCommands());
    manager().client()->basicBiz()->loginStatus = ConnectionStatus::loginDone;
    QVERIFY(link->canExecuteCommands());

    manager().clear();
    QVERIFY(!link->hasClient());
    QVERIFY(!manager().session());
}

void TestBusinessManager::noHandlerNoClient()
{
    manager().setMsgHandlerFactory({});
    setup();
    QVERIFY(!manager().client());
    QVERIFY(!manager().canExecuteCommands());
}

QTEST_GUILESS_MAIN(TestBusinessManager)
#include "tst_business_manager.moc"
