// The client's WebSocket and its TLS against servers that misbehave, every
// byte on the wire chosen by the test: a TLS server on OpenSSL over memory
// buffers (scripted_tls.h) with certificates of a throw-away authority,
// plain WebSocket peers at the other end of a socket pair, and servers that
// stall. Covered: the outgoing backlog and the pongs, the one deadline of the
// opening, the end of the TLS session and of failed TCP connections, the TLS
// policy (versions, suites, groups, names, weak certificates, renegotiation,
// configuration the client cannot honour), close codes and the memory of the
// read buffer; servers that send faster than the client reads (floods of
// pings, of tiny messages, of frames that inflate to the limit, of TLS
// renegotiation requests and key updates).
#include "scripted_tls.h"
#include "support/gzip_test_data.h"
#include "throw_away_pki.h"
#include "ws_wire.h"

#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "core/utils/app_clock.h"
#include "zendra_mds/communication/comm_listener.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/tls_client.h"
#include "zendra_mds/communication/ws_channel.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCipher>
#include <QSslEllipticCurve>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <sys/socket.h>

#include <zlib.h>

using WsWire::ClientFrame;

namespace {

// Built at the first call and kept for the rest of the process. The certificates a peer serves and
// the configuration a client trusts both have to come from this one instance: a second authority
// would have another key, and the tests that expect a connection would fail at the certificate
// check.
ThrowAwayPki::Authority &ecAuthority()
{
    static ThrowAwayPki::Authority authority(ThrowAwayPki::KeyKind::ec256);
    return authority;
}

// Digests other than SHA-256 need an RSA signer.
ThrowAwayPki::Authority &rsaAuthority()
{
    // As a function-local static, the authority and its RSA key are made when a test first asks
    // for them, so a run limited to tests that use the elliptic-curve authority doesn't pay for
    // them.
    static ThrowAwayPki::Authority authority(ThrowAwayPki::KeyKind::rsa2048);
    return authority;
}

// Starts from Qt's default configuration and replaces its list of CAs, so the given authority is
// the one trusted issuer whatever the machine has installed. It returns a value; a test can change
// one further option without affecting the others.
QSslConfiguration trusting(const ThrowAwayPki::Authority &authority)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({authority.qtCertificate()});
    return config;
}

// The leaf comes from a default request, whose names cover the "localhost" that the TLS tests
// connect to. Callers change the returned settings, for example maxVersion, before they build a
// TlsPeer from them.
ScriptedTls::Settings serverSettings()
{
    ScriptedTls::Settings settings;
    settings.leaf = ecAuthority().issue({});
    return settings;
}

// The server's end of a socket pair; the client's end goes to WsChannel::openOn.
class PairedPeer : public QObject
{
public:
    // Stays -1 when the socket pair cannot be made. The peer keeps no other handle on this end, so
    // socket options for the client's side, such as a smaller send buffer, have to be set through
    // it before openOn() is given the descriptor.
    qintptr clientFd = -1;
    QTcpSocket socket;

    PairedPeer()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            clientFd = fds[0];
            socket.setSocketDescriptor(fds[1]);
        }
    }
    // The bytes go out exactly as given, with no framing or masking added. The flush hands the
    // kernel what it will take now; QTcpSocket keeps the rest and sends it from the event loop, so
    // a test that writes more than the kernel buffer holds has to keep processing events.
    void writeWire(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
};

// A plain WebSocket server: answers the opening (unless told not to), then
// writes what the test gives it and collects the client's frames.
class PlainPeer : public PairedPeer
{
public:
    // Has to be set before the client's request is read. With false the request stays in received,
    // which is how the deadline test sees that it has arrived in full.
    bool answerUpgrade = true;
    bool upgraded = false;
    // Kept from one read to the next, so that a request or a frame split between two reads is put
    // together again. The handler appends to frames after each read and therefore counts on
    // clientFrames() taking the frames it returns out of this buffer.
    QByteArray received;
    QList<ClientFrame> frames;

    PlainPeer()
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, this, [this] {
            received += socket.readAll();
            if (!upgraded && answerUpgrade) {
                // An empty answer means that the request is not complete yet, and the next read
                // tries again. Since upgraded is tested a second time below, frames that arrive in
                // the same read as the end of the request are parsed at once and not left until
                // more bytes come.
                const QByteArray answer = WsWire::acceptRequest(received);
                if (!answer.isEmpty()) {
                    upgraded = true;
                    writeWire(answer);
                }
            }
            if (upgraded) {
                frames += WsWire::clientFrames(received);
            }
        });
    }
    // Picks from the frames parsed so far and keeps their order of arrival, so first() is the
    // earliest of that kind. The list is a copy: frames that come later are seen by calling again,
    // as the QTRY macros do.
    QList<ClientFrame> framesOf(quint8 opcode) const
    {
        QList<ClientFrame> out;
        for (const ClientFrame &f : frames) {
            if (f.opcode == opcode) {
                out << f;
            }
        }
        return out;
    }
};

// The same over TLS: the scripted server decrypts and encrypts in between.
class TlsPeer : public PairedPeer
{
public:
    ScriptedTls tls;
    bool answerUpgrade = true;
    bool upgraded = false;
    QByteArray received;
    QList<ClientFrame> frames;
    // Counted before decryption. Zero therefore proves that the client sent nothing at all, not
    // even the start of a handshake, which an empty received could not show.
    qint64 wireIn = 0;

    // Each read takes the same path: wire bytes go into the scripted TLS, the plaintext that comes
    // out is treated as in PlainPeer, and whatever the TLS side has to say goes back to the
    // socket. Settings are fixed here, so a version or cipher limit has to be in them before
    // construction.
    explicit TlsPeer(const ScriptedTls::Settings &settings = serverSettings())
        : tls(settings)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, this, [this] {
            const QByteArray wire = socket.readAll();
            wireIn += wire.size();
            tls.receive(wire);
            received += tls.takePlaintext();
            if (!upgraded && answerUpgrade) {
                const QByteArray answer = WsWire::acceptRequest(received);
                if (!answer.isEmpty()) {
                    upgraded = true;
                    tls.write(answer);
                }
            }
            if (upgraded) {
                frames += WsWire::clientFrames(received);
            }
            // Runs after every read, not just after an upgrade answer: during the handshake the
            // server has records to send although no plaintext has come out yet. Without it the
            // handshake would stop after the client's first flight.
            flushOut();
        });
    }
    // ScriptedTls works on memory buffers and never touches the socket. Anything a test triggers
    // on it directly, such as closeNotify(), renegotiate() or keyUpdate(), stays in those buffers
    // until this is called or the next read flushes it.
    void flushOut()
    {
        const QByteArray out = tls.takeOutput();
        if (!out.isEmpty()) {
            writeWire(out);
        }
    }
    void send(const QByteArray &plaintext)
    {
        tls.write(plaintext);
        flushOut();
    }
};

