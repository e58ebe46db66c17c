// Sign-in with a large symbol dictionary: the program starts as main() does
// (offscreen unless a platform is given), the simulated broker serves a
// dictionary of 10,000 symbols (or the given count) from a thread of its
// own, and the sign-in page is filled in and its button clicked as a trader
// does. Reports the time from the click to the main window, to the market
// watch's first rows, to the first quote of a listed symbol and to the first paint
// of the list after it (prices on screen), with the UI thread's longest task
// and the tasks over 8 ms meanwhile, the simulated broker thread's CPU
// time and the memory. Run a Release build:
//   ZENDRA_BUILD_TYPE=Release ZENDRA_BUILD_DIR=$PWD/build-bench bash scripts/build --target bench_sign_in
//   build-bench/bench/bench_sign_in [symbols] [--one-slice]
// "--one-slice" lists the dictionary in one task, as before it was sliced (a
// comparison within one build). Preferences, records and logs go to a
// temporary folder.
#include "business/shell/session_context.h"
#include "support/screen_session.h"
#include "support/test_env.h"
#include "ui_probe.h"

#include "app/zendra_application.h"
#include "bridge/mds/quote_hub.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/ui/market_watch_list_view.h"
#include "business/trade/symbol_map.h"
#include "business/trade/trade_list_view_model.h"
#include "startup/app_entry.h"
#include "ui_kit/helpers/window_manager.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <limits>

