// A chart against the simulated broker over TLS, in both trading-server
// dialects: the history of a symbol arrives in chunks closed by the end mark
// and reaches the (fake) page whole, earlier history goes in front of it, and
// live bars follow the quotes.
#include "chart_test_support.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/session_store_fixture.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/quote_hub.h"
#include "business/chart/chart_data_model.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/wrapper/local_web_server_manager.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QString kPassword = QStringLiteral("SimDemo#1");
const QString kSymbol = QStringLiteral("EUR/USD");

} // namespace

class TestChartSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the state of
    // the case's store fixture.
    HttpUtils m_http;

    QTemporaryDir m_assets;
    // The foreground state the chart server reports focus and blur to.
    AppStateUtils m_appState;
    // The application information the server and the model share.
    AppUtils m_app;
    // The trading server's bus the client's handlers fire on and the server
    // and the model are handed; kept across the cases, emptied after each.
    BusinessEventBus m_events;
    std::unique_ptr<LocalWebServerManager> m_server;
    QUrl m_origin;
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    QuoteHub m_quotes;
    ConnectedStatusCode m_connection;
    std::unique_ptr<SimBroker> m_sim;
    std::unique_ptr<FakeWrapperController> m_page;
    std::unique_ptr<BusinessManager> m_business;
    std::unique_ptr<ChartDataModel> m_model;

    ZendraClientBiz *client() const { return m_business->client(); }

    bool login(const QString &account)
    {
        const BizApiRet3 rest = QCoro::waitFor(client()->api()->login(account, kPassword));
        if (!rest.success) {
            qWarning() << "REST login failed:" << rest.message;
            return false;
        }
        m_store->session().userInfo().token = rest.data.value(QStringLiteral("Tok")).toString();
        return QCoro::waitFor(client()->api()->loginSuccessAndInitWS(rest)).success;
    }
    void send(const QString &key, const QByteArray &value)
    {
        m_model->onMessageReceived(
            QStringLiteral("{\"key\":\"%1\",\"value\":%2}").arg(key, QString::fromUtf8(value)), m_origin);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_server = std::make_unique<LocalWebServerManager>(m_appState, m_app, m_events);
        m_server->setAssetRoot(m_assets.path());
        const std::optional<QString> url = m_server->start(false);
        QVERIFY(url);
        m_origin = QUrl(*url + QStringLiteral("/"));
    }
    void cleanupTestCase() { m_server.reset(); }

    void cleanup()
    {
        m_model.reset();
        m_page.reset();
        m_business.reset();
        QCoreApplication::processEvents();
        m_events.resetForTest();
        m_sim.reset();
        m_configs = AppConfigs();
        m_accountSettings.reset();
        m_store.reset();
    }

    void historyAndLiveBars_data();
    void historyAndLiveBars();
};

void TestChartSim::historyAndLiveBars_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<int>("chunkSize");
    QTest::addRow("own server, chunked") << "10001" << 0 << 700;
    QTest::addRow("MT5 gateway") << "50001" << 5 << 700;
}

