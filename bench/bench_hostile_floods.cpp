// The trading client against servers that send faster than it reads, each
// run for a few seconds: the process's memory (resident set, at the start and
// at its peak) and the longest task of the UI thread under each flood, with
// how the connection ended. The servers run on a thread of their own over
// real sockets, so the UI thread does only the client's work.
//
//   bench_hostile_floods [seconds per flood (default 8)] [flood name ...]
//
// Floods: pings, tiny (2-byte messages), inflate (gzip frames that each
// inflate to the frame limit), nested (small frames whose compressed
// messages inflate to the frame's budget), malformed (4 MiB messages that do
// not parse), hello (TLS 1.2 renegotiation requests), keyupdate (TLS 1.3 key
// updates asking for new keys).
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "null_biz_msg_handler.h"
#include "support/gzip_test_data.h"
#include "ui_probe.h"

#include "scripted_tls.h"
#include "throw_away_pki.h"
#include "ws_wire.h"

#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/ws_channel.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// Measures the trading client while a local server sends without pause. main turns each flood name
// into a function that writes to a FloodServer, whose own thread accepts the client, answers the
// opening and runs that function. On the UI thread, throughClient or throughTls connects the
// client and hands over to watch, which turns the event loop and samples memory until the time is
// up or the connection ends. The two threads share little: the port, fixed before the server's
// thread starts, and the atomic stop flag. Results come back in an Outcome, printed as one line
// per flood.
QByteArray gzip(const QByteArray &data)
{
    return gzipForTest(data, Z_BEST_COMPRESSION, 9);
}

// A server on 127.0.0.1 that takes one connection, answers the WebSocket
// opening (over TLS when it has a context) and then runs its flood until
// told to stop or the client goes.
class FloodServer
{
public:
    using Flood = std::function<void(FloodServer &)>;

