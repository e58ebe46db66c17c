// The chart view's own rules without a web engine: the panel's layout and
// content choices, the web page's origin check, and the chart view wrapper's
// page rebuilds with a fake host (server reset, removed chart, stale page,
// current page).
#include "chart_test_support.h"

#include "app/global/app_utils.h"
#include "business/chart/chart_data_model.h"
#include "business/chart/desktop/chart_panel_layout.h"
#include "business/chart/desktop/chart_widget_wrapper.h"
#include "business/chart/desktop/web_view_host.h"
#include "business/wrapper/local_web_server_manager.h"
#include "common/mds/business_event_bus.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ChartPanelLayout;

namespace {

// A host that loads nothing: its controller records the scripts.
class FakeHost final : public WebViewHost
{
public:
    using WebViewHost::WebViewHost;
    FakeWrapperController fake;
    void start() override
    {
        if (onStateInit) {
            onStateInit(&fake);
        }
        if (onPageFinished) {
            onPageFinished();
        }
    }
};

} // namespace

class TestChartView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_assets;
    QList<QPointer<FakeHost>> m_hosts;
    QUrl m_origin;

    FakeHost *lastHost() const { return m_hosts.isEmpty() ? nullptr : m_hosts.last().data(); }
    void ready(ChartDataModel &model)
    {
        model.onMessageReceived(QStringLiteral(R"({"key":"CHART_READY"})"), m_origin);
    }

private Q_SLOTS:
    void initTestCase()
    {
        LocalWebServerManager::instance().setAssetRoot(m_assets.path());
        const std::optional<QString> url = LocalWebServerManager::instance().start(false);
        QVERIFY(url);
        AppUtils::instance().chartServerUrl = *url;
        m_origin = QUrl(*url + QStringLiteral("/"));
        ChartWidgetWrapper::setHostFactoryForTest([this](const QUrl &url, QWidget *parent) {
            auto *host = new FakeHost(url, parent);
            m_hosts.append(host);
            return host;
        });
    }
    void cleanupTestCase()
    {
        ChartWidgetWrapper::setHostFactoryForTest({});
        LocalWebServerManager::resetForTest();
    }
    void cleanup() { m_hosts.clear(); }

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
        QVERIFY(ChartWebPage::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40123/?lang=en_US")), origin));
        QVERIFY(
            ChartWebPage::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40123/chart_page.js")), origin));
        QVERIFY(!ChartWebPage::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40124/")), origin));
        QVERIFY(!ChartWebPage::sameOrigin(QUrl(QStringLiteral("https://127.0.0.1:40123/")), origin));
        QVERIFY(!ChartWebPage::sameOrigin(QUrl(QStringLiteral("http://example.com/")), origin));
        QVERIFY(!ChartWebPage::sameOrigin(QUrl(QStringLiteral("file:///etc/passwd")), origin));
        QVERIFY(!ChartWebPage::sameOrigin(QUrl(QStringLiteral("http://127.0.0.1:40123/")), QUrl()));
    }

    // The host is made under the model's identity key and hands the model its
    // controller, page messages and the loaded page.
    void hostFollowsTheModel()
    {
        ChartDataModel model;
        {
            ChartWidgetWrapper wrapper(&model);
            QCOMPARE(m_hosts.size(), 1);
            QCOMPARE(model.controller(), &lastHost()->fake);
            QVERIFY(model.wrapperLoaded());
            QVERIFY(wrapper.initialUrl().toString().startsWith(AppUtils::instance().chartServerUrl));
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
        ChartDataModel model;
        ChartWidgetWrapper wrapper(&model);
        ready(model);
        const quint64 key = model.identityKey();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        model.detector().dataLoadedTime = now - 61'000 * (stale ? 1 : 0) - 1'000;
        model.detector().lastPushTime = now;
        businessEventBus().fire(WSMsgType(event));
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
        ChartDataModel model;
        ChartWidgetWrapper wrapper(&model);
        ready(model);
        lastHost()->onRendererGone();
        QVERIFY(model.chartRemoved());
        QTRY_COMPARE(m_hosts.size(), 2);
    }

    // Escape in the window leaves full screen through the page's own message.
    void exitFullScreenEvent()
    {
        ChartDataModel model;
        QList<bool> requests;
        model.setFullScreenHandler([&requests](bool enter) { requests << enter; });
        ChartWidgetWrapper wrapper(&model);
        businessEventBus().fire(WSMsgType::exitFullScreen);
        QTRY_COMPARE(requests, QList<bool>{false});
    }
};

QTEST_MAIN(TestChartView)
#include "tst_chart_view.moc"
