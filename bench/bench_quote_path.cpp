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
#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <zlib.h>

namespace {

// Counts quotes; every other callback is ignored.
class QuoteCounter : public BizMsgHandler
{
public:
    qint64 quotes = 0;
    void onLoginInitSequence(LoginInitSequences) override {}
    QCoro::Task<std::optional<QString>> onDecryptToken(QString) override { co_return std::nullopt; }
    void onPrintDbgMsg(const QString &text, bool, const LoginInfo *) override
    {
        qFatal("%s", qPrintable(text));
    }
    void onCheckWebServer(bool, const QString &) override {}
    void onReLoginToREST(const QString &) override {}
    void onReconnectingWebsocket() override {}
    void onWebsocketStatus(ConnectionStatus, ConnectionStatus, const QString &) override {}
    void onWebsocketLogin() override {}
    void onWebsocketLogout() override {}
    void onServerStatus(const std::optional<QString> &, const std::optional<QString> &) override {}
    void onServerInfo(const ServerInfo &) override {}
    void onAccountInfo(const AccountInfoPtr &, bool) override {}
    void onRequestOrder() override {}
    void onSymbolInfo(const QList<SymbolPtr> &) override {}
    void onMarketData(const MarketData &) override { ++quotes; }
    void onMarketData(const ChartData &) override {}
    void onMarketData(const ReqConfirmInfo &) override {}
    void onOpenOrder(const QList<Order> &, bool, bool, bool) override {}
    void onTicket(const QList<Ticket> &, bool) override {}
    void onNetPosition(const QList<NetPosition> &, std::optional<bool>) override {}
    void onEvent(const QList<Event> &, const QStringList &) override {}
    void onExecutionData(const ExecutionAllData &) override {}
    void onTradeHistory(const TradeHistoryRequest &, const QList<ExecutionReport> &) override {}
    void onMtTradeHistory(const MtTradeHistory &, bool) override {}
    void depositedWithdrawn(const QString &, const QString &, const QString &, int, double) override {}
    void onRejectData(const KorrinErrInfo &) override {}
    void onExecutionOrdRejectData(const KorrinErrInfo &, const std::optional<KorrinOrdRejInfo> &,
                                  const std::optional<ReqConfirmInfo> &) override
    {}
    void onCertRejectData(const KorrinErrInfo &, std::optional<bool>) override {}
    void onChangePassword(const std::optional<KorrinErrInfo> &) override {}
    void onNews(const QVariantMap &) override {}
    void forceLogout(const KorrinErrInfo &) override {}
    QCoro::Task<bool> onLoginToBO() override { co_return false; }
};

const QStringList kNative{"EUR/USD", "GBP/USD", "USD/JPY", "XAUUSD", "US30", "BTC/USD"};
const QStringList kMt{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "US30", "BTCUSD"};

QByteArray symbolList(bool mt)
{
    QByteArray list =
        mt ? "{\"MT\":\"SymList\",\"ConSymbolAry\":[" : "{\"MT\":\"SymListReq\",\"CfgSymAry\":[";
    const QStringList &names = mt ? kMt : kNative;
    for (qsizetype i = 0; i < names.size(); ++i) {
        list += i ? "," : "";
        list += mt ? "{\"sym\":\"" + names[i].toUtf8() +
                         "\",\"digits\":5,\"contract_size\":100000,\"lot_min\":1,\"lot_max\":100,\"type\":0}"
                   : "{\"sym\":\"" + names[i].toUtf8() + "\",\"secType\":3,\"dec\":5,\"pip\":4}";
    }
    return list + "]}";
}

// A recorded-looking stream: prices walk, times move, "lastMsg" on every tenth.
QList<QByteArray> quoteFrames(bool mt, bool depth, int count)
{
    QRandomGenerator random(20240501);
    QList<QByteArray> frames;
    double price = 1.1;
    const QStringList &names = mt ? kMt : kNative;
    for (int i = 0; i < count; ++i) {
        price += (random.bounded(21) - 10) * 0.00001;
        const QByteArray bid = QByteArray::number(price, 'f', 5);
        const QByteArray ask = QByteArray::number(price + 0.00012, 'f', 5);
        const QByteArray sym = names[i % names.size()].toUtf8();
        const QByteArray time = mt && !depth
                                    ? QByteArray::number(1704164645 + i)
                                    : "\"20240102-03:04:" + QByteArray::number(10 + i % 50) + ".123\"";
        const QByteArray last = i % 10 == 9 ? ",\"lastMsg\":true" : "";
        if (!depth) {
            const QByteArray day = mt ? ",\"day\":{\"h\":1.2,\"l\":1.0,\"o\":1.1,\"c\":1.15}"
                                      : ",\"high\":1.2,\"low\":1.0,\"open\":1.1,\"close\":1.15";
            frames << "{\"MT\":\"Q\"" + last + ",\"Q\":{\"s\":\"" + sym + "\",\"b\":" + bid +
                          ",\"a\":" + ask + ",\"t\":" + time + day + "}}";
        } else {
            QByteArray bids;
            QByteArray asks;
            for (int level = 0; level < 5; ++level) {
                const double step = level * 0.0001;
                bids += QByteArray(level ? "," : "") + "{\"p\":" + QByteArray::number(price - step, 'f', 5) +
                        ",\"s\":" + QByteArray::number(100000 * (level + 1)) + ",\"m\":\"LP1\"}";
                asks += QByteArray(level ? "," : "") +
                        "{\"p\":" + QByteArray::number(price + 0.00012 + step, 'f', 5) +
                        ",\"s\":" + QByteArray::number(100000 * (level + 1)) + ",\"m\":\"LP1\"}";
            }
            frames << "{\"MT\":\"MD\"" + last + ",\"MD\":{\"s\":\"" + sym + "\",\"b\":[" + bids +
                          "],\"a\":[" + asks + "],\"t\":" + time + "}}";
        }
    }
    return frames;
}

QList<QByteArray> batched(const QList<QByteArray> &frames, int size)
{
    QList<QByteArray> result;
    for (qsizetype i = 0; i < frames.size(); i += size) {
        QByteArray batch = "{\"MT\":\"MsgAry\",\"MsgAry\":[";
        for (qsizetype j = i; j < std::min(frames.size(), i + size); ++j) {
            batch += (j > i ? "," : "") + frames[j];
        }
        result << batch + "]}";
    }
    return result;
}

QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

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
    ZendraClientBiz::Options options;
    options.bizMsgHandler = counter;
    options.serverVersion = c.mt ? 5 : 0;
    options.host = QStringLiteral("127.0.0.1:9");
    ZendraClientBiz client(std::move(options));
    client.basicBiz()->onWebsocketData(symbolList(c.mt));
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
    const Corpus c = corpus(Shape(state.range(0)));
    simdjson::dom::parser parser;
    std::vector<std::string> padded;
    for (const QByteArray &text : c.texts) {
        padded.emplace_back(text.constData(), size_t(text.size()));
    }
    for (auto _ : state) {
        for (const std::string &text : padded) {
            simdjson::dom::element element;
            if (parser.parse(text).get(element)) {
                state.SkipWithError("parse failed");
            }
            benchmark::DoNotOptimize(element);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuotes);
}

// The gzip frames' fair reference: inflate (one reused stream) and parse.
// Inflating alone costs more than parsing the inflated text.
void rawInflateParse(benchmark::State &state)
{
    const Corpus c = corpus(Shape(state.range(0)));
    simdjson::dom::parser parser;
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    std::string text;
    for (auto _ : state) {
        for (const QByteArray &frame : c.frames) {
            inflateReset(&stream);
            text.resize(size_t(frame.size()) * 20 + simdjson::SIMDJSON_PADDING);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(frame.constData()));
            stream.avail_in = uInt(frame.size());
            stream.next_out = reinterpret_cast<Bytef *>(text.data());
            stream.avail_out = uInt(text.size() - simdjson::SIMDJSON_PADDING);
            if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
                state.SkipWithError("inflate failed");
                break;
            }
            simdjson::dom::element element;
            if (parser.parse(text.data(), size_t(stream.total_out), false).get(element)) {
                state.SkipWithError("parse failed");
            }
            benchmark::DoNotOptimize(element);
        }
    }
    inflateEnd(&stream);
    state.SetItemsProcessed(state.iterations() * kQuotes);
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
