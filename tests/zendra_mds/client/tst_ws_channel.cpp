// The client's WebSocket: the frame reader on crafted bytes (fragments,
// control frames between them, frames split anywhere, every protocol fault),
// the frames it writes, the opening handshake's check, and the channel
// against a peer on loopback that writes raw frames (ws) and against Qt's own
// server over TLS (wss).
#include "core/utils/app_clock.h"
#include "support/test_ca.h"
#include "ws_wire.h"
#include "zendra_mds/communication/ws_channel.h"
#include "zendra_mds/communication/ws_frame_codec.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <memory>

using namespace WsProtocol;

namespace {

using WsWire::ClientFrame;
using WsWire::clientFrames;
using WsWire::frame;
using WsWire::text;

// Feeds the reader from one fixed buffer until it asks for more or fails. The NeedMore step is not
// recorded, while a Failed step is, so a caller finds the fault in steps.last(). Payloads are
// copied into the separate list because step.payload is a view: callers pass temporaries as bytes,
// so the views in the returned steps must not be read afterwards.
QList<FrameReader::Step> readAll(FrameReader &reader, const QByteArray &bytes, QByteArrayList *payloads)
{
    QList<FrameReader::Step> steps;
    qsizetype pos = 0;
    for (;;) {
        FrameReader::Step step = reader.next(QByteArrayView(bytes).sliced(pos));
        if (step.kind == FrameReader::Step::NeedMore) {
            break;
        }
        // The reader reports how much it used and the caller moves on. Without this step the same
        // frame would be read again and again.
        pos += step.consumed;
        payloads->append(step.payload.toByteArray());
        steps << step;
        if (step.kind == FrameReader::Step::Failed) {
            break;
        }
    }
    return steps;
}

// A WebSocket peer on loopback that answers the opening handshake by hand and
// then writes whatever bytes a test gives it, and collects the client's frames.
class RawPeer : public QObject
{
public:
    // Null until the client connects, then the most recently accepted socket. The server owns it,
    // so tests use it but must not delete it.
    QTcpSocket *socket = nullptr;
    // Bytes not parsed yet: first the growing HTTP request, later the start of a client frame that
    // has not fully arrived.
    QByteArray received;
    QList<ClientFrame> frames;
    // Empty means the opening handshake is still to be answered; onRead() uses it as its state
    // flag.
    QByteArray request;
    // When set, it is sent as it stands in place of the computed 101 answer. It must be set before
    // the client's request arrives.
    QByteArray answerOverride;

    RawPeer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onRead(); });
        });
        // No port is given, so the system picks a free one and url() has to ask the server for it.
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_server.serverPort())); }
    // Flushes at once so that the bytes start on their way without waiting for the event loop.
    // Tests that cut a frame into pieces rely on this. A client must already be connected, since
    // socket is null before that.
    void write(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }

private:
    // Gathers the request until its blank line, answers it, and from then on turns the bytes into
    // frames. Data can arrive in pieces of any size, so both stages work on what has piled up in
    // received.
    void onRead()
    {
        received += socket->readAll();
        if (request.isEmpty()) {
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            // The four bytes of the blank line belong to the request. Whatever follows them stays
            // in received and is parsed as frames below.
            request = received.left(end + 4);
            received.remove(0, end + 4);
            QByteArray key;
            for (const QByteArray &line : request.split('\n')) {
                // Header names are compared in lower case, but the value is taken from the
                // untouched line, because the base64 key is case-sensitive. The 18 is the length
                // of the name with its colon, and trimmed() drops the '\r' that splitting at '\n'
                // leaves behind.
                if (line.toLower().startsWith("sec-websocket-key:")) {
                    key = line.mid(18).trimmed();
                }
            }
            // The accept value of the WebSocket standard: the SHA-1 of the key text followed by a
            // fixed GUID, in base64. The key is hashed as text and is not decoded first.
            const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                               QCryptographicHash::Sha1)
                                          .toBase64();
            // The default answer writes "WebSocket" in mixed case and lists Upgrade after
            // keep-alive, so a test that connects through this peer also needs the client to
            // ignore case and to look for the token inside a list.
            socket->write(answerOverride.isEmpty()
                              ? "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\n"
                                "Connection: keep-alive, Upgrade\r\nSec-WebSocket-Accept: " +
                                    accept + "\r\n\r\n"
                              : answerOverride);
        }
        // clientFrames() takes the whole frames off the front of received and leaves an incomplete
        // tail for the next read. This line is also reached right after the handshake, in case
        // frames came along with the request.
        frames += clientFrames(received);
    }

    // Accepted sockets are its children, so the connection goes away with the peer.
    QTcpServer m_server;
};

// A channel with a sink that records every message.
struct Client
{
    // The default sink holds this Client's address, so a Client must stay where it was built and
    // not be copied or moved.
    WsChannel channel;
    // The payload, and true if it came as a binary message.
    QList<QPair<QByteArray, bool>> messages;
    Client()
    {
        // The oversize cases in the fault tests are built around this limit: 1001 bytes is the
        // smallest message that must be refused. A test that needs larger messages raises it
        // before opening.
        channel.setMaxIncomingMessageSize(1000);
        channel.setMessageSink([this](QByteArrayView message, bool binary) {
            messages.append({message.toByteArray(), binary});
        });
    }
    // Returns true once the channel has connected, false after five seconds without it. wait()
    // runs the event loop, which the peer needs as well because it lives in the same thread. The
    // spy is made before open() so that the signal cannot be missed.
    bool open(const QUrl &url)
    {
        QSignalSpy connected(&channel, &WsChannel::connected);
        channel.open(url);
        return connected.wait(5000);
    }
};

} // namespace