    FloodServer(Flood flood, std::shared_ptr<ssl_ctx_st> tls = nullptr)
        : m_flood(std::move(flood))
        , m_context(std::move(tls))
    {
        // The address leaves the port at zero, so the kernel picks a free one and getsockname
        // reads it back below. Clients must build their URL from port.
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listen, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last: run() reads m_listen, and the caller may read port as soon as the
        // constructor returns.
        m_thread = std::thread([this] { run(); });
    }
    ~FloodServer()
    {
        // The order matters: the flag ends the thread's loops, the join waits for it, and only
        // then may the listening socket close, since run() may still be polling it.
        stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    // Sends `bytes` (encrypted first on TLS), reading and dropping what the
    // client sends meanwhile; false once the client is gone or stop is set.
    bool send(const QByteArray &bytes)
    {
        QByteArray wire = bytes;
        // m_tls exists only when a context was given, so plain and TLS floods share this path. The
        // session only turns plaintext into records in memory; sendRaw puts them on the socket.
        if (m_tls) {
            m_tls->write(bytes);
            wire = m_tls->takeOutput();
        }
        return sendRaw(wire);
    }
    // The TLS session itself (the floods of TLS records).
    ScriptedTls *tls() { return m_tls.get(); }
    bool flushTls() { return sendRaw(m_tls->takeOutput()); }

    // Set by the UI thread and read by the server's thread, hence atomic.
    std::atomic_bool stop{false};
    quint16 port = 0;

private:
    // Writes the whole buffer over a non-blocking send, however many partial writes that takes. An
    // empty buffer sends nothing and returns true unless stop is set, which opening() relies on
    // when the TLS session has nothing to answer.
    bool sendRaw(const QByteArray &wire)
    {
        qsizetype done = 0;
        while (done < wire.size() && !stop) {
            // Emptying the receive side before each write keeps the client's replies, such as
            // pongs, from filling the socket buffers and stalling the client on its own writes.
            drop();
            const ssize_t put = ::send(m_fd, wire.constData() + done, size_t(wire.size() - done),
                                       MSG_DONTWAIT | MSG_NOSIGNAL);
            if (put > 0) {
                done += put;
                continue;
            }
            // A full send buffer is the normal state here, as the client reads more slowly than
            // the server writes. Other errors mean the connection is lost.
            if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
            // Waits at most 5 ms, so stop is seen soon even if the client reads nothing. POLLIN is
            // included so that incoming data also wakes the loop and gets dropped.
            pollfd wait{m_fd, POLLOUT | POLLIN, 0};
            ::poll(&wait, 1, 5);
            if (wait.revents & (POLLHUP | POLLERR)) {
                return false;
            }
        }
        return !stop;
    }

    // On TLS these are raw records that never reach m_tls. The end of the stream is not reported
    // here; sendRaw learns of it from a failed send or from poll.
    void drop()
    {
        char sink[65536];
        while (::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }

    // Reads until the opening request is whole (through TLS when there is one).
    bool opening()
    {
        QByteArray request;
        char buffer[65536];
        while (!stop) {
            pollfd wait{m_fd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return false;
            }
            if (m_tls) {
                // Feeding the session may produce handshake records, which must go out before the
                // client can continue. The plaintext stays empty until the handshake is far enough
                // along.
                m_tls->receive(QByteArrayView(buffer, got));
                if (!sendRaw(m_tls->takeOutput())) {
                    return false;
                }
                request += m_tls->takePlaintext();
            } else {
                request += QByteArray(buffer, got);
            }
            // An empty answer means the request is not complete yet, so the loop reads on with
            // what it has gathered.
            const QByteArray answer = WsWire::acceptRequest(request);
            if (!answer.isEmpty()) {
                return send(answer);
            }
        }
        return false;
    }

    void run()
    {
        // Polls in steps of 20 ms instead of blocking in accept, so the destructor can join even
        // if no client ever connects. In that case m_fd stays -1 and no flood runs.
        while (!stop) {
            pollfd wait{m_listen, POLLIN, 0};
            if (::poll(&wait, 1, 20) > 0) {
                m_fd = ::accept(m_listen, nullptr, nullptr);
                break;
            }
        }
        if (m_fd < 0) {
            return;
        }
        if (m_context) {
            m_tls = std::make_unique<ScriptedTls>(m_context);
        }
        if (opening()) {
            m_flood(*this);
        }
        ::close(m_fd);
    }

    Flood m_flood;
    std::shared_ptr<ssl_ctx_st> m_context;
    std::unique_ptr<ScriptedTls> m_tls;
    int m_listen = -1;
    int m_fd = -1;
    std::thread m_thread;
};

// The dispatcher's callbacks: failures are counted and their lines measured.
class Handler : public NullBizMsgHandler
{
public:
    qint64 lines = 0;
    qint64 longestLine = 0;
    void onPrintDbgMsg(const QString &text, bool, const LoginInfo *) override
    {
        // The length is taken in UTF-8 bytes, not in QString's UTF-16 units.
        ++lines;
        longestLine = qMax(longestLine, qint64(text.toUtf8().size()));
    }
};

struct Outcome
{
    double rssStartMb = 0;
    double rssPeakMb = 0;
    double longestTaskMs = 0;
    QString longestTask;
    qint64 tasks = 0;
    qint64 longTasks = 0;
    double lateP99Ms = 0;
    // Either "still open" or the close code followed by the reason.
    QString ended;
    qint64 logLines = 0;
    qint64 longestLogLine = 0;
};

// Runs the client for `seconds` against `server`, sampling the memory.
template<class Ended>
void watch(int seconds, Outcome &outcome, Ended ended)
{
    // Taken once the connection attempt is over, so the growth reported is that of the flood and
    // not of the set-up.
    outcome.rssStartMb = UiProbeClock::statusMegabytes("VmRSS");
    double peak = outcome.rssStartMb;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&peak] { peak = qMax(peak, UiProbeClock::statusMegabytes("VmRSS")); });
    sampler.start(20);
    UiProbe::instance().start();
    // The cast comes before the multiplication: 8 seconds are 8,000,000,000 ns, more than an int
    // holds.
    const qint64 until = UiProbeClock::monotonicNs() + qint64(seconds) * 1'000'000'000;
    // The deadline and the end of the connection are checked between rounds of events, so one long
    // task can carry the run past its time.
    while (UiProbeClock::monotonicNs() < until && !ended()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    UiProbe::instance().stop();
    // The sampler's timer runs on this same thread and cannot fire during a long task, so one more
    // reading is taken after the loop.
    outcome.rssPeakMb = qMax(peak, UiProbeClock::statusMegabytes("VmRSS"));
    outcome.longestTaskMs = UiProbe::instance().longestTaskMs();
    outcome.longestTask = UiProbe::instance().longestTask();
    outcome.tasks = UiProbe::instance().tasks();
    outcome.longTasks = UiProbe::instance().longTasks();
    outcome.lateP99Ms = UiProbe::instance().lateMs(0.99);
}

// A flood through the whole client (transport and dispatcher), plain ws.
Outcome throughClient(int seconds, const FloodServer::Flood &flood)
{
    Outcome outcome;
    // Kept here as well as in the options, which are moved into the client, so the counts can be
    // read after the run.
    auto handler = std::make_shared<Handler>();
    HttpUtils http;
    ZendraClientBiz::Options options;
    options.bizMsgHandler = handler;
    options.httpPoster = std::make_shared<HttpUtilsMds>(http);
    options.host = QStringLiteral("127.0.0.1:9");
    ZendraClientBiz client(std::move(options));
    FloodServer server(flood);
    KorrinClientComm *comm = client.comm();
    // Points the WebSocket at the port the kernel gave the server, which options.host does not
    // name.
    comm->wsUrl = QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.port);
    bool opened = false;
    QCoro::connect(comm->connect(), comm, [&opened](const CommResult &result) { opened = result.success; });
    while (!opened) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    comm->supportsGZip = true;
    // The client may delete its channel when the connection ends. The QPointer then turns null,
    // which ends the watch and selects the second form of the ending below.
    QPointer<WsChannel> channel = comm->channel();
    watch(seconds, outcome,
          [&] { return !channel || channel->state() == QAbstractSocket::UnconnectedState; });
    outcome.ended = channel
                        ? QString::number(channel->closeCode()) + QStringLiteral(" ") + channel->closeReason()
                        : QStringLiteral("(channel gone: ") + QString::number(comm->closeCode().value_or(0)) +
                              QLatin1Char(')');
    if (channel && channel->state() != QAbstractSocket::UnconnectedState) {
        outcome.ended = QStringLiteral("still open");
    }
    outcome.logLines = handler->lines;
    outcome.longestLogLine = handler->longestLine;
    server.stop = true;
    return outcome;
}

