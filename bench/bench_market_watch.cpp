// The market watch under load: a dictionary of 1,000 (or more) symbols is
// listed by the market watch's lists and the market-watch panel (offscreen,
// 400 x 1000), then 10,000 quotes a second for 10 s arrive over a real
// loopback TLS WebSocket (the feeding server runs on a thread of its own), are
// decoded, parsed and dispatched by the trading-server client, handed to the
// quote hub as the application's message handler does, applied to the symbol
// models and shown by the panel; at the end the list is scrolled from top to
// bottom. Reports the time to list the dictionary, the UI thread's busy
// fraction (its CPU time over the wall time), the event loop's latency
// (a 2 ms probe timer), the longest single task of the UI thread, what the
// list repainted and laid out, each scroll step's time and the memory.
// Run a Release build:
//   ZENDRA_BUILD_TYPE=Release ZENDRA_BUILD_DIR=$PWD/build-bench bash scripts/build --target
//   bench_market_watch; build-bench/bench/bench_market_watch [seconds] [quotes per second] [symbols]
//   [--census] [--no-probe]
// --census lists the timers that fired and the widgets that painted during the load.
// --no-probe runs the quotes without the 2 ms probe timer, whose own events would
// be most of the thread's tasks at a low quote rate: the busy fraction is then
// the terminal's own work (the event-loop latency is not measured).
#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/session_context.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_fakes.h"
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "null_biz_msg_handler.h"
#include "quote_corpus.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_probe.h"

#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/quote_hub.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/ui/market_watch_list_view.h"
#include "business/market_watch/ui/market_watch_page.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_registration.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <qcoro/qcorotask.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTickMs = 10;
// One notch of a mouse wheel: three rows.
constexpr int kScrollStep = 3 * 38;

class HubHandler : public NullBizMsgHandler
{
public:
    explicit HubHandler(QuoteHub &hub)
        : m_hub(hub)
    {}

    void onMarketData(const MarketData &data) override { m_hub.post(data); }

private:
    QuoteHub &m_hub;
};

// Counts what the list's view asks the rows' painter: a size per row and
// layout, a paint per painted row.
class CountingDelegate : public QAbstractItemDelegate
{
public:
    explicit CountingDelegate(QAbstractItemDelegate *inner, QObject *parent)
        : QAbstractItemDelegate(parent)
        , m_inner(inner)
    {}
    qint64 sizeHints = 0;
    qint64 paints = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++const_cast<CountingDelegate *>(this)->paints;
        m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++const_cast<CountingDelegate *>(this)->sizeHints;
        return m_inner->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate *m_inner;
};

// The paints of the list's viewport: how many covered all of it.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *viewport)
        : QObject(viewport)
        , m_viewport(viewport)
    {
        viewport->installEventFilter(this);
    }
    qint64 paints = 0;
    qint64 wholeViewport = 0;
    qint64 paintedPixels = 0;
    qint64 lastPaintNs = 0;

    void reset() { paints = wholeViewport = paintedPixels = 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint) {
            const QRegion region = static_cast<QPaintEvent *>(event)->region();
            ++paints;
            // QRegion::contains(QRect) only tells an overlap.
            if (QRegion(m_viewport->rect()).subtracted(region).isEmpty()) {
                ++wholeViewport;
            }
            for (const QRect &rect : region) {
                paintedPixels += qint64(rect.width()) * rect.height();
            }
            lastPaintNs = UiProbeClock::monotonicNs();
        }
        return false;
    }

private:
    QWidget *m_viewport;
};

// The trading server's side: sends the frames in even portions every 10 ms.
class PacedFeed : public QObject
{
public:
    std::atomic<qint64> sent{0};

    quint16 listen()
    {
        m_server = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::SecureMode, this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(TestCa::instance().serverCertificate());
        config.setPrivateKey(TestCa::instance().serverKey());
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(config);
        QObject::connect(m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                m_socket = socket;
            }
        });
        return m_server->listen(QHostAddress::LocalHost) ? m_server->serverPort() : 0;
    }

    void start(QStringList frames, int perTick, int ticks)
    {
        m_frames = std::move(frames);
        m_perTick = perTick;
        m_ticksLeft = ticks;
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer->start(kTickMs);
    }

    void stop()
    {
        if (m_timer) {
            m_timer->stop();
        }
    }