// Qt Test runs the private slots in order and calls a slot once per row of the _data function that
// carries its name. Each test builds its own peer and channel, so no connection passes from one to
// the next.
class TestWsChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to come before the TLS tests, which start from the default configuration and expect it
    // to trust the test CA. The rows for an untrusted CA take the list away again.
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void readerReadsFramesSplitAnywhere();
    void readerPutsFragmentsTogetherAroundControlFrames();
    void readerRefusesFaults_data();
    void readerRefusesFaults();
    void writerMasksEveryLengthForm();
    void handshakeAnswers_data();
    void handshakeAnswers();

    void channelDeliversMessagesAcrossReads();
    void messagesCarryTheTimeTheirBytesWereRead();
    void channelAnswersPingAndWritesOncePerRead();
    void burstIsReadOverSeveralTurnsInOrder_data();
    void burstIsReadOverSeveralTurnsInOrder();
    void channelClosesOnProtocolFaults_data();
    void channelClosesOnProtocolFaults();
    void closeHandshakeBothWays();
    void sinkMayLeaveFromInside();
    void refusedHandshakeIsAnError();
    void talksToQtServerOverTls();
    void tlsChecksTheServerAsQtDoes_data();
    void tlsChecksTheServerAsQtDoes();
};

void TestWsChannel::readerReadsFramesSplitAnywhere()
{
    // The sizes pick the length forms: 300 needs the 16-bit length and 70000 the 64-bit one. The
    // frames take 9, 304, 2 and 70010 bytes, so the cuts run from 0 to 324 and the last one falls
    // a byte short of the end of the large frame's 10-byte header.
    const QByteArray big(300, 'x');
    const QByteArray huge(70000, 'y');
    const QByteArray bytes = text("{\"a\":1}") + frame(0x82, big) + text(QByteArray()) + text(huge);
    // Every cut point of the first three frames, the header of the 16-bit and 64-bit lengths included.
    for (qsizetype cut = 0; cut < bytes.size() - huge.size(); ++cut) {
        // The limit lies above the 70000-byte message, so size cannot be what stops the reader
        // here.
        FrameReader reader(100000);
        QByteArray buffer = bytes.left(cut);
        QByteArrayList got;
        qsizetype pos = 0;
        // Reads on from pos until the reader wants more. A NeedMore leaves pos alone, so the
        // second call offers the unfinished frame again from its first unconsumed byte, now with
        // the rest behind it. Bytes counted twice or lost in between would show in got or in pos.
        auto drain = [&] {
            for (;;) {
                const FrameReader::Step step = reader.next(QByteArrayView(buffer).sliced(pos));
                if (step.kind == FrameReader::Step::NeedMore) {
                    return;
                }
                QCOMPARE(step.kind, FrameReader::Step::Message);
                got << step.payload.toByteArray();
                pos += step.consumed;
            }
        };
        drain();
        buffer += bytes.mid(cut);
        drain();
        QCOMPARE(got, (QByteArrayList{"{\"a\":1}", big, QByteArray(), huge}));
        QCOMPARE(pos, bytes.size());
    }
}

void TestWsChannel::readerPutsFragmentsTogetherAroundControlFrames()
{
    FrameReader reader(1000);
    // The low four bits are the opcode and 0x80 marks the final frame. So 0x01 opens a text
    // message, 0x00 continues it and 0x80 ends it, with a ping (0x89) and a pong (0x8A) in between
    // that must not disturb the joining. The binary message (0x82) after it shows that the joining
    // state was reset.
    const QByteArray bytes = frame(0x01, "{\"MT\":") + frame(0x89, "p1") + frame(0x00, "\"Q\"") +
                             frame(0x8A, QByteArray()) + frame(0x80, "}") + frame(0x82, "bin");
    QByteArrayList payloads;
    const QList<FrameReader::Step> steps = readAll(reader, bytes, &payloads);
    QList<FrameReader::Step::Kind> kinds;
    for (const FrameReader::Step &step : steps) {
        kinds << step.kind;
    }
    QCOMPARE(kinds, (QList<FrameReader::Step::Kind>{FrameReader::Step::Fragment, FrameReader::Step::Ping,
                                                    FrameReader::Step::Fragment, FrameReader::Step::Pong,
                                                    FrameReader::Step::Message, FrameReader::Step::Message}));
    QCOMPARE(payloads[1], QByteArray("p1"));
    // The step for the last fragment carries the whole joined text, not just its own "}".
    QCOMPARE(payloads[4], QByteArray("{\"MT\":\"Q\"}"));
    // A continuation frame does not say what it continues, so the type has to be remembered from
    // the first fragment.
    QVERIFY(!steps[4].binary);
    QCOMPARE(payloads[5], QByteArray("bin"));
    QVERIFY(steps[5].binary);

    FrameReader closing(1000);
    QByteArrayList reasons;
    const QList<FrameReader::Step> closes =
        readAll(closing, frame(0x88, QByteArray("\x03\xe9going", 7)) + frame(0x88, QByteArray()), &reasons);
    QCOMPARE(closes.size(), 2);
    QCOMPARE(closes[0].closeCode, 1001);
    QCOMPARE(reasons[0], QByteArray("going"));
    QCOMPARE(closes[1].closeCode, int(kCloseNoStatus));
}

