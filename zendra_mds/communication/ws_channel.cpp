#include "zendra_mds/communication/ws_channel.h"

#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "zendra_mds/communication/tls_client.h"

#include <QPointer>
#include <QTcpSocket>

#include <simdjson.h>

#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

using namespace WsProtocol;

namespace {

// What one read takes at most before its messages are handed on: small
// enough to stay in the cache, large enough for a TLS record and more.
constexpr qsizetype kReadPiece = 32 * 1024;
// A pass that goes on reading writes what it has to send after this much.
constexpr qint64 kFlushEvery = 256 * 1024;
// How long one pass reads and hands messages on before the event loop gets
// its turn: a burst (a backlog after a busy moment) would otherwise hold the
// UI thread for as long as it takes to hand all of it on. The rest stays in
// the socket (or the frame buffer) and the next turn reads on from there. The
// quotes of one pass reach the views merged per symbol, so a pass is bounded
// by time (checked after every frame) and a count of frames, not bytes: as
// long as it may be, it keeps most of that merging.
constexpr std::chrono::microseconds kReadPerTurn{4000};

// Whether a text message is UTF-8. Quotes are plain ASCII, which a scan of
// eight bytes at a time settles for much less than the full check costs a
// short message.
bool isUtf8(QByteArrayView text)
{
    const char *at = text.data();
    const qsizetype size = text.size();
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, at + i, sizeof word);
        high |= word;
    }
    for (; i < size; ++i) {
        high |= uchar(at[i]);
    }
    return (high & 0x8080808080808080ull) == 0 || simdjson::validate_utf8(at, size_t(size));
}

} // namespace

WsChannel::WsChannel(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_openTimer(new AppTimer(this))
{
    // Masking keys come from a generator seeded from the system's entropy once per connection.
    std::array<quint32, 8> seed{};
    QRandomGenerator::system()->fillRange(seed.data(), qsizetype(seed.size()));
    std::seed_seq sequence(seed.begin(), seed.end());
    m_masks.seed(sequence);

    // What the socket may take from the connection before the channel reads it.
    m_socket->setReadBufferSize(kSocketReadBuffer);
    connect(m_socket, &QTcpSocket::connected, this, &WsChannel::onSocketConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &WsChannel::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &WsChannel::onSocketDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &WsChannel::onSocketError);
    m_openTimer->setSingleShot(true);
    connect(m_openTimer, &AppTimer::timeout, this, &WsChannel::onOpenDeadline);
}

WsChannel::~WsChannel()
{
    // Nobody hears of this connection any more.
    m_socket->disconnect(this);
    m_socket->abort();
}

void WsChannel::setMessageSink(MessageSink sink)
{
    m_sink = sink ? std::make_shared<const MessageSink>(std::move(sink)) : nullptr;
}

QString WsChannel::errorString() const
{
    return m_error.isEmpty() ? m_socket->errorString() : m_error;
}

qint64 WsChannel::outgoingBacklog() const
{
    return m_out.size() + m_socket->bytesToWrite();
}

qsizetype WsChannel::readCapacity() const
{
    return m_in.capacity() + m_reader.heldCapacity();
}

qint64 WsChannel::bufferedIncoming() const
{
    return m_socket->bytesAvailable() + (m_in.size() - m_inPos) + m_held.size() + m_reader.heldCapacity();
}

qint64 WsChannel::socketReadBufferSize() const
{
    return m_socket->readBufferSize();
}

void WsChannel::open(const QUrl &url)
{
    if (prepare(url)) {
        m_socket->connectToHost(url.host(), quint16(url.port(m_secure ? 443 : 80)));
    }
}

void WsChannel::openOn(qintptr socketDescriptor, const QUrl &url)
{
    const bool ready = prepare(url);
    if (!m_socket->setSocketDescriptor(socketDescriptor)) {
        if (ready) {
            m_error = m_socket->errorString();
            QMetaObject::invokeMethod(
                this, [this] { onSocketError(QAbstractSocket::UnsupportedSocketOperationError); },
                Qt::QueuedConnection);
        }
        return;
    }
    if (!ready) {
        m_socket->abort();
        return;
    }
    onSocketConnected();
}

bool WsChannel::prepare(const QUrl &url)
{
    if (m_state != QAbstractSocket::UnconnectedState) {
        abort();
    }
    m_url = url;
    m_reader = FrameReader(m_maxMessage);
    m_in.clear();
    m_inPos = 0;
    m_out.clear();
    m_pong.clear();
    m_pongDue = false;
    m_closeSent = false;
    m_closeCode = 0;
    m_closeReason.clear();
    m_error.clear();
    m_failedOnPurpose = false;
    m_framesPending = false;
    m_holding = false;
    m_held = QByteArray();
    m_behindSinceMs = -1;
    m_passStopped = false;
    m_tls.reset();
    std::array<quint32, 4> key{};
    QRandomGenerator::system()->fillRange(key.data(), qsizetype(key.size()));
    m_key = QByteArray(reinterpret_cast<const char *>(key.data()), sizeof(key)).toBase64();

    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))) {
        m_error = QStringLiteral("not a WebSocket address: ") + url.toDisplayString();
        // Reported once the caller is listening, as a socket reports its errors.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT errorOccurred(QAbstractSocket::HostNotFoundError); }, Qt::QueuedConnection);
        return false;
    }
    m_state = QAbstractSocket::ConnectingState;
    m_secure = scheme == QLatin1String("wss");
    m_openTimer->start(kOpenDeadlineMs);
    return true;
}

