// The whole quote path of a session: frames of 1,000 symbols arrive over a
// real loopback TLS WebSocket, are decoded by the transport, parsed and
// dispatched, acknowledged, handed by the application's message handler to
// the quote hub (as the application's message handler does), and delivered
// to a listener; next to a bare simdjson parse
// (for gzip frames: inflate and parse) of the same frames in the same run.
// Items per second are quotes, so the rates compare directly. The feeding
// server runs on a thread of its own. Run a Release build:
//   ZENDRA_BUILD_TYPE=Release ZENDRA_BUILD_DIR=$PWD/build-bench bash scripts/build --target
//   bench_quote_session build-bench/bench/bench_quote_session --benchmark_min_time=1
// The share of the whole path is the "share" counters: a round of the raw
// reference runs after every round of the session, and share(wall) and
// share(cpu) are the reference's time over the session's (the client thread's
// CPU time for the latter). rawParse beside it gives the reference's own rate.
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "null_biz_msg_handler.h"
#include "quote_corpus.h"
#include "raw_parse.h"
#include "support/test_ca.h"

#include "bridge/mds/quote_hub.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/ws_channel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <simdjson.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// The application's message handler hands every quote to the quote hub and nothing else on this path.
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

constexpr int kSymbols = 1000;
constexpr int kQuotes = 20000;
constexpr int kBatch = 10;
// The last frame of a round: a quote of the first symbol at this bid tells the listener the round is over.
constexpr double kEndBid = 9.87654;

enum Shape { L1Native, L1Mt, L1NativeBatch, L1MtBatch, L2Native, L2Mt, L1NativeGzipBatch, L1MtGzipBatch };

struct Corpus
{
    bool mt = false;
    bool binary = false;
    QStringList names;
    QList<QByteArray> texts;  // what the raw parse reads
    QList<QByteArray> frames; // the frames' payloads
    QByteArray wire;          // a round's frames as the server writes them
};

// One unmasked server frame, FIN set.
QByteArray serverFrame(bool binary, const QByteArray &payload)
{
    QByteArray frame;
    frame += char(0x80 | (binary ? 0x2 : 0x1));
    const qsizetype size = payload.size();
    if (size < 126) {
        frame += char(size);
    } else if (size < 65536) {
        frame += char(126);
        frame += char(size >> 8);
        frame += char(size & 0xFF);
    } else {
        frame += char(127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame += char((quint64(size) >> shift) & 0xFF);
        }
    }
    return frame + payload;
}

QByteArray endQuote(bool mt, const QString &sym)
{
    const QByteArray time = mt ? "1704164645" : "\"20240102-03:04:05.123\"";
    return "{\"MT\":\"Q\",\"lastMsg\":true,\"Q\":{\"s\":\"" + sym.toUtf8() +
           "\",\"b\":9.87654,\"a\":9.87666,\"t\":" + time + "}}";
}

Corpus corpus(Shape shape)
{
    Corpus c;
    c.mt = shape == L1Mt || shape == L1MtBatch || shape == L2Mt || shape == L1MtGzipBatch;
    c.names = QuoteCorpus::symbolNames(c.mt, kSymbols);
    const bool depth = shape == L2Native || shape == L2Mt;
    QList<QByteArray> frames = QuoteCorpus::quoteFrames(c.mt, depth, kQuotes - 1, c.names);
    frames << endQuote(c.mt, c.names.first());
    if (shape == L1NativeBatch || shape == L1MtBatch || shape == L1NativeGzipBatch ||
        shape == L1MtGzipBatch) {
        frames = QuoteCorpus::batched(frames, kBatch);
    }
    c.texts = frames;
    if (shape == L1NativeGzipBatch || shape == L1MtGzipBatch) {
        c.binary = true;
        for (QByteArray &frame : frames) {
            frame = QuoteCorpus::gzip(frame);
        }
    }
    for (const QByteArray &frame : std::as_const(frames)) {
        c.wire += serverFrame(c.binary, frame);
    }
    c.frames = frames;
    return c;
}