private:
    void tick()
    {
        if (!m_socket || m_ticksLeft-- <= 0) {
            m_timer->stop();
            return;
        }
        for (int i = 0; i < m_perTick; ++i) {
            m_socket->sendTextMessage(m_frames.at(m_next));
            m_next = (m_next + 1) % int(m_frames.size());
        }
        m_socket->flush();
        sent += m_perTick;
    }

    QWebSocketServer *m_server = nullptr;
    QWebSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    QStringList m_frames;
    int m_perTick = 0;
    int m_ticksLeft = 0;
    int m_next = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    IsolatedTestEnvironment environment;
    ProbedApplication<QApplication> app(argc, argv);
    QStringList numbers;
    bool census = false;
    bool probeTimer = true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--census") {
            census = true;
        } else if (QByteArray(argv[i]) == "--no-probe") {
            probeTimer = false;
        } else {
            numbers << QString::fromLocal8Bit(argv[i]);
        }
    }
    const int seconds = std::max(1, numbers.value(0, QStringLiteral("10")).toInt());
    const int rate = std::max(100, numbers.value(1, QStringLiteral("10000")).toInt());
    const int symbolCount = std::max(10, numbers.value(2, QStringLiteral("1000")).toInt());
    TestCa::trustInDefaultConfiguration();
    CurrentTheme::instance().show(true);
    std::printf("machine load average at start: %.1f\n", UiProbeClock::loadAverage());

    // The feeding server.
    QThread feedThread;
    feedThread.start();
    auto *feed = new PacedFeed;
    feed->moveToThread(&feedThread);
    quint16 port = 0;
    QMetaObject::invokeMethod(
        feed, [&] { port = feed->listen(); }, Qt::BlockingQueuedConnection);
    if (!port) {
        std::fprintf(stderr, "the feed cannot listen\n");
        return 1;
    }

    // The preferences store (never opened: defaults only) and the signed-in
    // state kept in it.
    SpUtils store;
    Session session(store);
    // The HTTP client of the back office and the client's REST posts (none go out here).
    HttpUtils http{session};
    // The holder of a trading-server client; the lists read the bench's own
    // client through a fake port instead.
    BusinessManager business;
    // The market watch's tabs and symbol lists, outliving the session's view models.
    TradeManager trades{TradeClientPort::over(business, session), http, session, store};
    // Whether the program is in the foreground, for the depth views of the opened rows.
    AppStateUtils appState;
    // The run's configuration and the account's preferences the views read.
    AppConfigs configs;
    SettingsDataManager accountSettings(configs, session);
    // The session the market watch is handed; its quote hub is the one the client posts to.
    SessionContext context;
    context.trades = &trades;
    context.appState = &appState;
    context.http = &http;
    context.configs = &configs;
    context.session = &session;
    context.preferencesStore = &store;
    context.accountSettings = &accountSettings;
    // The trading-server client with the application's quote path behind it.
    ZendraClientBiz::Options options;
    options.bizMsgHandler = std::make_shared<HubHandler>(context.quotes);
    options.serverVersion = 0;
    options.host = QStringLiteral("localhost:") + QString::number(port);
    options.httpPoster = std::make_shared<HttpUtilsMds>(http);
    auto client = std::make_unique<ZendraClientBiz>(std::move(options));
    client->api()->loginInfo.tok = QStringLiteral("bench");
    if (!QCoro::waitFor(client->comm()->connect()).success) {
        std::fprintf(stderr, "the client cannot connect\n");
        return 1;
    }
    const QStringList names = QuoteCorpus::symbolNames(false, symbolCount);
    const QByteArray dictionary = QuoteCorpus::symbolList(false, names);
    const qint64 parseCpu = UiProbeClock::threadCpuNs();
    const qint64 parseWall = UiProbeClock::monotonicNs();
    client->basicBiz()->onWebsocketData(dictionary);
    // A long list is read on a worker thread; the CPU figure is the UI thread's share.
    while (client->basicBiz()->readingInBackground()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    std::printf("dictionary of %d symbols parsed in %.1f ms (UI thread CPU %.1f ms)\n", symbolCount,
                double(UiProbeClock::monotonicNs() - parseWall) / 1e6,
                double(UiProbeClock::threadCpuNs() - parseCpu) / 1e6);
    const QList<SymbolPtr> symbols = client->symDict()->allSymbols();

    // The market watch: its lists over the dictionary, the panel on screen.
    session.isNewLoginProcess = true;
    auto tradePort = std::make_shared<FakeTradeClientPort>();
    tradePort->symbols = symbols;
    trades.setClientPort(tradePort);
    TradeRegistration::install(context, business, trades);
    auto page = std::make_unique<MarketWatchPage>(context);
    page->resize(400, 1000);
    page->show();
    MarketWatchListView *list = page->listPage()->list();
    auto *delegate = new CountingDelegate(list->itemDelegate(), list);
    list->setItemDelegate(delegate);
    auto *paints = new PaintCounter(list->viewport());
    QCoreApplication::processEvents();

    // ---- listing the dictionary ----------------------------------------------------------
    UiProbe &probe = UiProbe::instance();
    const double rssBefore = UiProbeClock::statusMegabytes("VmRSS");
    probe.start();
    const qint64 fired = UiProbeClock::monotonicNs();
    context.serverEvents.fire(symbols);
    qint64 listedNs = 0;
    while (UiProbeClock::monotonicNs() - fired < 30'000'000'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (list->rowsModel()->rowCount() >= symbolCount && paints->lastPaintNs > fired) {
            listedNs = paints->lastPaintNs - fired;
            break;
        }
    }
    probe.stop();
    const int rows = list->rowsModel()->rowCount();
    std::printf("market watch: %d symbols, %d rows with tabs\n", symbolCount, rows);
    std::printf(
        "listed and painted %.1f ms after the dictionary (UI thread CPU %.1f ms); longest task meanwhile "
        "%.2f ms (%s)\n",
        double(listedNs) / 1e6, probe.cpuSeconds() * 1e3, probe.longestTaskMs(),
        qPrintable(probe.longestTask()));
    std::printf("memory: resident set %.1f MB (%.1f MB before the dictionary), peak %.1f MB\n",
                UiProbeClock::statusMegabytes("VmRSS"), rssBefore, UiProbeClock::statusMegabytes("VmHWM"));

    // Let the listing's after-work settle before the load.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    // ---- quotes --------------------------------------------------------------------------
    QStringList frames;
    for (const QByteArray &frame :
         QuoteCorpus::quoteFrames(false, false, std::max(20000, 2 * symbolCount), names)) {
        frames << QString::fromUtf8(frame);
    }
    qint64 repaintSignals = 0;
    QObject::connect(list->rowsModel(), &QAbstractItemModel::dataChanged, &app, [&] { ++repaintSignals; });
    paints->reset();
    delegate->sizeHints = delegate->paints = 0;
    const qint64 postedBefore = context.quotes.postedCount();
    const int perTick = std::max(1, rate * kTickMs / 1000);
    const int ticks = seconds * 1000 / kTickMs;
    QMetaObject::invokeMethod(feed, [feed, frames, perTick, ticks] { feed->start(frames, perTick, ticks); });
    if (probeTimer) {
        probe.start(census);
    } else {
        probe.startQuiet(census);
    }
    QTimer::singleShot(seconds * 1000, &app, [&app] { app.quit(); });
    app.exec();
    probe.stop();
    const qint64 posted = context.quotes.postedCount() - postedBefore;
    std::printf("%d s at %d quotes/s (machine load average %.1f)%s\n", seconds, rate,
                UiProbeClock::loadAverage(), probeTimer ? "" : ", no probe timer");
    std::printf("quotes sent by the server: %lld, reached the quote hub: %lld\n",
                static_cast<long long>(feed->sent.load()), static_cast<long long>(posted));
    probe.printLatency();
    const double viewportPixels = double(list->viewport()->width()) * list->viewport()->height();
    std::printf(
        "list: %lld repaint notices, %lld paints (%lld of the whole viewport, %.1f viewports of pixels), "
        "%lld rows painted, %lld row sizes asked (%.1f layouts of all rows)\n",
        static_cast<long long>(repaintSignals), static_cast<long long>(paints->paints),
        static_cast<long long>(paints->wholeViewport), double(paints->paintedPixels) / viewportPixels,
        static_cast<long long>(delegate->paints), static_cast<long long>(delegate->sizeHints),
        double(delegate->sizeHints) / std::max(1, rows));
    if (census) {
        probe.printCensus();
    }

    // ---- scrolling -----------------------------------------------------------------------
    QMetaObject::invokeMethod(
        feed, [feed] { feed->stop(); }, Qt::BlockingQueuedConnection);
    QScrollBar *bar = list->verticalScrollBar();
    QList<qint64> steps;
    probe.start();
    for (int value = 0; value <= bar->maximum(); value += kScrollStep) {
        const qint64 from = UiProbeClock::monotonicNs();
        bar->setValue(value);
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        steps.append(UiProbeClock::monotonicNs() - from);
    }
    probe.stop();
    std::sort(steps.begin(), steps.end());
    const auto stepMs = [&steps](double fraction) {
        return steps.isEmpty() ? 0.0 : double(steps.at(qsizetype(fraction * double(steps.size() - 1)))) / 1e6;
    };
    std::printf("scrolled top to bottom in %lld steps of three rows: worst step %.2f ms, p99 %.2f ms, median "
                "%.2f ms\n",
                static_cast<long long>(steps.size()), stepMs(1.0), stepMs(0.99), stepMs(0.5));
    std::printf("memory at the end: resident set %.1f MB, peak %.1f MB\n",
                UiProbeClock::statusMegabytes("VmRSS"), UiProbeClock::statusMegabytes("VmHWM"));
    std::fflush(stdout);

    page.reset();
    client->stop();
    client.reset();
    QMetaObject::invokeMethod(
        feed, [feed] { delete feed; }, Qt::BlockingQueuedConnection);
    feedThread.quit();
    feedThread.wait();
    return 0;
}