void WsChannel::onSocketError(QAbstractSocket::SocketError error)
{
    QPointer<WsChannel> self(this);
    Q_EMIT errorOccurred(error);
    // A TCP connection that never came about (refused, no such host) has no
    // disconnection of its own to report.
    if (self && m_state == QAbstractSocket::ConnectingState &&
        m_socket->state() == QAbstractSocket::UnconnectedState) {
        onSocketDisconnected();
    }
}

void WsChannel::onOpenDeadline()
{
    if (m_state != QAbstractSocket::ConnectingState) {
        return;
    }
    QPointer<WsChannel> self(this);
    m_error = QStringLiteral("the connection did not open within ") +
              NumberFormat::integer(kOpenDeadlineMs / 1000) + QStringLiteral(" s");
    Q_EMIT errorOccurred(QAbstractSocket::SocketTimeoutError);
    if (self) {
        abort();
    }
}

void WsChannel::onSocketConnected()
{
    if (m_state != QAbstractSocket::ConnectingState) {
        return;
    }
    if (!m_secure) {
        onSocketReady();
        return;
    }
    m_tls = std::make_unique<TlsClient>(m_socket);
    if (!m_tls->begin(m_url.host(), m_sslConfiguration)) {
        failTls();
    }
}

bool WsChannel::advanceTls()
{
    if (m_tls->state() != TlsClient::State::Handshaking) {
        return true;
    }
    const TlsClient::State state = m_tls->handshake();
    if (state == TlsClient::State::Failed) {
        failTls();
        return false;
    }
    if (state == TlsClient::State::Open) {
        onSocketReady();
    }
    return true;
}

void WsChannel::failTls()
{
    // The connection is already ending for a reason of this side's own, which stays its reason.
    if (m_failedOnPurpose) {
        abort();
        return;
    }
    QPointer<WsChannel> self(this);
    m_error = m_tls->errorString();
    Q_EMIT errorOccurred(m_tls->error());
    if (self) {
        abort();
    }
}

void WsChannel::onSocketReady()
{
    if (m_state != QAbstractSocket::ConnectingState) {
        return;
    }
    writeToSocket(handshakeRequest(m_url, m_key));
}

qint64 WsChannel::readSome(char *into, qint64 max)
{
    if (m_tls) {
        return m_tls->read(into, max);
    }
    // A socket closed meanwhile has nothing more (and would warn of the read).
    if (!m_socket->isOpen()) {
        return -1;
    }
    return m_socket->read(into, max);
}