void TestWsChannel::readerRefusesFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    // Sets the mask bit beside the length 2 and puts four mask bytes after the header. The frame
    // is complete, so the fault is the mask itself: only clients may mask.
    QByteArray masked = text("{}");
    masked[1] = char(0x80 | 2);
    masked.insert(2, QByteArray(4, '\0'));
    QTest::newRow("masked server frame") << masked << 1002;
    // 0xC1 is a final text frame with one reserved bit set, which is a fault unless an extension
    // has given that bit a meaning.
    QTest::newRow("reserved bits") << frame(0xC1, "{}") << 1002;
    QTest::newRow("unknown opcode") << frame(0x83, "{}") << 1002;
    QTest::newRow("continuation without a message") << frame(0x80, "{}") << 1002;
    QTest::newRow("new message inside a fragmented one") << frame(0x01, "{") + text("}") << 1002;
    QTest::newRow("fragmented ping") << frame(0x09, "p") << 1002;
    // A control frame may carry 125 bytes at most; 126 is the first length beyond it and also the
    // first to need the 16-bit length form.
    QTest::newRow("long ping") << frame(0x89, QByteArray(126, 'p')) << 1002;
    // A close payload is either empty or at least the two bytes of its code, so a single byte
    // cannot be read.
    QTest::newRow("one-byte close") << frame(0x88, "x") << 1002;
    // Refused on the header alone: the payload never needs to arrive.
    QTest::newRow("one frame over the limit") << frame(0x82, QByteArray(1001, 'b')).left(4) << 1009;
    // Neither frame breaks the limit of 1000 alone, but 600 + 401 = 1001 does. The second is cut
    // to its 4-byte header, so the sum has to be checked before any of its payload is there.
    QTest::newRow("fragments over the limit")
        << frame(0x01, QByteArray(600, 'a')) + frame(0x80, QByteArray(401, 'a')).left(4) << 1009;
    // The length field reads 2^63 + 1. Held in a signed 64-bit number it would turn negative and
    // slip under a plain "greater than the limit" test.
    QTest::newRow("64-bit length with the top bit") << QByteArray("\x82\x7f\x80\0\0\0\0\0\0\x01", 10) << 1009;
}

void TestWsChannel::readerRefusesFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    FrameReader reader(1000);
    QByteArrayList payloads;
    const QList<FrameReader::Step> steps = readAll(reader, bytes, &payloads);
    QVERIFY(!steps.isEmpty());
    // The fault must be the last step, though good ones may come first, such as the opening
    // fragment in two of the rows.
    QCOMPARE(steps.last().kind, FrameReader::Step::Failed);
    QCOMPARE(steps.last().closeCode, code);
    QVERIFY(!steps.last().error.isEmpty());
    QVERIFY(reader.failed());
    // A failed reader reads nothing more.
    QCOMPARE(reader.next(text("{}")).kind, FrameReader::Step::NeedMore);
}

void TestWsChannel::writerMasksEveryLengthForm()
{
    // The sizes stand on both sides of each change of form: 125 is the last 7-bit length, 126 the
    // first 16-bit one, 65535 the last of those and 65536 the first 64-bit one.
    for (const qsizetype size : {0, 12, 125, 126, 65535, 65536}) {
        QByteArray payload(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            // Neighbouring bytes differ, so a mask applied out of step changes the payload that
            // comes back.
            payload[i] = char(i * 7);
        }
        // appendFrame() adds to the end of a buffer that may already hold other data, and the six
        // bytes here must survive it.
        QByteArray out("prefix");
        appendFrame(out, kText, payload, 0xA1B2C3D4);
        QVERIFY(out.startsWith("prefix"));
        out.remove(0, 6);
        // clientFrames() undoes the mask and removes what it parsed, so an empty out afterwards
        // shows that the length written matches the bytes that follow it.
        const QList<ClientFrame> frames = clientFrames(out);
        QCOMPARE(frames.size(), 1);
        QVERIFY(out.isEmpty());
        QVERIFY(frames[0].fin);
        QVERIFY(frames[0].masked);
        QCOMPARE(frames[0].opcode, quint8(kText));
        QCOMPARE(frames[0].payload, payload);
    }
    // A close reason is cut to a control frame's room on a character boundary.
    const QByteArray close = closePayload(1009, QString(200, QChar(0x00E9)));
    // The reason is 400 bytes in UTF-8 and the code leaves room for 123. Each character takes two
    // bytes, so at most 61 of them fit, and a plain cut at 123 would split one in half.
    QVERIFY(close.size() <= 125);
    QCOMPARE(close.left(2), QByteArray("\x03\xf1"));
    // Half a character would decode to the replacement character and encode to other bytes, so an
    // unchanged round trip means that the cut fell between characters.
    QVERIFY(QString::fromUtf8(close.mid(2)).toUtf8() == close.mid(2));
}