// A TCP server that takes every byte and never answers.
class StallingServer : public QObject
{
public:
    QTcpServer server;
    qint64 bytesIn = 0;

    StallingServer()
    {
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, hence the loop.
            // Their bytes are read and dropped, so the client waits for an answer and is not held
            // up by a full buffer.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { bytesIn += socket->readAll().size(); });
            }
        });
        // No port is given, so the system picks a free one; tests read it back with serverPort().
        server.listen(QHostAddress::LocalHost);
    }
};

// The member order matters. The spies are initialised from the channel's address, so the channel
// has to come first; being destroyed in reverse order, they also go before it. They listen from
// construction on, so no signal of a later open() or openOn() is missed.
struct Client
{
    WsChannel channel;
    QList<QByteArray> messages;
    QSignalSpy errors{&channel, &WsChannel::errorOccurred};
    QSignalSpy disconnected{&channel, &WsChannel::disconnected};
    QSignalSpy connected{&channel, &WsChannel::connected};

    explicit Client(qint64 maxMessage = 1024 * 1024)
    {
        channel.setMaxIncomingMessageSize(maxMessage);
        // The sink receives a view, which owns no bytes, so the message is copied before it is
        // stored for checks made after the call has returned. A test that needs other behaviour
        // replaces the sink before opening.
        channel.setMessageSink([this](QByteArrayView message, bool) { messages << message.toByteArray(); });
    }
    // Gives UnknownSocketError when nothing was reported, so a comparison with a specific error
    // fails cleanly and doesn't read from an empty list.
    QAbstractSocket::SocketError firstError() const
    {
        return errors.isEmpty() ? QAbstractSocket::UnknownSocketError
                                : errors.first().first().value<QAbstractSocket::SocketError>();
    }
};

// Drops every notification and gives fixed answers: not logged out, reconnecting in the
// background, no statistics object. Tests that need to see what the transport hands on override
// the frame callbacks and keep the rest.
class SilentListener : public CommListener
{
public:
    void onFrameText(QByteArrayView, qint64) override {}
    void onUndecodableFrame() override {}
    void onWebsocketStatus(ConnectionStatus, ConnectionStatus, const QString &) override {}
    void onReconnectingWebsocket() override {}
    void onCheckWebServer(const QString &, bool) override {}
    void onCommDebug(const QString &) override {}
    bool isLoggedOut() const override { return false; }
    bool reconnectsInBackground() const override { return true; }
    Statistics *statistics() const override { return nullptr; }
};

// Best compression matters to the inflation test: a frame that inflates to the transport's limit
// has to stay under 64 KiB on the wire, which the test checks before sending it.
QByteArray gzip(const QByteArray &data)
{
    return gzipForTest(data, Z_BEST_COMPRESSION, 8);
}

// A listener that keeps the sizes of the texts the transport hands on, in order.
class TextCollector : public SilentListener
{
public:
    QList<qsizetype> sizes;
    // The read pass of the channel each text was handed on in.
    QList<quint64> passes;
    // Set by the test after connecting, because it asks the transport's channel and the listener
    // has to exist before the transport does. While it is empty, 0 is recorded, which keeps passes
    // and sizes the same length and matched by index.
    std::function<quint64()> pass;
    int undecodable = 0;
    // The transport can hand on a text as an owned array or as a view. Both callbacks write to the
    // same two lists, so the order across compressed and plain frames can be checked.
    void onDecodedFrame(QByteArray text, qint64) override
    {
        sizes << text.size();
        passes << (pass ? pass() : 0);
    }
    void onFrameText(QByteArrayView text, qint64) override
    {
        sizes << text.size();
        passes << (pass ? pass() : 0);
    }
    void onUndecodableFrame() override { ++undecodable; }
};

// A plain WebSocket server on a TCP port (for a transport that opens its own connection).
class ListeningPeer : public QObject
{
public:
    QTcpServer server;
    // Null until a client connects, and owned by the server it came from. The object is meant for
    // one connection: received and upgraded are shared, so a second client would get no answer to
    // its upgrade once the first has been served.
    QTcpSocket *socket = nullptr;
    QByteArray received;
    bool upgraded = false;

    ListeningPeer()
    {
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this] {
                received += socket->readAll();
                // Only the opening is answered. Later frames from the client are read and kept as
                // raw bytes, so the client's sending never stalls on this peer.
                if (!upgraded) {
                    const QByteArray answer = WsWire::acceptRequest(received);
                    if (!answer.isEmpty()) {
                        upgraded = true;
                        socket->write(answer);
                    }
                }
            });
        });
        server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.serverPort()); }
};

// Whether a suite the client offered is inside the policy: a TLS 1.3 suite,
// or ECDHE with an AEAD cipher.
bool insidePolicy(quint16 id)
{
    // OpenSSL looks up a suite by its two wire bytes, high byte first, and needs an SSL object for
    // it. One is made at the first call and kept, as the lookup runs for each suite in a hello.
    // For example, 0xC02F is passed as C0 2F and found as an ECDHE suite with AES-GCM, which
    // passes; 0x002F has RSA key exchange and fails.
    static SSL_CTX *context = SSL_CTX_new(TLS_method());
    static SSL *ssl = SSL_new(context);
    const unsigned char bytes[2] = {uchar(id >> 8), uchar(id)};
    const SSL_CIPHER *cipher = SSL_CIPHER_find(ssl, bytes);
    // An id that this OpenSSL does not know counts as outside the policy, so an unexpected offer
    // fails the test instead of passing unnoticed.
    if (!cipher) {
        return false;
    }
    // TLS 1.3 suites name no key exchange and report NID_kx_any. Without that case every TLS 1.3
    // suite would be rejected. The AEAD test then removes the CBC suites that ECDHE alone would
    // let through.
    const int exchange = SSL_CIPHER_get_kx_nid(cipher);
    return (exchange == NID_kx_any || exchange == NID_kx_ecdhe) && SSL_CIPHER_is_aead(cipher);
}

} // namespace