void WsChannel::writeToSocket(QByteArrayView bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    if (!m_secure) {
        m_socket->write(bytes.data(), bytes.size());
        ++m_writes;
        // Onto the wire now: a read pass may keep the event loop busy for a while.
        if (m_reading) {
            m_socket->flush();
        }
        return;
    }
    // Nothing goes out in the clear on a secure connection.
    if (!m_tls) {
        return;
    }
    ++m_writes;
    const bool written = m_tls->write(bytes.data(), bytes.size());
    if (m_reading) {
        m_socket->flush();
    }
    if (!written && m_tls->state() == TlsClient::State::Failed) {
        // Reported from the event loop: this may run inside a read pass or a caller's send.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_state != QAbstractSocket::UnconnectedState) {
                    failTls();
                }
            },
            Qt::QueuedConnection);
    }
}

void WsChannel::onSessionEnded()
{
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("the server ended the TLS session");
    }
    // Nothing more can come or go on this session, and the server need not
    // close its side: close_notify in answer, then the connection ends.
    m_out.resize(0);
    m_pongDue = false;
    m_tls->shutdown();
    m_socket->flush();
    abort();
}

void WsChannel::failBacklog()
{
    if (m_state != QAbstractSocket::ConnectedState) {
        return;
    }
    // A close frame would only wait behind what the server does not read.
    m_error = QStringLiteral("the server does not read what is sent: more than ") +
              NumberFormat::integer(m_maxBacklog) + QStringLiteral(" bytes wait");
    m_failedOnPurpose = true;
    m_closeCode = kClosePolicyViolation;
    m_closeReason = m_error;
    m_closeSent = true;
    m_state = QAbstractSocket::ClosingState;
    m_out.resize(0);
    m_pongDue = false;
    m_holding = false;
    m_held = QByteArray();
    // Ended from the event loop: this may run inside a read pass or a caller's send.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_state != QAbstractSocket::UnconnectedState) {
                abort();
            }
        },
        Qt::QueuedConnection);
}

void WsChannel::failFlood(const QString &reason)
{
    if (m_state != QAbstractSocket::ConnectedState) {
        return;
    }
    m_error = reason;
    m_failedOnPurpose = true;
    m_closeCode = kClosePolicyViolation;
    m_closeReason = reason;
    m_pongDue = false;
    m_holding = false;
    m_held = QByteArray();
    // The close frame goes out now, as far as the server takes it: nothing
    // waits for a server that does not keep up.
    m_out.resize(0);
    appendFrame(m_out, kClose, closePayload(kClosePolicyViolation, reason), nextMask());
    writeToSocket(m_out);
    m_out.resize(0);
    m_closeSent = true;
    m_state = QAbstractSocket::ClosingState;
    if (m_tls) {
        m_tls->shutdown();
    }
    m_socket->flush();
    // Ended from the event loop: this may run inside a read pass.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_state != QAbstractSocket::UnconnectedState) {
                abort();
            }
        },
        Qt::QueuedConnection);
}

void WsChannel::endTransport()
{
    if (m_tls) {
        m_tls->shutdown();
    }
    m_socket->disconnectFromHost();
}