void TestWsChannel::handshakeAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("state");
    // The example key of the protocol's definition and its accept value.
    const QByteArray ok = "HTTP/1.1 101 Switching Protocols\r\nupgrade: websocket\r\nCONNECTION: Upgrade\r\n"
                          "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    // Header names and values in the good answer are in odd case on purpose. The frame behind it
    // must be left over and not be taken for a part of the header.
    QTest::newRow("accepted, frames after it") << ok + text("{}") << int(HandshakeAnswer::Accepted);
    // Without its last two bytes the blank line is missing, so the answer may still become good
    // and must not be refused yet.
    QTest::newRow("incomplete") << ok.left(ok.size() - 2) << int(HandshakeAnswer::Incomplete);
    QTest::newRow("wrong accept") << QByteArray(ok).replace("s3pP", "AAAA") << int(HandshakeAnswer::Refused);
    QTest::newRow("not 101") << QByteArray("HTTP/1.1 403 Forbidden\r\n\r\n") << int(HandshakeAnswer::Refused);
    QTest::newRow("no upgrade") << QByteArray(ok).replace("upgrade: websocket\r\n", "")
                                << int(HandshakeAnswer::Refused);
    // Inserted two bytes before the end, the line lands ahead of the blank line and so is still a
    // header. A server may not choose an extension that the client did not ask for.
    QTest::newRow("extension not offered")
        << QByteArray(ok).insert(ok.size() - 2, "Sec-WebSocket-Extensions: permessage-deflate\r\n")
        << int(HandshakeAnswer::Refused);
    // The end of the headers never comes, yet the result must be Refused and not Incomplete;
    // otherwise a client would go on gathering bytes without a bound.
    QTest::newRow("endless headers") << "HTTP/1.1 101 OK\r\n" + QByteArray(20000, 'h')
                                     << int(HandshakeAnswer::Refused);
}

void TestWsChannel::handshakeAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, state);
    const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==";
    QCOMPARE(acceptFor(key), QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    const HandshakeAnswer read = readHandshakeAnswer(answer, key);
    QCOMPARE(int(read.state), state);
    // read.length is the size of the HTTP part, so what lies beyond it is the first frame data,
    // which the caller has to pass on to the reader.
    if (read.state == HandshakeAnswer::Accepted) {
        QCOMPARE(answer.mid(read.length), text("{}"));
    }
    // A refusal carries an error text, while an accepted or incomplete answer leaves it empty.
    QCOMPARE(read.error.isEmpty(), read.state != HandshakeAnswer::Refused);

    // The query has to stay in the request target, and a port other than the scheme's default
    // belongs in Host.
    const QByteArray request = handshakeRequest(QUrl(QStringLiteral("wss://example.com:8443/ws?a=1")), key);
    QVERIFY(request.startsWith("GET /ws?a=1 HTTP/1.1\r\nHost: example.com:8443\r\n"));
    QVERIFY(request.contains("\r\nSec-WebSocket-Key: " + key + "\r\n"));
    QVERIFY(request.contains("\r\nSec-WebSocket-Version: 13\r\n"));
    QVERIFY(request.endsWith("\r\n\r\n"));
}

void TestWsChannel::channelDeliversMessagesAcrossReads()
{
    RawPeer peer;
    Client client;
    QVERIFY(client.open(peer.url()));
    QVERIFY(peer.request.startsWith("GET /ws HTTP/1.1\r\n"));
    QCOMPARE(client.channel.state(), QAbstractSocket::ConnectedState);

    // Split in a header, in a payload, and a fragmented message across writes.
    const QByteArray bytes =
        text("{\"n\":1}") + frame(0x82, QByteArray(200, 'b')) + frame(0x01, "{\"n\":") + frame(0x80, "3}");
    // Each piece is read before the next is written, so every cut reaches the reader.
    const qint64 before = client.channel.bytesReceived();
    struct Piece
    {
        qsizetype from;
        qsizetype length;
        qsizetype messages; // whole messages once the piece is in
    };
    // The frames end at bytes 9, 213, 220 and 224. The first piece is half a header. The second,
    // up to 61, completes message one and stops inside the binary payload. The third, up to 221,
    // completes message two, holds the first fragment and one byte of the last header. The final
    // write brings the other three bytes.
    for (const Piece piece : {Piece{0, 1, 0}, Piece{1, 60, 1}, Piece{61, 160, 2}}) {
        peer.write(bytes.mid(piece.from, piece.length));
        // Waits for the bytes and then compares the messages without waiting, so a message must be
        // handed on in the same pass that read its last byte.
        QTRY_COMPARE(client.channel.bytesReceived() - before, piece.from + piece.length);
        QCOMPARE(client.messages.size(), piece.messages);
    }
    peer.write(bytes.mid(221));
    QTRY_COMPARE(client.messages.size(), 3);
    QCOMPARE(client.messages[0], qMakePair(QByteArray("{\"n\":1}"), false));
    QCOMPARE(client.messages[1], qMakePair(QByteArray(200, 'b'), true));
    QCOMPARE(client.messages[2], qMakePair(QByteArray("{\"n\":3}"), false));

    // Text beyond ASCII goes through as it is.
    const QByteArray arabic = QStringLiteral("{\"s\":\"\u0633\u0639\u0631 EUR/USD\"}").toUtf8();
    peer.write(text(arabic));
    QTRY_COMPARE(client.messages.size(), 4);
    QCOMPARE(client.messages[3], qMakePair(arabic, false));
}

void TestWsChannel::messagesCarryTheTimeTheirBytesWereRead()
{
    ManualClock clock(1'700'000'000'000);
    AppClock::install(&clock);
    // Declared after clock, so it runs before clock is destroyed, also when a failed check leaves
    // the test early. AppClock is then not left pointing at a dead object.
    const auto restore = qScopeGuard([] { AppClock::install(nullptr); });
    RawPeer peer;
    Client client;
    QList<qint64> stamps;
    // Replaces the recording sink with one that also asks for the time from inside the call, which
    // is where receivedMs() has to belong to the message being delivered.
    client.channel.setMessageSink([&client, &stamps](QByteArrayView message, bool binary) {
        client.messages.append({message.toByteArray(), binary});
        stamps.append(client.channel.receivedMs());
    });
    // -1 means that nothing has been read yet.
    QCOMPARE(client.channel.receivedMs(), -1);
    QVERIFY(client.open(peer.url()));
    peer.write(text("{\"n\":1}") + text("{\"n\":2}"));
    QTRY_COMPARE(client.messages.size(), 2);
    // The wall clock jumps; no timer is due.
    clock.setCurrentMSecsSinceEpoch(1'700'000'090'000);
    peer.write(text("{\"n\":3}"));
    QTRY_COMPARE(client.messages.size(), 3);
    // The third stamp is 90 seconds later only because the clock was moved before those bytes were
    // read. A time kept from the first read would give the same value three times.
    QCOMPARE(stamps, (QList<qint64>{1'700'000'000'000, 1'700'000'000'000, 1'700'000'090'000}));
}