// Each test builds its own peer and client and shares no members with the others, so the tests can
// run alone or in any order. Qt Test runs a slot ending in _data first and then the test once for
// each row. Network traffic is real, and the QTRY macros wait for it in real time; tests that
// depend on time limits install a ManualClock and move it themselves.
class TestHostileServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersOnlyTheLatestPing();
    void serverThatDoesNotReadIsLeft();
    void openingHasOneDeadline_data();
    void openingHasOneDeadline();
    void transportReportsTheDeadline();
    void refusedConnectionEndsTheAttempt();
    void closeNotifyEndsTheConnection();
    void helloOffersOnlyThePolicy_data();
    void helloOffersOnlyThePolicy();
    void refusedServers_data();
    void refusedServers();
    void renegotiationRefusedKeyUpdateFollowed();
    void configurationOutsideThePolicy_data();
    void configurationOutsideThePolicy();
    void configuredCurvesAreHonoured();
    void closeCodes_data();
    void closeCodes();
    void readBufferGivesBackALargeMessage();
    void floodIsHeldBackThenLeft_data();
    void floodIsHeldBackThenLeft();
    void tlsAnswersAreBounded_data();
    void tlsAnswersAreBounded();
    void tlsAnswersCountTowardsTheBacklog();
    void inflationIsSpreadOverTurns();
};

void TestHostileServer::answersOnlyTheLatestPing()
{
    PlainPeer peer;
    Client client;
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("ws://peer/ws")));
    QTRY_COMPARE(client.connected.size(), 1);

    QByteArray burst;
    for (int i = 0; i < 100; ++i) {
        burst += WsWire::frame(0x89, "p" + QByteArray::number(i));
    }
    // Sent with the pings in one write so that the client can take them in one read pass. Its
    // arrival shows that the client has got past all hundred pings. A WebSocket endpoint may
    // answer just the latest of several pings, so p99 is the one payload expected back.
    peer.writeWire(burst + WsWire::text("{\"after\":1}"));
    QTRY_COMPARE(client.messages.size(), 1);
    // Sent after the pass: every pong of the pass is on the wire before it.
    QCOMPARE(client.channel.sendTextMessage("marker"), 6);
    QTRY_VERIFY(!peer.framesOf(WsProtocol::kText).isEmpty());
    const QList<ClientFrame> pongs = peer.framesOf(WsProtocol::kPong);
    QCOMPARE(pongs.size(), 1);
    QCOMPARE(pongs.first().payload, QByteArray("p99"));
}

void TestHostileServer::serverThatDoesNotReadIsLeft()
{
    PlainPeer peer;
    // With the kernel's send buffer made small, unread data soon piles up in the channel's own
    // queue, where this cap applies. With a default buffer the kernel could take much more before
    // the channel noticed anything.
    constexpr qint64 kCap = 64 * 1024;
    const int small = 8192;
    ::setsockopt(int(peer.clientFd), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    Client client;
    client.channel.setMaxOutgoingBacklog(kCap);
    // Every message is acknowledged, as the client does.
    client.channel.setMessageSink(
        [&client](QByteArrayView, bool) { client.channel.sendTextMessage("{\"MT\":\"Ack\"}"); });
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("ws://peer/ws")));
    QTRY_COMPARE(client.connected.size(), 1);

    // From now on the server reads nothing and floods pings and small messages.
    QObject::disconnect(&peer.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // Removing the handler is not enough to stop reading: QTcpSocket would go on moving data from
    // the kernel into its own unlimited buffer, and the client would never be held up. With a
    // limit of one byte it stops almost at once.
    peer.socket.setReadBufferSize(1);
    QByteArray flood;
    for (int i = 0; i < 200; ++i) {
        flood += WsWire::frame(0x89, "ping") + WsWire::text("{}");
    }
    qint64 largest = 0;
    // One flood holds 200 messages, and each is acknowledged with 12 bytes of text in a masked
    // frame of 18 bytes, so it brings about 3600 bytes of answers besides the pongs. The 64 KiB
    // cap is thus worth about 18 floods beyond what the kernel buffers. The 2000 rounds are there
    // to end the loop if the client never leaves.
    for (int round = 0; round < 2000 && client.disconnected.isEmpty(); ++round) {
        peer.writeWire(flood);
        QCoreApplication::processEvents();
        largest = qMax(largest, client.channel.outgoingBacklog());
    }
    QCOMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.channel.closeCode(), int(WsProtocol::kClosePolicyViolation));
    QVERIFY2(client.channel.errorString().contains(QStringLiteral("does not read")),
             qPrintable(client.channel.errorString()));
    QVERIFY2(largest <= kCap, qPrintable(QString::number(largest)));
    // Leaving has to drop the queued answers too; the server will not read them, and they would
    // otherwise stay in memory.
    QCOMPARE(client.channel.outgoingBacklog(), 0);
}

void TestHostileServer::openingHasOneDeadline_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("TCP connected, the TLS hello never answered") << 0;
    QTest::newRow("TLS done, the WebSocket upgrade never answered") << 1;
    QTest::newRow("plain, the WebSocket upgrade never answered") << 2;
}

