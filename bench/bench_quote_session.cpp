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
// The share of the whole path is sessionPath / rawParse of the same shape.
#include "null_biz_msg_handler.h"
#include "quote_corpus.h"
#include "raw_parse.h"
#include "support/test_ca.h"

#include "common/mds/quote_hub.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <simdjson.h>

#include <atomic>
#include <memory>

namespace {

// The application's message handler hands every quote to the quote hub and nothing else on this path.
class HubHandler : public NullBizMsgHandler
{
public:
    void onMarketData(const MarketData &data) override { QuoteHub::instance().post(data); }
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
    QList<QByteArray> frames; // what goes on the wire
    QStringList textFrames;   // the same as text, made before the run
};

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
    } else {
        for (const QByteArray &frame : std::as_const(frames)) {
            c.textFrames << QString::fromUtf8(frame);
        }
    }
    c.frames = frames;
    return c;
}

// The trading server's side: sends a round of frames as fast as the socket
// takes them and counts the acknowledgements. Lives on its own thread.
class FeedServer : public QObject
{
public:
    std::atomic<qint64> acks{0};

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
                QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                    if (text == QLatin1String("{\"MT\":\"Ack\"}")) {
                        ++acks;
                    }
                });
            }
        });
        return m_server->listen(QHostAddress::LocalHost) ? m_server->serverPort() : 0;
    }

    void send(const Corpus *c)
    {
        if (!m_socket) {
            return;
        }
        if (c->binary) {
            for (const QByteArray &frame : c->frames) {
                m_socket->sendBinaryMessage(frame);
            }
        } else {
            for (const QString &frame : c->textFrames) {
                m_socket->sendTextMessage(frame);
            }
        }
        m_socket->flush();
    }

private:
    QWebSocketServer *m_server = nullptr;
    QWebSocket *m_socket = nullptr;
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

void sessionPath(benchmark::State &state)
{
    const Corpus c = corpus(Shape(state.range(0)));
    const int ackDelay = int(state.range(1));
    Feed feed;
    if (!feed.port) {
        state.SkipWithError("the feed cannot listen");
        return;
    }

    ZendraClientBiz::Options options;
    options.bizMsgHandler = std::make_shared<HubHandler>();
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
    client.comm()->supportsGZip = true;
    const SymbolPtr endSymbol = client.symDict()->findSymByName(c.names.first());

    QuoteHub &hub = QuoteHub::instance();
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

    const qint64 postedBefore = hub.postedCount();
    for (auto _ : state) {
        QMetaObject::invokeMethod(feed.server, [server = feed.server, corpus = &c] { server->send(corpus); });
        watchdog.start(60000);
        if (loop.exec() != 0) {
            state.SkipWithError("the round did not arrive");
            break;
        }
    }
    watchdog.stop();
    hub.off(QStringLiteral("bench"));
    const qint64 posted = hub.postedCount() - postedBefore;
    if (posted != qint64(state.iterations()) * kQuotes) {
        state.SkipWithError("not every quote reached the application's handler");
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
    state.counters["deliveries/round"] = double(deliveries) / double(std::max<qint64>(1, state.iterations()));
    client.stop();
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
