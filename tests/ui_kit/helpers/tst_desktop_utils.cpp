/*
 * Checks the desktop helpers with Qt Test: focus reports, connectivity, click filtering, opening
 * web addresses, page navigation, toasts, window events and sounds. Fakes for the trading
 * connection, the connectivity source and the sound player record what the helpers ask of them,
 * and event filters watch what gets painted. Time comes from one manual clock that is installed
 * before the first test and moved by hand, so away times, click windows and toast lifetimes need
 * no real waiting. The two window tests share one window manager, whose window outlives them; that
 * is why they take their listeners off and hide the window at the end.
 */
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/audio_player_utils.h"
#include "ui_kit/helpers/frameless_window.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/route_utils.h"
#include "ui_kit/helpers/sound_player.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/trading_client_link.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/helpers/windows_event_manager.h"
#include "ui_kit/widgets/system_utils.h"

#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

namespace {

// Counts one kind of event of the objects it filters.
class EventCounter : public QObject
{
public:
    // The counter is owned by the test, which sets it back to 0 between phases. It must outlive
    // this filter, since a filtered event writes through the pointer.
    EventCounter(QEvent::Type type, int *count)
        : m_type(type)
        , m_count(count)
    {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type) {
            ++*m_count;
        }
        // False lets the event go on to the watched object, so counting doesn't alter how that
        // object behaves.
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

// Keeps the union of the regions a view was asked to paint.
class PaintedRegion : public QObject
{
public:
    // Grows until the test assigns an empty region, which starts a new measurement.
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The type check above is what makes this cast valid: Qt delivers paint events as
            // QPaintEvent.
            region += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// Records what the shell asks of the trading connection.
class FakeTradingClient : public TradingClientLink
{
public:
    // The answers the shell gets when it asks about the connection. A test flips them between two
    // reports to steer the next one.
    bool client = true;
    bool symbols = true;
    bool closed = false;
    // Calls are kept as text in the order they came, so one comparison checks the method, its
    // arguments and the sequence.
    QStringList calls;

    bool hasClient() const override { return client; }
    bool hasSymbols() const override { return symbols; }
    bool websocketClosed() const override { return closed; }
    bool canExecuteCommands() const override { return false; }
    void onAppForegroundChanged(bool foreground, int delay) override
    {
        // The bool is written as a number: coming to the front with a delay of 10 gives
        // "foreground 1 10".
        calls.append(QStringLiteral("foreground %1 %2").arg(foreground).arg(delay));
    }
    void onWebsocketDisconnected(const QString &reason) override
    {
        calls.append(QStringLiteral("closed ") + reason);
    }
    void reconnect() override { calls.append(QStringLiteral("reconnect")); }
    void sendHeartPacket(int limit) override { calls.append(QStringLiteral("heartbeat %1").arg(limit)); }
};

class FakeConnectivity : public ConnectivitySource
{
public:
    // Stands in for a change reported by the system. The tests look at the outcome right after
    // this returns, so they rely on the signal being handled within the call.
    void report(const QList<ConnectivityResult> &results) { Q_EMIT connectivityChanged(results); }
};

class FakePlayer : public SoundPlayer
{
public:
    // Static because the players are created and owned inside AudioPlayerUtils, where a test can't
    // reach them. The list also outlives the players, so it has to be cleared before a test counts
    // its entries.
    static inline QList<QUrl> played;
    // Constructions minus destructions; 0 after some sounds were played means that no player was
    // left behind.
    static inline int alive = 0;
    FakePlayer() { ++alive; }
    ~FakePlayer() override { --alive; }
    // Both signals come before play() returns, the earliest moment possible. Code that reacts to
    // finished() by destroying the player at once would pull it away while this method still runs.
    void play(const QUrl &source) override
    {
        played.append(source);
        Q_EMIT started(true);
        Q_EMIT finished();
    }
};

} // namespace

class TestDesktopUtils : public QObject
{
    Q_OBJECT

private:
    // Members are built in this order and destroyed in reverse, so the isolated environment exists
    // before the clock and the window manager and outlasts both.
    IsolatedTestEnvironment m_env;
    ManualClock m_clock;
    WindowManager m_windows;

private Q_SLOTS:
    void initTestCase() { AppClock::install(&m_clock); }
    void cleanupTestCase()
    {
        // The window manager is released while the manual clock is still installed. After that the
        // clock is taken out, because AppClock was given a pointer to a member that dies with this
        // object.
        m_windows.release();
        AppClock::install(nullptr);
    }
    // Qt Test runs this before each test function and also before each data row. The rows of
    // duplicatedClick depend on it: their first click must count as new, whatever the row before
    // clicked.
    void init() { SystemUtils::resetForTest(); }