// The stage decides how far the opening gets before the server goes quiet. The clock stands still
// until that point is reached, then moves by the full deadline, so all three rows measure the same
// limit from the start of the attempt: finishing TCP or TLS must not begin a new one.
void TestHostileServer::openingHasOneDeadline()
{
    QFETCH(int, stage);
    ManualClock clock;
    AppClock::install(&clock);
    // A failed QCOMPARE returns from the function, so the clock is taken out by a guard and not by
    // a last line. The guard is declared after the clock and before the client: the client is
    // destroyed while the clock is still installed, and the clock is uninstalled before it is
    // destroyed itself.
    const auto restore = qScopeGuard([] { AppClock::install(nullptr); });
    StallingServer stalling;
    TlsPeer tlsPeer;
    tlsPeer.answerUpgrade = false;
    PlainPeer plainPeer;
    plainPeer.answerUpgrade = false;

    Client client;
    client.channel.setSslConfiguration(trusting(ecAuthority()));
    std::function<bool()> underWay;
    if (stage == 0) {
        client.channel.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws").arg(stalling.server.serverPort())));
        underWay = [&] {
            return stalling.bytesIn > 0;
        };
    } else if (stage == 1) {
        client.channel.openOn(tlsPeer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
        underWay = [&] {
            // The blank line ends the HTTP request. Finding it in the decrypted bytes proves that
            // the TLS handshake is done and that the whole upgrade request has come through.
            return tlsPeer.received.contains("\r\n\r\n");
        };
    } else {
        client.channel.openOn(plainPeer.clientFd, QUrl(QStringLiteral("ws://peer/ws")));
        underWay = [&] {
            return plainPeer.received.contains("\r\n\r\n");
        };
    }
    QTRY_VERIFY(underWay());
    // One millisecond short of the limit nothing may have happened. Together with the single
    // millisecond below, this pins the deadline from both sides.
    clock.advance(WsChannel::kOpenDeadlineMs - 1);
    QCoreApplication::processEvents();
    QCOMPARE(client.errors.size(), 0);
    QCOMPARE(client.channel.state(), QAbstractSocket::ConnectingState);

    clock.advance(1);
    QTRY_COMPARE(client.disconnected.size(), 1);
    // The expired deadline has to give one error and one disconnect. A second report, for instance
    // from the socket closing underneath, would look like another failure to whoever listens.
    QCOMPARE(client.errors.size(), 1);
    QCOMPARE(client.firstError(), QAbstractSocket::SocketTimeoutError);
    QCOMPARE(client.channel.errorString(), QStringLiteral("the connection did not open within 12 s"));
    QCOMPARE(client.channel.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(client.connected.size(), 0);
}

// The transport answers a connection attempt past the deadline as timed out,
// so the sign-in can say so instead of waiting.
void TestHostileServer::transportReportsTheDeadline()
{
    ManualClock clock;
    AppClock::install(&clock);
    const auto restore = qScopeGuard([] { AppClock::install(nullptr); });
    StallingServer stalling;
    SilentListener listener;
    HttpUtils http;
    KorrinClientComm comm(std::make_shared<HttpUtilsMds>(http), QStringLiteral("https://127.0.0.1:9/rest"),
                          true, QStringLiteral("wss://127.0.0.1:%1/ws").arg(stalling.server.serverPort()),
                          &listener);
    std::optional<CommResult> result;
    // Not waited for here, because the attempt can end only after the test has moved the clock.
    // The answer is stored when the coroutine finishes, and an empty result means that it is still
    // running.
    QCoro::connect(comm.connect(), &comm, [&result](const CommResult &answer) { result = answer; });
    QTRY_VERIFY(stalling.bytesIn > 0);
    QCOMPARE(comm.status, ConnectionStatus::connecting);
    clock.advance(WsChannel::kOpenDeadlineMs);
    QTRY_VERIFY(result.has_value());
    QVERIFY(!result->success);
    QVERIFY(result->timedOut);
    QVERIFY(comm.openTimedOut());
    QCOMPARE(comm.status, ConnectionStatus::disconnected);
    // After a failed attempt the transport must not keep its channel, or later code could take the
    // dead one for a connection.
    QVERIFY(!comm.channel());
}

// The probe obtains a free port from the system and gives it up again, so nothing listens there
// and the connect is refused at TCP level. That has to end the attempt at once with the socket's
// own error, without waiting for the opening deadline.
void TestHostileServer::refusedConnectionEndsTheAttempt()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    Client client;
    client.channel.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    QTRY_COMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.errors.size(), 1);
    QCOMPARE(client.firstError(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(client.channel.state(), QAbstractSocket::UnconnectedState);
}

void TestHostileServer::closeNotifyEndsTheConnection()
{
    TlsPeer peer;
    Client client;
    client.channel.setSslConfiguration(trusting(ecAuthority()));
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
    QTRY_COMPARE(client.connected.size(), 1);
    // A message goes through first, so the session is known to carry data and the disconnect below
    // can be put down to the close_notify.
    peer.send(WsWire::text("{\"before\":1}"));
    QTRY_COMPARE(client.messages.size(), 1);

    // The session ends; the TCP connection stays open.
    peer.tls.closeNotify();
    peer.flushOut();
    QTRY_COMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.channel.state(), QAbstractSocket::UnconnectedState);
    // sendTextMessage() returns the number of payload bytes it took, or -1 when there is no open
    // connection, as here. No close frame was received either, hence the code for an abnormal end.
    QCOMPARE(client.channel.sendTextMessage("{\"MT\":\"Ack\"}"), -1);
    QCOMPARE(client.channel.closeCode(), int(WsProtocol::kCloseAbnormal));
    QCOMPARE(client.channel.errorString(), QStringLiteral("the server ended the TLS session"));
    // The client's close_notify came back before its end of the pair closed.
    QTRY_COMPARE(peer.socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(peer.tls.alertsReceived.contains(SSL_AD_CLOSE_NOTIFY));
}

void TestHostileServer::helloOffersOnlyThePolicy_data()
{
    QTest::addColumn<int>("protocol");
    QTest::newRow("any protocol") << int(QSsl::AnyProtocol);
    QTest::newRow("secure protocols") << int(QSsl::SecureProtocols);
    QTest::newRow("TLS 1.2 or later") << int(QSsl::TlsV1_2OrLater);
    QTest::newRow("TLS 1.2") << int(QSsl::TlsV1_2);
}

// Reads what the client really offers from the hello the server received, since the Qt
// configuration alone does not show it. Each row sets another protocol value, including the broad
// AnyProtocol, and the offer has to stay within the policy for all of them while the connection
// still succeeds.
void TestHostileServer::helloOffersOnlyThePolicy()
{
    QFETCH(int, protocol);
    TlsPeer peer;
    Client client;
    QSslConfiguration config = trusting(ecAuthority());
    config.setProtocol(QSsl::SslProtocol(protocol));
    client.channel.setSslConfiguration(config);
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
    QTRY_COMPARE(client.connected.size(), 1);
    QVERIFY(peer.tls.helloSeen);
    // 0x0303 is the wire value of TLS 1.2 and 0x0304 that of TLS 1.3; TLS 1.1 would be 0x0302 and
    // fail here.
    for (const quint16 version : std::as_const(peer.tls.offeredVersions)) {
        QVERIFY2(version >= 0x0303, qPrintable(QString::number(version, 16)));
    }
    QVERIFY(!peer.tls.offeredCiphers.isEmpty());
    for (const quint16 id : std::as_const(peer.tls.offeredCiphers)) {
        // The renegotiation signal is no suite.
        QVERIFY2(id == 0x00FF || insidePolicy(id), qPrintable(QString::number(id, 16)));
    }
    for (const quint16 group : std::as_const(peer.tls.offeredGroups)) {
        // These are the registered numbers of X25519, secp256r1 and secp384r1.
        QVERIFY2(group == 0x001D || group == 0x0017 || group == 0x0018,
                 qPrintable(QString::number(group, 16)));
    }
}

// In digest, 0 leaves the authority's usual one, 1 is SHA-1 and 2 is MD5. In version, 0 leaves the
// server's defaults, as does an empty cipher list. The error column holds a part of the expected
// text, compared without regard to case.
void TestHostileServer::refusedServers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("digest");
    QTest::addColumn<bool>("alternativeNames");
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("ciphers");
    QTest::addColumn<QString>("error");
    const int ec = int(ThrowAwayPki::KeyKind::ec256);
    const int rsa = int(ThrowAwayPki::KeyKind::rsa2048);
    const QString weakDigest = QStringLiteral("signed with a digest too weak to be trusted (MD5 or SHA-1)");
    QTest::newRow("the host named in the common name only")
        << ec << 0 << false << 0 << QByteArray() << QSslError(QSslError::HostNameMismatch).errorString();
    QTest::newRow("a 1024-bit RSA key")
        << int(ThrowAwayPki::KeyKind::rsa1024) << 0 << true << 0 << QByteArray()
        << QStringLiteral("The host's certificate has a key too weak to be trusted");
    QTest::newRow("signed with SHA-1") << rsa << 1 << true << 0 << QByteArray() << weakDigest;
    QTest::newRow("signed with MD5") << rsa << 2 << true << 0 << QByteArray() << weakDigest;
    // The version is pinned to TLS 1.2 because an OpenSSL cipher list does not govern TLS 1.3
    // suites. Without the pin, client and server would agree on TLS 1.3 and connect, and the
    // listed suites would not be tested.
    QTest::newRow("static RSA suites only")
        << rsa << 0 << true << 0x0303 << QByteArray("AES128-SHA:AES256-GCM-SHA384")
        << QStringLiteral("handshake");
    QTest::newRow("ECDHE with CBC suites only")
        << ec << 0 << true << 0x0303 << QByteArray("ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA384")
        << QStringLiteral("handshake");
    QTest::newRow("TLS 1.1 only") << rsa << 0 << true << 0x0302 << QByteArray()
                                  << QStringLiteral("handshake");
}

void TestHostileServer::refusedServers()
{
    QFETCH(int, key);
    QFETCH(int, digest);
    QFETCH(bool, alternativeNames);
    QFETCH(int, version);
    QFETCH(QByteArray, ciphers);
    QFETCH(QString, error);
    // The RSA authority signs when the leaf has a 2048-bit RSA key or a special digest is wanted.
    // The row with the 1024-bit key has digest 0 and another key kind, so the elliptic-curve
    // authority signs it and the short key is all that is wrong with it.
    const bool rsaSigned = digest != 0 || key == int(ThrowAwayPki::KeyKind::rsa2048);
    ThrowAwayPki::Authority &authority = rsaSigned ? rsaAuthority() : ecAuthority();
    ThrowAwayPki::LeafRequest wanted;
    wanted.key = ThrowAwayPki::KeyKind(key);
    wanted.digest = digest == 1 ? EVP_sha1() : digest == 2 ? EVP_md5() : nullptr;
    if (!alternativeNames) {
        // Without alternative names the host can appear in the certificate's common name alone,
        // which must not be accepted as a match.
        wanted.dnsNames.clear();
        wanted.ipAddresses.clear();
    }
    ScriptedTls::Settings settings;
    settings.leaf = authority.issue(wanted);
    settings.cipherList = ciphers;
    if (version != 0) {
        settings.maxVersion = version;
        // The minimum may not lie above the maximum, or the server would have no version to offer.
        // For the TLS 1.1 row, a minimum of 0x0303 is lowered to 0x0302; for a TLS 1.2 row it
        // stays as it is.
        settings.minVersion = qMin(version, settings.minVersion);
    }
    TlsPeer peer(settings);
    Client client;
    // The client trusts the very authority that signed the leaf, so the refusal cannot come from
    // an unknown issuer and has to come from the property the row is about.
    client.channel.setSslConfiguration(trusting(authority));
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
    QTRY_COMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.connected.size(), 0);
    QCOMPARE(client.errors.size(), 1);
    QCOMPARE(client.firstError(), QAbstractSocket::SslHandshakeFailedError);
    QVERIFY2(client.channel.errorString().contains(error, Qt::CaseInsensitive),
             qPrintable(client.channel.errorString()));
}

