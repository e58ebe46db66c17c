#include "zendra_mds/communication/ws_channel.h"

#include <QPointer>
#include <QSslSocket>

#include <simdjson.h>

#include <array>
#include <random>

using namespace WsProtocol;

WsChannel::WsChannel(QObject *parent)
    : QObject(parent)
    , m_socket(new QSslSocket(this))
{
    // Masking keys come from a generator seeded from the system's entropy once per connection.
    std::array<quint32, 8> seed{};
    QRandomGenerator::system()->fillRange(seed.data(), qsizetype(seed.size()));
    std::seed_seq sequence(seed.begin(), seed.end());
    m_masks.seed(sequence);

    connect(m_socket, &QSslSocket::connected, this, [this] {
        if (m_url.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) != 0) {
            onSocketReady();
        }
    });
    connect(m_socket, &QSslSocket::encrypted, this, &WsChannel::onSocketReady);
    connect(m_socket, &QSslSocket::readyRead, this, &WsChannel::onReadyRead);
    connect(m_socket, &QSslSocket::disconnected, this, &WsChannel::onSocketDisconnected);
    connect(m_socket, &QSslSocket::errorOccurred, this, &WsChannel::errorOccurred);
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

void WsChannel::open(const QUrl &url)
{
    if (m_state != QAbstractSocket::UnconnectedState) {
        abort();
    }
    m_url = url;
    m_reader = FrameReader(m_maxMessage);
    m_in.clear();
    m_inPos = 0;
    m_out.clear();
    m_closeSent = false;
    m_closeCode = 0;
    m_closeReason.clear();
    m_error.clear();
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
        return;
    }
    m_state = QAbstractSocket::ConnectingState;
    const bool secure = scheme == QLatin1String("wss");
    if (secure) {
        m_socket->setSslConfiguration(m_sslConfiguration);
        m_socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        m_socket->connectToHost(url.host(), quint16(url.port(80)));
    }
}

void WsChannel::onSocketReady()
{
    if (m_state != QAbstractSocket::ConnectingState) {
        return;
    }
    const QByteArray request = handshakeRequest(m_url, m_key);
    m_socket->write(request);
    ++m_writes;
}

void WsChannel::onReadyRead()
{
    // A sink that runs an event loop can bring this back: the outer pass reads on.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    QPointer<WsChannel> self(this);
    m_reading = true;
    do {
        m_readAgain = false;
        const qint64 available = m_socket->bytesAvailable();
        if (available > 0) {
            const qsizetype used = m_in.size();
            const qsizetype needed = used + qsizetype(available);
            if (m_in.capacity() < needed) {
                m_in.reserve(qMax(needed, 2 * m_in.capacity()));
            }
            m_in.resize(needed);
            const qint64 got = m_socket->read(m_in.data() + used, available);
            m_in.resize(used + qsizetype(qMax<qint64>(0, got)));
        }
        if (!process()) {
            return;
        }
        if (!self) {
            return;
        }
    } while (m_readAgain && m_state != QAbstractSocket::UnconnectedState);
    m_reading = false;
    flush();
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
        m_state = QAbstractSocket::ConnectedState;
        Q_EMIT connected();
        if (!self) {
            return false;
        }
    }
    // The sink of this pass, held while it runs.
    std::shared_ptr<const MessageSink> sink;
    while (m_state == QAbstractSocket::ConnectedState || m_state == QAbstractSocket::ClosingState) {
        FrameReader::Step step = m_reader.next(QByteArrayView(m_in).sliced(m_inPos));
        if (step.kind == FrameReader::Step::NeedMore) {
            break;
        }
        m_inPos += step.consumed;
        switch (step.kind) {
        case FrameReader::Step::Message:
            if (!step.binary && !simdjson::validate_utf8(step.payload.data(), size_t(step.payload.size()))) {
                failConnection(kCloseWrongDatatype, QStringLiteral("a text message is not UTF-8"));
                break;
            }
            // Once closing, what still arrives is read but not handed on.
            if (m_sink && m_state == QAbstractSocket::ConnectedState) {
                if (sink != m_sink) {
                    sink = m_sink;
                }
                (*sink)(step.payload, step.binary);
                if (!self) {
                    return false;
                }
            }
            break;
        case FrameReader::Step::Ping:
            appendControl(kPong, step.payload);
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
                // The answer repeats the code (none when the server gave none).
                appendControl(kClose, m_closeCode == kCloseNoStatus ? QByteArray()
                                                                    : closePayload(m_closeCode, QString()));
                m_closeSent = true;
            }
            m_state = QAbstractSocket::ClosingState;
            flush();
            m_socket->disconnectFromHost();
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
    }
    // Keep only the start of an incomplete frame.
    if (m_inPos >= m_in.size()) {
        m_in.resize(0);
    } else if (m_inPos > 0) {
        m_in.remove(0, m_inPos);
    }
    m_inPos = 0;
    return true;
}

void WsChannel::failConnection(int code, const QString &reason)
{
    m_error = reason;
    if (!m_closeSent) {
        m_closeCode = code;
        m_closeReason = reason;
        appendControl(kClose, closePayload(code, reason));
        m_closeSent = true;
    }
    m_state = QAbstractSocket::ClosingState;
    flush();
    m_socket->disconnectFromHost();
}

void WsChannel::appendControl(Opcode opcode, QByteArrayView payload)
{
    appendFrame(m_out, opcode, payload, m_masks.generate());
    if (!m_reading) {
        flush();
    }
}

qint64 WsChannel::queue(Opcode opcode, QByteArrayView payload)
{
    if (m_state != QAbstractSocket::ConnectedState) {
        return -1;
    }
    appendFrame(m_out, opcode, payload, m_masks.generate());
    if (!m_reading) {
        flush();
    }
    return payload.size();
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
    if (m_out.isEmpty()) {
        return;
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write(m_out.constData(), m_out.size());
        ++m_writes;
    }
    m_out.resize(0);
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
    appendControl(kClose, closePayload(code, reason));
    m_closeSent = true;
    m_state = QAbstractSocket::ClosingState;
    flush();
    m_socket->disconnectFromHost();
}

void WsChannel::abort()
{
    m_out.resize(0);
    m_socket->abort();
    // A socket that never connected reports no disconnection.
    if (m_state != QAbstractSocket::UnconnectedState) {
        onSocketDisconnected();
    }
}

void WsChannel::onSocketDisconnected()
{
    if (m_state == QAbstractSocket::UnconnectedState) {
        return;
    }
    m_state = QAbstractSocket::UnconnectedState;
    if (m_closeCode == 0) {
        m_closeCode = kCloseAbnormal;
    }
    Q_EMIT disconnected();
}