namespace {

// The moments of one sign-in, in ns of the monotonic clock.
struct Moments
{
    qint64 click = 0;
    qint64 mainWindow = 0;
    qint64 listed = 0;
    qint64 firstQuote = 0;
    qint64 pricesPainted = 0;
};

// Notes the first paint of the list's viewport after the first quote.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *viewport, Moments &moments)
        : QObject(viewport)
        , m_moments(moments)
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_moments.firstQuote > 0 && m_moments.pricesPainted == 0 &&
            !m_queued) {
            // Noted once the paint is done: the next queued call runs after it.
            m_queued = true;
            QMetaObject::invokeMethod(
                this, [this] { m_moments.pricesPainted = UiProbeClock::monotonicNs(); },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    Moments &m_moments;
    bool m_queued = false;
};

// The CPU time the calling thread has used, in ns.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The broker thread's CPU time so far (asked on that thread).
qint64 brokerCpuNs(QObject *brokerHome)
{
    qint64 ns = 0;
    QMetaObject::invokeMethod(
        brokerHome, [&ns] { ns = threadCpuNs(); }, Qt::BlockingQueuedConnection);
    return ns;
}

double msBetween(qint64 from, qint64 to)
{
    return from > 0 && to > 0 ? double(to - from) / 1e6 : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    IsolatedTestEnvironment environment;
    AppEntry::prepareProcess();
    ProbedApplication<ZendraApplication> app(argc, argv);
    QStringList arguments = app.arguments();
    if (arguments.removeAll(QStringLiteral("--one-slice")) > 0) {
        TradeListViewModel::setSliceSymbolsForTest(std::numeric_limits<int>::max());
    }
    const int symbolCount = std::max(10, arguments.value(1, QStringLiteral("10000")).toInt());
    std::printf("machine load average at start: %.1f\n", UiProbeClock::loadAverage());

    // The broker on its own thread, so its work is not the terminal's.
    SimScenario scenario = SimScenario::demo();
    scenario.fillSymbols(symbolCount);
    QThread brokerThread;
    brokerThread.start();
    auto *brokerHome = new QObject;
    brokerHome->moveToThread(&brokerThread);
    SimBroker *sim = nullptr;
    TestCa::trustInDefaultConfiguration();
    bool started = false;
    QMetaObject::invokeMethod(
        brokerHome,
        [&] {
            sim = new SimBroker(scenario);
            started = sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey());
        },
        Qt::BlockingQueuedConnection);
    if (!started) {
        std::fprintf(stderr, "the simulated broker did not start\n");
        return 1;
    }
    MasterKeyStore::setBackends(
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 's')),
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
    const QString host = sim->host();

    WindowManager windows;
    SessionContext context;
    AppEntry::start(context, windows, {});

    Moments moments;
    context.quotes.on(QStringLiteral("bench_sign_in"), &app, [&moments, &context](const MarketData &quote) {
        if (moments.click > 0 && moments.firstQuote == 0 && quote.symbol &&
            context.symbols->contains(quote.symbol->sym)) {
            moments.firstQuote = UiProbeClock::monotonicNs();
        }
    });
    QPointer<MarketWatchListView> list;
    bool signedIn = false;
    int exitCode = 0;
    const qint64 launched = UiProbeClock::monotonicNs();
    double rssAtClick = 0;
    qint64 brokerCpuAtClick = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const qint64 now = UiProbeClock::monotonicNs();
        if (!signedIn) {
            auto *page = qobject_cast<SignInPage *>(ZendraApp::current()->navigator()->currentPage());
            if (!page || !page->isVisible()) {
                return;
            }
            ScreenSession::type(page->nameField(), QStringLiteral("10001"));
            ScreenSession::type(page->pwdField(), QStringLiteral("SimDemo#1"));
            ScreenSession::type(page->hostField(), host);
            signedIn = true;
            rssAtClick = UiProbeClock::statusMegabytes("VmRSS");
            brokerCpuAtClick = brokerCpuNs(brokerHome);
            UiProbe::instance().startQuiet();
            moments.click = UiProbeClock::monotonicNs();
            QTest::mouseClick(page->signInButton(), Qt::LeftButton);
            return;
        }
        if (!list) {
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *found = qobject_cast<MarketWatchListView *>(widget); found && found->isVisible()) {
                    list = found;
                    moments.mainWindow = now;
                    new PaintWatch(found->viewport(), moments);
                    break;
                }
            }
        }
        if (list && moments.listed == 0 && list->rowsModel()->rowCount() > 0) {
            moments.listed = now;
        }
        const bool done = moments.pricesPainted > 0;
        if (done || now - launched > 90'000'000'000) {
            poll.stop();
            UiProbe &probe = UiProbe::instance();
            probe.stop();
            if (!done) {
                std::fprintf(stderr, "no prices on screen within 90 s\n");
                exitCode = 1;
            }
            std::printf("sign-in with %d symbols (machine load average %.1f)\n", symbolCount,
                        UiProbeClock::loadAverage());
            std::printf(
                "from the click: main window %.0f ms, first quote of a listed symbol %.0f ms, prices "
                "painted %.0f ms, rows listed %.0f ms (%d rows with tabs, %lld symbols known)\n",
                msBetween(moments.click, moments.mainWindow), msBetween(moments.click, moments.firstQuote),
                msBetween(moments.click, moments.pricesPainted), msBetween(moments.click, moments.listed),
                list ? list->rowsModel()->rowCount() : 0, static_cast<long long>(context.symbols->size()));
            std::printf("UI thread meanwhile: CPU %.0f ms, longest task %.2f ms (%s), %lld tasks over 8 ms\n",
                        probe.cpuSeconds() * 1e3, probe.longestTaskMs(), qPrintable(probe.longestTask()),
                        static_cast<long long>(probe.longTasks()));
            std::printf("simulated broker's thread meanwhile: CPU %.0f ms\n",
                        double(brokerCpuNs(brokerHome) - brokerCpuAtClick) / 1e6);
            std::printf("memory: resident set %.1f MB (%.1f MB at the click), peak %.1f MB\n",
                        UiProbeClock::statusMegabytes("VmRSS"), rssAtClick,
                        UiProbeClock::statusMegabytes("VmHWM"));
            std::fflush(stdout);
            windows.close();
        }
    });
    poll.start(2);
    const int loopCode = app.exec();
    AppEntry::shutDown(windows);
    QMetaObject::invokeMethod(
        brokerHome, [&] { delete sim; }, Qt::BlockingQueuedConnection);
    delete brokerHome;
    brokerThread.quit();
    brokerThread.wait();
    return exitCode != 0 ? exitCode : loopCode;
}