void TestHostileServer::renegotiationRefusedKeyUpdateFollowed()
{
    {
        ScriptedTls::Settings settings = serverSettings();
        // Renegotiation exists up to TLS 1.2 and was removed in TLS 1.3, so this half needs the
        // lower version and the key update below needs the higher one.
        settings.maxVersion = 0x0303;
        TlsPeer peer(settings);
        Client client;
        client.channel.setSslConfiguration(trusting(ecAuthority()));
        client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
        QTRY_COMPARE(client.connected.size(), 1);
        QCOMPARE(peer.tls.hellos, 1);
        QVERIFY(peer.tls.renegotiate());
        peer.flushOut();
        QTRY_VERIFY(peer.tls.alertsReceived.contains(SSL_AD_NO_RENEGOTIATION));
        // Still one hello: the client turned the request down with an alert and did not begin a
        // second handshake.
        QCOMPARE(peer.tls.hellos, 1);
    }
    {
        TlsPeer peer;
        Client client;
        client.channel.setSslConfiguration(trusting(ecAuthority()));
        client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
        QTRY_COMPARE(client.connected.size(), 1);
        QCOMPARE(peer.tls.version(), TLS1_3_VERSION);
        // After the update the server encrypts under new keys, so the message that follows is
        // readable only if the client has switched its receiving keys at the right record.
        QVERIFY(peer.tls.keyUpdate());
        peer.send(WsWire::text("{\"after\":\"update\"}"));
        QTRY_COMPARE(client.messages.size(), 1);
        // The client answered with new keys of its own: its next frame reads under them.
        QCOMPARE(client.channel.sendTextMessage("{\"MT\":\"ping\"}"), 13);
        QTRY_COMPARE(peer.frames.size(), 1);
        QCOMPARE(peer.frames.first().payload, QByteArray("{\"MT\":\"ping\"}"));
        QVERIFY(!peer.tls.failed());
    }
}