void WsChannel::onReadyRead()
{
    // A sink that runs an event loop can bring this back: the outer pass reads on.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    QPointer<WsChannel> self(this);
    if (m_tls && !advanceTls()) {
        return;
    }
    if (m_secure && (!m_tls || m_tls->state() == TlsClient::State::Handshaking)) {
        return;
    }
    // A deferred message that is not due yet: nothing is read meanwhile (the
    // socket's bounded buffer holds the server back); its timer reads on.
    if (m_holding && !m_readToEnd && AppClock::current().monotonicMSecs() < m_heldDueMs) {
        return;
    }
    m_reading = true;
    ++m_passes;
    m_passMessages = 0;
    m_passStopped = false;
    m_passEnds = std::chrono::steady_clock::now() + kReadPerTurn;
    qint64 readSinceFlush = 0;
    do {
        m_readAgain = false;
        // What a stopped pass left comes first: the deferred message, then the whole frames in the buffer.
        if (m_holding || m_framesPending) {
            if (!process()) {
                return;
            }
        }
        // A piece at a time, each read straight into the frame buffer and its messages handed on at once.
        while (!m_passStopped && m_state != QAbstractSocket::UnconnectedState) {
            const qsizetype used = m_in.size();
            if (m_in.capacity() < used + kReadPiece) {
                m_in.reserve(qMax(used + kReadPiece, 2 * m_in.capacity()));
            }
            m_in.resize(used + kReadPiece);
            const qint64 got = readSome(m_in.data() + used, kReadPiece);
            m_in.resize(used + qsizetype(qMax<qint64>(0, got)));
            if (got <= 0) {
                // Records without data (alerts, handshake messages) used up
                // what one read of the session may take: more waits in the socket.
                if (got == 0 && m_tls && m_tls->state() == TlsClient::State::Open && !m_tls->flooded() &&
                    m_socket->bytesAvailable() > 0) {
                    if (!m_readToEnd && std::chrono::steady_clock::now() >= m_passEnds) {
                        m_passStopped = true;
                    }
                    continue;
                }
                break;
            }
            m_received += got;
            m_receivedMs = AppClock::current().currentMSecsSinceEpoch();
            if (!process()) {
                return;
            }
            if (!self) {
                return;
            }
            if (m_state == QAbstractSocket::UnconnectedState) {
                break;
            }
            // Under a steady stream a pass may last long: what it has to send
            // (acknowledgements) goes out every so often, not only at its end.
            readSinceFlush += got;
            if (readSinceFlush >= kFlushEvery) {
                flush();
                if (!self) {
                    return;
                }
                readSinceFlush = 0;
            }
            if (!m_readToEnd && std::chrono::steady_clock::now() >= m_passEnds) {
                m_passStopped = true;
            }
        }
    } while (!m_passStopped && m_readAgain && m_state != QAbstractSocket::UnconnectedState);
    m_reading = false;
    m_mostPassMessages = qMax(m_mostPassMessages, m_passMessages);
    flush();
    if (!self || m_state == QAbstractSocket::UnconnectedState) {
        return;
    }
    // What the TLS session answered by itself while reading (alerts, key
    // updates) went straight to the socket: the backlog is looked at after
    // every pass, not only when something is sent.
    if (m_state == QAbstractSocket::ConnectedState && outgoingBacklog() > m_maxBacklog) {
        failBacklog();
        return;
    }
    if (m_tls) {
        if (m_tls->flooded() && m_state == QAbstractSocket::ConnectedState) {
            failFlood(m_tls->errorString());
            return;
        }
        if (m_tls->state() == TlsClient::State::Failed) {
            failTls();
            return;
        }
        if (m_tls->peerClosed()) {
            onSessionEnded();
            return;
        }
    }
    if (m_passStopped) {
        behind();
    } else {
        m_behindSinceMs = -1;
    }
}

void WsChannel::behind()
{
    const qint64 now = AppClock::current().monotonicMSecs();
    if (m_behindSinceMs < 0) {
        m_behindSinceMs = now;
    } else if (now - m_behindSinceMs >= kMaxBehindMs) {
        failFlood(QStringLiteral("the server sends more than is read: behind for more than ") +
                  NumberFormat::integer(kMaxBehindMs / 1000) + QStringLiteral(" s"));
        return;
    }
    // A message deferred for later is read on by its own timer.
    if (!m_holding || m_heldDueMs <= now) {
        readLater();
    }
}

bool WsChannel::passSpent()
{
    ++m_passMessages;
    if (m_readToEnd) {
        return false;
    }
    return m_passMessages >= kMaxMessagesPerPass || std::chrono::steady_clock::now() >= m_passEnds;
}

void WsChannel::deferMessage(int delayMs)
{
    m_deferDelayMs = qMax(0, delayMs);
}

bool WsChannel::handOn(QByteArrayView payload, bool binary, bool held)
{
    QPointer<WsChannel> self(this);
    // Held while it runs: the sink may replace itself.
    const std::shared_ptr<const MessageSink> sink = m_sink;
    m_deferDelayMs = -1;
    (*sink)(payload, binary);
    if (!self) {
        return false;
    }
    const int delay = std::exchange(m_deferDelayMs, -1);
    if (delay >= 0 && m_state == QAbstractSocket::ConnectedState) {
        if (!held) {
            m_held = payload.toByteArray();
            m_heldBinary = binary;
        }
        m_holding = true;
        m_heldDueMs = AppClock::current().monotonicMSecs() + delay;
        m_passStopped = true;
        if (delay > 0) {
            AppClock::singleShot(delay, this, [this] { readLater(); });
        }
    } else if (held) {
        m_holding = false;
        m_held = QByteArray();
    }
    return true;
}