void TestWsChannel::channelAnswersPingAndWritesOncePerRead()
{
    RawPeer peer;
    Client client;
    // Every message is answered from inside the sink, as acknowledgements are.
    client.channel.setMessageSink([&client](QByteArrayView message, bool) {
        client.messages.append({message.toByteArray(), false});
        client.channel.sendTextMessage("{\"MT\":\"Ack\"}");
    });
    QVERIFY(client.open(peer.url()));
    // Taken after the handshake, so that writing the request does not count.
    const qint64 writesBefore = client.channel.writeCount();

    QByteArray burst;
    for (int i = 0; i < 200; ++i) {
        burst += text("{\"i\":" + QByteArray::number(i) + "}");
    }
    burst += frame(0x89, "hb");
    peer.write(burst);
    // 200 acknowledgements and one pong. The pong has to come last, at index 200, because the ping
    // was the last frame of the burst and answers keep the order of what they answer.
    QTRY_COMPARE(peer.frames.size(), 201);
    QCOMPARE(client.messages.size(), 200);
    for (int i = 0; i < 200; ++i) {
        QCOMPARE(peer.frames[i].opcode, quint8(kText));
        QVERIFY(peer.frames[i].masked);
        QCOMPARE(peer.frames[i].payload, QByteArray("{\"MT\":\"Ack\"}"));
    }
    QCOMPARE(peer.frames[200].opcode, quint8(kPong));
    QCOMPARE(peer.frames[200].payload, QByteArray("hb"));
    // The answers to one read go out together, not one write per message.
    QVERIFY2(client.channel.writeCount() - writesBefore < 20,
             qPrintable(QString::number(client.channel.writeCount() - writesBefore)));

    // Outside a read, what one turn sends (acknowledgements falling due
    // together) goes out in one write at the end of the turn.
    const qint64 writesOutside = client.channel.writeCount();
    // The return value is the payload size, 13 bytes here, without the frame header or the mask.
    QCOMPARE(client.channel.sendTextMessage("{\"MT\":\"ping\"}"), 13);
    for (int i = 0; i < 50; ++i) {
        client.channel.sendTextMessage("{\"MT\":\"Ack\"}");
    }
    // 201 frames from the burst, the ping message and 50 acknowledgements make 252, so the new
    // ones sit at 201 to 251.
    QTRY_COMPARE(peer.frames.size(), 252);
    QCOMPARE(peer.frames[201].payload, QByteArray("{\"MT\":\"ping\"}"));
    QCOMPARE(peer.frames[251].payload, QByteArray("{\"MT\":\"Ack\"}"));
    QCOMPARE(client.channel.writeCount() - writesOutside, 1);
}

void TestWsChannel::burstIsReadOverSeveralTurnsInOrder_data()
{
    QTest::addColumn<bool>("peerLeaves");
    QTest::addRow("stream goes on") << false;
    QTest::addRow("peer leaves right after the burst") << true;
}

void TestWsChannel::burstIsReadOverSeveralTurnsInOrder()
{
    QFETCH(bool, peerLeaves);
    RawPeer peer;
    Client client;
    // How many messages were handed on before the event loop first got a turn.
    int beforeFirstTurn = -1;
    // The first message posts a call to the event loop. It can run only when the channel gives
    // control back, so the count it stores is the number of messages handed on in the first pass.
    client.channel.setMessageSink([&client, &beforeFirstTurn](QByteArrayView message, bool binary) {
        if (client.messages.isEmpty()) {
            QMetaObject::invokeMethod(
                &client.channel, [&] { beforeFirstTurn = int(client.messages.size()); },
                Qt::QueuedConnection);
        }
        // The first messages are slow to handle, as on a busy UI thread.
        if (client.messages.size() < 50) {
            QThread::msleep(1);
        }
        client.messages.append({message.toByteArray(), binary});
    });
    QVERIFY(client.open(peer.url()));

    // A backlog that takes several times one turn's share to hand on, as
    // much of it in the client's socket before its first read as the loopback takes.
    constexpr int kMessages = 1000;
    QByteArray burst;
    for (int i = 0; i < kMessages; ++i) {
        // Each message takes about 110 bytes with its header, so the whole burst is around 110 KB.
        // The number at the front lets the order be checked at the end.
        burst += text("{\"i\":" + QByteArray::number(i) + ",\"pad\":\"" + QByteArray(90, 'x') + "\"}");
    }
    peer.write(burst);
    if (peerLeaves) {
        // A graceful close: Qt sends what is still waiting to be written before it disconnects.
        // The client thus sees the end of the stream while part of the backlog is unread, and must
        // hand on all of it all the same.
        peer.socket->disconnectFromHost();
    }
    QTRY_COMPARE(client.messages.size(), kMessages);
    QTRY_VERIFY(beforeFirstTurn >= 0);
    // The first pass stopped at its share and left the rest to later turns.
    QVERIFY2(beforeFirstTurn > 0 && beforeFirstTurn < 400, qPrintable(QString::number(beforeFirstTurn)));
    for (int i = 0; i < kMessages; ++i) {
        QVERIFY2(client.messages[i].first.startsWith("{\"i\":" + QByteArray::number(i) + ","),
                 qPrintable(QString::number(i)));
    }
    if (peerLeaves) {
        // The end of the connection may be reported only once the backlog is through, and it must
        // still be reported.
        QTRY_COMPARE(client.channel.state(), QAbstractSocket::UnconnectedState);
    }
}