void TestHostileServer::configurationOutsideThePolicy_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("named");
    QTest::newRow("legacy renegotiation allowed") << 0 << QStringLiteral("legacy renegotiation");
    QTest::newRow("compression allowed") << 1 << QStringLiteral("compression");
    QTest::newRow("a client certificate") << 2 << QStringLiteral("a client certificate");
    QTest::newRow("a curve TLS does not use") << 3 << QStringLiteral("the curves secp112r1");
    QTest::newRow("CBC suites only") << 4 << QStringLiteral("only cipher suites outside ECDHE with AEAD");
}

// Each case changes one option of an otherwise working configuration. The client must refuse and
// name the option, as silently ignoring it would leave the caller believing that the request was
// honoured.
void TestHostileServer::configurationOutsideThePolicy()
{
    QFETCH(int, change);
    QFETCH(QString, named);
    QSslConfiguration config = trusting(ecAuthority());
    switch (change) {
    case 0:
        config.setSslOption(QSsl::SslOptionDisableLegacyRenegotiation, false);
        break;
    case 1:
        config.setSslOption(QSsl::SslOptionDisableCompression, false);
        break;
    case 2: {
        const ThrowAwayPki::Leaf own = ecAuthority().issue({});
        config.setLocalCertificate(ThrowAwayPki::toQt(own.certificate));
        config.setPrivateKey(QSslKey(ThrowAwayPki::keyPem(own.key), QSsl::Ec));
        break;
    }
    case 3:
        config.setEllipticCurves({QSslEllipticCurve::fromShortName(QStringLiteral("secp112r1"))});
        break;
    default:
        // Both suites use ECDHE but a CBC cipher, so nothing is left once the list is narrowed to
        // the policy. That must end in an error, not in a fall back to the default suites.
        config.setCiphers({QSslCipher(QStringLiteral("ECDHE-ECDSA-AES128-SHA")),
                           QSslCipher(QStringLiteral("ECDHE-RSA-AES256-SHA"))});
        break;
    }
    TlsPeer peer;
    Client client;
    client.channel.setSslConfiguration(config);
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
    QTRY_COMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.firstError(), QAbstractSocket::SslInvalidUserDataError);
    QCOMPARE(client.channel.errorString(), QStringLiteral("The configuration asks for ") + named +
                                               QStringLiteral(", which this connection does not offer"));
    QCOMPARE(client.connected.size(), 0);
    // Refused before anything was sent.
    QVERIFY(!peer.tls.helloSeen);
    QCOMPARE(peer.wireIn, 0);
}

void TestHostileServer::configuredCurvesAreHonoured()
{
    TlsPeer peer;
    Client client;
    QSslConfiguration config = trusting(ecAuthority());
    config.setEllipticCurves({QSslEllipticCurve::fromShortName(QStringLiteral("prime256v1"))});
    client.channel.setSslConfiguration(config);
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
    QTRY_COMPARE(client.connected.size(), 1);
    // The list has to match exactly: 0x0017 is prime256v1 under its TLS number, and any further
    // group would mean that the client had added its defaults to what was configured.
    QCOMPARE(peer.tls.offeredGroups, QList<quint16>{0x0017});
}

// A code that may appear on the wire is sent back unchanged. One that is reserved, unassigned or
// out of range is answered with 1002, a protocol error, and a reason that is not valid UTF-8 with
// 1007. The rows sit at the edges of the ranges: 999, 3000, 4999 and 5000.
void TestHostileServer::closeCodes_data()
{
    QTest::addColumn<QByteArray>("closeFrame");
    QTest::addColumn<int>("answered");
    QTest::newRow("normal, echoed") << WsWire::close(1000, "bye") << 1000;
    QTest::newRow("service restart, echoed") << WsWire::close(1012) << 1012;
    QTest::newRow("a library's own code, echoed") << WsWire::close(3000) << 3000;
    QTest::newRow("an application's own code, echoed") << WsWire::close(4999) << 4999;
    QTest::newRow("below the range") << WsWire::close(999) << 1002;
    QTest::newRow("reserved 1004") << WsWire::close(1004) << 1002;
    QTest::newRow("no status, never on the wire") << WsWire::close(1005) << 1002;
    QTest::newRow("abnormal, never on the wire") << WsWire::close(1006) << 1002;
    QTest::newRow("TLS failure, never on the wire") << WsWire::close(1015) << 1002;
    QTest::newRow("left for the protocol's future") << WsWire::close(2000) << 1002;
    QTest::newRow("beyond the range") << WsWire::close(5000) << 1002;
    // The byte 0xFF occurs nowhere in UTF-8. The space behind it also ends the hex escape, which
    // would otherwise take in any hex digits that follow.
    QTest::newRow("a reason that is not UTF-8") << WsWire::close(1000, "bad \xff reason") << 1007;
    // 0xC3 starts a character of two bytes, and the second one is missing. The check has to treat
    // a reason that ends too early as invalid, not as one to be continued.
    QTest::newRow("a reason cut inside a character") << WsWire::close(1000, "\xc3") << 1007;
}

void TestHostileServer::closeCodes()
{
    QFETCH(QByteArray, closeFrame);
    QFETCH(int, answered);
    PlainPeer peer;
    Client client;
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("ws://peer/ws")));
    QTRY_COMPARE(client.connected.size(), 1);
    peer.writeWire(closeFrame);
    QTRY_COMPARE(client.disconnected.size(), 1);
    // The close frame may reach the peer after the client has reported its disconnect, so this
    // waits as well.
    QTRY_COMPARE(peer.framesOf(WsProtocol::kClose).size(), 1);
    QCOMPARE(peer.framesOf(WsProtocol::kClose).first().closeCode(), answered);
}

void TestHostileServer::readBufferGivesBackALargeMessage()
{
    PlainPeer peer;
    Client client(16 * 1024 * 1024);
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("ws://peer/ws")));
    QTRY_COMPARE(client.connected.size(), 1);
    const QByteArray large(8 * 1024 * 1024, 'a');
    // The small message right behind the large one shows that cutting the buffer back loses
    // nothing of what follows. The client is created with a limit of 16 MiB so that 8 MiB is an
    // ordinary message here.
    peer.writeWire(WsWire::text(large) + WsWire::text("{}"));
    QTRY_COMPARE(client.messages.size(), 2);
    QCOMPARE(client.messages.first().size(), large.size());
    QVERIFY2(client.channel.readCapacity() <= WsChannel::kKeptReadCapacity,
             qPrintable(QString::number(client.channel.readCapacity())));

    // The same for one put together from fragments.
    peer.writeWire(WsWire::frame(0x01, large.left(4 * 1024 * 1024)) +
                   WsWire::frame(0x80, large.left(4 * 1024 * 1024)) + WsWire::text("{}"));
    // The count goes on from the first half: index 2 is the message joined from two fragments of 4
    // MiB, index 3 the small one after it. First bytes 0x01 and 0x80 mark a text that is not
    // finished and its final continuation.
    QTRY_COMPARE(client.messages.size(), 4);
    QCOMPARE(client.messages[2].size(), large.size());
    QVERIFY2(client.channel.readCapacity() <= WsChannel::kKeptReadCapacity,
             qPrintable(QString::number(client.channel.readCapacity())));
}