bool WsChannel::process()
{
    QPointer<WsChannel> self(this);
    if (m_state == QAbstractSocket::ConnectingState) {
        const HandshakeAnswer answer = readHandshakeAnswer(m_in, m_key);
        if (answer.state == HandshakeAnswer::Incomplete) {
            return true;
        }
        if (answer.state == HandshakeAnswer::Refused) {
            m_error = answer.error;
            m_in.clear();
            Q_EMIT errorOccurred(QAbstractSocket::ConnectionRefusedError);
            if (self) {
                abort();
            }
            return bool(self);
        }
        m_inPos = answer.length;
        m_openTimer->stop();
        m_state = QAbstractSocket::ConnectedState;
        Q_EMIT connected();
        if (!self) {
            return false;
        }
    }
    if (m_holding) {
        if (m_sink && m_state == QAbstractSocket::ConnectedState) {
            if (!handOn(m_held, m_heldBinary, true)) {
                return false;
            }
            if (m_holding) {
                return true;
            }
        } else {
            m_holding = false;
            m_held = QByteArray();
        }
        if (passSpent()) {
            m_passStopped = true;
        }
    }
    m_framesPending = false;
    while (m_state == QAbstractSocket::ConnectedState || m_state == QAbstractSocket::ClosingState) {
        if (m_passStopped) {
            // The pass used its share: whole frames may wait in the buffer for the next one.
            m_framesPending = true;
            break;
        }
        FrameReader::Step step = m_reader.next(QByteArrayView(m_in).sliced(m_inPos));
        if (step.kind == FrameReader::Step::NeedMore) {
            break;
        }
        m_inPos += step.consumed;
        switch (step.kind) {
        case FrameReader::Step::Message:
            if (!step.binary && !isUtf8(step.payload)) {
                failConnection(kCloseWrongDatatype, QStringLiteral("a text message is not UTF-8"));
                break;
            }
            // Once closing, what still arrives is read but not handed on.
            if (m_sink && m_state == QAbstractSocket::ConnectedState) {
                if (!handOn(step.payload, step.binary, false)) {
                    return false;
                }
            }
            break;
        case FrameReader::Step::Ping:
            // Answered with the pass's next write; a later ping replaces it.
            m_pong = step.payload.toByteArray();
            m_pongDue = true;
            break;
        case FrameReader::Step::Pong:
            Q_EMIT pongReceived(step.payload.toByteArray());
            if (!self) {
                return false;
            }
            break;
        case FrameReader::Step::Close:
            if (!m_closeSent) {
                m_closeCode = step.closeCode;
                m_closeReason = QString::fromUtf8(step.payload);
                m_pongDue = false;
                // The answer repeats the code (none when the server gave none).
                appendControl(kClose, m_closeCode == kCloseNoStatus ? QByteArray()
                                                                    : closePayload(m_closeCode, QString()));
                m_closeSent = true;
            }
            m_state = QAbstractSocket::ClosingState;
            flush();
            endTransport();
            break;
        case FrameReader::Step::Failed:
            failConnection(step.closeCode, step.error);
            break;
        default:
            break;
        }
        if (!self) {
            return false;
        }
        if (m_reader.failed()) {
            break;
        }
        // The time is looked at after every frame: one message may take long to hand on.
        if (passSpent()) {
            m_passStopped = true;
        }
    }
    // Keep only what was not read yet: the start of an incomplete frame, or
    // the whole frames a stopped pass left.
    if (m_inPos >= m_in.size()) {
        m_in.resize(0);
    } else if (m_inPos > 0) {
        m_in.remove(0, m_inPos);
    }
    m_inPos = 0;
    // The messages are handed on: what a large one made the buffers take goes back.
    m_reader.releaseMessage();
    if (m_in.capacity() > kKeptReadCapacity && m_in.size() <= kReadPiece) {
        m_in.squeeze();
    }
    return true;
}