void TestWsChannel::channelClosesOnProtocolFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QByteArray masked = text("{}");
    masked[1] = char(0x80 | 2);
    masked.insert(2, QByteArray(4, '\0'));
    QTest::newRow("masked frame") << masked << 1002;
    QTest::newRow("message over the limit") << frame(0x81, QByteArray(1001, 'a')) << 1009;
    // The byte 0xFF does not occur in UTF-8. The frame itself is in order here, so the fault lies
    // in the text and gets its own code, 1007.
    QTest::newRow("text that is not UTF-8") << text("{\"a\":\"\xff\"}") << 1007;
    QTest::newRow("a bad byte among the first eight") << text("{\"\xff\":\"abcdefgh\"}") << 1007;
    // C0 AF is a two-byte spelling of '/', which has to be written as one byte. It starts at
    // offset 21, so a check that steps quickly over plain ASCII must still stop for it.
    QTest::newRow("an overlong sequence after plain words")
        << text("{\"abcdefghijklmnop\":\"\xc0\xaf\"}") << 1007;
    // 0xD8 announces one more byte, but the payload ends. In this test the next frame starts with
    // 0x81, which would pass as that second byte, so a check that ran past the payload would
    // accept the text.
    QTest::newRow("a sequence cut at the end") << text("{\"abcdefgh\":1}\xd8") << 1007;
}

void TestWsChannel::channelClosesOnProtocolFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    RawPeer peer;
    Client client;
    QVERIFY(client.open(peer.url()));
    QSignalSpy disconnected(&client.channel, &WsChannel::disconnected);
    // The fault sits between two good messages in one write, so the channel has to stop in the
    // middle of what it has read.
    peer.write(text("{\"before\":1}") + bytes + text("{\"after\":1}"));
    QTRY_COMPARE(disconnected.size(), 1);
    // What came before the fault was delivered, nothing after it.
    QCOMPARE(client.messages.size(), 1);
    QCOMPARE(client.messages[0].first, QByteArray("{\"before\":1}"));
    QCOMPARE(client.channel.closeCode(), code);
    QVERIFY(!client.channel.closeReason().isEmpty());
    // One frame and no more: the close that names the fault. The peer reads it through its own
    // socket, hence the wait.
    QTRY_COMPARE(peer.frames.size(), 1);
    QCOMPARE(peer.frames[0].opcode, quint8(kClose));
    QCOMPARE(int((uchar(peer.frames[0].payload[0]) << 8) | uchar(peer.frames[0].payload[1])), code);
    QCOMPARE(client.channel.state(), QAbstractSocket::UnconnectedState);
    // Once closed, the channel takes no more messages and says so with -1.
    QCOMPARE(client.channel.sendTextMessage("{}"), -1);
}

void TestWsChannel::closeHandshakeBothWays()
{
    {
        // The server closes: the client repeats the code and ends the connection.
        RawPeer peer;
        Client client;
        QVERIFY(client.open(peer.url()));
        QSignalSpy disconnected(&client.channel, &WsChannel::disconnected);
        // The code 1000 (03 E8) is kept in a literal of its own. Written as one string, the "b" of
        // "bye" is a hex digit and would be read as part of the escape.
        peer.write(frame(0x88, QByteArray("\x03\xe8", 2) + "bye"));
        QTRY_COMPARE(disconnected.size(), 1);
        QCOMPARE(client.channel.closeCode(), 1000);
        QCOMPARE(client.channel.closeReason(), QStringLiteral("bye"));
        QTRY_COMPARE(peer.frames.size(), 1);
        QCOMPARE(peer.frames[0].opcode, quint8(kClose));
        // The reply holds just the two code bytes; the server's reason is not sent back.
        QCOMPARE(peer.frames[0].payload, QByteArray("\x03\xe8", 2));
    }
    {
        // The client closes: its close frame goes out before the connection ends.
        RawPeer peer;
        Client client;
        QVERIFY(client.open(peer.url()));
        QSignalSpy disconnected(&client.channel, &WsChannel::disconnected);
        client.channel.close(1001, QStringLiteral("leaving"));
        // close() changes the state at once, while the frame and the disconnected signal come
        // later through the event loop.
        QCOMPARE(client.channel.state(), QAbstractSocket::ClosingState);
        QTRY_COMPARE(peer.frames.size(), 1);
        QCOMPARE(peer.frames[0].opcode, quint8(kClose));
        QCOMPARE(peer.frames[0].payload, QByteArray("\x03\xe9leaving"));
        // The peer collects frames and does not answer the close, so the channel has to end the
        // connection by itself and not depend on a reply.
        QTRY_COMPARE(disconnected.size(), 1);
        QCOMPARE(client.channel.closeCode(), 1001);
    }
    {
        // A connection lost without a close frame.
        RawPeer peer;
        Client client;
        QVERIFY(client.open(peer.url()));
        QSignalSpy disconnected(&client.channel, &WsChannel::disconnected);
        // abort() drops the connection without a close frame. The code reported for this is made
        // up locally and does not travel on the wire.
        peer.socket->abort();
        QTRY_COMPARE(disconnected.size(), 1);
        QCOMPARE(client.channel.closeCode(), int(kCloseAbnormal));
    }
}