void TestHostileServer::floodIsHeldBackThenLeft_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::newRow("pings") << WsWire::frame(0x89, "p");
    QTest::newRow("messages of 2 bytes") << WsWire::text("{}");
}

// A server that sends without end is held back by TCP (the socket's buffer
// is bounded), each pass hands on a bounded number of frames, and once the
// client has been behind for the stated time the connection ends with 1008.
void TestHostileServer::floodIsHeldBackThenLeft()
{
    QFETCH(QByteArray, unit);
    ManualClock clock;
    AppClock::install(&clock);
    const auto restore = qScopeGuard([] { AppClock::install(nullptr); });
    PlainPeer peer;
    Client client;
    qint64 handed = 0;
    client.channel.setMessageSink([&handed](QByteArrayView, bool) { ++handed; });
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("ws://peer/ws")));
    QTRY_COMPARE(client.connected.size(), 1);

    // Whole frames only, close to 64 KiB. A ping with one byte takes 3 bytes, so 21845 of them
    // make 65535; a text of 2 bytes takes 4, so 16384 make 65536. Bursts can follow each other
    // without breaking a frame.
    const QByteArray burst = unit.repeated(64 * 1024 / unit.size());
    // The clock moves 250 ms for each turn of the event loop, so the 20 s named in the close
    // reason take at least 80 turns. The loop's 1000 rounds stand for 250 s, ample for the client
    // to leave.
    constexpr int kStepMs = 250;
    qint64 mostBuffered = 0;
    int rounds = 0;
    for (; rounds < 1000 && client.disconnected.isEmpty(); ++rounds) {
        // Keeps data waiting at all times while bounding the test's own memory: once TCP holds the
        // peer back, its unsent bytes stay below 1 MiB plus one burst.
        if (peer.socket.bytesToWrite() < 1024 * 1024) {
            peer.socket.write(burst);
            peer.socket.flush();
        }
        QCoreApplication::processEvents();
        mostBuffered = qMax(mostBuffered, client.channel.bufferedIncoming());
        clock.advance(kStepMs);
    }
    QCOMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.channel.closeCode(), int(WsProtocol::kClosePolicyViolation));
    QVERIFY2(client.channel.closeReason().contains(QStringLiteral("behind for more than 20 s")),
             qPrintable(client.channel.closeReason()));
    QCOMPARE(client.channel.errorString(), client.channel.closeReason());
    // Left for the time it kept the client behind, not sooner.
    QVERIFY2(rounds >= WsChannel::kMaxBehindMs / kStepMs, qPrintable(QString::number(rounds)));
    // What the process took from the connection stayed within the socket's
    // buffer and a piece of the frame buffer.
    QVERIFY2(mostBuffered <= WsChannel::kSocketReadBuffer + 64 * 1024,
             qPrintable(QString::number(mostBuffered)));
    QVERIFY2(client.channel.mostPassMessages() <= WsChannel::kMaxMessagesPerPass,
             qPrintable(QString::number(client.channel.mostPassMessages())));
    QCOMPARE(client.channel.socketReadBufferSize(), WsChannel::kSocketReadBuffer);
    // 0x81 is the first byte of a final text frame. Pings never reach the message sink, so just
    // the row with messages can expect some to have been handed on before the end.
    if (unit.startsWith(char(0x81))) {
        QVERIFY(handed > 0);
    }
    // The server is told why.
    QTRY_VERIFY(!peer.framesOf(WsProtocol::kClose).isEmpty());
    QCOMPARE(peer.framesOf(WsProtocol::kClose).first().closeCode(), int(WsProtocol::kClosePolicyViolation));
}

void TestHostileServer::tlsAnswersAreBounded_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("named");
    QTest::newRow("TLS 1.2 renegotiation requests") << 0x0303 << QStringLiteral("renegotiation requests");
    QTest::newRow("TLS 1.3 key updates asking for new keys") << 0x0304 << QStringLiteral("key updates");
}

// Each renegotiation request (TLS 1.2) or key update asking for new keys
// (TLS 1.3) makes the client's TLS answer on its own; a flood of them ends the
// session with 1008 after a few, and the client has answered only those few.
void TestHostileServer::tlsAnswersAreBounded()
{
    QFETCH(int, version);
    QFETCH(QString, named);
    ScriptedTls::Settings settings = serverSettings();
    settings.maxVersion = version;
    TlsPeer peer(settings);
    Client client;
    client.channel.setSslConfiguration(trusting(ecAuthority()));
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
    QTRY_COMPARE(client.connected.size(), 1);
    QCOMPARE(peer.tls.version(), version);
    peer.send(WsWire::text("{\"before\":1}"));
    QTRY_COMPARE(client.messages.size(), 1);

    // From now on the server only counts what comes back.
    QObject::disconnect(&peer.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // Raw encrypted bytes are enough here. The scripted TLS is no longer fed, so it cannot react
    // to the client's answers, and their total size shows how many the client gave.
    qint64 answered = 0;
    QObject::connect(&peer.socket, &QTcpSocket::readyRead, &peer,
                     [&] { answered += peer.socket.readAll().size(); });
    for (int i = 0; i < 2000; ++i) {
        // All 2000 requests collect in the memory buffer and leave in a single flush with no
        // application data between them, which is the pattern the client limits.
        QVERIFY(version == 0x0303 ? peer.tls.renegotiate() : peer.tls.keyUpdate());
    }
    peer.flushOut();
    QTRY_COMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.channel.closeCode(), int(WsProtocol::kClosePolicyViolation));
    QVERIFY2(client.channel.closeReason().contains(named + QStringLiteral(" with no data between")),
             qPrintable(client.channel.closeReason()));
    QCOMPARE(client.channel.errorString(), client.channel.closeReason());
    QTRY_COMPARE(peer.socket.state(), QAbstractSocket::UnconnectedState);
    // A few records of about 30 bytes and the close, not two thousand answers.
    QVERIFY2(answered < 2048, qPrintable(QString::number(answered)));
}

