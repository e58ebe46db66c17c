// The main window page on its own: the chart tab it starts with, the
// symbol-list re-query and the chart watchdog on the manual clock, the
// hand-over of a symbol list that arrived during sign-in, the bars in
// full-screen chart, pop requests, disposal, and the chart-and-books panel's
// handles under the mouse, the fit to the window and the dragged symbol's name.
#include "../../../../bridge/mds/business_msg_handler/fake_business_client_port.h"
#include "core/network/http_utils.h"
#include "main_window_fixture.h"
#include "support/fake_key_backend.h"

#include "app/global.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/main/ui/main_index_page.h"
#include "business/main/ui/main_state.h"
#include "business/main/ui/main_window_registration.h"
#include "business/shell/chart_and_books_panel.h"
#include "business/shell/chart_and_books_panel_handle.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/languages/message_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "res/current_theme.h"
#include "support/session_store_fixture.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"

#include <QLabel>
#include <QtTest>

#include <memory>
#include <optional>

using namespace MainWindowTest;

namespace {

const QString kHost = QStringLiteral("demo.zendra.test");
const QString kWatchdogSuffix = QStringLiteral("@queryChartCommandTerminator");

// The held trading-server client as the main window sees it.
class FakeClientLink final : public MainState::ClientLink
{
public:
    std::shared_ptr<BusinessClientPort> port() const override { return clientPort; }
    bool symbolDictionaryEmpty() const override { return dictionaryEmpty; }
    void querySymbolList() override { ++queries; }

    std::shared_ptr<FakeBusinessClientPort> clientPort = std::make_shared<FakeBusinessClientPort>();
    bool dictionaryEmpty = true;
    int queries = 0;
};

SymbolPtr symbol(const QString &name)
{
    auto s = std::make_shared<Symbol>();
    s->sym = name;
    return s;
}

int watchdogQueries(const ChartLog &log)
{
    int n = 0;
    for (const QString &source : log.querySources) {
        n += source.endsWith(kWatchdogSuffix) ? 1 : 0;
    }
    return n;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed.
    HttpUtils m_http;

    // The main window the title bars made here act on.
    WindowManager m_windows;
    // Whether the program is in the foreground, for the status bars made here.
    AppStateUtils m_appState;
    // The pages made here are handed this one, as start-up hands the terminal's.
    BusinessManager m_business;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    SessionContext m_context;

    // The preference tree, store and signed-in state of each test.
    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeClientLink> m_client;
    std::shared_ptr<ChartLog> m_chart;
    std::unique_ptr<MainIndexPage> m_page;

    // A page in a window of its own, after its first frame.
    MainIndexPage *showPage(QSize size = QSize(1600, 1000))
    {
        m_page = std::make_unique<MainIndexPage>(m_context, m_windows);
        m_page->resize(size);
        m_page->show();
        if (!QTest::qWaitForWindowExposed(m_page.get())) {
            qWarning() << "main window not exposed";
        }
        return m_page.get();
    }

    void storeChartTabs(const QStringList &symbols, int index)
    {
        m_store->store().setListString(PreferenceKeys::chartPanelSymbols(kHost), symbols);
        m_store->session().userInfo().chartIndexInSymbols = index;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        m_store = std::make_unique<SessionStoreFixture>();
        m_http.setSession(m_store->session());
        m_context.http = &m_http;
        Message::resetForTest();
        m_configs = AppConfigs();
        m_context.connectionStatus.setValue(ConnectedStatusCode::connected);
        m_context.appState = &m_appState;
        m_context.session = &m_store->session();
        m_context.preferencesStore = &m_store->store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        m_context.globalData.setAccessServerMaker([this] {
            return std::make_shared<AccessServerViewModel>(m_appState, m_http, m_store->session(),
                                                           m_context.accessServerClient,
                                                           m_context.accessServerSignIn);
        });
        Global::resetForTest();
        m_context.globalData.pageModels.clear();
        m_context.globalData.endSession();
        m_context.titleBar = {};
        m_context.mainChart = {};
        m_context.serverEvents.resetForTest();
        CurrentTheme::instance().show(true);
        m_client = std::make_shared<FakeClientLink>();
        m_context.mainClient = m_client;
        m_chart = installChartFakes(m_context.mainChart);
        UserInfo &user = m_store->session().userInfo();
        user.account = QStringLiteral("10001");
        user.defaultAccount = QStringLiteral("10001");
        user.wlHost = kHost;
        user.hostUrl = kHost;
    }

    void cleanup()
    {
        m_page.reset();
        m_context.globalData.endSession();
        m_context.mainClient = nullptr;
        m_context.mainChart = {};
        m_context.titleBar = {};
        m_context.serverEvents.resetForTest();
        AppClock::install(nullptr);
        m_clock.reset();
        m_accountSettings.reset();
        m_store.reset();
    }

    void startsWithTheCorrectedChartTab_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("storedIndex");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("initialSymbol");

        QTest::addRow("no stored symbols") << QStringList() << 2 << -1 << QString();
        QTest::addRow("index past the end, EUR/USD second")
            << QStringList{"GBP/USD", "EUR/USD"} << 5 << 1 << QStringLiteral("EUR/USD");
        QTest::addRow("no tab selected, no EUR/USD")
            << QStringList{"GBP/USD", "USD/JPY"} << -1 << 0 << QStringLiteral("GBP/USD");
        QTest::addRow("one entry, no tab selected")
            << QStringList{"XAU/USD"} << -1 << 0 << QStringLiteral("XAU/USD");
        QTest::addRow("index within the list stays")
            << QStringList{"GBP/USD", "EUR/USD", "USD/JPY"} << 2 << 2 << QStringLiteral("USD/JPY");
    }