void WsChannel::failConnection(int code, const QString &reason)
{
    m_error = reason;
    if (!m_closeSent) {
        m_closeCode = code;
        m_closeReason = reason;
        m_pongDue = false;
        appendControl(kClose, closePayload(code, reason));
        m_closeSent = true;
    }
    m_state = QAbstractSocket::ClosingState;
    flush();
    endTransport();
}

void WsChannel::appendControl(Opcode opcode, QByteArrayView payload)
{
    appendFrame(m_out, opcode, payload, nextMask());
    if (!m_reading) {
        flushLater();
    }
}

qint64 WsChannel::queue(Opcode opcode, QByteArrayView payload)
{
    if (m_state != QAbstractSocket::ConnectedState) {
        return -1;
    }
    // A session the server has ended takes nothing more: the bytes would go nowhere.
    if (m_tls && m_tls->state() != TlsClient::State::Open) {
        return -1;
    }
    if (outgoingBacklog() + payload.size() > m_maxBacklog) {
        failBacklog();
        return -1;
    }
    appendFrame(m_out, opcode, payload, nextMask());
    if (!m_reading) {
        flushLater();
    }
    return payload.size();
}

quint32 WsChannel::nextMask()
{
    if (m_nextMask == m_maskBatch.size()) {
        m_masks.fillRange(m_maskBatch.data(), qsizetype(m_maskBatch.size()));
        m_nextMask = 0;
    }
    return m_maskBatch[m_nextMask++];
}

void WsChannel::flushLater()
{
    if (m_flushScheduled) {
        return;
    }
    m_flushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushScheduled = false;
            flush();
        },
        Qt::QueuedConnection);
}

qint64 WsChannel::sendTextMessage(QByteArrayView utf8)
{
    return queue(kText, utf8);
}

qint64 WsChannel::sendBinaryMessage(QByteArrayView bytes)
{
    return queue(kBinary, bytes);
}

void WsChannel::flush()
{
    if (m_pongDue) {
        m_pongDue = false;
        if (!m_closeSent) {
            appendFrame(m_out, kPong, m_pong, nextMask());
        }
    }
    if (m_out.isEmpty()) {
        return;
    }
    writeToSocket(m_out);
    m_out.resize(0);
    if (outgoingBacklog() > m_maxBacklog) {
        failBacklog();
    }
}

void WsChannel::close(int code, const QString &reason)
{
    if (m_state == QAbstractSocket::ConnectingState) {
        abort();
        return;
    }
    if (m_state != QAbstractSocket::ConnectedState) {
        return;
    }
    m_closeCode = code;
    m_closeReason = reason;
    m_pongDue = false;
    appendControl(kClose, closePayload(code, reason));
    m_closeSent = true;
    m_state = QAbstractSocket::ClosingState;
    flush();
    endTransport();
}

void WsChannel::abort()
{
    m_out.resize(0);
    m_pongDue = false;
    m_openTimer->stop();
    m_socket->abort();
    // A socket that never connected reports no disconnection.
    if (m_state != QAbstractSocket::UnconnectedState) {
        onSocketDisconnected();
    }
}

void WsChannel::readLater()
{
    if (m_readQueued) {
        return;
    }
    m_readQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (std::exchange(m_readQueued, false) && m_state != QAbstractSocket::UnconnectedState) {
                onReadyRead();
            }
        },
        Qt::QueuedConnection);
}

void WsChannel::onSocketDisconnected()
{
    if (m_state == QAbstractSocket::UnconnectedState) {
        return;
    }
    // What the server sent before it went is still handed on, in order.
    if (m_readQueued && !m_reading) {
        QPointer<WsChannel> self(this);
        m_readQueued = false;
        m_readToEnd = true;
        onReadyRead();
        if (!self) {
            return;
        }
        m_readToEnd = false;
        if (m_state == QAbstractSocket::UnconnectedState) {
            return;
        }
    }
    m_openTimer->stop();
    m_state = QAbstractSocket::UnconnectedState;
    if (m_closeCode == 0) {
        m_closeCode = kCloseAbnormal;
    }
    Q_EMIT disconnected();
}
