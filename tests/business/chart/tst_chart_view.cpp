// The chart view's own rules without a web engine: the panel's layout and
// content choices, the web page's origin check, the chart view wrapper's
// page rebuilds with a fake host (server reset, removed chart, stale page,
// current page), and what happens when the web engine cannot start (root
// without the sandbox switch, no helper program, pages that never load).
#include "chart_test_support.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/chart/chart_data_model.h"
#include "business/chart/ui/chart_panel_layout.h"
#include "business/chart/ui/chart_registration.h"
#include "business/chart/ui/chart_web_module.h"
#include "business/chart/ui/chart_web_view.h"
#include "business/chart/ui/chart_widget_wrapper.h"
#include "business/chart/ui/web_engine_start.h"
#include "business/chart/ui/web_view_host.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/chart_and_books_panel_gate.h"
#include "business/shell/session_context.h"
#include "business/wrapper/local_web_server_manager.h"
#include "core/languages/message_utils.h"
#include "core/models/refresh_intervals.h"
#include "ui_kit/helpers/app_state_utils.h"

#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace ChartPanelLayout;

namespace {

// A host that loads nothing: its controller records the scripts.
class FakeHost final : public WebViewHost
{
public:
    using WebViewHost::WebViewHost;
    FakeWrapperController fake;
    // A page that never finishes loading (its renderer ends first).
    bool loads = true;
    void start() override
    {
        if (onStateInit) {
            onStateInit(&fake);
        }
        if (loads && onPageFinished) {
            onPageFinished();
        }
    }
};

// Restores an environment variable when the scope ends.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const char *name)
        : m_name(name)
        , m_set(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {}
    ~EnvironmentGuard()
    {
        if (m_set) {
            qputenv(m_name, m_value);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char *m_name;
    bool m_set;
    QByteArray m_value;
};

} // namespace

class TestChartView : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    QTemporaryDir m_assets;
    QList<QPointer<FakeHost>> m_hosts;
    // The foreground state the chart server reports focus and blur to and the charts listen to.
    AppStateUtils m_appState;
    // Where the chart server's address is kept, for the server and the models.
    AppUtils m_app;
    // The trading server's bus the chart server and the models made here tell
    // the wrappers on, shared by every case.
    BusinessEventBus m_events;
    std::shared_ptr<LocalWebServerManager> m_server;
    QUrl m_origin;
    // The gate the test's pages wait at, as a session's panel and pages share one.
    QuoteHub m_quotes;
    ChartPageGate m_gate{m_quotes};
    // A preferences store never opened (nothing here is kept) and the
    // signed-in state the chart models made here read, shared by every case.
    SpUtils m_store;
    Session m_session{m_store};
    // The account's preferences the chart models made here read, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;

    bool m_hostsLoad = true;

    FakeHost *lastHost() const { return m_hosts.isEmpty() ? nullptr : m_hosts.last().data(); }
    // The hosts the wrappers made here get: fakes without a web engine, kept in m_hosts.
    ChartWidgetWrapper::HostFactory fakeHosts()
    {
        return [this](const QUrl &url, QWidget *parent) {
            auto *host = new FakeHost(url, parent);
            host->loads = m_hostsLoad;
            m_hosts.append(host);
            return host;
        };
    }
    // The model takes page messages from this test's chart server and asks
    // for a rebuild on the wrappers' bus.
    void servedBy(ChartDataModel &model)
    {
        ChartLinks links = model.links();
        links.isPageOrigin = [this](const QUrl &origin) {
            return m_server->isPageOrigin(origin);
        };
        links.serverEvents = &m_events;
        model.setLinks(std::move(links));
    }
    void ready(ChartDataModel &model)
    {
        servedBy(model);
        model.onMessageReceived(QStringLiteral(R"({"key":"CHART_READY"})"), m_origin);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_shared<LocalWebServerManager>(m_appState, m_app, m_events);
        m_server->setAssetRoot(m_assets.path());
        const std::optional<QString> url = m_server->start(false);
        QVERIFY(url);
        m_app.chartServerUrl = *url;
        m_origin = QUrl(*url + QStringLiteral("/"));
    }
    void cleanupTestCase() { m_server.reset(); }
    void init() { m_accountSettings.emplace(m_configs, m_session); }
    void cleanup()
    {
        m_gate.open();
        m_hosts.clear();
        m_hostsLoad = true;
    }

    void stripWidths_data()
    {
        QTest::addColumn<double>("safeWidth");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<bool>("arrows");
        QTest::addRow("no tab") << 1300.0 << 0 << 0 << false << false;
        QTest::addRow("3 tabs, 1200 wide: overflow") << 1200.0 << 3 << 570 << true << true;
        QTest::addRow("3 tabs, 1300 wide: fit") << 1300.0 << 3 << 585 << false << false;
        QTest::addRow("narrower than the reserve") << 600.0 << 2 << 0 << true << false;
    }
    void stripWidths()
    {
        QFETCH(double, safeWidth);
        QFETCH(int, tabs);
        QFETCH(int, listWidth);
        QFETCH(bool, overflow);
        QFETCH(bool, arrows);
        const StripWidths widths = ChartPanelLayout::stripWidths(safeWidth, tabs);
        QCOMPARE(widths.listWidth, listWidth);
        QCOMPARE(widths.overflow, overflow);
        QCOMPARE(widths.arrows, arrows);
    }

    void chartContent_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("chartView");
        QTest::addColumn<QString>("placeholder");
        QTest::addRow("a tab") << 1 << false << false << false << true << "";
        QTest::addRow("no tab") << 0 << false << false << false << false << "chart_no_symbol";
        QTest::addRow("last tab deleted, kept") << 0 << true << false << false << true << "chart_no_symbol";
        QTest::addRow("empty answer") << 1 << false << true << false << false << "waiting_for_update";
        QTest::addRow("empty answer after bars") << 1 << false << true << true << true << "";
    }
    void chartContent()
    {
        QFETCH(int, tabs);
        QFETCH(bool, keep);
        QFETCH(bool, waiting);
        QFETCH(bool, received);
        QFETCH(bool, chartView);
        QFETCH(QString, placeholder);
        const ChartContent content = ChartPanelLayout::chartContent(tabs, keep, waiting, received);
        QCOMPARE(content.chartView, chartView);
        QCOMPARE(content.placeholderKey, placeholder);
    }

