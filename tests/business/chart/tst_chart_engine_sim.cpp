// The main window's chart in the real browser engine against the simulated
// broker, signed in through the sign-in page: the page reports ready, draws
// the history of the chart's symbol in the server's time zone, follows the
// quotes, and an order line dragged with the mouse becomes a cancel-replace
// on the server. The buy and sell strip over the chart places a market order.
//
// The engine runs offscreen without its sandbox (CI runs as root in a
// container). When the engine cannot start here at all, the test is skipped
// with the reason; every later failure fails it.
#include "support/fake_key_backend.h"

#include "app/global.h"
#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/chart/chart_data_model.h"
#include "business/chart/ui/chart_panel_widget.h"
#include "business/chart/ui/chart_place_order_widget.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/main/ui/main_index_page.h"
#include "business/place_orders/ui/chart_lots_editor_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/trade_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "zendra_ams/zendra_ams.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");
const QString kSimPassword = QStringLiteral("SimDemo#1");
const QString kLogin = QStringLiteral("10001");
constexpr int kServerZone = 120;

void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

} // namespace

class TestChartEngineSim : public QObject
{
    Q_OBJECT
    // The context the terminal started here is handed; the test reads its managers.
    SessionContext m_context;

    std::unique_ptr<SimBroker> m_sim;
    QStringList m_simLog;

    PageNavigator *navigator() const { return ZendraApp::current()->navigator(); }
    MainIndexPage *mainPage() const { return qobject_cast<MainIndexPage *>(navigator()->currentPage()); }
    ZendraAMS *ams() const { return m_context.business->ams(); }

    std::shared_ptr<MainDataModel> mainModel() const
    {
        const std::shared_ptr<MainDataManager> manager = m_context.globalData.mainDataManager();
        return manager ? manager->dataModel() : nullptr;
    }

