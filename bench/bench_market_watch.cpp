// The market watch under load: 1,000 symbols and 10,000 quotes a second for
// 10 s arrive over a real loopback TLS WebSocket (the feeding server runs on a
// thread of its own), are decoded, parsed and dispatched by the trading-server
// client, handed to the quote hub as the application's message handler does,
// applied to the symbol models by the market watch's lists, and shown by the
// market-watch panel (offscreen, 400 x 1000). Reports the UI thread's busy
// fraction (its CPU time over the wall time) and the event loop's latency,
// measured by a 2 ms probe timer. Run a Release build:
//   ZENDRA_BUILD_TYPE=Release ZENDRA_BUILD_DIR=$PWD/build-bench bash scripts/build --target
//   bench_market_watch; build-bench/bench/bench_market_watch [seconds] [quotes per second]
#include "business/trade/trade_fakes.h"
#include "null_biz_msg_handler.h"
#include "quote_corpus.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include "business/market_watch/market_watch_list_view.h"
#include "business/market_watch/market_watch_page.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/trade/data_manager/trade_manager.h"
#include "business/trade/trade_registration.h"
#include "common/mds/business_event_bus.h"
#include "common/mds/quote_hub.h"
#include "common/storage/session.h"
#include "res/current_theme.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QApplication>
#include <QElapsedTimer>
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

constexpr int kSymbols = 1000;
constexpr int kTickMs = 10;
constexpr int kProbeMs = 2;

class HubHandler : public NullBizMsgHandler
{
public:
    void onMarketData(const MarketData &data) override { QuoteHub::instance().post(data); }
};

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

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
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int rate = argc > 2 ? std::max(100, atoi(argv[2])) : 10000;
    TestCa::trustInDefaultConfiguration();
    CurrentTheme::instance().show(true);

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

    // The trading-server client with the application's quote path behind it.
    ZendraClientBiz::Options options;
    options.bizMsgHandler = std::make_shared<HubHandler>();
    options.serverVersion = 0;
    options.host = QStringLiteral("localhost:") + QString::number(port);
    ZendraClientBiz client(std::move(options));
    client.api()->loginInfo.tok = QStringLiteral("bench");
    if (!QCoro::waitFor(client.comm()->connect()).success) {
        std::fprintf(stderr, "the client cannot connect\n");
        return 1;
    }
    const QStringList names = QuoteCorpus::symbolNames(false, kSymbols);
    client.basicBiz()->onWebsocketData(QuoteCorpus::symbolList(false, names));
    const QList<SymbolPtr> symbols = client.symDict()->allSymbols();

    // The market watch: its lists over the dictionary, the panel on screen.
    Session::instance().isNewLoginProcess = true;
    auto port_ = std::make_shared<FakeTradeClientPort>();
    port_->symbols = symbols;
    TradeManager::instance().setClientPort(port_);
    TradeRegistration::install();
    MarketWatchPage page;
    page.resize(400, 1000);
    page.show();
    businessEventBus().fire(symbols);
    MarketWatchListView *list = page.listPage()->list();
    QElapsedTimer waited;
    waited.start();
    while (list->rowsModel()->rowCount() < kSymbols && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const int rows = list->rowsModel()->rowCount();

    QStringList frames;
    for (const QByteArray &frame : QuoteCorpus::quoteFrames(false, false, 20000, names)) {
        frames << QString::fromUtf8(frame);
    }

    // Repaints of the list's rows, counted by the rows the model reported.
    qint64 repaintSignals = 0;
    QObject::connect(list->rowsModel(), &QAbstractItemModel::dataChanged, &app, [&] { ++repaintSignals; });

    // The probe: how late a 2 ms timer fires.
    QElapsedTimer clock;
    clock.start();
    qint64 expected = 0;
    qint64 worstLateNs = 0;
    QList<qint64> lates;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 late = std::max<qint64>(0, now - expected);
        worstLateNs = std::max(worstLateNs, late);
        lates << late;
        expected = now + qint64(kProbeMs) * 1'000'000;
    });

    const qint64 postedBefore = QuoteHub::instance().postedCount();
    const int perTick = rate * kTickMs / 1000;
    const int ticks = seconds * 1000 / kTickMs;
    QMetaObject::invokeMethod(feed, [feed, frames, perTick, ticks] { feed->start(frames, perTick, ticks); });
    const qint64 cpuStart = threadCpuNs();
    const qint64 wallStart = clock.nsecsElapsed();
    expected = wallStart + qint64(kProbeMs) * 1'000'000;
    probe.start(kProbeMs);
    QTimer::singleShot(seconds * 1000, &app, [&app] { app.quit(); });
    app.exec();
    probe.stop();
    const qint64 wall = clock.nsecsElapsed() - wallStart;
    const qint64 cpu = threadCpuNs() - cpuStart;
    const qint64 posted = QuoteHub::instance().postedCount() - postedBefore;

    std::sort(lates.begin(), lates.end());
    const auto percentile = [&lates](double p) {
        return lates.isEmpty() ? 0.0 : double(lates.at(qsizetype(p * double(lates.size() - 1)))) / 1e6;
    };
    std::printf("market watch: %d symbol rows (%d rows with tabs), %d s at %d quotes/s\n", kSymbols, rows,
                seconds, rate);
    std::printf(
        "quotes sent by the server: %lld, reached the quote hub: %lld, repaint notices of the list: %lld\n",
        static_cast<long long>(feed->sent.load()), static_cast<long long>(posted),
        static_cast<long long>(repaintSignals));
    std::printf("UI thread busy: %.1f %% (CPU %.2f s of %.2f s)\n", 100.0 * double(cpu) / double(wall),
                double(cpu) / 1e9, double(wall) / 1e9);
    std::printf("event-loop latency (2 ms probe): worst %.2f ms, p99 %.2f ms, median %.2f ms\n",
                double(worstLateNs) / 1e6, percentile(0.99), percentile(0.5));

    client.stop();
    QMetaObject::invokeMethod(
        feed, [feed] { delete feed; }, Qt::BlockingQueuedConnection);
    feedThread.quit();
    feedThread.wait();
    return 0;
}