    // Minutes are whole and rounded down: 59,000 ms gives 0, 61,000 ms gives 1, and 210,000 ms,
    // which is 3.5 minutes, gives 3.
    void returnReportsMinutesAway_data()
    {
        QTest::addColumn<qint64>("awayMs");
        QTest::addColumn<int>("minutes");
        QTest::addRow("under a minute counts 0") << qint64(59'000) << 0;
        QTest::addRow("61 s") << qint64(61'000) << 1;
        QTest::addRow("three and a half minutes") << qint64(210'000) << 3;
    }
    void returnReportsMinutesAway()
    {
        QFETCH(qint64, awayMs);
        QFETCH(int, minutes);
        AppStateUtils state;
        QList<int> returns;
        int departures = 0;
        state.addOnActiveListener([&](int away) { returns.append(away); }, QStringLiteral("view"));
        state.addOnBackgroundListener([&] { ++departures; }, QStringLiteral("view"));

        // The first departure after start is not reported; the return after it is.
        state.onAppForegroundChanged(false);
        // The clock moves between departure and return, so this step alone makes up the time away.
        m_clock.advance(awayMs);
        state.onAppForegroundChanged(true);
        QCOMPARE(departures, 0);
        QCOMPARE(returns, QList<int>{minutes});

        // A second focus report in a row changes nothing.
        state.onAppForegroundChanged(true);
        QCOMPARE(returns.size(), 1);

        state.onAppForegroundChanged(false);
        // This is the second departure and the first one to reach the listener, hence a count of
        // 1.
        QCOMPARE(departures, 1);
        QVERIFY(!state.active());
    }

    // Listeners run in the order of their keys' first registration. Here that is a, b, c, with "a"
    // replaced in place, so the report starts with a2 and then b. While it runs, b removes c, and
    // c must not be called although it was registered when the report began; the result is a2, b.
    void listenersKeepTheirPlaceAndCanBeRemoved()
    {
        AppStateUtils state;
        QStringList order;
        state.addOnActiveListener([&](int) { order.append(QStringLiteral("a")); }, QStringLiteral("a"));
        state.addOnActiveListener(
            [&](int) {
                order.append(QStringLiteral("b"));
                // A listener that removes a later one while the report runs.
                state.removeOnActiveListener(QStringLiteral("c"));
            },
            QStringLiteral("b"));
        state.addOnActiveListener([&](int) { order.append(QStringLiteral("c")); }, QStringLiteral("c"));
        // Registered again under "a": replaced, still first.
        state.addOnActiveListener([&](int) { order.append(QStringLiteral("a2")); }, QStringLiteral("a"));
        // A return is reported after a departure, so the state has to leave the foreground first.
        state.onAppForegroundChanged(false);
        state.onAppForegroundChanged(true);
        QCOMPARE(order, (QStringList{QStringLiteral("a2"), QStringLiteral("b")}));

        state.clear();
        state.onAppForegroundChanged(false);
        state.onAppForegroundChanged(true);
        // Still the two entries from before: after clear() a full departure and return reaches
        // nobody.
        QCOMPARE(order.size(), 2);
    }

    void foregroundChangeWakesTheTradingConnection()
    {
        // Shared ownership lets the test keep its own handle, to change the fake's answers and
        // read its log after the state object has received it.
        auto client = std::make_shared<FakeTradingClient>();
        AppStateUtils state;
        state.setTradingClient(client);
        state.onAppForegroundChanged(false);
        // The departure above ran with symbols present and is expected with delay 4; the return
        // below runs without them and is expected with delay 10.
        client->symbols = false;
        state.onAppForegroundChanged(true);
        QCOMPARE(client->calls,
                 (QStringList{QStringLiteral("foreground 0 4"), QStringLiteral("foreground 1 10")}));

        client->calls.clear();
        // With no client behind the link, a focus change must not be passed on at all.
        client->client = false;
        state.onAppForegroundChanged(false);
        QVERIFY(client->calls.isEmpty());
    }

    // One "none" in the list outweighs the other entries: wifi alone is connected, wifi together
    // with none is disconnected.
    void connectivityListDecidesTheStatus_data()
    {
        QTest::addColumn<QList<ConnectivityResult>>("results");
        QTest::addColumn<NetWorkStatus>("status");
        QTest::addRow("wifi") << QList<ConnectivityResult>{ConnectivityResult::wifi}
                              << NetWorkStatus::connected;
        QTest::addRow("none") << QList<ConnectivityResult>{ConnectivityResult::none}
                              << NetWorkStatus::disconnected;
        QTest::addRow("wifi and none")
            << QList<ConnectivityResult>{ConnectivityResult::wifi, ConnectivityResult::none}
            << NetWorkStatus::disconnected;
        QTest::addRow("ethernet and vpn")
            << QList<ConnectivityResult>{ConnectivityResult::ethernet, ConnectivityResult::vpn}
            << NetWorkStatus::connected;
    }
    void connectivityListDecidesTheStatus()
    {
        QFETCH(QList<ConnectivityResult>, results);
        QFETCH(NetWorkStatus, status);
        auto source = std::make_unique<FakeConnectivity>();
        // Taken before the source is moved into NetWorkUtils, which owns it from then on. The
        // pointer may be used as long as network lives.
        FakeConnectivity *fake = source.get();
        NetWorkUtils network(std::move(source));
        QList<NetWorkStatus> seen;
        network.addObserver([&](NetWorkStatus s) { seen.append(s); }, QStringLiteral("view"));
        fake->report(results);
        // The same list again is no change.
        fake->report(results);
        // Two equal reports give one entry. The rows cover both statuses, so the first report is
        // announced whichever status it yields.
        QCOMPARE(seen, QList<NetWorkStatus>{status});
        QCOMPARE(network.status(), status);
        network.removeObserver(QStringLiteral("view"));
        // After its removal the observer must stay silent even for a new list, so the count
        // remains 1.
        fake->report({ConnectivityResult::mobile});
        QCOMPARE(seen.size(), 1);
    }

    // Click times are offsets in milliseconds from the start of the row. The window is given as
    // milliseconds plus seconds, and its end is exclusive: with 500 ms, a click at 499 is a
    // duplicate and one at 500 is not.
    void duplicatedClick_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QList<int>>("clickAtMs");
        QTest::addColumn<QList<bool>>("duplicate");
        QTest::addRow("one second window")
            << 0 << 1 << QList<int>{0, 999, 1001} << QList<bool>{false, true, false};
        // The window is measured from the last accepted click. If the refused click at 900
        // restarted it, the one at 1000 would come 100 ms later and be refused too.
        QTest::addRow("refused clicks do not extend the window")
            << 0 << 1 << QList<int>{0, 600, 900, 1000} << QList<bool>{false, true, true, false};
        QTest::addRow("half-second window")
            << 500 << 0 << QList<int>{0, 499, 500} << QList<bool>{false, true, false};
    }
    void duplicatedClick()
    {
        QFETCH(int, milliseconds);
        QFETCH(int, seconds);
        QFETCH(QList<int>, clickAtMs);
        QFETCH(QList<bool>, duplicate);
        const qint64 start = m_clock.monotonicMSecs();
        for (int i = 0; i < clickAtMs.size(); ++i) {
            // The clock takes a step, not a time, so the distance from now to the wanted moment is
            // worked out here. Offsets 0, 600, 900 become steps of 0, 600 and 300.
            m_clock.advance(start + clickAtMs.at(i) - m_clock.monotonicMSecs());
            QCOMPARE(SystemUtils::isDuplicatedClick(milliseconds, seconds), duplicate.at(i));
        }
    }

    void launchUrlOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::addRow("https") << QStringLiteral("https://www.belmor.example/help") << true;
        QTest::addRow("http") << QStringLiteral("http://localhost:8080/") << true;
        QTest::addRow("file link from a server text") << QStringLiteral("file:///etc/passwd") << false;
        QTest::addRow("program link") << QStringLiteral("javascript:alert(1)") << false;
        QTest::addRow("no host") << QStringLiteral("https://") << false;
        QTest::addRow("empty") << QString() << false;
    }
    void launchUrlOpensOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> openedUrls;
        // This opener takes the browser's place: it notes the address and reports success, so the
        // test starts no program.
        SystemUtils::launchUrlInBrowser(url, [&](const QUrl &u) {
            openedUrls.append(u);
            return true;
        });
        QCOMPARE(openedUrls.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(openedUrls.first(), QUrl(url));
        }
    }