    void fullScreenRequests()
    {
        QCOMPARE(fullScreenAfter(true, false), true);  // enter
        QCOMPARE(fullScreenAfter(true, true), false);  // enter while in full screen leaves
        QCOMPARE(fullScreenAfter(false, true), false); // leave
    }

    void pageStaysOnItsOrigin()
    {
        const QUrl origin(QStringLiteral("http://127.0.0.1:40123"));
        QVERIFY(ChartWebView::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40123/?lang=en_US")), origin));
        QVERIFY(
            ChartWebView::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40123/chart_page.js")), origin));
        QVERIFY(!ChartWebView::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40124/")), origin));
        QVERIFY(!ChartWebView::sameOrigin(QUrl(QStringLiteral("https://127.0.0.1:40123/")), origin));
        QVERIFY(!ChartWebView::sameOrigin(QUrl(QStringLiteral("http://example.com/")), origin));
        QVERIFY(!ChartWebView::sameOrigin(QUrl(QStringLiteral("file:///etc/passwd")), origin));
        QVERIFY(!ChartWebView::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40123/")), QUrl()));
    }

    // The host is made under the model's identity key and hands the model its
    // controller, page messages and the loaded page.
    void hostFollowsTheModel()
    {
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        servedBy(model);
        {
            ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, nullptr, fakeHosts());
            QCOMPARE(m_hosts.size(), 1);
            QCOMPARE(model.controller(), &lastHost()->fake);
            QVERIFY(model.wrapperLoaded());
            QVERIFY(wrapper.initialUrl().toString().startsWith(m_app.chartServerUrl));
            lastHost()->onMessage(QStringLiteral(R"({"key":"CHART_READY"})"), m_origin);
            QVERIFY(model.chartReady());
            // The same key: no new host.
            wrapper.rebuild();
            QCOMPARE(m_hosts.size(), 1);
        }
        // Disposed with the view: the model keeps no page.
        QCOMPARE(model.controller(), nullptr);
        QVERIFY(!model.wrapperLoaded());
        QVERIFY(!model.chartReady());
    }

    // While a new main window waits for its first prices the chart's page is
    // not started (starting it starts the web engine): only a paint of the
    // market watch after a quote lets it go, once that paint is done.
    void pageWaitsForTheFirstPricesPainted_data()
    {
        QTest::addColumn<bool>("quote");
        QTest::addColumn<bool>("marketPaints");
        QTest::addColumn<bool>("otherPaints");
        QTest::addColumn<bool>("started");
        QTest::addRow("nothing yet") << false << false << false << false;
        QTest::addRow("a quote, nothing painted") << true << false << false << false;
        QTest::addRow("the market watch painted with no quote") << false << true << false << false;
        QTest::addRow("a quote, another widget painted") << true << false << true << false;
        QTest::addRow("a quote, the market watch painted") << true << true << false << true;
    }
    void pageWaitsForTheFirstPricesPainted()
    {
        QFETCH(bool, quote);
        QFETCH(bool, marketPaints);
        QFETCH(bool, otherPaints);
        QFETCH(bool, started);
        QWidget window;
        window.resize(400, 300);
        auto *market = new QWidget(&window);
        market->setGeometry(0, 0, 100, 300);
        auto *row = new QWidget(market);
        row->setGeometry(0, 0, 100, 20);
        auto *other = new QWidget(&window);
        other->setGeometry(100, 0, 300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_gate.holdUntilPricesPainted(market);
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, other, fakeHosts());
        QCOMPARE(m_hosts.size(), 1);
        if (quote) {
            MarketData data;
            data.type = MarketDataType::L1;
            data.symbol = std::make_shared<Symbol>();
            data.symbol->sym = QStringLiteral("EUR/USD");
            m_quotes.post(data);
            m_quotes.flush();
        }
        if (marketPaints) {
            row->repaint();
        }
        if (otherPaints) {
            other->repaint();
        }
        // The held page never starts in the paint's own task, nor in what it queued.
        QCOMPARE(model.controller(), nullptr);
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(model.controller(), nullptr);
        QTest::qWait(4 * RefreshInterval::kFrameMs);
        QCOMPARE(model.controller() != nullptr, started);
        QCOMPARE(m_gate.isOpen(), started);
        QCOMPARE(m_hosts.size(), 1);
    }

    // With no quote (or no market watch on screen) the page still comes.
    void heldPageStartsAfterTheLongestHold()
    {
        m_gate.holdUntilPricesPainted(nullptr, 50);
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, nullptr, fakeHosts());
        QCOMPARE(model.controller(), nullptr);
        QTRY_VERIFY(model.controller() != nullptr);
        QCOMPARE(model.controller(), &lastHost()->fake);
        // A page made once the gate is open starts at once.
        ChartDataModel second(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        ChartWidgetWrapper secondWrapper(&second, m_gate, m_events, m_appState, nullptr, fakeHosts());
        QCOMPARE(second.controller(), &lastHost()->fake);
    }

    // A page waits at its own session's gate only: another session's held
    // gate does not hold it.
    void pageWaitsOnlyAtItsOwnSessionsGate()
    {
        ChartPageGate other(m_quotes);
        other.holdUntilPricesPainted(nullptr, 60000);
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, nullptr, fakeHosts());
        QCOMPARE(model.controller(), &lastHost()->fake);
        QVERIFY(!other.isOpen());
        other.open();
    }

    // The chart models a session's maker makes carry the charts' links; a
    // model made outside a session tells nobody.
    void sessionChartModelsCarryTheLinks()
    {
        SessionContext context;
        context.session = &m_session;
        context.preferencesStore = &m_store;
        context.configs = &m_configs;
        context.accountSettings = &*m_accountSettings;
        ChartRegistration::install(context, m_server, m_appState);
        const auto uninstall = qScopeGuard([&context] { ChartRegistration::uninstall(context); });
        const std::unique_ptr<ChartDataModelApi> made = context.mainChart.makeChartDataModel();
        const auto *chart = dynamic_cast<const ChartDataModel *>(made.get());
        QVERIFY(chart);
        QVERIFY(chart->links().changeChartLoadingStates);
        QVERIFY(chart->links().showBuySellButtonsByPage);
        QVERIFY(chart->links().chartStorageUrl);
        // Page messages count from the page of the server it was handed.
        QVERIFY(chart->links().isPageOrigin(m_origin));
        QVERIFY(!chart->links().isPageOrigin(QUrl(QStringLiteral("http://example.com/"))));
        // A removed chart asks for its rebuild on the session's bus.
        QCOMPARE(chart->links().serverEvents, &context.serverEvents);
        const ChartDataModel alone(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        QVERIFY(!alone.links().changeChartLoadingStates);
        QVERIFY(!alone.links().chartStorageUrl);
        QVERIFY(!alone.links().isPageOrigin);
        QVERIFY(!alone.links().serverEvents);
    }

    void rebuildEvents_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<int>("hosts");
        QTest::addRow("server reset") << int(WSMsgType::resetWebServer) << false << 2;
        QTest::addRow("chart removed") << int(WSMsgType::rebuildChart) << false << 2;
        QTest::addRow("check, stale page") << int(WSMsgType::checkChart) << true << 2;
        QTest::addRow("check, current page") << int(WSMsgType::checkChart) << false << 1;
    }
    void rebuildEvents()
    {
        QFETCH(int, event);
        QFETCH(bool, stale);
        QFETCH(int, hosts);
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, nullptr, fakeHosts());
        ready(model);
        const quint64 key = model.identityKey();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        model.detector().dataLoadedTime = now - 61'000 * (stale ? 1 : 0) - 1'000;
        model.detector().lastPushTime = now;
        m_events.fire(WSMsgType(event));
        QTRY_COMPARE(m_hosts.size(), hosts);
        // What the rebuild fired in reply has been delivered (the bus hands
        // such events over a turn later): still no further page.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_hosts.size(), hosts);
        if (hosts == 2) {
            QVERIFY(model.identityKey() != key);
            QVERIFY(m_hosts.first().isNull()); // the old host went
            QCOMPARE(model.controller(), &lastHost()->fake);
            QVERIFY(!model.chartReady()); // until the new page reports ready
            QVERIFY(!model.detector().dataLoadedTime);
        } else {
            QCOMPARE(model.identityKey(), key);
            QVERIFY(model.chartReady());
        }
    }

    // A renderer that ended is handled as the page's chart-remove: a new page.
    void rendererGoneRebuilds()
    {
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, nullptr, fakeHosts());
        ready(model);
        lastHost()->onRendererGone();
        QVERIFY(model.chartRemoved());
        QTRY_COMPARE(m_hosts.size(), 2);
    }

