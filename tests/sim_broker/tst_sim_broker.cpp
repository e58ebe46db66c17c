// Talks to the simulated broker the way the trading-server protocol is
// written, with a plain QNetworkAccessManager and QWebSocket and full
// certificate checks against the test CA.
#include "sim_broker.h"
#include "sim_crypto.h"
#include "sim_gzip.h"
#include "support/test_ca.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Text that is not valid JSON, or whose top level is not an object, gives an empty object, so
// callers notice a bad answer as absent keys and never as an error.
QJsonObject parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A minimal protocol client: REST posts, a WebSocket that acknowledges
// every frame, and the messages received so far.
class ProtocolClient : public QObject
{
public:
    // The handlers are connected before login opens the socket, so the first frame cannot slip
    // past. m_base keeps the https form of the address: post appends /rest to it, and login swaps
    // the scheme to build the WebSocket address.
    explicit ProtocolClient(const SimBroker &sim)
        : m_base(QStringLiteral("https://") + sim.tradingAddress())
    {
        QObject::connect(&m_ws, &QWebSocket::textMessageReceived, this,
                         [this](const QString &text) { onFrame(text.toUtf8()); });
        // The frame is counted before it is unpacked, so one that cannot be decompressed still
        // counts. It then goes on as empty text, lands in received as an empty object and is
        // acknowledged like the others.
        QObject::connect(&m_ws, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &data) {
            ++binaryFrames;
            onFrame(SimGzip::decompress(data).value_or(QByteArray()));
        });
        // The errors are only noted, not ignored, so a certificate that fails its check still ends
        // the connection.
        QObject::connect(&m_ws, &QWebSocket::sslErrors, this,
                         [this](const QList<QSslError> &errors) { sslFailed = !errors.isEmpty(); });
    }

    // Blocks for up to 10 seconds but runs the event loop meanwhile, so WebSocket frames can
    // arrive in received before this returns. A timeout gives an empty object and leaves
    // lastNetworkError as it was. An answer with an HTTP error status still has its body parsed.
    QJsonObject post(const QJsonObject &request)
    {
        QNetworkRequest req(QUrl(m_base + QStringLiteral("/rest")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = m_nam.post(req, QJsonDocument(request).toJson(QJsonDocument::Compact));
        // Creating the spy after the post is early enough, because finished is emitted from the
        // event loop, which runs only inside wait.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!done.wait(10000)) {
            return {};
        }
        lastNetworkError = reply->error();
        const QJsonObject answer = parse(reply->readAll());
        reply->deleteLater();
        return answer;
    }

    // Signs in twice: the REST login yields the token, and the WebSocket login then presents it. A
    // refused REST login returns false before a socket is opened, and its error stays readable in
    // loginReply. True also needs a WebSocket answer that names a transfer encoding as text.
    bool login(const QString &account, const QString &password, bool mt)
    {
        const QJsonObject reply =
            post(QJsonObject{{QStringLiteral("MT"), QStringLiteral("Login")},
                             {QStringLiteral("UserInfo"), QJsonObject{{QStringLiteral("login"), account},
                                                                      {QStringLiteral("password"), password},
                                                                      {QStringLiteral("clientType"), 9}}},
                             {QStringLiteral("WL_info_ver"), 0}});
        loginReply = reply;
        token = reply.value(QLatin1String("Tok")).toString();
        if (token.isEmpty()) {
            return false;
        }
        m_ws.open(QUrl(QStringLiteral("wss://") + m_base.mid(8) + QStringLiteral("/ws")));
        QSignalSpy connected(&m_ws, &QWebSocket::connected);
        if (!connected.wait(10000)) {
            return false;
        }
        // The gateways take the login as a JSON number on the WebSocket (50001), the own server as
        // text ("10001"). The REST login above sends text for both.
        const QJsonValue loginValue = mt ? QJsonValue(account.toLongLong()) : QJsonValue(account);
        // Offering gzip here is what allows the server to answer with binary frames, which the
        // handler in the constructor unpacks.
        send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("Login")},
                         {QStringLiteral("Tok"), token},
                         {QStringLiteral("UserInfo"), QJsonObject{{QStringLiteral("login"), loginValue},
                                                                  {QStringLiteral("password"), password}}},
                         {QStringLiteral("client_transfer_encoding"), QJsonArray{QStringLiteral("gzip")}}});
        // If no Login message comes in time, waitFor gives an empty object; the key is then
        // undefined rather than a string, and login fails.
        return waitFor(QStringLiteral("Login")).value(QLatin1String("server_transfer_encoding")).isString();
    }

    // Adds the message type and the current token to the body, replacing keys of the same name.
    // The return value is just the REST reply; for requests such as GetAcctInfo the data itself
    // comes over the WebSocket and is fetched with waitFor.
    QJsonObject request(const QString &type, QJsonObject body = {})
    {
        body.insert(QStringLiteral("MT"), type);
        body.insert(QStringLiteral("Tok"), token);
        return post(body);
    }

    void send(const QJsonObject &message)
    {
        m_ws.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    // The first message of this type received after `from` (an index into received).
    QJsonObject waitFor(const QString &type, const std::function<bool(const QJsonObject &)> &accept = {},
                        int timeoutMs = 10000)
    {
        // The condition is tested once before any waiting, so a message that has already arrived
        // is returned at once. While it waits, the event loop runs and received grows.
        QJsonObject found;
        const bool arrived = QTest::qWaitFor(
            [&] {
                // The search starts at m_consumed, so a message is returned at most once, and a
                // match also gives up everything before it. With Login, Q and GetAcctInfo
                // received, waiting for GetAcctInfo sets m_consumed to 3 and that Q can no longer
                // be found. Calls must therefore follow the order in which messages arrive. A
                // timeout leaves m_consumed where it was.
                for (int i = m_consumed; i < received.size(); ++i) {
                    if (received[i].value(QLatin1String("MT")).toString() == type &&
                        (!accept || accept(received[i]))) {
                        m_consumed = i + 1;
                        found = received[i];
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return arrived ? found : QJsonObject();
    }

    // Holds messages in order of arrival and is never shortened, so an index taken earlier stays
    // valid. A MsgAry envelope is followed directly by the messages it carried.
    QList<QJsonObject> received;
    QJsonObject loginReply;
    QString token;
    int binaryFrames = 0;
    bool sslFailed = false;
    // The result of the last post that finished; it tells a failed connection from an answer that
    // was merely empty.
    QNetworkReply::NetworkError lastNetworkError = QNetworkReply::NoError;
    // Public so that tests can watch its state and close code and send text that is not a protocol
    // message.
    QWebSocket m_ws;

private:
    void onFrame(const QByteArray &text)
    {
        const QJsonObject message = parse(text);
        received.append(message);
        const QString type = message.value(QLatin1String("MT")).toString();
        if (type == QLatin1String("MsgAry")) {
            // The inner messages are stored as entries of their own, so waitFor finds them like
            // messages sent singly. An envelope with two messages adds three entries to received
            // but is acknowledged once, because the acknowledgement belongs to the frame.
            for (const QJsonValue &v : message.value(QLatin1String("MsgAry")).toArray()) {
                received.append(v.toObject());
            }
        }
        // Every frame is acknowledged once; quotes under LessAck only when marked last.
        const bool quote = type == QLatin1String("Q") || type == QLatin1String("MD");
        // The type is that of the outer frame, so a MsgAry is acknowledged even under lessAck and
        // even if it carries quotes. With lessAck set, a Q without lastMsg gets no answer, while a
        // Q with lastMsg true does.
        if (!lessAck || !quote || message.value(QLatin1String("lastMsg")).toBool()) {
            send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("Ack")}});
        }
    }

public:
    // Must match the account's setting on the broker, otherwise the acknowledgements sent and
    // those the broker counts on differ.
    bool lessAck = false;

private:
    QString m_base;
    QNetworkAccessManager m_nam;
    // Index of the first entry in received that waitFor may still return; it only moves forward.
    int m_consumed = 0;
};

// A client that floods WebSocket pings and never reads: OpenSSL on a blocking
// socket in a thread of its own, so nothing takes what the server sends back
// (a Qt socket would keep reading on the event loop).
class NeverReadingFlooder
{
public:
    // The thread starts during construction and keeps its own certificate text, so the caller's
    // may go away at once.
    NeverReadingFlooder(quint16 port, QByteArray caPem)
        : m_thread([this, port, caPem = std::move(caPem)] { run(port, caPem); })
    {}
    ~NeverReadingFlooder()
    {
        // The order matters: the flag ends the loop between two writes, the shutdown wakes a write
        // that is blocked on a full socket, and only then can join return. With the flag alone, a
        // blocked thread would hang the destructor.
        m_stop = true;
        const int fd = m_fd.load();
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
        }
        m_thread.join();
    }

    // Written by the flooding thread and polled by the test, hence atomic. ended is also set when
    // the connection or the upgrade fails, so a test has to see upgraded before ended tells it
    // anything about the flood.
    std::atomic<bool> upgraded{false};
    std::atomic<bool> ended{false};
    // Counts WebSocket bytes handed to SSL_write in complete bursts, without what TLS adds to
    // them.
    std::atomic<qint64> sentBytes{0};

private:
    void run(quint16 port, const QByteArray &caPem)
    {
        SSL_CTX *context = SSL_CTX_new(TLS_client_method());
        BIO *pem = BIO_new_mem_buf(caPem.constData(), int(caPem.size()));
        X509 *ca = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr);
        // The store takes a reference of its own, so the certificate can be freed right after.
        X509_STORE_add_cert(SSL_CTX_get_cert_store(context), ca);
        X509_free(ca);
        BIO_free(pem);
        // With peer verification on, SSL_connect fails for a certificate that does not lead to the
        // test CA. The host name is not part of that check and is set separately with
        // SSL_set1_host.
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL *ssl = SSL_new(context);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        m_fd = fd;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // This only ties the descriptor number to the TLS object, so it may come before the
        // connect. It does not pass on ownership either: SSL_free leaves the socket open and it is
        // closed by hand below.
        SSL_set_fd(ssl, fd);
        SSL_set_tlsext_host_name(ssl, "localhost");
        SSL_set1_host(ssl, "localhost");
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            SSL_connect(ssl) == 1) {
            flood(ssl);
        }
        SSL_free(ssl);
        SSL_CTX_free(context);
        // Cleared before the close, so that the destructor does not later find a number which the
        // system may have given to another socket.
        m_fd = -1;
        ::close(fd);
        // Set last and on every path, so whoever sees it knows that the socket is closed and the
        // TLS objects are freed.
        ended = true;
    }

    void flood(SSL *ssl)
    {
        // The upgrade is written by hand because this client has no WebSocket library under it.
        // Only the status of the answer is looked at, not the accept value.
        const QByteArray upgrade = "GET /WEBTRADER/ws HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\n"
                                   "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                   "Sec-WebSocket-Version: 13\r\n\r\n";
        if (SSL_write(ssl, upgrade.constData(), int(upgrade.size())) <= 0) {
            return;
        }
        QByteArray answer;
        char byte = 0;
        // Reads one byte at a time so that it stops exactly at the blank line. A failed read ends
        // the loop too, and the status test below then refuses the incomplete answer.
        while (!answer.endsWith("\r\n\r\n") && SSL_read(ssl, &byte, 1) == 1) {
            answer += byte;
        }
        if (!answer.startsWith("HTTP/1.1 101")) {
            return;
        }
        upgraded = true;
        // Pings of 125 bytes, masked with a zero key as a client must mask; never a read again.
        QByteArray ping("\x89\xfd\0\0\0\0", 6);
        // The header is 0x89 for a final ping, 0xfd for the mask bit plus length 125, and four
        // zero key bytes; its length is given explicitly because the literal contains zeros.
        // Masking with zero leaves the payload as it is, and 125 bytes is the most a control frame
        // may carry. A frame is 6 + 125 = 131 bytes.
        ping += QByteArray(125, 'p');
        // 500 frames of 131 bytes make 65,500 bytes for one write.
        const QByteArray burst = ping.repeated(500);
        // On a blocking socket SSL_write returns success only when the whole burst is written, so
        // adding the full burst size is exact. The call can block for long once the buffers are
        // full; it ends with an error when the server drops the connection or the destructor shuts
        // the socket down.
        while (!m_stop && SSL_write(ssl, burst.constData(), int(burst.size())) > 0) {
            sentBytes += burst.size();
        }
    }

    std::atomic<bool> m_stop{false};
    // -1 means that no socket is open, before the thread creates one and after it closes it.
    std::atomic<int> m_fd{-1};
    // Must stay the last member: members are constructed in the order declared, and the thread
    // uses the flags above as soon as it starts.
    std::thread m_thread;
};

} // namespace