    void navigatorPushAndPop()
    {
        PageNavigator navigator;
        auto *home = new QLabel(QStringLiteral("home"));
        navigator.push(home);
        // The bottom page can't be popped, otherwise the navigator would be left with nothing to
        // show.
        QVERIFY(!navigator.canPop());
        QVERIFY(!navigator.maybePop());

        QStringList results;
        auto *details = new QLabel(QStringLiteral("details"));
        RouteUtils::pushNewPage(home, details, [&](const QString &r) { results.append(r); });
        QCOMPARE(navigator.currentPage(), details);
        // Leaving a page without a result must not call the callback given at the push, which is
        // why results is still empty below.
        RouteUtils::popPage(details);
        QCOMPARE(navigator.currentPage(), home);
        QVERIFY(results.isEmpty());

        auto *list = new QLabel(QStringLiteral("list"));
        RouteUtils::pushNewPage(home, list, [&](const QString &r) { results.append(r); });
        RouteUtils::popAndResult(list, QStringLiteral("EURUSD"));
        QCOMPARE(results, QStringList{QStringLiteral("EURUSD")});
        // A second pop on the bottom page does nothing and calls nobody.
        RouteUtils::popAndResult(home, QStringLiteral("again"));
        QCOMPARE(results.size(), 1);

        auto *main = new QLabel(QStringLiteral("main"));
        // Puts a page above home first, so that the next call has two pages to remove and main
        // ends up at depth 1.
        RouteUtils::pushNewPage(home, new QLabel(QStringLiteral("forgot password")));
        RouteUtils::pushAndRemoveAllPages(home, main);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), main);
        QVERIFY(!navigator.maybePop());
        // Removed pages are deleted through deferred deletion. The test doesn't return to the
        // event loop here, so these events are sent by hand before the remaining labels are
        // counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(navigator.findChildren<QLabel *>().size(), 1);
    }