// A TLS flood against the channel itself.
Outcome throughTls(int seconds, int version, const FloodServer::Flood &flood)
{
    // Static, so the authority's key is made once and serves each TLS flood of the run.
    static ThrowAwayPki::Authority authority(ThrowAwayPki::KeyKind::ec256);
    ScriptedTls::Settings settings;
    settings.leaf = authority.issue({});
    // The version decides which flood is possible: renegotiation exists up to TLS 1.2, key updates
    // only from TLS 1.3.
    settings.maxVersion = version;
    Outcome outcome;
    FloodServer server(flood, ScriptedTls::makeContext(settings));
    WsChannel channel;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so the client accepts the certificate issued above.
    config.setCaCertificates({authority.qtCertificate()});
    channel.setSslConfiguration(config);
    channel.setMessageSink([](QByteArrayView, bool) {});
    channel.open(QUrl(QStringLiteral("wss://localhost:%1/ws").arg(server.port)));
    while (channel.state() == QAbstractSocket::ConnectingState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // If the connection failed, the state is already unconnected: the watch ends at once and the
    // close code is reported.
    watch(seconds, outcome, [&] { return channel.state() == QAbstractSocket::UnconnectedState; });
    outcome.ended = channel.state() == QAbstractSocket::UnconnectedState
                        ? QString::number(channel.closeCode()) + QStringLiteral(" ") + channel.closeReason()
                        : QStringLiteral("still open");
    server.stop = true;
    return outcome;
}

// Joins copies of the unit into bursts of about 256 KiB, so small frames don't cost a system call
// each. A 4-byte unit gives 65,536 copies; for a unit above 256 KiB the division gives 0, raised
// to 1. The unit must not be empty. The returned function holds the burst by value because it
// outlives this call.
FloodServer::Flood repeating(const QByteArray &unit)
{
    const QByteArray burst = unit.repeated(qMax<qsizetype>(1, 256 * 1024 / unit.size()));
    return [burst](FloodServer &server) {
        while (server.send(burst)) {
        }
    };
}

} // namespace