void TestWsChannel::sinkMayLeaveFromInside()
{
    RawPeer peer;
    Client client;
    QVERIFY(client.open(peer.url()));
    // A sink that clears itself keeps running to its end on what it captured.
    const QString tag(QStringLiteral("captured by the sink, long enough to live on the heap"));
    QStringList heard;
    client.channel.setMessageSink([&heard, &client, tag](QByteArrayView message, bool) {
        // This replaces the function that is running at this moment, and tag is used after it. The
        // channel therefore has to keep the running sink alive until it returns.
        client.channel.setMessageSink({});
        heard << tag + QString::fromUtf8(message);
    });
    const qint64 before = client.channel.bytesReceived();
    // Two frames of three bytes each, which is the 6 waited for below.
    peer.write(text("1") + text("2"));
    // Both were read (and so handed on or dropped in their pass); a marker
    // after them, heard by a new sink, shows that the second went to nobody.
    QTRY_COMPARE(client.channel.bytesReceived() - before, 6);
    // With no sink set, the second message is dropped and not kept for a later one.
    QCOMPARE(heard, QStringList{tag + QStringLiteral("1")});
    client.channel.setMessageSink([&client](QByteArrayView message, bool binary) {
        client.messages.append({message.toByteArray(), binary});
    });
    peer.write(text("3"));
    QTRY_COMPARE(client.messages.size(), 1);
    QCOMPARE(client.messages[0].first, QByteArray("3"));
    QCOMPARE(heard, QStringList{tag + QStringLiteral("1")});

    // A sink that closes its channel: nothing more of the read is handed on.
    RawPeer second;
    Client closing;
    QVERIFY(closing.open(second.url()));
    int calls = 0;
    closing.channel.setMessageSink([&calls, &closing](QByteArrayView, bool) {
        ++calls;
        // The channel is closed while it is still working through the read, so it has to look at
        // its state after each call of the sink. Otherwise the second message would raise calls to
        // 2.
        closing.channel.close();
    });
    second.write(text("1") + text("2"));
    QTRY_COMPARE(closing.channel.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(calls, 1);
}

void TestWsChannel::refusedHandshakeIsAnError()
{
    RawPeer peer;
    // All other lines are as they should be, so the accept value alone can cause the refusal, and
    // the error text must name that header.
    peer.answerOverride = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: bm90IHRoZSByaWdodCBvbmU=\r\n\r\n";
    Client client;
    QSignalSpy errors(&client.channel, &WsChannel::errorOccurred);
    QSignalSpy connected(&client.channel, &WsChannel::connected);
    client.channel.open(peer.url());
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(connected.size(), 0);
    QVERIFY2(client.channel.errorString().contains(QStringLiteral("Sec-WebSocket-Accept")),
             qPrintable(client.channel.errorString()));
    QCOMPARE(client.channel.state(), QAbstractSocket::UnconnectedState);

    // The same channel is opened again after its failure. The new spy starts at zero, so the
    // earlier error is not counted.
    QSignalSpy badAddress(&client.channel, &WsChannel::errorOccurred);
    // The scheme must be ws or wss. The failure is reported through the same signal as one on the
    // network, and the test allows for it coming later.
    client.channel.open(QUrl(QStringLiteral("https://127.0.0.1/ws")));
    QTRY_COMPARE(badAddress.size(), 1);
}

void TestWsChannel::talksToQtServerOverTls()
{
    QWebSocketServer server(QStringLiteral("tls"), QWebSocketServer::SecureMode);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(TestCa::instance().serverCertificate());
    config.setPrivateKey(TestCa::instance().serverKey());
    server.setSslConfiguration(config);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The server hands its socket over: this test owns it.
    std::unique_ptr<QWebSocket> held;
    QWebSocket *peer = nullptr;
    QStringList heard;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        held.reset(server.nextPendingConnection());
        peer = held.get();
        QObject::connect(peer, &QWebSocket::textMessageReceived, &server,
                         [&heard](const QString &message) { heard << message; });
    });

    Client client;
    client.channel.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // Raises the limit that Client sets, or the 70000-byte message below would close the
    // connection.
    client.channel.setMaxIncomingMessageSize(100000);
    QVERIFY(client.open(QUrl(QStringLiteral("wss://localhost:%1/").arg(server.serverPort()))));
    // The client may learn that it is connected before the server's newConnection handler has run,
    // so peer can still be null here.
    QTRY_VERIFY(peer);
    // Nine characters but 10 bytes, since é takes two in UTF-8; the return value counts bytes.
    QCOMPARE(client.channel.sendTextMessage(QStringLiteral("{\"s\":\"\u00e9\"}").toUtf8()), 10);
    QTRY_COMPARE(heard, QStringList{QStringLiteral("{\"s\":\"\u00e9\"}")});
    peer->sendTextMessage(QStringLiteral("{\"t\":\"\u20ac\"}"));
    peer->sendBinaryMessage(QByteArray(70000, 'z'));
    QTRY_COMPARE(client.messages.size(), 2);
    QCOMPARE(client.messages[0].first, QStringLiteral("{\"t\":\"\u20ac\"}").toUtf8());
    QCOMPARE(client.messages[1], qMakePair(QByteArray(70000, 'z'), true));
    QSignalSpy serverPongs(peer, &QWebSocket::pong);
    peer->ping("are you there");
    QTRY_COMPARE(serverPongs.size(), 1);
    // The second argument of the pong signal is the payload, which must be the ping's own.
    QCOMPARE(serverPongs[0][1].toByteArray(), QByteArray("are you there"));

    QSignalSpy disconnected(&client.channel, &WsChannel::disconnected);
    peer->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("restart"));
    QTRY_COMPARE(disconnected.size(), 1);
    QCOMPARE(client.channel.closeCode(), 1001);
    QCOMPARE(client.channel.closeReason(), QStringLiteral("restart"));

    // A certificate nobody trusts is refused: verification stays on.
    Client untrusting;
    QSignalSpy errors(&untrusting.channel, &WsChannel::errorOccurred);
    QSslConfiguration bare = QSslConfiguration::defaultConfiguration();
    // Taking the CA list away leaves everything else as in the connection that worked above, so
    // trust is the one thing that differs.
    bare.setCaCertificates({});
    untrusting.channel.setSslConfiguration(bare);
    untrusting.channel.open(QUrl(QStringLiteral("wss://localhost:%1/").arg(server.serverPort())));
    QTRY_VERIFY(!errors.isEmpty());
    QCOMPARE(untrusting.channel.state(), QAbstractSocket::UnconnectedState);
}