// Runs each test against a broker of its own, driven through real TLS connections on the local
// machine. init starts the broker with timed quotes off, a test may tighten its limits or set
// faults before or after clients connect, and cleanup destroys it. Most checks wait with a
// timeout, because client and broker exchange everything through sockets.
class TstSimBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The Qt clients in these tests never ignore certificate errors, so their TLS connections
        // depend on this having run first.
        TestCa::trustInDefaultConfiguration();
        // A write to a connection the server dropped must fail, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
    }

    // Runs before every test function and again for every data row, so limits, faults and counters
    // never carry over. The intervals are zero because tests such as
    // largeSubscriptionSnapshotsEveryNameOnce compare the exact quotes received, which timed ones
    // would disturb.
    void init()
    {
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        m_sim->scenario().quoteIntervalMs = 0;
        // A failed check here makes Qt Test skip the test function, so tests can rely on a started
        // broker.
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
    }

    // Clients are locals of the test functions and are gone by now, even after a failed check
    // returned early. Resetting is harmless when the test has already destroyed the broker itself.
    void cleanup() { m_sim.reset(); }

    void tradesEndToEnd_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("mt");
        QTest::addColumn<QString>("execMode");
        // The account decides which kind of server the broker plays; mt then selects the JSON
        // dialect the client has to use with it.
        QTest::addRow("native position mode") << "10001" << false << "position";
        QTest::addRow("native ticket mode") << "10002" << false << "ticket";
        QTest::addRow("MT5 gateway") << "50001" << true << "ticket";
        QTest::addRow("MT4 gateway") << "40001" << true << "ticket";
    }

    // Login over REST and WSS, account, symbols, quotes, a market order and
    // its execution, position or ticket and new account values.
    void tradesEndToEnd()
    {
        QFETCH(QString, account);
        QFETCH(bool, mt);
        QFETCH(QString, execMode);
        ProtocolClient client(*m_sim);
        QVERIFY(client.login(account, QStringLiteral("SimDemo#1"), mt));
        QCOMPARE(client.loginReply.value(QLatin1String("UserInfo"))
                     .toObject()
                     .value(QLatin1String("svrExecMode"))
                     .toString(),
                 execMode);
        const QString version = client.loginReply.value(QLatin1String("WL_info"))
                                    .toObject()
                                    .value(QLatin1String("Settings"))
                                    .toObject()
                                    .value(QLatin1String("ServerVersion"))
                                    .toString();
        // Checks both directions: a gateway's version must begin with MT and the own server's must
        // not.
        QCOMPARE(version.startsWith(QLatin1String("MT")), mt);
        QVERIFY(!client.sslFailed);

        const QJsonValue login = mt ? QJsonValue(account.toLongLong()) : QJsonValue(account);
        // The REST reply only shows that the request was accepted. The figures arrive as a
        // WebSocket message of the same type, which waitFor picks up next.
        QVERIFY(!client
                     .request(QStringLiteral("GetAcctInfo"),
                              {{QStringLiteral("UserInfo"), QJsonObject{{QStringLiteral("login"), login}}}})
                     .contains(QLatin1String("ErrInfo")));
        const QJsonObject info = client.waitFor(QStringLiteral("GetAcctInfo"));
        // The two dialects keep the balance in different places: UserInfo.balance for the
        // gateways, AcctVal.bal for the own server. A wrong path would read as 0 and fail the
        // check below.
        const double balanceBefore =
            mt ? info.value(QLatin1String("UserInfo")).toObject().value(QLatin1String("balance")).toDouble()
               : info.value(QLatin1String("AcctVal")).toObject().value(QLatin1String("bal")).toDouble();
        QVERIFY(balanceBefore > 0);

        client.request(
            QStringLiteral("SymListReq"),
            mt ? QJsonObject{{QStringLiteral("UserInfo"), QJsonObject{{QStringLiteral("login"), login}}}}
               : QJsonObject{});
        const QJsonObject symbols = client.waitFor(QStringLiteral("SymListReq"));
        // Both dialects must list the same six symbols of the demo scenario, only under different
        // keys.
        QCOMPARE(
            symbols.value(mt ? QLatin1String("ConSymbolAry") : QLatin1String("CfgSymAry")).toArray().size(),
            6);

        const QJsonObject sub =
            client.request(QStringLiteral("QReq"),
                           {{QStringLiteral("QReq"),
                             QJsonObject{{QStringLiteral("sym"),
                                          QJsonArray{QStringLiteral("EUR/USD"), QStringLiteral("XAUUSD")}},
                                         {QStringLiteral("sub_type"), 1},
                                         {QStringLiteral("quote_type"), 1}}}});
        QVERIFY2(!sub.contains(QLatin1String("ErrInfo")), qPrintable(QJsonDocument(sub).toJson()));
        QVERIFY(!client.waitFor(QStringLiteral("Q")).isEmpty()); // snapshot on subscribe
        m_sim->pushQuoteNow(QStringLiteral("EUR/USD"));
        // The filter is needed because two names were subscribed: after the first snapshot was
        // taken, the one for XAUUSD may be next in line.
        const QJsonObject quote = client.waitFor(QStringLiteral("Q"), [](const QJsonObject &m) {
            return m.value(QLatin1String("Q")).toObject().value(QLatin1String("s")).toString() ==
                   QLatin1String("EUR/USD");
        });
        const QJsonObject q = quote.value(QLatin1String("Q")).toObject();
        QVERIFY(q.value(QLatin1String("a")).toDouble() > q.value(QLatin1String("b")).toDouble());
        QCOMPARE(q.value(QLatin1String("t")).isDouble(), mt); // MT stamps seconds, the own server text

        QJsonObject order;
        if (mt) {
            // Both volumes stand for 0.1 lot: 10 steps of 1/100 on MT4 and 1000 steps of 1/10,000
            // on MT5. This lets one expected value serve both gateway rows.
            order = {{QStringLiteral("RequestInfo"),
                      QJsonObject{{QStringLiteral("login"), login},
                                  {QStringLiteral("trade"),
                                   QJsonObject{{QStringLiteral("volume"),
                                                account == QLatin1String("40001") ? 10 : 1000},
                                               {QStringLiteral("type"), 66},
                                               {QStringLiteral("cmd"), 0},
                                               {QStringLiteral("symbol"), QStringLiteral("EUR/USD")}}}}}};
        } else {
            QJsonObject o;
            // Keys the order carries although they have no value. The loop fills them by name:
            // those containing Id, Tag or tkt, and orgUser and execBrk, become empty text, the
            // others "0.0". So clOrdId is sent as "" and px as "0.0".
            const QStringList empty = {"orgUser", "orgClOrdId", "clOrdId", "cumQty", "orgOrdTag", "px",
                                       "sl",      "tp",         "minQty",  "stopPx", "qtyRsrv",   "maxShow",
                                       "execBrk", "px2",        "slpg",    "tktNo",  "refTktNo"};
            for (const QString &k : empty) {
                o.insert(k, k.contains(QLatin1String("Id")) || k.contains(QLatin1String("Tag")) ||
                                    k.contains(QLatin1String("tkt")) || k == QLatin1String("orgUser") ||
                                    k == QLatin1String("execBrk")
                                ? QStringLiteral("")
                                : QStringLiteral("0.0"));
            }
            o.insert(QStringLiteral("user"), account);
            o.insert(QStringLiteral("acct"), account);
            o.insert(QStringLiteral("sym"), QStringLiteral("EUR/USD"));
            o.insert(QStringLiteral("secType"), QStringLiteral("FOR"));
            o.insert(QStringLiteral("side"), QStringLiteral("1"));
            // The own dialect sends order values as text, numbers and flags included. The
            // execution report further down is checked against this quantity.
            o.insert(QStringLiteral("qty"), QStringLiteral("10000.0"));
            o.insert(QStringLiteral("type"), QStringLiteral("1"));
            o.insert(QStringLiteral("tif"), QStringLiteral("3"));
            o.insert(QStringLiteral("execDst"), QStringLiteral("DUZO"));
            o.insert(QStringLiteral("execInst"), QStringLiteral("G"));
            o.insert(QStringLiteral("txTime"), QStringLiteral("20240501-10:00:00.000"));
            o.insert(QStringLiteral("handInst"), QStringLiteral("1"));
            o.insert(QStringLiteral("handlInst"), QStringLiteral("1"));
            o.insert(QStringLiteral("prnAgc"), QStringLiteral("false"));
            o.insert(QStringLiteral("tktType"), QStringLiteral("0"));
            order = {{QStringLiteral("OrdReq"), o}};
        }
        // request adds the type and token to either order shape. A reply without ErrInfo means the
        // order was accepted; its execution is reported over the WebSocket.
        const QJsonObject placed = client.request(QStringLiteral("OrdReq"), order);
        QVERIFY2(!placed.contains(QLatin1String("ErrInfo")), qPrintable(QJsonDocument(placed).toJson()));

        if (mt) {
            // Has to be fetched before the execution: waitFor never goes back, so a confirmation
            // passed over while looking for ExecRp would be lost.
            QVERIFY(!client.waitFor(QStringLiteral("ReqConfirm")).isEmpty());
            // Execution reports with another recordflag are passed over, since only the position
            // record carries the values checked below.
            const QJsonObject pos = client.waitFor(QStringLiteral("ExecRp"), [](const QJsonObject &m) {
                return m.value(QLatin1String("TradeRecord"))
                           .toObject()
                           .value(QLatin1String("recordflag"))
                           .toString() == QLatin1String("Pos");
            });
            const QJsonObject record = pos.value(QLatin1String("TradeRecord")).toObject();
            // A volume step is 1/100 lot on MT4 and 1/10,000 lot on MT5; records count lots.
            QCOMPARE(record.value(QLatin1String("volume")).toDouble(), 0.1);
            QCOMPARE(pos.value(QLatin1String("Method")).toString(), QStringLiteral("POST"));
            QVERIFY(
                pos.value(QLatin1String("MarginInfo")).toObject().value(QLatin1String("margin")).toDouble() >
                0);
        } else {
            // Waits for execType "2" and skips reports of earlier stages of the same order.
            const QJsonObject fill = client.waitFor(QStringLiteral("ExecRp"), [](const QJsonObject &m) {
                return m.value(QLatin1String("ExecRp"))
                           .toObject()
                           .value(QLatin1String("execType"))
                           .toString() == QLatin1String("2");
            });
            const QJsonObject report = fill.value(QLatin1String("ExecRp")).toObject();
            // The order is filled completely and in one go: cumQty equals the 10000 ordered, lvQty
            // is 0, and with a single execution the last price is also the average.
            QCOMPARE(report.value(QLatin1String("cumQty")).toDouble(), 10000.0);
            QCOMPARE(report.value(QLatin1String("lvQty")).toDouble(), 0.0);
            QCOMPARE(report.value(QLatin1String("lastPx")).toDouble(),
                     report.value(QLatin1String("avgPx")).toDouble());
            QCOMPARE(
                fill.value(QLatin1String("OrdInfo")).toObject().value(QLatin1String("method")).toString(),
                QStringLiteral("DEL"));
            QVERIFY(
                fill.value(QLatin1String("AcctVal")).toObject().value(QLatin1String("rqdMrgn")).toDouble() >
                0);
            // Both modes state the symbol's net position (in ticket mode its
            // tickets netted): the open buy part holds the filled quantity.
            const QJsonArray positions = fill.value(QLatin1String("PositionAry")).toArray();
            // The position list has a fixed layout of four entries, with the open buy part (type
            // 1) first; the checks rely on that index.
            QCOMPARE(positions.size(), 4);
            QCOMPARE(positions.at(0).toObject().value(QLatin1String("type")).toInt(), 1);
            QCOMPARE(positions.at(0).toObject().value(QLatin1String("qty")).toDouble(), 10000.0);
            if (execMode == QLatin1String("ticket")) {
                // In ticket mode the same message also lists the tickets. There is just one, so
                // its id must be that of the report and the net position's average price must
                // equal its opening price.
                const QJsonObject ticket = fill.value(QLatin1String("TicketAry")).toArray().at(0).toObject();
                QCOMPARE(ticket.value(QLatin1String("opQty")).toDouble(), 10000.0);
                QCOMPARE(ticket.value(QLatin1String("tktId")).toString(),
                         report.value(QLatin1String("tktId")).toString());
                QCOMPARE(positions.at(0).toObject().value(QLatin1String("openAvgPx")).toDouble(),
                         ticket.value(QLatin1String("opPx")).toDouble());
            }
            // Asks for the position anew, to show that the broker keeps what it reported with the
            // fill.
            QVERIFY(
                !client
                     .request(QStringLiteral("NetPosReq"),
                              {{QStringLiteral("UserInfo"), QJsonObject{{QStringLiteral("login"), login}}}})
                     .contains(QLatin1String("ErrInfo")));
            const QJsonArray held =
                client.waitFor(QStringLiteral("NetPosReq")).value(QLatin1String("PositionAry")).toArray();
            QCOMPARE(held.size(), 4);
            QCOMPARE(held.at(0).toObject().value(QLatin1String("qty")).toDouble(), 10000.0);
        }
        // Every frame that asked for an acknowledgement got one.
        QTRY_COMPARE(m_sim->counters(account).acksReceived, m_sim->counters(account).acksExpected);
    }

    void refusesBadCredentialsAndTokens()
    {
        ProtocolClient client(*m_sim);
        // Fails in the REST step, so no WebSocket is opened and the refusal can be read from
        // loginReply.
        QVERIFY(!client.login(QStringLiteral("10001"), QStringLiteral("wrong"), false));
        QCOMPARE(
            client.loginReply.value(QLatin1String("ErrInfo")).toObject().value(QLatin1String("code")).toInt(),
            16);
        // request sends whatever is in token, so a made-up one can be set directly. It gets
        // another code (17) than wrong credentials (16). The next login replaces it and shows that
        // the same client can still sign in.
        client.token = QStringLiteral("not-a-token");
        QCOMPARE(client.request(QStringLiteral("SymListReq"))
                     .value(QLatin1String("ErrInfo"))
                     .toObject()
                     .value(QLatin1String("code"))
                     .toInt(),
                 17);
        // The hashed password form of signed-in clients is accepted too.
        QVERIFY(client.login(QStringLiteral("10001"), QStringLiteral("SimDemo#1"), false));
        ProtocolClient hashed(*m_sim);
        // Only the REST step is needed here, so the login message is posted directly, with the
        // hash in the place of the password.
        const QJsonObject reply = hashed.post(QJsonObject{
            {QStringLiteral("MT"), QStringLiteral("Login")},
            {QStringLiteral("UserInfo"),
             QJsonObject{{QStringLiteral("login"), QStringLiteral("10001")},
                         {QStringLiteral("password"), SimCrypto::passwordHash(QStringLiteral("SimDemo#1"))},
                         {QStringLiteral("clientType"), 9}}}});
        QVERIFY(reply.value(QLatin1String("Tok")).isString());
    }

    void lessAckAcknowledgesOnlyLastQuotes()
    {
        // Set before the login, because the login reply already announces the mode.
        m_sim->scenario().account(QStringLiteral("10001"))->lessAck = true;
        ProtocolClient client(*m_sim);
        client.lessAck = true;
        QVERIFY(client.login(QStringLiteral("10001"), QStringLiteral("SimDemo#1"), false));
        QVERIFY(client.loginReply.value(QLatin1String("LessAck")).toBool());
        // Two names are subscribed so that a round of quotes can contain one that is not marked
        // last.
        client.request(QStringLiteral("QReq"),
                       {{QStringLiteral("QReq"),
                         QJsonObject{{QStringLiteral("sym"),
                                      QJsonArray{QStringLiteral("EUR/USD"), QStringLiteral("GBP/USD")}},
                                     {QStringLiteral("sub_type"), 1},
                                     {QStringLiteral("quote_type"), 1}}}});
        m_sim->pushQuoteNow();
        const QJsonObject last = client.waitFor(QStringLiteral("Q"), [](const QJsonObject &m) {
            return m.value(QLatin1String("lastMsg")).toBool();
        });
        QVERIFY(!last.isEmpty());
        QTRY_COMPARE(m_sim->counters().acksReceived, m_sim->counters().acksExpected);
        // Equal counters alone would also pass if every frame called for an acknowledgement. More
        // frames sent than acknowledgements expected shows that some quotes really went without
        // one.
        QVERIFY(m_sim->counters().framesSent > m_sim->counters().acksExpected);
    }

    // A subscription of more names than one turn's snapshot slice still gets
    // one snapshot of each name, in the order asked, under either dialect.
    void largeSubscriptionSnapshotsEveryNameOnce_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("mt");
        QTest::addRow("own server") << QStringLiteral("10001") << false;
        QTest::addRow("MT gateway") << QStringLiteral("40001") << true;
    }
    void largeSubscriptionSnapshotsEveryNameOnce()
    {
        QFETCH(QString, login);
        QFETCH(bool, mt);
        SimScenario scenario = SimScenario::demo();
        // Two slices and 17 names more, so the snapshots cannot fit into one turn. With a slice of
        // 50, for example, this gives 117 names, sent as 50, 50 and 17.
        scenario.fillSymbols(int(2 * SimTradingServer::kSnapshotSlice + 17));
        scenario.quoteIntervalMs = 0;
        // Replaces the broker that init started, so the quote interval has to be set to zero and
        // the broker started again. No client is connected yet.
        m_sim = std::make_unique<SimBroker>(scenario);
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        ProtocolClient client(*m_sim);
        QVERIFY(client.login(login, QStringLiteral("SimDemo#1"), mt));
        QJsonArray asked;
        QStringList expected;
        // Backwards, so the order seen is the order asked, not the dictionary's.
        for (qsizetype i = scenario.symbols.size() - 1; i >= 0; --i) {
            asked.append(scenario.symbols.at(i).name);
            expected.append(scenario.symbols.at(i).name);
        }
        // Taken before the request, because post runs the event loop and the first snapshots may
        // arrive before it returns.
        const qsizetype before = client.received.size();
        const QJsonObject sub =
            client.request(QStringLiteral("QReq"),
                           {{QStringLiteral("QReq"), QJsonObject{{QStringLiteral("sym"), asked},
                                                                 {QStringLiteral("sub_type"), 1},
                                                                 {QStringLiteral("quote_type"), 1}}}});
        QVERIFY2(!sub.contains(QLatin1String("ErrInfo")), qPrintable(QJsonDocument(sub).toJson()));
        // Reads received directly instead of using waitFor, which would skip over messages. Here
        // repeated names and their order have to stay visible.
        const auto quoted = [&client, before] {
            QStringList names;
            for (qsizetype i = before; i < client.received.size(); ++i) {
                const QJsonObject &message = client.received.at(i);
                if (message.value(QLatin1String("MT")).toString() == QLatin1String("Q")) {
                    names.append(
                        message.value(QLatin1String("Q")).toObject().value(QLatin1String("s")).toString());
                }
            }
            return names;
        };
        // Waits for the number of quotes first. The comparison after it then catches a wrong
        // order, or a repeated name that took the place of another.
        QTRY_COMPARE_WITH_TIMEOUT(quoted().size(), expected.size(), 20000);
        QCOMPARE(quoted(), expected);
    }

    void faultsReachTheClient()
    {
        ProtocolClient client(*m_sim);
        QVERIFY(client.login(QStringLiteral("10001"), QStringLiteral("SimDemo#1"), false));
        m_sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("SymListReq"), 3,
                                    QStringLiteral("not ready"));
        QCOMPARE(client.request(QStringLiteral("SymListReq"))
                     .value(QLatin1String("ErrInfo"))
                     .toObject()
                     .value(QLatin1String("code"))
                     .toInt(),
                 3);
        // QNetworkAccessManager resends a request whose connection dropped, so refuse them all.
        m_sim->faults().refuse(QStringLiteral("rest"), QStringLiteral("SymListReq"), -1);
        // A refused request has no body and parses to an empty object. The network error checked
        // below shows that the connection failed, rather than that an empty answer came.
        const QJsonObject refused = client.request(QStringLiteral("SymListReq"));
        QVERIFY2(refused.isEmpty(), qPrintable(QJsonDocument(refused).toJson()));
        QVERIFY(client.lastNetworkError != QNetworkReply::NoError);
        // After clearing, the same request has to succeed, which shows that neither fault stays
        // behind in the broker.
        m_sim->faults().clear();
        QVERIFY(!client.request(QStringLiteral("SymListReq")).contains(QLatin1String("ErrInfo")));

        m_sim->faults().setAnswerPings(false);
        client.send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("ping")}});
        // Waiting for the counter makes sure the broker has handled the first ping while answers
        // were still off, before they are switched on for the second.
        QTRY_COMPARE(m_sim->counters().pingsReceived, 1);
        m_sim->faults().setAnswerPings(true);
        client.send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("ping")}});
        QVERIFY(!client.waitFor(QStringLiteral("pong")).isEmpty());

        // Earlier frames may have been compressed too, so the count is compared with its value
        // just before. The 64 MiB message only has to arrive; binaryFrames rises whether or not it
        // can be unpacked.
        const int before = client.binaryFrames;
        m_sim->sendHugeGzip(64 * 1024 * 1024);
        QTRY_COMPARE(client.binaryFrames, before + 1);

        // The spy exists before the broker closes the socket, so the signal cannot be missed.
        QSignalSpy closed(&client.m_ws, &QWebSocket::disconnected);
        m_sim->closeWebSockets(QStringLiteral("10001"));
        QVERIFY(closed.wait(5000));
    }

    void backOfficeSignIn()
    {
        QNetworkAccessManager nam;
        auto post = [&](const QString &path, const QJsonObject &body) {
            // The back office lives under /BOAPI on the plain host, not under the trading address.
            QNetworkRequest req(
                QUrl(QStringLiteral("https://") + m_sim->host() + QStringLiteral("/BOAPI") + path));
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            QNetworkReply *reply = nam.post(req, QJsonDocument(body).toJson());
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(10000);
            const QJsonObject answer = parse(reply->readAll());
            reply->deleteLater();
            return answer;
        };
        const QJsonObject ok =
            post(QStringLiteral("/login"), {{QStringLiteral("login"), QStringLiteral("10001")},
                                            {QStringLiteral("password"), QStringLiteral("SimDemo#1")}});
        QCOMPARE(ok.value(QLatin1String("code")).toInt(), 0);
        // A code that is absent also reads as 0, so it is the token that proves the login was
        // answered.
        QVERIFY(
            !ok.value(QLatin1String("data")).toObject().value(QLatin1String("token")).toString().isEmpty());
        QCOMPARE(post(QStringLiteral("/login"), {{QStringLiteral("login"), QStringLiteral("10001")},
                                                 {QStringLiteral("password"), QStringLiteral("x")}})
                     .value(QLatin1String("code"))
                     .toInt(),
                 401);
        const QJsonObject about = post(QStringLiteral("/v1/about/getAboutInfo"),
                                       {{QStringLiteral("language"), QStringLiteral("en_US")},
                                        {QStringLiteral("theme"), QStringLiteral("dark")}});
        QVERIFY(about.value(QLatin1String("data")).toObject().value(QLatin1String("Settings")).isObject());
        // The body is empty, yet the answer is 101 and not 401: the fault takes the place of the
        // credential check.
        m_sim->faults().answerError(QStringLiteral("bo"), QStringLiteral("/login"), 101,
                                    QStringLiteral("exists"));
        QCOMPARE(post(QStringLiteral("/login"), {}).value(QLatin1String("code")).toInt(), 101);
    }

    // What a client may send is bounded: headers that never end, headers or
    // bodies that are too large and WebSocket messages above the limit end
    // the connection instead of holding it or the server's memory.
    void clientsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("handshake");
        QTest::addColumn<int>("status"); // 0: closed without an answer

        QTest::addRow("headers that never end")
            << QByteArray("POST /WEBTRADER/rest HTTP/1.1\r\nHost: x\r\n") << true << 408;
        QTest::addRow("no request after the handshake") << QByteArray() << true << 408;
        // Without TLS there is no channel on which to answer, so the connection just closes and
        // status is 0.
        QTest::addRow("no handshake at all") << QByteArray() << false << 0;
        // 4096 bytes exceed the limit of 1024 set in the test. The headers have no end either, so
        // 431 rather than 408 shows that the size is checked while they are still arriving.
        QTest::addRow("headers too large")
            << QByteArray("GET /WEBTRADER/rest HTTP/1.1\r\nX-Long: " + QByteArray(4096, 'a')) << true << 431;
        // Announces 67,108,864 bytes against a limit of 65,536 but sends only 1000. The refusal
        // must therefore come from the announced length, not from counting what arrived.
        QTest::addRow("body announced too large")
            << QByteArray("POST /WEBTRADER/rest HTTP/1.1\r\nHost: x\r\nContent-Length: 67108864\r\n\r\n" +
                          QByteArray(1000, '{'))
            << true << 413;
        // One byte of 1000 is sent, so the request stays incomplete until the body deadline.
        QTest::addRow("body that never ends")
            << QByteArray("POST /WEBTRADER/rest HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{") << true
            << 408;
        // A chunked body announces no total. The single chunk is 0x20000 = 131,072 bytes, twice
        // the limit.
        QTest::addRow("chunked body too large")
            << QByteArray("POST /WEBTRADER/rest HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "20000\r\n" +
                          QByteArray(0x20000, 'a'))
            << true << 413;
    }
    void clientsAreBounded()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, handshake);
        QFETCH(int, status);
        // Set after the broker started and before the client connects. The two deadlines are short
        // so that the rows which wait for them finish quickly.
        SimHttpLimits limits;
        limits.maxHeaderBytes = 1024;
        limits.maxBodyBytes = 64 * 1024;
        limits.headerTimeoutMs = 300;
        limits.bodyTimeoutMs = 300;
        m_sim->setHttpLimits(limits);

        QSslSocket socket;
        QByteArray answer;
        // Collects the answer as it arrives, since the server closes the connection right after
        // sending it.
        connect(&socket, &QSslSocket::readyRead, this, [&] { answer += socket.readAll(); });
        if (handshake) {
            socket.connectToHostEncrypted(QStringLiteral("localhost"), m_sim->port());
            QTRY_VERIFY(socket.isEncrypted());
        } else {
            // Connects over plain TCP and never starts TLS, to imitate a client that connects and
            // stays silent.
            socket.connectToHost(QStringLiteral("localhost"), m_sim->port());
            QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        }
        socket.write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        if (status) {
            // The space after the number makes the whole status code count, not just its
            // beginning.
            QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.constData());
            QVERIFY(answer.contains("Connection: close"));
        }
    }

    // A body that keeps coming a byte at a time still has to end in time:
    // the deadline runs from the end of the headers, not from the last byte.
    void trickledBodyEndsAtTheDeadline_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        // At one byte every 50 ms, 4,000,000 bytes would take more than two days, so only the
        // deadline can end this. The length has to stay within the default body limit, or the
        // answer would be 413.
        QTest::addRow("announced length")
            << QByteArray("POST /WEBTRADER/rest HTTP/1.1\r\nHost: x\r\nContent-Length: 4000000\r\n\r\n")
            << QByteArray("{");
        // Each piece is a complete chunk of one byte. The closing chunk of length zero is never
        // sent, so the body stays open.
        QTest::addRow("chunked")
            << QByteArray("POST /WEBTRADER/rest HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n")
            << QByteArray("1\r\n{\r\n");
    }
    void trickledBodyEndsAtTheDeadline()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        SimHttpLimits limits;
        // With a piece every 50 ms, about ten arrive before the deadline.
        limits.bodyTimeoutMs = 500;
        m_sim->setHttpLimits(limits);

        QSslSocket socket;
        QByteArray answer;
        connect(&socket, &QSslSocket::readyRead, this, [&] { answer += socket.readAll(); });
        socket.connectToHostEncrypted(QStringLiteral("localhost"), m_sim->port());
        QTRY_VERIFY(socket.isEncrypted());
        socket.write(head);
        // Declared after the socket, so it is destroyed first and cannot fire into a socket that
        // no longer exists.
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, this, [&] { socket.write(piece); });
        trickle.start(50);
        // The trickle goes on to the end: a deadline that ran from the last
        // byte would never close the connection.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 20000);
        QVERIFY2(answer.startsWith("HTTP/1.1 408 "), answer.constData());
    }

    // A WebSocket that never logs in is closed at the login deadline; one that
    // logged in in time stays.
    void webSocketWithoutLoginIsClosedAtTheDeadline()
    {
        SimHttpLimits limits;
        limits.loginTimeoutMs = 500;
        m_sim->setHttpLimits(limits);
        // This client connects and logs in before the idle one, so its own deadline has passed by
        // the time the idle one is closed. Its state afterwards shows that the login lifted the
        // deadline.
        ProtocolClient trader(*m_sim);
        QVERIFY(trader.login(QStringLiteral("10001"), QStringLiteral("SimDemo#1"), false));

        QWebSocket idle;
        idle.open(QUrl(QStringLiteral("wss://") + m_sim->tradingAddress() + QStringLiteral("/ws")));
        QSignalSpy connected(&idle, &QWebSocket::connected);
        QVERIFY(connected.wait(10000));
        // Checked right after connecting, while the idle socket is still inside its 500 ms.
        QCOMPARE(m_sim->webSocketCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(idle.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QCOMPARE(trader.m_ws.state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(m_sim->webSocketCount(), 1);
        // The trader's session must still be usable after the idle one ended, not just its socket
        // open.
        QVERIFY(!trader.request(QStringLiteral("GetAcctInfo")).isEmpty());
    }

    // A client that floods pings and never reads the pongs is dropped once
    // they pass the outbound limit, instead of growing the server without bound.
    void pingFloodThatIsNeverReadIsDropped()
    {
        SimHttpLimits limits;
        limits.maxOutboundBytes = 256 * 1024;
        // Ten minutes, so that the login deadline cannot be what ends this connection; the flooder
        // never logs in.
        limits.loginTimeoutMs = 600'000;
        m_sim->setHttpLimits(limits);
        QStringList log;
        connect(m_sim.get(), &SimBroker::logged, this, [&log](const QString &line) { log << line; });

        NeverReadingFlooder flooder(m_sim->port(), TestCa::instance().caCertificate().toPem());
        // Awaited first, because ended alone would also be true after a failed connection.
        QTRY_VERIFY(flooder.upgraded);
        // Far more pongs than the system's socket buffers hold, if the server kept them all.
        QTRY_VERIFY_WITH_TIMEOUT(flooder.ended, 60'000);
        // A pong repeats the payload of its ping, so the limit of 262,144 bytes cannot be reached
        // before more than that has been sent. The check rules out a drop for some earlier reason.
        QVERIFY2(flooder.sentBytes > limits.maxOutboundBytes, qPrintable(QString::number(flooder.sentBytes)));
        QTRY_COMPARE(m_sim->webSocketCount(), 0);
        // Exactly one line: the drop has to be logged, and not once per pong.
        QVERIFY2(log.filter(QStringLiteral("HTTP connection dropped")).size() == 1,
                 qPrintable(log.join(u'\n')));
    }

    // One address may hold only so many connections; a place that frees up
    // can be taken again.
    void connectionsPerAddressAreCapped()
    {
        SimHttpLimits limits;
        limits.maxConnectionsPerAddress = 4;
        m_sim->setHttpLimits(limits);
        // Returns as soon as the handshake is done or the connection has ended. The outcome of the
        // wait is ignored because the callers check the state. The socket leaves the unconnected
        // state as soon as connecting begins, so the second condition does not hold too early.
        const auto open = [this]() {
            auto socket = std::make_unique<QSslSocket>();
            socket->connectToHostEncrypted(QStringLiteral("localhost"), m_sim->port());
            (void)QTest::qWaitFor(
                [&socket] {
                    return socket->isEncrypted() || socket->state() == QAbstractSocket::UnconnectedState;
                },
                10000);
            return socket;
        };
        // Keeps the sockets alive, since destroying one would free its place and the next
        // connection would no longer be over the limit.
        std::vector<std::unique_ptr<QSslSocket>> held;
        for (int i = 0; i < limits.maxConnectionsPerAddress; ++i) {
            held.push_back(open());
            QVERIFY(held.back()->isEncrypted());
        }
        const std::unique_ptr<QSslSocket> refused = open();
        QVERIFY(!refused->isEncrypted());
        QCOMPARE(refused->state(), QAbstractSocket::UnconnectedState);

        // Drops the connection at once, without a TLS goodbye.
        held.front()->abort();
        held.erase(held.begin());
        // The broker learns of the closed connection only some time later, so this is retried.
        // Each try opens a new connection, which ends again with the expression.
        QTRY_VERIFY(open()->isEncrypted());
    }

    // A terminal that reconnects again and again must not lock its own address
    // out: a WebSocket that ends gives its place back, as a REST connection does.
    void webSocketsThatEndedLeaveTheirPlaceToTheNext()
    {
        // The broker keeps its default limits here, so the number is read from a default object
        // instead of being written out.
        const int perAddress = SimHttpLimits{}.maxConnectionsPerAddress;
        const QUrl address(QStringLiteral("wss://") + m_sim->tradingAddress() + QStringLiteral("/ws"));
        // Well past the number one address may hold at once.
        for (int i = 0; i < perAddress + 36; ++i) {
            QWebSocket socket;
            QSignalSpy connected(&socket, &QWebSocket::connected);
            socket.open(address);
            QVERIFY2(connected.wait(10000), qPrintable(QStringLiteral("WebSocket %1 refused").arg(i + 1)));
            // Both ends are awaited in every round: the broker's count must reach 1 and fall back
            // to 0 before the next socket opens. Only one is ever open, so a refusal can only mean
            // that ended ones still hold places.
            QTRY_COMPARE(m_sim->webSocketCount(), 1);
            socket.close();
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
            QTRY_COMPARE(m_sim->webSocketCount(), 0);
        }
        // Finally a complete sign-in, which needs a REST connection and a WebSocket from the same
        // address.
        ProtocolClient trader(*m_sim);
        QVERIFY(trader.login(QStringLiteral("10001"), QStringLiteral("SimDemo#1"), false));
    }

    // Many addresses together may not hold more connections than the server
    // allows in all (loopback has a whole /8 of addresses to come from).
    void connectionsInAllAreCapped_data()
    {
        QTest::addColumn<QStringList>("from");
        // All six connections come from one address here, so the default limit per address has to
        // be at least six for this row to reach the overall one.
        QTest::addRow("one address") << QStringList{QStringLiteral("127.0.0.1")};
        // Six connections over three addresses are two for each, so no address comes near a limit
        // of its own.
        QTest::addRow("three addresses") << QStringList{
            QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
    }

    void connectionsInAllAreCapped()
    {
        QFETCH(QStringList, from);
        SimHttpLimits limits;
        limits.maxConnections = 6;
        m_sim->setHttpLimits(limits);
        int next = 0;
        const auto open = [this, &from, &next]() {
            auto socket = std::make_unique<QSslSocket>();
            // Binding before connecting fixes the source address. The addresses are used in turn:
            // with three, sockets 0 to 5 come from the first, second, third, first, second and
            // third.
            socket->bind(QHostAddress(from[next++ % from.size()]));
            socket->connectToHostEncrypted(QStringLiteral("localhost"), m_sim->port());
            (void)QTest::qWaitFor(
                [&socket] {
                    return socket->isEncrypted() || socket->state() == QAbstractSocket::UnconnectedState;
                },
                10000);
            return socket;
        };
        std::vector<std::unique_ptr<QSslSocket>> held;
        for (int i = 0; i < limits.maxConnections; ++i) {
            held.push_back(open());
            QVERIFY(held.back()->isEncrypted());
        }
        // One more attempt for each address; next runs on, so every address is tried once. All are
        // refused, which shows that the limit does not depend on who asks.
        for (int i = 0; i < from.size(); ++i) {
            const std::unique_ptr<QSslSocket> refused = open();
            QVERIFY(!refused->isEncrypted());
            QCOMPARE(refused->state(), QAbstractSocket::UnconnectedState);
        }

        held.back()->abort();
        held.pop_back();
        // Retried until the broker has noticed the dropped connection; any address of the list may
        // then take the free place.
        QTRY_VERIFY(open()->isEncrypted());
    }

    void webSocketMessageAboveTheLimitEndsTheSession()
    {
        SimHttpLimits limits;
        limits.maxWebSocketMessageBytes = 64 * 1024;
        m_sim->setHttpLimits(limits);
        ProtocolClient client(*m_sim);
        QVERIFY(client.login(QStringLiteral("10001"), QStringLiteral("SimDemo#1"), false));
        // Requests under the limit still work on the same connections.
        QVERIFY(!client.request(QStringLiteral("GetAcctInfo")).isEmpty());
        // 100 * 1024 spaces are 102,400 bytes in UTF-8, above the limit of 65,536. The size alone
        // has to end the session, whatever the content.
        client.m_ws.sendTextMessage(QString(100 * 1024, QLatin1Char(' ')));
        QTRY_COMPARE_WITH_TIMEOUT(client.m_ws.state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(client.m_ws.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    }

    void unknownMethodAnswers405()
    {
        QNetworkAccessManager nam;
        // The address is valid but only posts are served there, so the answer must be 405, both as
        // HTTP status and as the code in the JSON body.
        QNetworkReply *reply = nam.get(QNetworkRequest(
            QUrl(QStringLiteral("https://") + m_sim->tradingAddress() + QStringLiteral("/rest"))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 405);
        QCOMPARE(parse(reply->readAll()).value(QLatin1String("code")).toInt(), 405);
        reply->deleteLater();
    }

    void passwordResetOfTheForgotPasswordPage_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("code");
        QTest::addRow("known account") << "10001" << 0;
        QTest::addRow("unknown account") << "77777" << 1;
    }
    void passwordResetOfTheForgotPasswordPage()
    {
        QFETCH(QString, login);
        QFETCH(int, code);
        QNetworkAccessManager nam;
        // The account is the last part of the path and the posted body is empty.
        QNetworkRequest request(QUrl(QStringLiteral("https://") + m_sim->host() +
                                     QStringLiteral("/BOAPI/v1/password/selfReset/") + login));
        QNetworkReply *reply = nam.post(request, QByteArray());
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        // The HTTP status is 200 for an unknown account too; the outcome is told only by the code
        // in the body, together with a message that must never be empty.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonObject answer = parse(reply->readAll());
        QCOMPARE(answer.value(QLatin1String("code")).toInt(), code);
        QVERIFY(!answer.value(QLatin1String("message")).toString().isEmpty());
        reply->deleteLater();
    }

    // The back office keeps each account's preference record over its own
    // restart, as a broker's does: what a client stored is what the next
    // broker answers, and an unreadable file is not taken for a record.
    void preferencesOutliveARestart()
    {
        // Declared first, so the directory is removed last, after the brokers that keep files in
        // it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        m_sim->backOffice().keepPreferencesIn(path);
        QNetworkAccessManager nam;
        // Takes the broker as a parameter, so the same calls can be made before and after the
        // restart. The custom request allows PUT and GET alike to go through one path.
        const auto call = [&](SimBroker &sim, const QByteArray &method, const QString &path,
                              const QByteArray &token, const QJsonObject &body) {
            QNetworkRequest request(
                QUrl(QStringLiteral("https://") + sim.host() + QStringLiteral("/BOAPI") + path));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            request.setRawHeader("authorization", token);
            QNetworkReply *reply = nam.sendCustomRequest(request, method, QJsonDocument(body).toJson());
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(10000);
            const QJsonObject answer = parse(reply->readAll());
            reply->deleteLater();
            return answer;
        };
        // Each broker is asked for a token of its own, so the test does not depend on a token
        // surviving the restart.
        const auto token = [&](SimBroker &sim) {
            return call(sim, "POST", QStringLiteral("/login"), {},
                        {{QStringLiteral("login"), QStringLiteral("10001")},
                         {QStringLiteral("password"), QStringLiteral("SimDemo#1")}})
                .value(QLatin1String("data"))
                .toObject()
                .value(QLatin1String("token"))
                .toString()
                .toUtf8();
        };
        const QJsonObject record{{QStringLiteral("price_increment"), QStringLiteral("2")},
                                 {QStringLiteral("price_alert"), QStringLiteral("W10=")}};
        const QString preference = QStringLiteral("/v1/users/accountPreference?account=10001");
        QCOMPARE(call(*m_sim, "PUT", preference, token(*m_sim), record).value(QLatin1String("code")).toInt(),
                 0);
        // The first broker is destroyed before the second starts, so the record can only come from
        // the file.
        m_sim.reset();

        SimBroker restarted;
        restarted.backOffice().keepPreferencesIn(path);
        QVERIFY(restarted.start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        const QJsonObject answer = call(restarted, "GET", preference, token(restarted), {});
        QCOMPARE(answer.value(QLatin1String("code")).toInt(), 0);
        // The record must come back exactly as stored, with nothing added or lost. This is also
        // the real proof of an answer, since an absent code would read as 0.
        QCOMPARE(answer.value(QLatin1String("data")).toObject(), record);

        QFile broken(dir.filePath(QStringLiteral("broken.json")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The text stops after the key, so it cannot be parsed as JSON.
        broken.write("{\"10001\": ");
        // Closing writes the buffered text out, so the broker finds it on disk.
        broken.close();
        SimBroker other;
        other.backOffice().keepPreferencesIn(broken.fileName());
        // Asks the back office object directly, so this broker need not be started.
        QVERIFY(other.backOffice().accountPreference(QStringLiteral("10001")).isEmpty());
    }

private:
    // Created by init and destroyed by cleanup; a test may replace or reset it, but has to end its
    // clients' use of the old broker first.
    std::unique_ptr<SimBroker> m_sim;
};

// Provides main with an application object, whose event loop the sockets and timers need, and runs
// the private slots as tests.
QTEST_MAIN(TstSimBroker)
#include "tst_sim_broker.moc"