    // Chromium refuses its sandbox as root: root alone must switch it off, and
    // only when nobody set the switch already.
    void sandboxSwitchDecision_data()
    {
        QTest::addColumn<unsigned>("user");
        QTest::addColumn<bool>("switchSet");
        QTest::addColumn<bool>("mustSwitchOff");
        QTest::addRow("root, switch not set") << 0u << false << true;
        QTest::addRow("root, switch set") << 0u << true << false;
        QTest::addRow("another user") << 1000u << false << false;
    }
    void sandboxSwitchDecision()
    {
        QFETCH(unsigned, user);
        QFETCH(bool, switchSet);
        QFETCH(bool, mustSwitchOff);
        QCOMPARE(WebEngineStart::sandboxMustBeOff(user, switchSet), mustSwitchOff);
    }

    // Running as root sets the switch in this process's environment (where the
    // web engine reads it); another user's run leaves it unset.
    void rootSetsTheSandboxSwitch()
    {
        const EnvironmentGuard restore(WebEngineStart::kSandboxSwitch);
        qunsetenv(WebEngineStart::kSandboxSwitch);
        QVERIFY(!WebEngineStart::switchSandboxOffForRoot(1000));
        QVERIFY(!qEnvironmentVariableIsSet(WebEngineStart::kSandboxSwitch));
        QVERIFY(WebEngineStart::switchSandboxOffForRoot(0));
        QCOMPARE(qgetenv(WebEngineStart::kSandboxSwitch), QByteArray("1"));
        // Set once: nothing more to do.
        QVERIFY(!WebEngineStart::switchSandboxOffForRoot(0));
        // With the switch set no host sees root as a reason to fail.
        QCOMPARE(WebEngineStart::startFailure(0, true, QStringLiteral("/usr/lib/helper")), std::nullopt);
    }