void TestWsChannel::tlsChecksTheServerAsQtDoes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("serverProtocol");
    // The protocols go through the table as int and are cast back to QSsl::SslProtocol in the
    // test.
    QTest::addColumn<int>("clientProtocol");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("opens");
    const int secure = int(QSsl::SecureProtocols);
    QTest::newRow("trusted, by name") << "localhost" << secure << secure << true << true;
    QTest::newRow("trusted, by address") << "127.0.0.1" << secure << secure << true << true;
    QTest::newRow("CA not trusted") << "localhost" << secure << secure << false << false;
    // The whole of 127/8 is this machine, but the certificate names 127.0.0.1 only.
    QTest::newRow("address the certificate does not name")
        << "127.0.0.2" << secure << secure << true << false;
    QTest::newRow("version at the configured minimum")
        << "localhost" << int(QSsl::TlsV1_2) << int(QSsl::TlsV1_2OrLater) << true << true;
    // The server speaks TLS 1.2 and nothing else, while the client asks for 1.3 or later, so they
    // share no version and the handshake has to fail.
    QTest::newRow("version below the configured minimum")
        << "localhost" << int(QSsl::TlsV1_2) << int(QSsl::TlsV1_3OrLater) << true << false;
}

// Opens the same server first with QSslSocket and then with the channel, both with the same
// settings, and compares the results. The expectation in the table is checked against Qt as well,
// so a wrong row shows up before the channel is tried.
void TestWsChannel::tlsChecksTheServerAsQtDoes()
{
    QFETCH(QString, address);
    QFETCH(int, serverProtocol);
    QFETCH(int, clientProtocol);
    QFETCH(bool, trusted);
    QFETCH(bool, opens);
    QWebSocketServer server(QStringLiteral("tls"), QWebSocketServer::SecureMode);
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(TestCa::instance().serverCertificate());
    serverConfig.setPrivateKey(TestCa::instance().serverKey());
    serverConfig.setProtocol(QSsl::SslProtocol(serverProtocol));
    server.setSslConfiguration(serverConfig);
    QVERIFY(server.listen(
        QHostAddress(address == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : address)));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::SslProtocol(clientProtocol));
    // Applies to the client's configuration, which the reference socket and the channel share; the
    // server's stays as it is.
    if (!trusted) {
        config.setCaCertificates({});
    }

    // What Qt's own TLS socket makes of the same server with the same settings.
    QSslSocket reference;
    reference.setSslConfiguration(config);
    QSignalSpy referenceErrors(&reference, &QSslSocket::errorOccurred);
    QSignalSpy encrypted(&reference, &QSslSocket::encrypted);
    reference.connectToHostEncrypted(address, server.serverPort());
    // Waits for whichever comes first, since a refused connection gives an error and does not
    // become encrypted.
    QTRY_VERIFY(!encrypted.isEmpty() || !referenceErrors.isEmpty());
    QCOMPARE(encrypted.size(), opens ? 1 : 0);
    reference.abort();

    Client client;
    client.channel.setSslConfiguration(config);
    QSignalSpy errors(&client.channel, &WsChannel::errorOccurred);
    QSignalSpy connected(&client.channel, &WsChannel::connected);
    QSignalSpy disconnected(&client.channel, &WsChannel::disconnected);
    client.channel.open(QUrl(QStringLiteral("wss://%1:%2/").arg(address).arg(server.serverPort())));
    // An accepted connection has no error to compare, so the rest is for the refused rows.
    if (opens) {
        QTRY_COMPARE(connected.size(), 1);
        QCOMPARE(errors.size(), 0);
        return;
    }
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors[0][0].value<QAbstractSocket::SocketError>(),
             referenceErrors[0][0].value<QAbstractSocket::SocketError>());
    // Code and text must both match, so a user reads the same message as from Qt's own socket.
    QCOMPARE(client.channel.errorString(), reference.errorString());
    QCOMPARE(connected.size(), 0);
    // A failed opening still emits disconnected once, although connected was never emitted.
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(client.channel.state(), QAbstractSocket::UnconnectedState);
}

// Provides main() with a QCoreApplication, enough for sockets and the event loop without a
// display. The .moc file is included below because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestWsChannel)
#include "tst_ws_channel.moc"
