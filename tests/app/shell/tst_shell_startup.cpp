// Starts the program through the entry's start-up path (as main() does) with a
// test white-label asset and checks what a running program must do.

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "res/current_theme.h"
#include "startup/app_entry.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/chart_server_link.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/frameless_window.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/trading_client_link.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/loading_overlay.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Writes each call down as text with its arguments, so a case can compare both the order and the
// values with one list.
class FakeTradingClient : public TradingClientLink
{
public:
    // Set by a case to choose what a returning network leads to: a heartbeat while false, a
    // reconnect while true.
    bool closed = false;
    QStringList calls;

    bool hasClient() const override { return true; }
    bool hasSymbols() const override { return true; }
    bool websocketClosed() const override { return closed; }
    bool canExecuteCommands() const override { return false; }
    void onAppForegroundChanged(bool foreground, int delay) override
    {
        // arg() writes a bool as 0 or 1, so "foreground 1 4" means in the foreground with a delay
        // of 4.
        calls.append(QStringLiteral("foreground %1 %2").arg(foreground).arg(delay));
    }
    void onWebsocketDisconnected(const QString &reason) override
    {
        calls.append(QStringLiteral("closed: ") + reason);
    }
    void reconnect() override { calls.append(QStringLiteral("reconnect")); }
    void sendHeartPacket(int limit) override { calls.append(QStringLiteral("heartbeat %1").arg(limit)); }
};

// Counts its starts and keeps the reasons it was asked to check the server. No server is run; the
// address is just handed back.
class FakeChartServer : public ChartServerLink
{
public:
    QStringList checks;
    int starts = 0;

    QCoro::Task<QString> start() override
    {
        ++starts;
        // Finishes without suspending, so the address is ready as soon as the task is awaited.
        co_return QStringLiteral("http://127.0.0.1:47001/index.html");
    }
    void checkWebServer(const QString &reason, bool, bool) override { checks.append(reason); }
};

// Lets a case play the network: report() emits the base class's signal, and the cases check the
// effects right after it returns.
class FakeConnectivity : public ConnectivitySource
{
public:
    void report(const QList<ConnectivityResult> &results) { Q_EMIT connectivityChanged(results); }
};

// An event handler that fails.
class FailingReceiver : public QObject
{
public:
    // Throws for QEvent::User alone; other events get the normal handling. The exception leaves
    // event() and has to be caught by whoever dispatches it.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("handler failed on purpose");
        }
        return QObject::event(event);
    }
};

// Returns the whole log, or an empty string if the file can't be opened, so a polling check simply
// tries again. The file is opened without text mode, which keeps its "\r\n" line ends as written.
QString logText()
{
    // Lines still waiting to be written would be missing from the read below.
    Log::flush();
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Fills in the same user either way. Signed in and signed out differ in the trading token alone,
// which is empty when signed out.
void signIn(Session &session, bool signedIn)
{
    UserInfo &user = session.userInfo();
    user.hostUrl = QStringLiteral("localhost:18443");
    user.account = QStringLiteral("1001");
    user.defaultAccount = QStringLiteral("1001");
    user.password = QStringLiteral("secret");
    user.token = signedIn ? QStringLiteral("trading-token") : QString();
    user.boToken = QStringLiteral("bo-token");
}

} // namespace

// Starts the program once and lets all cases check that same running program. QtTest runs the
// slots in the order they are declared, so the case that closes the window has to stay last. State
// is shared between the cases: one that changes the language, the sign-in or the listeners puts it
// back before it ends, and the fakes' call lists are cleared where a case needs a fresh count.
class TestShellStartup : public QObject
{
    Q_OBJECT

    // The HTTP client the code under test is handed, reading start-up's
    // signed-in state.
    HttpUtils m_http;

private:
    // The main window and the context the start-up here is handed.
    WindowManager m_windows;
    // Filled by AppEntry::start(), so its pointers are of use just after that. It is declared
    // after m_http and m_windows and therefore destroyed before them.
    SessionContext m_context;
    QStringList m_steps;
    // Shared, so the test can still flip the flag and read the calls while the context and the app
    // state hold the same object.
    std::shared_ptr<FakeTradingClient> m_client = std::make_shared<FakeTradingClient>();
    std::shared_ptr<FakeChartServer> m_chart = std::make_shared<FakeChartServer>();

private Q_SLOTS:
    void initTestCase()
    {
        StartupOptions options;
        options.whiteLabelAsset = QStringLiteral(SHELL_FIXTURES "/white_label_shell.json");
        // Called during start(), which is why it can step in between two stages of it.
        options.onStep = [this](StartupStep step) {
            m_steps.append(QString::fromLatin1(startupStepName(step)));
            // The session exists by this step, and the log writer comes three steps later, so
            // saving is already on when the writer is set up. The later cases read that log.
            if (step == StartupStep::preferences) {
                // The trader's "save logs" switch, on for these checks.
                m_context.session->setEnableSaveLog(true);
            }
        };
        AppEntry::start(m_context, m_windows, options);
        // Possible only now, as the session is made by start().
        m_http.setSession(*m_context.session);
        // In place of the start-up's own links, which it sets at once.
        m_context.tradingClient = m_client;
        // The app state is given the client separately from the context. blurAndFocusAreReported()
        // reads the foreground calls that arrive through it.
        m_context.appState->setTradingClient(m_client);
        // Replaced before the event loop runs again, so the fake gets the one start() that
        // stepsRunInOrder() counts.
        m_context.chartServer = m_chart;
        // The app object may appear only after start() has returned, so this waits with the event
        // loop running.
        QTRY_VERIFY(ZendraApp::current());
    }