// What the TLS session answers by itself goes to the socket while the
// channel reads, not when it sends: the backlog is looked at after each read,
// and a server that does not read them is left with 1008 and that reason.
void TestHostileServer::tlsAnswersCountTowardsTheBacklog()
{
    ScriptedTls::Settings settings = serverSettings();
    settings.maxVersion = 0x0303;
    TlsPeer peer(settings);
    // As in the plain test, a small kernel buffer and a low cap make the client's unsent answers
    // show up in its backlog after few rounds.
    const int small = 4096;
    ::setsockopt(int(peer.clientFd), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    Client client;
    constexpr qint64 kCap = 8 * 1024;
    client.channel.setMaxOutgoingBacklog(kCap);
    client.channel.setSslConfiguration(trusting(ecAuthority()));
    client.channel.openOn(peer.clientFd, QUrl(QStringLiteral("wss://localhost/ws")));
    QTRY_COMPARE(client.connected.size(), 1);

    // The server reads nothing more, and sends a few renegotiation requests
    // between messages, never enough in a row to end the session for that.
    QObject::disconnect(&peer.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    peer.socket.setReadBufferSize(1);
    for (int round = 0; round < 200 && client.disconnected.isEmpty(); ++round) {
        for (int i = 0; i < 100; ++i) {
            // Half the allowed number, followed by a message that starts the count again. The
            // limit on requests without data is therefore never reached, and the backlog is left
            // as the reason to end the connection.
            for (int r = 0; r < TlsClient::kMaxControlWithoutData / 2; ++r) {
                QVERIFY(peer.tls.renegotiate());
            }
            peer.tls.write(WsWire::text("{}"));
        }
        peer.flushOut();
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(client.disconnected.size(), 1);
    QCOMPARE(client.channel.closeCode(), int(WsProtocol::kClosePolicyViolation));
    QVERIFY2(client.channel.errorString().contains(QStringLiteral("does not read")),
             qPrintable(client.channel.errorString()));
    QCOMPARE(client.channel.closeReason(), client.channel.errorString());
    QCOMPARE(client.channel.outgoingBacklog(), 0);
}

// Compressed frames that each inflate to the limit: no read pass inflates
// more than its share, nor any second more than its own; every frame still
// arrives whole and in order, the text after them last.
void TestHostileServer::inflationIsSpreadOverTurns()
{
    ManualClock clock;
    AppClock::install(&clock);
    const auto restore = qScopeGuard([] { AppClock::install(nullptr); });
    ListeningPeer peer;
    TextCollector listener;
    HttpUtils http;
    KorrinClientComm comm(std::make_shared<HttpUtilsMds>(http), QStringLiteral("https://127.0.0.1:9/rest"),
                          true, peer.url(), &listener);
    std::optional<CommResult> opened;
    QCoro::connect(comm.connect(), &comm, [&opened](const CommResult &answer) { opened = answer; });
    QTRY_VERIFY(opened.has_value());
    QVERIFY(opened->success);
    // Set by hand, because in this test no WebSocket login takes place that could agree on
    // compressed frames.
    comm.supportsGZip = true;
    listener.pass = [&comm] {
        return comm.channel()->passCount();
    };

    // A run of equal bytes compresses to a tiny part of its size, so a small frame on the wire
    // asks for the largest inflation the transport allows.
    const QByteArray full = gzip(QByteArray(KorrinClientComm::kMaxInflatedFrame, ' '));
    QVERIFY(full.size() < 64 * 1024);
    constexpr int kFrames = 4;
    QByteArray wire;
    for (int i = 0; i < kFrames; ++i) {
        // 0x82 marks a final binary frame, the form in which the compressed data is sent; the
        // uncompressed text at the end goes as a text frame. It needs no inflation, so it would
        // arrive early if the transport let it overtake the waiting frames.
        wire += WsWire::frame(0x82, full);
    }
    wire += WsWire::text("{\"after\":1}");
    peer.socket->write(wire);
    // Many passes to a second of the clock: the second's share is what ends them.
    for (int round = 0; round < 20000 && listener.sizes.size() < kFrames + 1; ++round) {
        QCoreApplication::processEvents();
        // At 5 ms a turn, 200 turns make up one second of the clock. The 20000 rounds allow 100 s,
        // and the loop stops as soon as all five texts are in.
        clock.advance(5);
    }
    QCOMPARE(listener.sizes.size(), kFrames + 1);
    for (int i = 0; i < kFrames; ++i) {
        QCOMPARE(listener.sizes[i], KorrinClientComm::kMaxInflatedFrame);
    }
    // The length of {"after":1}, which confirms that the plain text came last.
    QCOMPARE(listener.sizes.last(), qsizetype(11));
    QCOMPARE(listener.undecodable, 0);
    // Each frame took a pass for every share of its inflation.
    const quint64 sharesPerFrame =
        quint64(KorrinClientComm::kMaxInflatedFrame / KorrinClientComm::kInflatePerPass);
    // Starts at 1 because a frame is measured against the pass in which the previous one was
    // handed on, and the first has none before it.
    for (int i = 1; i < kFrames; ++i) {
        QVERIFY2(listener.passes[i] - listener.passes[i - 1] >= sharesPerFrame,
                 qPrintable(QString::number(listener.passes[i] - listener.passes[i - 1])));
    }
    QVERIFY2(comm.mostInflatedInPass() <= KorrinClientComm::kInflatePerPass,
             qPrintable(QString::number(comm.mostInflatedInPass())));
    // The lower bound matters as much as the upper one. Coming within one pass's share of the
    // limit shows that the limit per second really held the work back; with a slower clock per
    // turn or less data the upper bound alone could pass without being tested.
    QVERIFY2(comm.mostInflatedInSecond() <= KorrinClientComm::kInflatePerSecond &&
                 comm.mostInflatedInSecond() >
                     KorrinClientComm::kInflatePerSecond - KorrinClientComm::kInflatePerPass,
             qPrintable(QString::number(comm.mostInflatedInSecond())));
    // Spread over turns, not left for being behind.
    QCOMPARE(comm.channel()->state(), QAbstractSocket::ConnectedState);
}

// Supplies a main() with a QCoreApplication, whose event loop the sockets need, and without any
// GUI. The moc output is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_hostile_server.moc"