void TestChartSim::historyAndLiveBars()
{
    QFETCH(QString, account);
    QFETCH(int, serverVersion);
    QFETCH(int, chunkSize);
    m_store = std::make_unique<SessionStoreFixture>();
    m_http.setSession(m_store->session());
    m_sim = std::make_unique<SimBroker>();
    m_sim->setQuoteInterval(200);
    m_sim->scenario().chartChunkSize = chunkSize;
    QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
    m_configs.serverVersion = serverVersion;
    m_store->session().setSvrAddress(m_sim->tradingAddress());
    UserInfo &user = m_store->session().userInfo();
    user.hostUrl = m_sim->tradingAddress();
    user.account = account;
    user.defaultAccount = account;
    user.password = kPassword;
    m_accountSettings.emplace(m_configs, m_store->session());
    m_business = std::make_unique<BusinessManager>();
    BusinessMsgHandler::install(*m_business, m_quotes, m_events, m_configs, m_store->session(),
                                m_store->store(), m_app);
    m_business->setConnectionStatus(m_connection);
    m_business->setupBiz(account, nullptr, m_sim->tradingAddress(), m_http, m_configs, m_store->store(),
                         m_store->session());
    QVERIFY(client());
    QVERIFY(login(account));
    QTRY_VERIFY_WITH_TIMEOUT(m_business->canExecuteCommands(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_business->findSymByName(kSymbol), 10000);

    // The owner's feed, as the main window's chart model has it.
    m_page = std::make_unique<FakeWrapperController>();
    m_model = std::make_unique<ChartDataModel>(m_business.get(), m_app, m_configs, *m_accountSettings,
                                               m_store->session(), m_store->store());
    ChartLinks links;
    links.isPageOrigin = [this](const QUrl &origin) {
        return m_server->isPageOrigin(origin);
    };
    links.serverEvents = &m_events;
    m_model->setLinks(std::move(links));
    m_model->setController(m_page.get());
    int emptyAnswers = 0;
    m_events.on<ChartData>(QStringLiteral("chart"), m_model.get(), [this, &emptyAnswers](const ChartData &c) {
        emptyAnswers += m_model->updateByChartHis(c) ? 0 : 1;
    });
    m_quotes.on(QStringLiteral("chart"), m_model.get(), [this](const MarketData &quote) {
        if (quote.symbol && quote.symbol->sym == kSymbol) {
            m_model->updateChartBarData(quote);
        }
    });
    m_model->setWrapperLoaded(true);
    m_model->onMessageReceived(QStringLiteral(R"({"key":"CHART_READY"})"), m_origin);

    m_model->queryChartCommand(kSymbol, QStringLiteral("TestChartSim"), ChartDataModel::QueryOptions{});
    QTRY_COMPARE_WITH_TIMEOUT(m_page->count(QStringLiteral("setSymbol")), 1, 10000);
    QCOMPARE(emptyAnswers, 0);
    const QString props = m_page->lastArgument(QStringLiteral("setSymbol"));
    const JsonDocument document(props.toUtf8());
    QCOMPARE(document.object().text("symbol"), kSymbol);
    QCOMPARE(document.object().integer("digit"), 5);
    QCOMPARE(document.object().text("symbolType"),
             serverVersion == 0 ? QStringLiteral("FOR") : m_business->findSymByName(kSymbol)->pathGroup);
    // Three days of one-minute bars, oldest first, one minute apart.
    const QList<qint64> times = historyTimes(props);
    QCOMPARE(times.size(), 3 * 1440);
    for (qsizetype i = 1; i < times.size(); ++i) {
        QCOMPARE(times.at(i) - times.at(i - 1), 60'000);
    }
    QTRY_VERIFY(!m_model->command().busy()); // the answer and the chunks arrive independently

    // Earlier history, up to the oldest bar held, goes in front.
    send(QStringLiteral("LOAD_MORE"), QByteArray::number(times.first() - 60'000));
    QTRY_COMPARE_WITH_TIMEOUT(m_page->count(QStringLiteral("setSymbol")), 2, 10000);
    const QList<qint64> more = historyTimes(m_page->lastArgument(QStringLiteral("setSymbol")));
    QVERIFY(more.size() > times.size());
    QCOMPARE(more.mid(more.size() - times.size()), times);
    QVERIFY(more.first() < times.first());

    // Live bars follow the quotes of the chart's symbol.
    client()->symbolSubscribe()->addSymName(kSymbol, EssentialSymbolType::chart);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->count(QStringLiteral("pushChartData")) >= 2, 10000);
    const JsonDocument live(m_page->lastArgument(QStringLiteral("pushChartData")).toUtf8());
    QCOMPARE(live.object().text("symbol"), kSymbol);
    QVERIFY(live.object().number("a") >= live.object().number("b"));
    QVERIFY(live.object().number("b") > 0);
}

QTEST_GUILESS_MAIN(TestChartSim)
#include "tst_chart_sim.moc"