    void stepsRunInOrder()
    {
        QCOMPARE(m_steps, (QStringList{"uiBinding", "orientations", "preferences", "whiteLabel",
                                       "recordStore", "logWriter", "windowManager", "title", "windowOptions",
                                       "windowShown", "ready"}));
        QVERIFY(m_context.preferencesStore->isOpen());
        QVERIFY(!Log::filePath().isEmpty());
        // The address arrives through a coroutine and may not be there yet, hence the polling.
        QTRY_COMPARE(m_context.app.chartServerUrl, QStringLiteral("http://127.0.0.1:47001/index.html"));
        QCOMPARE(m_chart->starts, 1);
        QCOMPARE(m_context.app.appInfo.packageInfo.appName, QStringLiteral("zendra"));
    }

    void startupDefaults()
    {
        // No "theme" preference: dark.
        QVERIFY(m_context.configs->isDark);
        // The configuration and the theme in use are separate values and must agree.
        QVERIFY(CurrentTheme::isDark());
        // No "language" preference and no "wl_language": en_US, and it is stored.
        QCOMPARE(ZendraApp::current()->locale().name(), QStringLiteral("en_US"));
        QCOMPARE(m_context.preferencesStore->getListString(PreferenceKeys::language),
                 std::optional<QStringList>(QStringList{"en", "US"}));
        // "0.5" sets only the height ratio; "x:2" keeps the height and sets the width.
        const AppConfigs &configs = *m_context.configs;
        QCOMPARE(configs.signInLogoHeightRatio, 0.5);
        QCOMPARE(configs.signInLogoWidthRatio, 1.0);
        // "x" is not a number, so the height stays at 1.0, while the part after the colon gives
        // the width of 2.0.
        QCOMPARE(configs.indexLogoHeightRatio, 1.0);
        QCOMPARE(configs.indexLogoWidthRatio, 2.0);
    }