    // The toast layer is shown only while it holds a toast, and no bigger
    // than its toasts: showing, fading and hiding one repaints the page
    // beneath that box only.
    void toastLayerShownOnlyWithAToast()
    {
        QWidget frame;
        frame.resize(400, 300);
        auto *page = new QLabel(QStringLiteral("page"), &frame);
        page->setGeometry(0, 0, 400, 300);
        PageNavigator navigator;
        auto *host = new ToastHost;
        navigator.addOverlay(host);
        // Moves the host out of the navigator and into the frame, above the label, so that the
        // frame owns it and the toasts lie over a page whose repaints are watched. Changing the
        // parent hides a widget, hence show() afterwards; with no toast to hold, the layer must
        // stay hidden even so.
        host->setParent(&frame);
        host->show();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(!host->isVisible());
        PaintedRegion beneath;
        page->installEventFilter(&beneath);

        int paints = 0;
        EventCounter counter(QEvent::Paint, &paints);
        host->installEventFilter(&counter);
        page->setText(QStringLiteral("repainted"));
        // Repaints the page at once. A layer still lying over it would be painted along with it
        // and raise the count.
        page->repaint();
        QCOMPARE(paints, 0);

        // Drops what was painted so far, so that the region holds just the repaints caused by the
        // toasts.
        beneath.region = QRegion();
        // The second argument is the time to stay in seconds: this toast is due as soon as the
        // clock is looked at, the next one after 1,000 ms.
        host->showToast(QStringLiteral("Filled"), 0);
        QVERIFY(host->isVisible());
        QCOMPARE(host->texts(), QStringList{QStringLiteral("Filled")});
        QVERIFY(frame.rect().contains(host->geometry()));
        QCOMPARE(host->geometry().center(), frame.rect().center());
        QVERIFY(host->geometry().height() < frame.height() / 2);
        host->showToast(QStringLiteral("Second"), 1);
        // The first fades out; the second still holds the layer.
        m_clock.advance(0);
        QTRY_COMPARE(host->texts(), QStringList{QStringLiteral("Second")});
        QVERIFY(host->isVisible());
        m_clock.advance(1'000);
        QTRY_VERIFY(!host->isVisible());
        // Lets paint events still waiting reach the filter before the region is judged.
        QCoreApplication::processEvents();
        // Two toasts stacked in the middle at most: the page's top and bottom never repainted.
        QVERIFY(!beneath.region.isEmpty());
        // The page is 300 high. Leaving out its top 80 and bottom 80 rows allows repaints in rows
        // 80 to 219, around the centre where the toasts stand.
        QVERIFY2(!beneath.region.intersects(QRect(0, 0, 400, 80)) &&
                     !beneath.region.intersects(QRect(0, 220, 400, 80)),
                 qPrintable(QStringLiteral("repainted beneath the toasts: %1 x %2")
                                .arg(beneath.region.boundingRect().width())
                                .arg(beneath.region.boundingRect().height())));
        paints = 0;
        page->repaint();
        QCOMPARE(paints, 0);
    }

    void windowEventsAreRelayed()
    {
        WindowManager &manager = m_windows;
        manager.ensureInitialized();
        FramelessWindow *window = manager.window();
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        WindowsEventManager events(manager);
        QList<WindowsEvent> seen;
        events.addListener([&](WindowsEvent e) { seen.append(e); }, QStringLiteral("view"));

        window->resize(800, 600);
        window->show();
        window->activateWindow();
        // The window system grants activation in its own time, so the test waits for it before
        // looking for the focus event.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(seen.contains(WindowsEvent::focus));

        seen.clear();
        window->showMaximized();
        // Looks for the event among those seen instead of comparing the whole list, because
        // maximizing may also bring others, such as a resize.
        QTRY_VERIFY(seen.contains(WindowsEvent::maximize));
        window->showNormal();
        QTRY_VERIFY(seen.contains(WindowsEvent::unmaximize));
        window->resize(900, 700);
        QTRY_VERIFY(seen.contains(WindowsEvent::resize));

        // A focus event that arrives after the focus moved on is not relayed.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        seen.clear();
        // Called directly to imitate a late event: the other window is active by now, so the relay
        // has to check the window's real state before it passes the focus on.
        events.onWindowFocus();
        QVERIFY(!seen.contains(WindowsEvent::focus));
        // Locals die in reverse order, so seen goes before events. The listener holds a reference
        // to seen and has to be removed first.
        events.removeListener(QStringLiteral("view"));
        window->hide();
    }

    void windowEventsStopWithTheirRelay()
    {
        WindowManager &manager = m_windows;
        manager.ensureInitialized();
        FramelessWindow *window = manager.window();
        // Declared outside the block, so that it can still be examined once the relay inside is
        // destroyed.
        QList<WindowsEvent> seen;
        {
            WindowsEventManager events(manager);
            events.addListener([&](WindowsEvent e) { seen.append(e); }, QStringLiteral("view"));
            window->show();
            window->resize(640, 480);
            QTRY_VERIFY(seen.contains(WindowsEvent::resize));
        }
        // A relay that is gone no longer listens to the window.
        seen.clear();
        // The window is still alive and shown, so this resize produces an event that a leftover
        // connection would record.
        window->resize(700, 500);
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        window->hide();
    }

    void eachSoundHasItsOwnPlayer()
    {
        const AudioPlayerUtils::PlayerFactory makeFake = [] {
            return std::make_unique<FakePlayer>();
        };
        FakePlayer::played.clear();
        AudioPlayerUtils::play(QStringLiteral("C:\\sounds\\order_filled.wav"), makeFake);
        // The same sound again right after the first: both must be played, neither dropped nor
        // merged.
        AudioPlayerUtils::play(QStringLiteral("C:\\sounds\\order_filled.wav"), makeFake);
        QCOMPARE(FakePlayer::played.size(), 2);
        QCOMPARE(FakePlayer::played.first(),
                 QUrl::fromLocalFile(QStringLiteral("C:/sounds/order_filled.wav")));
        // Done players go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A finished player is deleted later rather than inside its own signal, so the count
        // reaches 0 after the deferred deletions above have been sent.
        QCOMPARE(FakePlayer::alive, 0);
        // QFile writes a resource as ":/…", whereas a QUrl needs the qrc scheme; sourceUrl
        // converts the one into the other.
        QCOMPARE(AudioPlayerUtils::sourceUrl(QStringLiteral(":/assets/sounds/a.wav")),
                 QUrl(QStringLiteral("qrc:/assets/sounds/a.wav")));
        // A maker that makes no player: nothing plays, nothing breaks.
        AudioPlayerUtils::play(QStringLiteral("assets/sounds/order_placed_successfully.wav"),
                               [] { return std::unique_ptr<SoundPlayer>(); });
        QCOMPARE(FakePlayer::played.size(), 2);
    }

    // The two order sounds ship as resources (short 16-bit mono PCM), and the
    // real player is done with them also where no audio device exists.
    void orderSoundsShipAndFinish()
    {
        for (const char *name : {"order_placed_successfully.wav", "order_placed_failed.wav"}) {
            QFile file(QStringLiteral(":/assets/sounds/") + QLatin1String(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            // 44 bytes hold the header of a plain PCM WAVE file whose format block is followed
            // directly by the data block. The offsets read below depend on that layout.
            const QByteArray header = file.read(44);
            QCOMPARE(header.left(4), QByteArray("RIFF"));
            QCOMPARE(header.mid(8, 4), QByteArray("WAVE"));
            // The numbers in the header are little-endian on disk: channels at byte 22, sample
            // rate at 24, bits per sample at 34. The conversion gives the same values on a machine
            // of either byte order.
            QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 22), quint16(1));
            QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 24), quint32(44100));
            QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 34), quint16(16));
            // At 44,100 samples of 2 bytes a second, 64 KiB is about 0.74 seconds of sound.
            QVERIFY(file.size() < 64 * 1024);

            SoundEffectPlayer player;
            QSignalSpy finished(&player, &SoundPlayer::finished);
            player.play(AudioPlayerUtils::sourceUrl(QStringLiteral("assets/sounds/") + QLatin1String(name)));
            // wait() counts signals that arrive after it starts, so finished() has to come from
            // the event loop and not from within play(). Without an audio device it must still
            // arrive within the 5 seconds.
            QVERIFY(finished.wait(5000));
        }
    }
};

// Creates the application object and runs the slots in the order they are declared. The include
// after it brings in the generated meta-object code, which a Q_OBJECT class defined in a .cpp file
// needs.
QTEST_MAIN(TestDesktopUtils)
#include "tst_desktop_utils.moc"