    // The page is drawn in software unless the environment chose a backend;
    // only then is X11's OpenGL integration left out, and never one chosen.
    void drawingChosenBeforeTheApplication_data()
    {
        QTest::addColumn<QByteArray>("backend");
        QTest::addColumn<QByteArray>("integration");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QByteArray>("backendAfter");
        QTest::addColumn<QByteArray>("integrationAfter");
        QTest::addRow("nothing chosen") << QByteArray() << QByteArray()
                                        << QStringList{QStringLiteral("QT_QUICK_BACKEND=software"),
                                                       QStringLiteral("QT_XCB_GL_INTEGRATION=none")}
                                        << QByteArray("software") << QByteArray("none");
        QTest::addRow("integration chosen") << QByteArray() << QByteArray("xcb_egl")
                                            << QStringList{QStringLiteral("QT_QUICK_BACKEND=software")}
                                            << QByteArray("software") << QByteArray("xcb_egl");
        QTest::addRow("backend chosen keeps OpenGL")
            << QByteArray("rhi") << QByteArray() << QStringList() << QByteArray("rhi") << QByteArray();
    }

    void drawingChosenBeforeTheApplication()
    {
        QFETCH(QByteArray, backend);
        QFETCH(QByteArray, integration);
        QFETCH(QStringList, chosen);
        QFETCH(QByteArray, backendAfter);
        QFETCH(QByteArray, integrationAfter);
        const EnvironmentGuard restoreBackend(WebEngineStart::kQuickBackendSwitch);
        const EnvironmentGuard restoreIntegration(WebEngineStart::kXcbGlSwitch);
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        };
        set(WebEngineStart::kQuickBackendSwitch, backend);
        set(WebEngineStart::kXcbGlSwitch, integration);
        QCOMPARE(WebEngineStart::chooseDrawing(), chosen);
        QCOMPARE(qgetenv(WebEngineStart::kQuickBackendSwitch), backendAfter);
        QCOMPARE(qgetenv(WebEngineStart::kXcbGlSwitch), integrationAfter);
    }

    void engineStartFailure_data()
    {
        QTest::addColumn<unsigned>("user");
        QTest::addColumn<bool>("switchSet");
        QTest::addColumn<QString>("helper");
        QTest::addColumn<bool>("fails");
        QTest::addRow("root with the sandbox switch") << 0u << true << "/usr/lib/helper" << false;
        QTest::addRow("root with the sandbox on fails") << 0u << false << "/usr/lib/helper" << true;
        QTest::addRow("another user, sandbox on") << 1000u << false << "/usr/lib/helper" << false;
        QTest::addRow("no helper program fails") << 1000u << true << "" << true;
    }
    void engineStartFailure()
    {
        QFETCH(unsigned, user);
        QFETCH(bool, switchSet);
        QFETCH(QString, helper);
        QFETCH(bool, fails);
        QCOMPARE(WebEngineStart::startFailure(user, switchSet, helper).has_value(), fails);
    }

    void engineThatCannotStartShowsTheMessage_data()
    {
        QTest::addColumn<bool>("helperMissing");
        QTest::addColumn<QStringList>("moduleFiles");
        QTest::addRow("no helper program") << true << QStringList();
        QTest::addRow("module missing") << false << QStringList{QStringLiteral("/nonexistent/module.so")};
        // Present but not a library; a Qt plugin but not the chart's module.
        QTest::addRow("not a library, another plugin")
            << false
            << QStringList{QFINDTESTDATA("tst_chart_view.cpp"),
                           QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               QStringLiteral("/platforms/libqoffscreen.so")};
    }

    // A real host in a process whose web engine cannot start (no helper
    // program, or the chart's web-engine module will not load) makes no page:
    // the chart's place shows the translated message, and the events that
    // rebuild pages make no more hosts.
    void engineThatCannotStartShowsTheMessage()
    {
        QFETCH(bool, helperMissing);
        QFETCH(QStringList, moduleFiles);
        const EnvironmentGuard restore("QTWEBENGINEPROCESS_PATH");
        if (helperMissing) {
            qputenv("QTWEBENGINEPROCESS_PATH", QByteArray("/nonexistent/QtWebEngineProcess"));
            QVERIFY(WebEngineStart::startFailure());
        } else {
            if (WebEngineStart::startFailure()) {
                QSKIP("the web engine cannot start here whatever the module");
            }
            ChartWebModule::setCandidatesForTest(moduleFiles);
        }
        const auto restoreModule = qScopeGuard([] { ChartWebModule::setCandidatesForTest({}); });
        int made = 0;
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        QWidget panel;
        panel.resize(800, 500);
        auto *wrapper = new ChartWidgetWrapper(&model, m_gate, m_events, m_appState, &panel,
                                               [&made](const QUrl &url, QWidget *parent) {
                                                   ++made;
                                                   return new WebViewHost(url, parent);
                                               });
        wrapper->setGeometry(0, 41, 800, 459);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(wrapper->engineFailed());
        QLabel *message = wrapper->engineMessage();
        QVERIFY(message);
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), Message::text(QStringLiteral("webview2_uninstall_msg")));
        QVERIFY(!message->text().isEmpty());
        QCOMPARE(message->geometry(), wrapper->rect());
        QCOMPARE(model.controller(), nullptr);
        QTRY_VERIFY(!wrapper->host());
        m_events.fire(WSMsgType::resetWebServer);
        m_events.fire(WSMsgType::rebuildChart);
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(made, 1);
        QVERIFY(message->isVisible());
        if (!helperMissing) {
            QVERIFY(!ChartWebModule::factory());
            for (const QString &file : std::as_const(moduleFiles)) {
                QVERIFY2(ChartWebModule::loadError().contains(file), qPrintable(ChartWebModule::loadError()));
            }
        }
        delete wrapper;
    }

    // The module's places: beside the installed program, and the build tree's
    // copy only for a program run from inside that build tree.
    void moduleIsLookedForByProgramPlace()
    {
        const QStringList own = ChartWebModule::candidatesFor(QCoreApplication::applicationDirPath());
        QCOMPARE(own.size(), 2);
        QVERIFY2(QFileInfo::exists(own.last()), qPrintable(own.last()));
        const QString buildRoot = own.last().left(own.last().indexOf(QStringLiteral("/lib/zendra/")));
        QVERIFY(!buildRoot.isEmpty());
        for (const QString &program : {QStringLiteral("/usr/bin"), buildRoot + QStringLiteral("-other/bin"),
                                       QFileInfo(buildRoot).path()}) {
            const QStringList files = ChartWebModule::candidatesFor(program);
            QCOMPARE(files.size(), 1);
            QVERIFY2(!files.first().startsWith(buildRoot + u'/'), qPrintable(program + u' ' + files.first()));
            QVERIFY(files.first().endsWith(u'/' + ChartWebModule::fileName()));
        }
    }

    // Page processes that end before any page loaded, again and again, mean
    // an engine that cannot run pages: the message instead of endless rebuilds.
    void pagesThatNeverLoadEndInTheMessage()
    {
        m_hostsLoad = false;
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        servedBy(model);
        ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, nullptr, fakeHosts());
        for (int tries = 1; tries < ChartWidgetWrapper::kRendererStartTries; ++tries) {
            QCOMPARE(m_hosts.size(), tries);
            lastHost()->onRendererGone();
            QTRY_COMPARE(m_hosts.size(), tries + 1);
            QVERIFY(!wrapper.engineFailed());
        }
        lastHost()->onRendererGone();
        QVERIFY(wrapper.engineFailed());
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_hosts.size(), ChartWidgetWrapper::kRendererStartTries);
        QVERIFY(!wrapper.engineMessage()->isHidden());
    }

    // Escape in the window leaves full screen through the page's own message.
    void exitFullScreenEvent()
    {
        ChartDataModel model(nullptr, m_app, m_configs, *m_accountSettings, m_session, m_store);
        servedBy(model);
        QList<bool> requests;
        model.setFullScreenHandler([&requests](bool enter) { requests << enter; });
        ChartWidgetWrapper wrapper(&model, m_gate, m_events, m_appState, nullptr, fakeHosts());
        m_events.fire(WSMsgType::exitFullScreen);
        QTRY_COMPARE(requests, QList<bool>{false});
    }
};

QTEST_MAIN(TestChartView)
#include "tst_chart_view.moc"