// The trading server's side, as cheap as a server can be so that it never
// holds the client back: the TLS WebSocket handshake by hand, then every round
// is written as one block of frames encoded before the run. It counts the
// client's acknowledgements. Lives on its own thread.
class FeedServer : public QTcpServer
{
public:
    std::atomic<qint64> acks{0};

    quint16 listen() { return QTcpServer::listen(QHostAddress::LocalHost) ? serverPort() : 0; }

    void send(const Corpus *c)
    {
        if (!m_socket || !m_open) {
            return;
        }
        // Streamed as a server streams: the client reads the first frames while later ones are encrypted.
        constexpr qsizetype kChunk = 64 * 1024;
        for (qsizetype pos = 0; pos < c->wire.size(); pos += kChunk) {
            m_socket->write(c->wire.constData() + pos, qMin(kChunk, c->wire.size() - pos));
            m_socket->flush();
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(TestCa::instance().serverCertificate());
        socket->setPrivateKey(TestCa::instance().serverKey());
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket = socket;
        m_open = false;
        m_in.clear();
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        socket->startServerEncryption();
    }

private:
    void onReadyRead(QSslSocket *socket)
    {
        m_in += socket->readAll();
        if (!m_open) {
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            QByteArray key;
            for (const QByteArray &line : m_in.left(end).split('\n')) {
                if (line.toLower().startsWith("sec-websocket-key:")) {
                    key = line.mid(18).trimmed();
                }
            }
            const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                               QCryptographicHash::Sha1)
                                          .toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: " +
                          accept + "\r\n\r\n");
            m_in.remove(0, end + 4);
            m_open = true;
        }
        // The client's frames are masked and short: count the acknowledgements.
        static const QByteArray ack = "{\"MT\":\"Ack\"}";
        qsizetype pos = 0;
        while (m_in.size() - pos >= 6) {
            const auto *p = reinterpret_cast<const uchar *>(m_in.constData() + pos);
            qsizetype length = p[1] & 0x7F;
            qsizetype header = 6;
            if (length == 126) {
                if (m_in.size() - pos < 8) {
                    break;
                }
                length = (p[2] << 8) | p[3];
                header = 8;
            } else if (length == 127) {
                break; // never sent by the client here
            }
            if (m_in.size() - pos < header + length) {
                break;
            }
            if (length == ack.size()) {
                const uchar *mask = p + header - 4;
                bool same = true;
                for (qsizetype i = 0; i < length && same; ++i) {
                    same = char(p[header + i] ^ mask[i & 3]) == ack[i];
                }
                acks += same ? 1 : 0;
            }
            pos += header + length;
        }
        m_in.remove(0, pos);
    }

    QSslSocket *m_socket = nullptr;
    bool m_open = false;
    QByteArray m_in;
};

struct Feed
{
    QThread thread;
    FeedServer *server = nullptr;
    quint16 port = 0;