    void firstPageIsShownInTheFramelessWindow()
    {
        FramelessWindow *window = m_windows.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->windowTitle(), QStringLiteral("Shell Test Trader"));
        // The cast gives null for a page of another type, so the next check covers both that there
        // is a page and that it is the sign-in page.
        auto *page = qobject_cast<SignInPage *>(ZendraApp::current()->navigator()->currentPage());
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Sign in to Shell Test"));
        QVERIFY(window->isAncestorOf(page));
    }

    // Sends one failure down each of three paths: a toolkit warning, an exception in an event
    // handler, and an exception in a coroutine. It then looks for all three in the log, each
    // behind the prefix of its source.
    void errorHooksWriteLogLines()
    {
        // The source's name is followed by 19 equals signs, 30 characters in all for this one.
        QCOMPARE(AppErrorHooks::prefix(AppErrorHooks::zoneSource),
                 QStringLiteral("GuardedZone") + QString(19, '='));
        // Has to come before the warning. QtTest fails the case if the announced message never
        // reaches it, so the hook must pass the warning on as well as log it.
        QTest::ignoreMessage(QtWarningMsg, "shell check: toolkit warning");
        qWarning("shell check: toolkit warning");

        FailingReceiver receiver;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        // Delivers the event right here and to this receiver alone. The exception has to be
        // stopped on the way out of the dispatch, or it would end the case.
        QCoreApplication::sendPostedEvents(&receiver, QEvent::User);

        bool after = false;
        // The flag is passed as a parameter, not captured: captures live in the lambda object,
        // which is gone after this statement, while parameters are copied into the coroutine's
        // frame and survive the suspension.
        AppErrorHooks::runGuarded([](bool *reached) -> QCoro::Task<> {
            // Suspends first, so the exception is thrown after runGuarded() has returned and no
            // try block around the call could catch it.
            co_await AppClock::delay(1);
            *reached = true;
            throw std::runtime_error("async work failed on purpose");
        }(&after));
        QTRY_VERIFY(after);

        // The flag is set just before the throw, so the log line can come a little later and is
        // polled for.
        QTRY_VERIFY(logText().contains(AppErrorHooks::prefix(AppErrorHooks::zoneSource) +
                                       QStringLiteral("async work failed on purpose")));
        // The other two failures were raised before the coroutine's, so one reading of the log is
        // enough for them.
        const QString text = logText();
        QVERIFY(
            text.contains(AppErrorHooks::prefix(AppErrorHooks::toolkitSource) + QStringLiteral("warning")));
        QVERIFY(text.contains(QStringLiteral("shell check: toolkit warning")));
        QVERIFY(text.contains(AppErrorHooks::prefix(AppErrorHooks::dispatcherSource) +
                              QStringLiteral("handler failed on purpose")));
        QVERIFY(text.contains(QStringLiteral("\r\nstackTrace:")));
    }

    void focusOfTheWindowIsLogged()
    {
        // Carries the identity of the running app object, so the line has to come from that
        // object.
        const QString line = ZendraApp::current()->identityText() +
                             QStringLiteral(" onWindowsFocusListenerCallback: focus, mounted: true");
        QVERIFY(QTest::qWaitForWindowActive(m_windows.window()));
        // Searches the log from its beginning, so focus gained back at start-up counts too.
        QTRY_VERIFY(logText().contains(line));
    }

    void blurAndFocusAreReported()
    {
        int returns = 0;
        int departures = 0;
        m_context.appState->addOnActiveListener([&](int) { ++returns; }, QStringLiteral("check"));
        m_context.appState->addOnBackgroundListener([&] { ++departures; }, QStringLiteral("check"));
        // Drops calls from real state changes during the earlier cases.
        m_client->calls.clear();
        // The signal is emitted by hand, so the result does not depend on the desktop giving or
        // taking focus.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        // The client hears all three changes, whereas the background listener is expected to run
        // once for the two departures.
        QCOMPARE(m_client->calls, (QStringList{"foreground 0 4", "foreground 1 4", "foreground 0 4"}));
        QCOMPARE(returns, 1);
        QCOMPARE(departures, 1);
        // Leaves the program active for the cases that follow.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        // Both listeners capture locals by reference, so they must be gone before this function
        // returns.
        m_context.appState->removeOnActiveListener(QStringLiteral("check"));
        m_context.appState->removeOnBackgroundListener(QStringLiteral("check"));
    }

    void connectivityChangeWakesTheClient()
    {
        auto source = std::make_unique<FakeConnectivity>();
        // Taken before the move below, since the unique_ptr is empty afterwards. It stays valid as
        // long as the network object keeps this source.
        FakeConnectivity *network = source.get();
        m_context.network->setSource(std::move(source));
        m_client->calls.clear();

        // Signed out: only logged.
        signIn(*m_context.session, false);
        network->report({ConnectivityResult::none});
        network->report({ConnectivityResult::wifi});
        QVERIFY(m_client->calls.isEmpty());
        // With nobody signed in, the return of the network does not lift the lost state. It is set
        // back by hand next, so that the check after the second loss proves something.
        QCOMPARE(m_context.connectionStatus.value(), ConnectedStatusCode::lost);
        m_context.connectionStatus.setValue(ConnectedStatusCode::connected);

        signIn(*m_context.session, true);
        network->report({ConnectivityResult::none});
        QCOMPARE(m_context.connectionStatus.value(), ConnectedStatusCode::lost);
        network->report({ConnectivityResult::wifi});
        // The websocket is still open, so a heartbeat is enough and no reconnect is asked for.
        QCOMPARE(m_client->calls, QStringList{"heartbeat 3"});

        m_client->calls.clear();
        m_client->closed = true;
        network->report({ConnectivityResult::none});
        network->report({ConnectivityResult::ethernet});
        // With the websocket closed, the client is first told of the disconnection and then asked
        // to reconnect, in that order.
        QCOMPARE(m_client->calls,
                 (QStringList{"closed: connection set status disconnected to reconnect network rescue",
                              "reconnect"}));
        // This list is not cleared during the case, so a single entry also shows that the two
        // earlier returns of the network did not ask for a check.
        QCOMPARE(m_chart->checks, QStringList{"Companion detection when network is reconnected."});
        QTRY_VERIFY(logText().contains(QStringLiteral("The network is disconnected.")));
        QVERIFY(logText().contains(QStringLiteral("The network is connected.")));
        // Takes the trading token away again for the later cases.
        signIn(*m_context.session, false);
    }

    // One call has to change the application's direction, the open window, the configuration and
    // the stored preference, and then tell the chart.
    void arabicFlipsTheLayoutAndIsRemembered()
    {
        int chartTold = 0;
        const std::function<void()> chart = [&] {
            ++chartTold;
        };
        FramelessWindow *window = m_windows.window();

        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                MultiLanguage::arAE, chart);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QVERIFY(window->isRightToLeft());
        QCOMPARE(m_context.configs->directionMode, DirectionMode::dRTL);
        QCOMPARE(m_context.configs->language, MultiLanguage(MultiLanguage::arAE));
        QCOMPARE(m_context.preferencesStore->getListString(PreferenceKeys::language),
                 std::optional<QStringList>(QStringList{"ar", "AE"}));
        QCOMPARE(chartTold, 1);

        // Back to English without telling the chart.
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                MultiLanguage::enUS);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY(!window->isRightToLeft());
        QCOMPARE(m_context.configs->directionMode, DirectionMode::dLTR);
        // Still 1 from the Arabic change: the callback is optional, and leaving it out tells
        // nobody.
        QCOMPARE(chartTold, 1);

        // An index outside the nine falls back to English.
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore, 42);
        QCOMPARE(m_context.preferencesStore->getListString(PreferenceKeys::language),
                 std::optional<QStringList>(QStringList{"en", "US"}));
    }

    // Last: closing the window ends the event loop; shut-down then saves.
    void closingTheWindowQuitsAfterSaving()
    {
        // Written just before the close, so finding it in the file afterwards shows that shut-down
        // saved it.
        m_context.preferencesStore->setString(QStringLiteral("SHELL_CHECK"), QStringLiteral("kept"));
        // The paths are taken now, because the files are read after shut-down has closed what they
        // belong to.
        const QString preferences = m_context.preferencesStore->filePath();
        // This shared pointer keeps the box object alive past shut-down, so that it can still be
        // asked whether it is open.
        const std::shared_ptr<RecordBox> box = DatabaseManager::openBox(QStringLiteral("shell_check"));
        QVERIFY(box && box->isOpen());
        QVERIFY(DatabaseManager::isOpen());
        const QString logFile = Log::filePath();
        // The loading overlay of a request still on its way at the close.
        m_context.loadingOverlay.show();
        QVERIFY(m_context.loadingOverlay.layer());
        // A trading-server client of the signed-in account.
        m_context.business->setupBiz(QStringLiteral("10001"), nullptr, QStringLiteral("localhost:1"), m_http,
                                     *m_context.configs, *m_context.preferencesStore, *m_context.session);
        QVERIFY(m_context.business->client());
        // Fires once exec() below is running. Ending the loop before it has started would have no
        // effect, and exec() would then keep waiting.
        QTimer::singleShot(0, [this] { m_windows.close(); });
        // A close that does not end the loop fails here instead of hanging.
        QTimer::singleShot(10'000, [] { QCoreApplication::exit(99); });
        // 0 is the normal end by closing the window; 99 comes from the time limit above.
        QCOMPARE(qApp->exec(), 0);
        // Called after the loop has ended. The checks below look at what it leaves behind.
        AppEntry::shutDown(m_windows);

        QFile log(logFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("The main window is closing.")));
        // Trimmed because the last line may end with a line break. Being at the very end also
        // shows that nothing was logged after it.
        QVERIFY(text.trimmed().endsWith(QStringLiteral("The program ends.")));
        QFile stored(preferences);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll().contains("kept"));
        // The record store is closed with its boxes, so nothing is left half-written.
        QVERIFY(!box->isOpen());
        QVERIFY(!DatabaseManager::isOpen());
        // Nothing of the overlay is left on screen for the exit handlers,
        // which run after the application object is gone.
        QVERIFY(!m_context.loadingOverlay.layer());
        QVERIFY(!m_context.loadingOverlay.isShowing());
        // Nor a trading-server client, whose close starts a timer.
        QVERIFY(m_context.business);
        // Only the client is dropped; the object that managed it is still there.
        QVERIFY(!m_context.business->client());
    }
};

// Written out instead of using QTEST_MAIN, because the program needs its own application class.
int main(int argc, char *argv[])
{
    // Set up before the application object and destroyed after it.
    IsolatedTestEnvironment environment;
    // Picks the platform without a screen unless the caller has chosen one. This must precede the
    // application's constructor, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ZendraApplication app(argc, argv);
    // Made after the application and destroyed before it, since its members hold windows.
    TestShellStartup test;
    // Returns the number of failed checks, so the exit code is 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_startup.moc"
