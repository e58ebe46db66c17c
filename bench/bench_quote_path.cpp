// Inbound quote path of the trading-server client: recorded quote frames
// (level 1 and level 2, both dialects, single and in "MsgAry" batches, text
// and gzip binary frames) through frame decoding, the dispatcher and the quote
// parsers into the shared symbol records, next to a bare simdjson parse of
// the same frames. Items per second are messages (quotes), so the rates
// compare directly. Run a Release build:
//   ZENDRA_BUILD_TYPE=Release ZENDRA_BUILD_DIR=build-bench bash scripts/build --target bench_quote_path
//   taskset -c 2 build-bench/bench/bench_quote_path --benchmark_min_time=0.5
// The share of the inbound path is quotePath / rawParse of the same shape
// (for gzip frames also against rawInflateParse).
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "null_biz_msg_handler.h"
#include "quote_corpus.h"
#include "raw_parse.h"

#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <zlib.h>

namespace {

// Counts quotes; every other callback is ignored.
class QuoteCounter : public NullBizMsgHandler
{
public:
    qint64 quotes = 0;
    void onMarketData(const MarketData &) override { ++quotes; }
};

const QStringList kNative{"EUR/USD", "GBP/USD", "USD/JPY", "XAUUSD", "US30", "BTC/USD"};
const QStringList kMt{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "US30", "BTCUSD"};

QByteArray symbolList(bool mt)
{
    return QuoteCorpus::symbolList(mt, mt ? kMt : kNative);
}

QList<QByteArray> quoteFrames(bool mt, bool depth, int count)
{
    return QuoteCorpus::quoteFrames(mt, depth, count, mt ? kMt : kNative);
}

using QuoteCorpus::batched;
using QuoteCorpus::gzip;

enum Shape { L1Native, L1Mt, L2Native, L2Mt, L1NativeBatch, L1MtBatch, L2NativeBatch, L1NativeGzipBatch };
constexpr int kQuotes = 1000;
constexpr int kBatch = 10;

struct Corpus
{
    bool mt = false;
    bool binary = false;
    QList<QByteArray> frames;
    // The JSON text that the raw parse reads (the inflated text of a binary frame).
    QList<QByteArray> texts;
};

Corpus corpus(Shape shape)
{
    Corpus c;
    c.mt = shape == L1Mt || shape == L2Mt || shape == L1MtBatch;
    const bool depth = shape == L2Native || shape == L2Mt || shape == L2NativeBatch;
    QList<QByteArray> frames = quoteFrames(c.mt, depth, kQuotes);
    if (shape >= L1NativeBatch) {
        frames = batched(frames, kBatch);
    }
    c.texts = frames;
    if (shape == L1NativeGzipBatch) {
        c.binary = true;
        for (QByteArray &frame : frames) {
            frame = gzip(frame);
        }
    }
    c.frames = frames;
    return c;
}

void quotePath(benchmark::State &state)
{
    const Corpus c = corpus(Shape(state.range(0)));
    auto counter = std::make_shared<QuoteCounter>();
    // The client's REST posts go through it (none go out here).
    HttpUtils http;
    ZendraClientBiz::Options options;
    options.bizMsgHandler = counter;
    options.httpPoster = std::make_shared<HttpUtilsMds>(http);
    options.serverVersion = c.mt ? 5 : 0;
    options.host = QStringLiteral("127.0.0.1:9");
    ZendraClientBiz client(std::move(options));
    client.basicBiz()->onWebsocketData(symbolList(c.mt));
    while (client.basicBiz()->readingInBackground()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    KorrinClientComm *comm = client.comm();
    comm->supportsGZip = true;
    const QString listener = comm->connectionId;
    for (auto _ : state) {
        for (const QByteArray &frame : c.frames) {
            comm->onFrame(listener, frame, c.binary);
        }
    }
    if (counter->quotes != qint64(state.iterations()) * kQuotes) {
        state.SkipWithError("not every quote reached the callback");
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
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

void shapes(benchmark::internal::Benchmark *b)
{
    for (int shape = L1Native; shape <= L1NativeGzipBatch; ++shape) {
        b->Arg(shape);
    }
    b->ArgName("shape");
}

} // namespace

// shape: 0 L1 native, 1 L1 MT, 2 L2 native, 3 L2 MT, 4 L1 native x10 batch,
// 5 L1 MT x10 batch, 6 L2 native x10 batch, 7 L1 native x10 batch in gzip binary frames.
BENCHMARK(quotePath)->Apply(shapes);
BENCHMARK(rawParse)->Apply(shapes);
BENCHMARK(rawInflateParse)->Arg(L1NativeGzipBatch)->ArgName("shape");

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