    Feed()
    {
        thread.start();
        server = new FeedServer;
        server->moveToThread(&thread);
        QMetaObject::invokeMethod(
            server, [this] { port = server->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~Feed()
    {
        QMetaObject::invokeMethod(
            server, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

// Wall-clock and this thread's CPU time, summed over the rounds it was started and stopped for.
struct RoundClock
{
    double wallSeconds = 0;
    double cpuSeconds = 0;

    static double threadCpu()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
    void start()
    {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = threadCpu();
    }
    void stop()
    {
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
        cpuSeconds += threadCpu() - m_cpu;
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0;
};

// The benchmark's rounds: each has the feed send the corpus and runs the
// event loop until `loop` is quit (the round arrived), then runs one round of
// the raw reference; the path's time and the reference's are kept apart, and
// both meet the same load of the machine.
void alternateRounds(benchmark::State &state, Feed &feed, const Corpus &c, QEventLoop &loop, QTimer &watchdog,
                     RoundClock &pathClock, RoundClock &rawClock,
                     const std::function<void()> &beforeRound = {})
{
    RawParse::Round raw(c.binary ? c.frames : c.texts, c.binary);
    for (auto _ : state) {
        if (beforeRound) {
            beforeRound();
        }
        pathClock.start();
        QMetaObject::invokeMethod(feed.server, [server = feed.server, corpus = &c] { server->send(corpus); });
        watchdog.start(60000);
        if (loop.exec() != 0) {
            state.SkipWithError("the round did not arrive");
            break;
        }
        pathClock.stop();
        state.PauseTiming();
        rawClock.start();
        if (!raw.run()) {
            state.SkipWithError("the raw reference failed");
        }
        rawClock.stop();
        state.ResumeTiming();
    }
}

void sessionPath(benchmark::State &state)
{
    const Corpus c = corpus(Shape(state.range(0)));
    const int ackDelay = int(state.range(1));
    Feed feed;
    if (!feed.port) {
        state.SkipWithError("the feed cannot listen");
        return;
    }

    QuoteHub hub;
    // The client's REST posts go through it (none go out here).
    HttpUtils http;
    ZendraClientBiz::Options options;
    options.bizMsgHandler = std::make_shared<HubHandler>(hub);
    options.httpPoster = std::make_shared<HttpUtilsMds>(http);
    options.serverVersion = c.mt ? 5 : 0;
    options.ackDelayMs = ackDelay;
    options.host = QStringLiteral("localhost:") + QString::number(feed.port);
    ZendraClientBiz client(std::move(options));
    client.api()->loginInfo.tok = QStringLiteral("bench");
    if (!QCoro::waitFor(client.comm()->connect()).success) {
        state.SkipWithError("the client cannot connect");
        return;
    }
    client.basicBiz()->onWebsocketData(QuoteCorpus::symbolList(c.mt, c.names));
    while (client.basicBiz()->readingInBackground()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    client.comm()->supportsGZip = true;
    const SymbolPtr endSymbol = client.symDict()->findSymByName(c.names.first());

    QEventLoop loop;
    qint64 deliveries = 0;
    hub.on(QStringLiteral("bench"), nullptr, [&](const MarketData &data) {
        ++deliveries;
        if (data.symbol == endSymbol && !data.bids.isEmpty() && data.bids.first().p == kEndBid) {
            loop.quit();
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });

    RoundClock sessionClock;
    RoundClock rawClock;
    const qint64 postedBefore = hub.postedCount();
    alternateRounds(state, feed, c, loop, watchdog, sessionClock, rawClock);
    // The session's share of the raw rate, on the wall clock and in the client thread's CPU time.
    state.counters["share(wall)"] = rawClock.wallSeconds / std::max(1e-9, sessionClock.wallSeconds);
    state.counters["share(cpu)"] = rawClock.cpuSeconds / std::max(1e-9, sessionClock.cpuSeconds);
    watchdog.stop();
    hub.off(QStringLiteral("bench"));
    const qint64 posted = hub.postedCount() - postedBefore;
    if (posted != qint64(state.iterations()) * kQuotes) {
        state.SkipWithError("not every quote reached the application's handler");
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
    // The acknowledgements the server had read when the run ended (delayed ones may still be due).
    state.counters["acks/round"] =
        double(feed.server->acks.load()) / double(std::max<qint64>(1, state.iterations()));
    state.counters["deliveries/round"] = double(deliveries) / double(std::max<qint64>(1, state.iterations()));
    client.stop();
}

// The transport alone: the same frames over the same TLS WebSocket into the
// client's channel, one acknowledgement written per message as the session
// does, and nothing parsed or handled. What a round costs here every session
// pays before its parse, so ceiling(wall) and ceiling(cpu), the raw reference's
// time over the transport's plus its own, are the best share a session could
// reach if its parse cost what the raw one does and the rest of its work were free.
void transportOnly(benchmark::State &state)
{
    const Corpus c = corpus(Shape(state.range(0)));
    Feed feed;
    if (!feed.port) {
        state.SkipWithError("the feed cannot listen");
        return;
    }
    WsChannel channel;
    channel.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    QEventLoop loop;
    QObject::connect(&channel, &WsChannel::connected, &loop, [&loop] { loop.exit(0); });
    QObject::connect(&channel, &WsChannel::errorOccurred, &loop, [&loop] { loop.exit(1); });
    channel.open(
        QUrl(QStringLiteral("wss://localhost:") + QString::number(feed.port) + QStringLiteral("/ws")));
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    watchdog.start(10000);
    if (loop.exec() != 0) {
        state.SkipWithError("the channel cannot connect");
        return;
    }

    static const QByteArray ack = "{\"MT\":\"Ack\"}";
    const qint64 framesPerRound = c.frames.size();
    qint64 messages = 0;
    qint64 roundEnd = 0;
    channel.setMessageSink([&](QByteArrayView message, bool) {
        benchmark::DoNotOptimize(message.data());
        channel.sendTextMessage(ack);
        if (++messages == roundEnd) {
            loop.quit();
        }
    });

    RoundClock transportClock;
    RoundClock rawClock;
    alternateRounds(state, feed, c, loop, watchdog, transportClock, rawClock,
                    [&] { roundEnd = messages + framesPerRound; });
    watchdog.stop();
    state.counters["ceiling(wall)"] =
        rawClock.wallSeconds / std::max(1e-9, rawClock.wallSeconds + transportClock.wallSeconds);
    state.counters["ceiling(cpu)"] =
        rawClock.cpuSeconds / std::max(1e-9, rawClock.cpuSeconds + transportClock.cpuSeconds);
    state.SetItemsProcessed(state.iterations() * kQuotes);
    channel.setMessageSink({});
    channel.abort();
}

void rawParse(benchmark::State &state)
{
    RawParse::parseTexts(state, corpus(Shape(state.range(0))).texts, kQuotes);
}

// The gzip frames' fair reference: inflate (one reused stream) and parse.
void rawInflateParse(benchmark::State &state)
{
    RawParse::inflateAndParse(state, corpus(Shape(state.range(0))).frames, kQuotes);
}

void sessionShapes(benchmark::internal::Benchmark *b)
{
    for (int shape = L1Native; shape <= L1MtGzipBatch; ++shape) {
        b->Args({shape, 0});
    }
    // The demo white-label record's quote throttle: acknowledgements from one timer.
    b->Args({L1Native, 200});
    b->Args({L1NativeBatch, 200});
    b->ArgNames({"shape", "ackDelay"});
    b->UseRealTime();
    b->Unit(benchmark::kMillisecond);
}

void transportShapes(benchmark::internal::Benchmark *b)
{
    for (int shape = L1Native; shape <= L1MtGzipBatch; ++shape) {
        b->Arg(shape);
    }
    b->ArgName("shape");
    b->UseRealTime();
    b->Unit(benchmark::kMillisecond);
}

void rawShapes(benchmark::internal::Benchmark *b)
{
    for (int shape = L1Native; shape <= L1MtGzipBatch; ++shape) {
        b->Arg(shape);
    }
    b->ArgName("shape");
    b->Unit(benchmark::kMillisecond);
}

} // namespace

// shape: 0 L1 native, 1 L1 MT, 2 L1 native x10 batch, 3 L1 MT x10 batch, 4 L2 native,
// 5 L2 MT, 6 L1 native x10 batch in gzip binary frames, 7 L1 MT x10 batch in gzip binary frames.
BENCHMARK(sessionPath)->Apply(sessionShapes);
BENCHMARK(transportOnly)->Apply(transportShapes);
BENCHMARK(rawParse)->Apply(rawShapes);
BENCHMARK(rawInflateParse)
    ->Arg(L1NativeGzipBatch)
    ->Arg(L1MtGzipBatch)
    ->ArgName("shape")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestCa::trustInDefaultConfiguration();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