    // Start-up: the stored tabs of the signed-in host, the index corrected in
    // memory, the manager published under Session's main tab tag and in
    // GlobalDataManager, the panel model registered before any view exists.
    void startsWithTheCorrectedChartTab()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, storedIndex);
        QFETCH(int, index);
        QFETCH(QString, initialSymbol);
        storeChartTabs(stored, storedIndex);

        MainIndexPage page(m_context, m_windows);
        QCOMPARE(m_store->session().userInfo().chartIndexInSymbols, index);
        const std::shared_ptr<MainDataManager> &manager = page.dataManager();
        QVERIFY(manager);
        QCOMPARE(manager->title(), initialSymbol);
        QCOMPARE(manager->dataManager()->chartPanelSymbols().symbols, stored);
        QCOMPARE(m_store->session().mainTabTag, manager->observerTag());
        QCOMPARE(m_context.globalData.mainDataModel().get(), manager->dataManager());
        QCOMPARE(m_context.globalData.mainDataManager(), manager);
        QVERIFY(m_context.globalData.heldChartAndBooksPanelModel());
        // Nothing after the first frame yet.
        QVERIFY(!m_store->session().mainPageReady);
        QVERIFY(!page.chartWatchdogTimer());
    }

    void symbolListIsQueriedAgainWhileTheDictionaryIsEmpty_data()
    {
        QTest::addColumn<int>("filledAtMs");     // -1: never
        QTest::addColumn<QList<int>>("queries"); // after 10, 20, 30 and 40 s
        QTest::addColumn<QList<bool>>("running");

        QTest::addRow("filled before the first tick")
            << 0 << QList<int>{0, 0, 0, 0} << QList<bool>{false, false, false, false};
        QTest::addRow("stays empty: two queries, stops at 30 s")
            << -1 << QList<int>{1, 2, 2, 2} << QList<bool>{true, true, false, false};
        QTest::addRow("filled after the first query")
            << 15'000 << QList<int>{1, 1, 1, 1} << QList<bool>{true, false, false, false};
    }

    void symbolListIsQueriedAgainWhileTheDictionaryIsEmpty()
    {
        QFETCH(int, filledAtMs);
        QFETCH(QList<int>, queries);
        QFETCH(QList<bool>, running);
        m_client->dictionaryEmpty = filledAtMs != 0;

        MainIndexPage page(m_context, m_windows);
        QVERIFY(page.symbolListTimer());
        qint64 now = 0;
        for (int i = 0; i < queries.size(); ++i) {
            const qint64 tick = (i + 1) * qint64(MainState::kSymbolListIntervalMs);
            if (filledAtMs > 0 && filledAtMs > now && filledAtMs < tick) {
                m_clock->advance(filledAtMs - now);
                now = filledAtMs;
                m_client->dictionaryEmpty = false;
            }
            m_clock->advance(tick - now);
            now = tick;
            QVERIFY2(m_client->queries == queries.at(i),
                     qPrintable(QStringLiteral("at %1 s").arg(now / 1000)));
            QCOMPARE(page.symbolListTimer() != nullptr, running.at(i));
        }
    }

    void chartWatchdogAsksOnceForHistory_data()
    {
        QTest::addColumn<bool>("historyArrived");
        QTest::addColumn<int>("watchdogQueries");
        QTest::addRow("no history yet: asked again once") << false << 1;
        QTest::addRow("history arrived: nothing asked") << true << 0;
    }

    // 20 s after the first frame, once per page.
    void chartWatchdogAsksOnceForHistory()
    {
        QFETCH(bool, historyArrived);
        QFETCH(int, watchdogQueries);
        storeChartTabs({QStringLiteral("EUR/USD")}, 0);
        MainIndexPage *page = showPage();
        QTRY_VERIFY(page->postFrameDone());
        QVERIFY(page->chartWatchdogTimer());
        if (historyArrived) {
            ChartData data;
            data.bars.append(ChartBar{});
            page->dataManager()->dataManager()->onChartHisDataUpdated(data, true);
        }
        m_clock->advance(MainIndexPage::kChartWatchdogMs - 1);
        QCOMPARE(::watchdogQueries(*m_chart), 0);
        m_clock->advance(1);
        QCOMPARE(::watchdogQueries(*m_chart), watchdogQueries);
        QVERIFY(!page->chartWatchdogTimer());
        if (watchdogQueries) {
            QVERIFY(m_chart->querySources.constLast().startsWith(page->stateText()));
            QCOMPARE(m_chart->querySymbols.constLast(), QStringLiteral("EUR/USD"));
        }
        m_clock->advance(5 * MainIndexPage::kChartWatchdogMs);
        QCOMPARE(::watchdogQueries(*m_chart), watchdogQueries);
    }

    // Within 10 s of start-up: no symbol-list query and no watchdog call
    // afterwards, and everything the page published is gone.
    void disposedWithinTenSeconds()
    {
        storeChartTabs({QStringLiteral("EUR/USD")}, 0);
        showPage();
        QTRY_VERIFY(m_page->postFrameDone());
        m_clock->advance(5'000);
        m_page.reset();
        m_clock->advance(60'000);
        QCOMPARE(m_client->queries, 0);
        QCOMPARE(watchdogQueries(*m_chart), 0);
        QVERIFY(!m_context.globalData.mainDataManager());
        QVERIFY(!m_context.globalData.mainDataModel());
        QVERIFY(!m_context.globalData.heldChartAndBooksPanelModel());
    }

    // A list that arrived during sign-in waits in Session and goes out on the
    // context's trading-server bus right after the first frame, once.
    void storedSymbolListIsPublishedOnceAfterTheFirstFrame()
    {
        m_client->clientPort->clientHeld = true;
        m_store->session().setAllSymbolInfos(std::make_shared<QList<SymbolPtr>>(
            QList<SymbolPtr>{symbol(QStringLiteral("EUR/USD")), symbol(QStringLiteral("GBP/USD"))}));
        QList<int> published;
        QObject listener;
        m_context.serverEvents.on<QList<SymbolPtr>>(
            QStringLiteral("test"), &listener,
            [&](const QList<SymbolPtr> &list) { published << int(list.size()); });

        m_page = std::make_unique<MainIndexPage>(m_context, m_windows);
        QCoreApplication::processEvents();
        QVERIFY(!m_store->session().mainPageReady);
        QVERIFY(published.isEmpty());

        m_page->resize(1600, 1000);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QTRY_VERIFY(m_store->session().mainPageReady);
        QTRY_COMPARE(published, QList<int>{2});
        // Later frames publish nothing more.
        m_page->repaint();
        m_page->resize(1400, 900);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(published, QList<int>{2});
        m_context.serverEvents.off(QStringLiteral("test"));
    }

    void fullScreenChartHidesTheBars()
    {
        MainIndexPage *page = showPage();
        QVERIFY(page->titleBar() && page->titleBar()->isVisible());
        QVERIFY(page->titleBarArea()->isVisible());
        QVERIFY(page->statusBar() && page->statusBar()->isVisible());
        ChartAndBooksPanel *panel = page->chartAndBooksPanel();
        const std::shared_ptr<ChartAndBooksPanelModel> model = panel->model();
        QVERIFY(panel->marketWatchView()->isVisible());

        model->setFullScreenChart(true);
        model->update();
        QVERIFY(!page->titleBar());
        QVERIFY(!page->statusBar());
        QVERIFY(!panel->marketWatchView()->isVisible());
        QVERIFY(!panel->booksView()->isVisible());
        // The panel takes the whole page.
        QTRY_COMPARE(panel->height(), page->height());

        model->setFullScreenChart(false);
        model->update();
        QVERIFY(page->titleBar() && page->titleBar()->isVisible());
        QVERIFY(page->statusBar() && page->statusBar()->isVisible());
        QVERIFY(panel->marketWatchView()->isVisible());
        QVERIFY(panel->booksView()->isVisible());
    }

    void popRequestLeavesThePageInPlace()
    {
        PageNavigator navigator;
        navigator.push(new QWidget);
        auto *page = new MainIndexPage(m_context, m_windows);
        navigator.push(page);
        QVERIFY(!MainState::canPop());
        page->requestPop();
        QCoreApplication::processEvents();
        QCOMPARE(navigator.currentPage(), page);
        QCOMPARE(navigator.depth(), 2);
    }

    void handlesResizeUnderTheMouse_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addRow("left to right") << false;
        QTest::addRow("right to left") << true;
    }

    // The handles take the drag: the market handle narrows the market watch by
    // a move towards it, the chart handle moves the chart/books boundary; the
    // end of a drag records the books height.
    void handlesResizeUnderTheMouse()
    {
        QFETCH(bool, rightToLeft);
        MainIndexPage *page = showPage();
        page->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        ChartAndBooksPanel *panel = page->chartAndBooksPanel();
        const std::shared_ptr<ChartAndBooksPanelModel> model = panel->model();
        QTRY_VERIFY(model->chartHeight().has_value());

        // Narrower by 40: towards the start side, which is the right in RTL.
        ChartAndBooksPanelHandle *market = panel->marketHandle();
        QVERIFY(market->isVisible());
        const double marketStart = model->marketWidth();
        const int offset = int(marketStart + ChartAndBooksPanelModel::handleThickness);
        QCOMPARE(market->x(), rightToLeft ? panel->width() - offset - 5 : offset);
        const QPoint grip = market->rect().center();
        QTest::mousePress(market, Qt::LeftButton, {}, grip);
        QVERIFY(model->marketResizeDragging());
        QVERIFY(!panel->chartHandle()->isVisible());
        QVERIFY(panel->chartCover()->isVisible());
        QTest::mouseMove(market, grip + QPoint(rightToLeft ? 40 : -40, 0));
        QTest::mouseRelease(market, Qt::LeftButton, {}, market->rect().center());
        QCOMPARE(model->marketWidth(), marketStart - 40);
        QVERIFY(!model->marketResizeDragging());
        QVERIFY(!panel->chartCover()->isVisible());

        ChartAndBooksPanelHandle *chart = panel->chartHandle();
        QVERIFY(chart->isVisible());
        const double chartHeight = *model->chartHeight();
        const double booksHeight = model->booksHeight();
        QTest::mousePress(chart, Qt::LeftButton, {}, chart->rect().center());
        QTest::mouseMove(chart, chart->rect().center() + QPoint(0, 30));
        QTest::mouseRelease(chart, Qt::LeftButton, {}, chart->rect().center());
        QCOMPARE(*model->chartHeight(), chartHeight + 30);
        QCOMPARE(model->booksHeight(), booksHeight - 30);
        QCOMPARE(model->booksHeightAtDragEnd(), booksHeight - 30);
        QCOMPARE(panel->booksView()->height(), int(booksHeight - 30));
    }

    // The fit after a change of the window's size: a low window gives the
    // books what is left (safe height 300: avail 196, e 144, so 196), and the
    // chart height is derived anew from the space the panel has then.
    void windowResizeFitsTheHeights()
    {
        MainIndexPage *page = showPage();
        const std::shared_ptr<ChartAndBooksPanelModel> model = page->chartAndBooksPanel()->model();
        QTRY_VERIFY(model->chartHeight().has_value());
        QCOMPARE(model->booksHeight(), ChartAndBooksPanelModel::initialBooksHeight);
        QCOMPARE(model->screenWidth(), 1600.0);

        page->resize(1200, 300);
        QTRY_COMPARE(model->booksHeight(), 196.0);
        QCOMPARE(model->screenWidth(), 1200.0);
        QTRY_VERIFY(model->chartHeight().has_value());
        const double panelHeight = page->chartAndBooksPanel()->height();
        QCOMPARE(*model->chartHeight(), panelHeight - (196 + ChartAndBooksPanelModel::panelSpacing) -
                                            ChartAndBooksPanelModel::chartTopReserve);
        // Ending a drag records the height the fit gave.
        QCOMPARE(model->booksHeightAtDragEnd(), ChartAndBooksPanelModel::initialBooksHeight);
    }

    void symbolBubbleFollowsThePointer_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addRow("left to right") << false;
        QTest::addRow("right to left") << true;
    }

    // A symbol dragged from a row: its name is drawn 10 beside and 24 above
    // the pointer, on the side away from the start edge, until the drag ends.
    void symbolBubbleFollowsThePointer()
    {
        QFETCH(bool, rightToLeft);
        MainIndexPage *page = showPage();
        page->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        ChartAndBooksPanel *panel = page->chartAndBooksPanel();
        const std::shared_ptr<ChartAndBooksPanelModel> model = panel->model();
        QTRY_VERIFY(model->chartHeight().has_value());

        const QPoint pointer(700, 400); // window position
        model->setSymbolDragging(true);
        model->setDraggedSymbol(QStringLiteral("XAU/USD"));
        model->setDragPoint(pointer);
        model->update();
        QLabel *bubble = panel->symbolBubble();
        QVERIFY(bubble->isVisible());
        QCOMPARE(bubble->text(), QStringLiteral("XAU/USD"));
        QVERIFY(!panel->marketHandle()->isVisible());
        QVERIFY(!panel->chartHandle()->isVisible());
        QVERIFY(panel->chartCover()->isVisible());
        const QPoint inPanel = panel->mapFrom(page, pointer);
        QCOMPARE(bubble->y(), inPanel.y() - 24);
        if (rightToLeft) {
            QVERIFY(qAbs(bubble->x() + bubble->width() - (inPanel.x() - 10)) <= 1);
        } else {
            QCOMPARE(bubble->x(), inPanel.x() + 10);
        }

        // A name from the server is shown as it is, never as markup.
        model->setDraggedSymbol(QStringLiteral("<b>XAU</b>"));
        model->update();
        QCOMPARE(bubble->textFormat(), Qt::PlainText);
        QCOMPARE(bubble->text(), QStringLiteral("<b>XAU</b>"));

        model->setSymbolDragging(false);
        model->setDraggedSymbol(QString());
        model->update();
        QVERIFY(!bubble->isVisible());
        QVERIFY(panel->marketHandle()->isVisible());
        QVERIFY(!panel->chartCover()->isVisible());
    }

    // A second context installed after the first (a test program that makes
    // its own) hands itself to the main pages made from then on; each context
    // holds its own feed, so taking one out leaves the other installed.
    void eachInstallHandsItsContextToTheMainPage()
    {
        SessionContext first;
        SessionContext second;
        const auto uninstall =
            qScopeGuard([this, &second] { MainWindowRegistration::uninstall(second, m_business); });
        for (SessionContext *context : {&first, &second}) {
            QVERIFY(!MainWindowRegistration::isInstalled(*context));
            context->appState = &m_appState;
            context->session = &m_store->session();
            context->preferencesStore = &m_store->store();
            context->configs = &m_configs;
            context->accountSettings = &*m_accountSettings;
            MainWindowRegistration::install(*context, m_windows, m_business);
            QVERIFY(MainWindowRegistration::isInstalled(*context));
            context->mainClient = m_client;
            QVERIFY(context->mainPage);
            const std::unique_ptr<QWidget> made(context->mainPage());
            const auto *page = qobject_cast<MainIndexPage *>(made.get());
            QVERIFY(page);
            QCOMPARE(&page->context(), context);
            QVERIFY(context->mainChart.findSymByName);
        }
        MainWindowRegistration::uninstall(second, m_business);
        QVERIFY(!MainWindowRegistration::isInstalled(second));
        QVERIFY(MainWindowRegistration::isInstalled(first));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