int main(int argc, char **argv)
{
    ProbedApplication<QCoreApplication> app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int seconds = 8;
    // A first argument that reads as a positive number is the duration; otherwise it stays in the
    // list as a flood name. So "3 pings" runs pings for 3 seconds, and "pings" alone runs for 8.
    if (!args.isEmpty() && args.first().toInt() > 0) {
        seconds = args.takeFirst().toInt();
    }
    const QStringList all = {QStringLiteral("pings"),     QStringLiteral("tiny"),
                             QStringLiteral("inflate"),   QStringLiteral("nested"),
                             QStringLiteral("malformed"), QStringLiteral("hello"),
                             QStringLiteral("keyupdate")};
    const QStringList floods = args.isEmpty() ? all : args;

    for (const QString &name : floods) {
        // The floods share one process, so memory kept from an earlier flood is part of the next
        // one's starting figure.
        Outcome outcome;
        if (name == QLatin1String("pings")) {
            // 0x89 is a final frame with the ping opcode; 0x82 below is a final binary frame.
            outcome = throughClient(seconds, repeating(WsWire::frame(0x89, "p")));
        } else if (name == QLatin1String("tiny")) {
            outcome = throughClient(seconds, repeating(WsWire::text("{}")));
        } else if (name == QLatin1String("inflate")) {
            // The JSON around the spaces takes 20 bytes, so the inflated message ends 12 bytes
            // below kMaxInflatedFrame.
            const QByteArray frame =
                WsWire::frame(0x82, gzip("{\"MT\":\"News\",\"x\":\"" +
                                         QByteArray(KorrinClientComm::kMaxInflatedFrame - 32, ' ') + "\"}"));
            outcome = throughClient(seconds, repeating(frame));
        } else if (name == QLatin1String("nested")) {
            // A compressed message inside a compressed message: a few hundred
            // bytes that inflate to the frame's budget.
            const auto wrap = [](const QByteArray &message) {
                // Base64, because raw gzip bytes cannot stand inside a JSON string.
                return "{\"MT\":\"GZip\",\"GZip\":\"" + gzip(message).toBase64() + "\"}";
            };
            // The innermost message is 44 bytes shorter than kMaxFrameInflation: 64 taken off, 20
            // added by the JSON around the spaces.
            const QByteArray message =
                wrap(wrap("{\"MT\":\"News\",\"x\":\"" +
                          QByteArray(BasicBizHandler::kMaxFrameInflation - 64, ' ') + "\"}"));
            std::printf("nested frame: %lld bytes\n", qlonglong(message.size()));
            outcome = throughClient(seconds, repeating(WsWire::text(message)));
        } else if (name == QLatin1String("malformed")) {
            // The string is never closed, so a parser has to read all 4,194,322 bytes before it
            // can tell that the message is broken.
            outcome = throughClient(seconds, repeating(WsWire::text("{\"MT\":\"News\",\"x\":\"" +
                                                                    QByteArray(4 * 1024 * 1024, 'a'))));
        } else if (name == QLatin1String("hello") || name == QLatin1String("keyupdate")) {
            const bool hello = name == QLatin1String("hello");
            outcome = throughTls(seconds, hello ? 0x0303 : 0x0304, [hello](FloodServer &server) {
                while (!server.stop) {
                    // A thousand requests gather in the session's output before one flush, so the
                    // socket is kept busy with large writes.
                    for (int i = 0; i < 1000; ++i) {
                        if (hello) {
                            server.tls()->renegotiate();
                        } else {
                            server.tls()->keyUpdate();
                        }
                    }
                    if (!server.flushTls()) {
                        return;
                    }
                }
            });
        } else {
            std::printf("unknown flood %s\n", qPrintable(name));
            continue;
        }
        // The line is left open because the count of failure lines may follow. The TLS floods have
        // no dispatcher and leave that count at zero.
        std::printf("%-10s RSS %.0f -> peak %.0f MB (+%.0f); longest UI task %.1f ms (%s), %lld of %lld "
                    "tasks over 8 ms, timer late %.1f ms at p99 (load %.1f); ended: %s",
                    qPrintable(name), outcome.rssStartMb, outcome.rssPeakMb,
                    outcome.rssPeakMb - outcome.rssStartMb, outcome.longestTaskMs,
                    qPrintable(outcome.longestTask), qlonglong(outcome.longTasks), qlonglong(outcome.tasks),
                    outcome.lateP99Ms, UiProbeClock::loadAverage(), qPrintable(outcome.ended));
        if (outcome.logLines > 0) {
            std::printf("; %lld failure lines, the longest %lld bytes", qlonglong(outcome.logLines),
                        qlonglong(outcome.longestLogLine));
        }
        std::printf("\n");
        // Shows each result as soon as its flood ends, even when the output goes to a pipe or a
        // later flood brings the process down.
        std::fflush(stdout);
    }
    return 0;
}