    bool signIn()
    {
        auto *page = qobject_cast<SignInPage *>(navigator()->currentPage());
        if (!page) {
            return false;
        }
        QWidget *window = navigator()->window();
        window->resize(1600, 1000);
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window)) {
            return false;
        }
        type(page->nameField(), kLogin);
        type(page->pwdField(), kSimPassword);
        type(page->hostField(), m_sim->host());
        if (!QTest::qWaitFor([page] { return page->signInButton()->isEnabled(); }, 5000)) {
            return false;
        }
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return mainPage() && m_context.business->canExecuteCommands(); },
                               20000);
    }

    // Runs a script in the page and answers its result as text ("" when it gave none in time).
    static QString evaluate(QWebEngineView *view, const QString &script)
    {
        QString result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value.toString();
            done = true;
        });
        QTest::qWaitFor([&done] { return done; }, 5000);
        return result;
    }
    static QJsonObject describe(QWebEngineView *view)
    {
        return QJsonDocument::fromJson(evaluate(view, QStringLiteral("window.describeChart()")).toUtf8())
            .object();
    }

    QList<SimOrder> serverOrders() const { return m_sim->engine().openOrders(kLogin); }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        m_sim->scenario().serverTimezoneMinutes = kServerZone;
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        m_sim->setPrice(kEurUsd, 1.08500, 1.08520);
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'c')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        StartupOptions options;
        options.onStep = [this](StartupStep step) {
            if (step == StartupStep::preferences) {
                m_context.preferencesStore->setListString(PreferenceKeys::chartPanelSymbols(m_sim->host()),
                                                          {kEurUsd});
            }
        };
        AppEntry::start(m_context, options);
        QTRY_VERIFY_WITH_TIMEOUT(ZendraApp::current() && navigator(), 10000);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (const QString &line : std::as_const(m_simLog)) {
                qInfo().noquote() << "sim:" << line;
            }
        }
        m_simLog.clear();
    }

    void cleanupTestCase()
    {
        AppEntry::shutDown();
        m_sim.reset();
    }

    void liveChartAndOrderLineDrag()
    {
        QVERIFY(signIn());
        m_context.accountSettings->orderConfirmText = QStringLiteral("0");
        const std::shared_ptr<MainDataModel> model = mainModel();
        QVERIFY(model);
        model->changeSymbol(kEurUsd);
        QTRY_COMPARE_WITH_TIMEOUT(model->title(), kEurUsd, 10000);
        auto *chart = dynamic_cast<ChartDataModel *>(model->chartDataModel());
        QVERIFY(chart);
        ChartPanelWidget *panel = mainPage()->findChild<ChartPanelWidget *>();
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->findChild<QWebEngineView *>(), 10000);
        QWebEngineView *view = panel->findChild<QWebEngineView *>();

        // The engine loads the page, or cannot start on this machine at all.
        if (!QTest::qWaitFor([chart] { return chart->chartReady() && chart->wrapperLoaded(); }, 30000)) {
            if (evaluate(view, QStringLiteral("'alive'")) != QLatin1String("alive")) {
                QSKIP("the browser engine does not start on this machine (no renderer process)");
            }
            QFAIL("the chart page loaded but never reported CHART_READY");
        }

        // The history is drawn, with the axis in the server's zone.
        QJsonObject shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = describe(view)).value(QStringLiteral("bars")).toInt() > 100, 20000);
        QCOMPARE(shown.value(QStringLiteral("symbol")).toString(), kEurUsd);
        QCOMPARE(shown.value(QStringLiteral("timezone")).toInt(), kServerZone);
        const int bars = shown.value(QStringLiteral("bars")).toInt();
        // The page draws into the window in software: a window composed
        // through OpenGL for its web view would copy and swap all of itself
        // at every flush.
        auto *quick = view->findChild<QQuickWidget *>();
        QVERIFY(quick && quick->quickWindow() && quick->quickWindow()->rendererInterface());
        QCOMPARE(quick->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        QVERIFY(view->window()->windowHandle());
        QCOMPARE(view->window()->windowHandle()->surfaceType(), QSurface::RasterSurface);

        // Live quotes move the newest bar (or start a new one).
        m_sim->setPrice(kEurUsd, 1.09310, 1.09330);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shown = describe(view);
                return std::abs(shown.value(QStringLiteral("lastClose")).toDouble() - 1.09310) < 1e-9;
            }(),
            15000);
        QVERIFY(shown.value(QStringLiteral("bars")).toInt() >= bars);

        // A working buy limit below the market shows as a line.
        m_context.accountSettings->showTradeLevels = true;
        QVERIFY(m_context.globalData.orderManager());
        const SymbolPtr symbol = m_context.business->findSymByName(kEurUsd);
        QVERIFY(symbol);
        OrderRequestSlot &slot = m_context.orderRequests;
        const std::optional<OrderRequestResult> placed = QCoro::waitFor(slot.send([&] {
            return ams()->placeOrder({.acct = kLogin,
                                      .type = OrderType::limit,
                                      .side = OrderSide::buy,
                                      .symbol = symbol,
                                      .quantity = Decimal::fromUnits(10000, 0),
                                      .execInst = ExecInst::PartialFill,
                                      .limitPrice = Decimal::fromUnits(109000, 5)});
        }));
        QVERIFY(placed && placed->success);
        QTRY_VERIFY_WITH_TIMEOUT(!slot.orderRequestPending(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverOrders().size(), 1, 10000);
        QJsonObject line;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QJsonArray orders = describe(view).value(QStringLiteral("orders")).toArray();
                line = orders.isEmpty() ? QJsonObject() : orders.first().toObject();
                return line.value(QStringLiteral("y")).toDouble() > 0;
            }(),
            15000);

        // The trader drags the line 40 pixels down: the page posts ORDER_MODIFY,
        // the orders book sends the cancel-replace and the server moves the order.
        QWidget *input = view->focusProxy();
        QVERIFY(input);
        const QPoint from(int(line.value(QStringLiteral("x")).toDouble()),
                          int(std::lround(line.value(QStringLiteral("y")).toDouble())));
        const QPoint to = from + QPoint(0, 40);
        QTest::mouseMove(input, from);
        QTest::mousePress(input, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(input, from + QPoint(0, 5 * step), 20);
        }
        QTest::mouseRelease(input, Qt::LeftButton, {}, to, 50);
        QTRY_VERIFY_WITH_TIMEOUT(!serverOrders().isEmpty() && serverOrders().first().px < 1.09000 - 1e-6,
                                 15000);
        const double moved = serverOrders().first().px;
        QVERIFY2(moved > 1.0, qPrintable(QString::number(moved)));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QJsonArray orders = describe(view).value(QStringLiteral("orders")).toArray();
                return !orders.isEmpty() &&
                       std::abs(orders.first().toObject().value(QStringLiteral("price")).toDouble() - moved) <
                           1e-9;
            }(),
            15000);
    }

    // The buy and sell strip over the chart: shown once the setting is on, a
    // press of BUY with the editor's size places a market order.
    void buySellStripPlacesAMarketOrder()
    {
        const std::shared_ptr<MainDataModel> model = mainModel();
        QVERIFY(model);
        ChartPanelWidget *panel = mainPage()->findChild<ChartPanelWidget *>();
        m_context.accountSettings->showBSBtnOnChart = true;
        model->onShowBSBtnOnChartChanged(true, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(panel->placeOrderStrip() && panel->placeOrderStrip()->lotsEditor(), 10000);
        ChartPlaceOrderWidget *strip = panel->placeOrderStrip();
        QTRY_VERIFY_WITH_TIMEOUT(strip->stripWidth() > 0, 5000);
        QCOMPARE(strip->pos(), QPoint(62, 104));
        QVERIFY(panel->foldArrow()->isVisible());
        m_context.accountSettings->orderConfirmText = QStringLiteral("0");
        // A press within two seconds of the last one is refused: until the guard is free.
        QTRY_VERIFY_WITH_TIMEOUT(Global::delayButtonReady(), 5000);
        QTest::mouseClick(strip->buttons()->rightTile(), Qt::LeftButton, {}, QPoint(20, 60));
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const SimEvent &event : m_sim->engine().history(kLogin)) {
                    if (event.order && event.order->sym == kEurUsd &&
                        event.order->type == QLatin1String("1") && event.order->side == 1 &&
                        event.order->cumQty > 0) {
                        return true;
                    }
                }
                return false;
            }(),
            10000);
    }

    // In Arabic the page's toolbars mirror but the chart's canvases keep
    // drawing left to right: a legend's "Open: " with its colon after the
    // label, dates and times in their own order.
    void arabicChartDrawsLeftToRight()
    {
        ChartPanelWidget *panel = mainPage()->findChild<ChartPanelWidget *>();
        QVERIFY(panel);
        QWebEngineView *view = panel->findChild<QWebEngineView *>();
        QVERIFY(view);
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::arAE),
                                                MainDataManager::languageListener(m_context.globalData));
        QTRY_COMPARE_WITH_TIMEOUT(describe(view).value(QStringLiteral("lang")).toString(),
                                  QStringLiteral("ar_AE"), 20000);
        QCOMPARE(evaluate(view, QStringLiteral("document.documentElement.dir")), QStringLiteral("rtl"));
        QCOMPARE(
            evaluate(view, QStringLiteral("getComputedStyle(document.getElementById('toolbar')).direction")),
            QStringLiteral("rtl"));
        const QString canvases = evaluate(
            view, QStringLiteral("Array.from(document.querySelectorAll('#chart canvas'))"
                                 ".map(function (c) { return getComputedStyle(c).direction; }).join(',')"));
        QVERIFY(!canvases.isEmpty());
        for (const QString &direction : canvases.split(u',')) {
            QCOMPARE(direction, QStringLiteral("ltr"));
        }
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::enUS),
                                                MainDataManager::languageListener(m_context.globalData));
        QTRY_COMPARE_WITH_TIMEOUT(describe(view).value(QStringLiteral("lang")).toString(),
                                  QStringLiteral("en_US"), 20000);
    }

    // A language chosen while the chart's page cannot take it yet reaches the
    // page once it can, whichever of the page's load and its ready report
    // comes last: on a rebuilt page, and with the load reported last.
    void languageChosenWhileThePageLoadsFollowsOnceReady()
    {
        const std::shared_ptr<MainDataModel> model = mainModel();
        QVERIFY(model);
        auto *chart = dynamic_cast<ChartDataModel *>(model->chartDataModel());
        QVERIFY(chart);
        ChartPanelWidget *panel = mainPage()->findChild<ChartPanelWidget *>();
        QVERIFY(panel);
        const auto shown = [panel](const QString &script) {
            QWebEngineView *view = panel->findChild<QWebEngineView *>();
            return view ? evaluate(view, script) : QString();
        };
        const QString language = QStringLiteral("window.describeChart && JSON.parse(describeChart()).lang");
        const QString direction = QStringLiteral("document.documentElement.dir");
        QTRY_COMPARE_WITH_TIMEOUT(shown(language), QStringLiteral("en_US"), 20000);

        m_context.serverEvents.fire(WSMsgType::rebuildChart);
        QTRY_VERIFY_WITH_TIMEOUT(!chart->chartReady(), 10000);
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::arAE),
                                                MainDataManager::languageListener(m_context.globalData));
        QTRY_VERIFY_WITH_TIMEOUT(chart->chartReady() && chart->wrapperLoaded(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(language), QStringLiteral("ar_AE"), 20000);
        QCOMPARE(shown(direction), QStringLiteral("rtl"));

        // The host's load report after the page's ready report.
        chart->setWrapperLoaded(false);
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::enUS),
                                                MainDataManager::languageListener(m_context.globalData));
        QCOMPARE(chart->chartConfig().language, MultiLanguage(MultiLanguage::arAE));
        chart->setWrapperLoaded(true);
        QTRY_COMPARE_WITH_TIMEOUT(shown(language), QStringLiteral("en_US"), 20000);
        QCOMPARE(shown(direction), QStringLiteral("ltr"));
    }

    // Not a check: with ZENDRA_CHART_SCREENSHOTS set to a folder (and a real
    // display, e.g. Xvfb with QT_QPA_PLATFORM=xcb), saves the screen with the
    // live chart, its lines and the strip in the dark and light theme and in Arabic.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("ZENDRA_CHART_SCREENSHOTS");
        if (folder.isEmpty()) {
            QSKIP("ZENDRA_CHART_SCREENSHOTS is not set");
        }
        MenuSettingsViewModelInterface *settings =
            MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel());
        QVERIFY(settings);
        ChartPanelWidget *panel = mainPage()->findChild<ChartPanelWidget *>();
        QVERIFY(panel);
        QWebEngineView *view = panel->findChild<QWebEngineView *>();
        QVERIFY(view);
        // Once the page draws its bars in the look asked for.
        const auto shoot = [&](const QString &name, const QString &theme, const QString &lang) {
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QJsonObject shown = describe(view);
                    return shown.value(QStringLiteral("theme")).toString() == theme &&
                           shown.value(QStringLiteral("lang")).toString() == lang &&
                           shown.value(QStringLiteral("bars")).toInt() > 0;
                }(),
                20000);
            QScreen *screen = QGuiApplication::primaryScreen();
            QVERIFY(screen);
            QVERIFY(screen->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png")));
        };
        const QString dark = QStringLiteral("dark");
        const QString english = QStringLiteral("en_US");
        shoot(QStringLiteral("chart_dark"), dark, english);
        settings->chooseThemeAction(false);
        mainModel()->onThemeModeChanged();
        shoot(QStringLiteral("chart_light"), QStringLiteral("light"), english);
        settings->chooseThemeAction(true);
        mainModel()->onThemeModeChanged();
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::arAE),
                                                MainDataManager::languageListener(m_context.globalData));
        shoot(QStringLiteral("chart_arabic"), dark, QStringLiteral("ar_AE"));
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::enUS),
                                                MainDataManager::languageListener(m_context.globalData));
    }
};

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The browser engine as CI runs it: as root in a container, without a GPU.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --no-sandbox --disable-gpu --disable-dev-shm-usage";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZendraApplication app(argc, argv);
    TestChartEngineSim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart_engine_sim.moc"
