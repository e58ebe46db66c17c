/*
 * Wraps one client socket, turning its text and binary frames into a single text signal and
 * sending messages back as text or gzip. The login deadline runs from construction until bind()
 * stops it. Outgoing frames end in a check of the unsent backlog, which drops a client that has
 * stopped reading.
 */
#include "sim_ws_connection.h"

#include "sim_gzip.h"
#include "sim_json.h"

SimWsConnection::SimWsConnection(QWebSocket *socket, int id, const SimHttpLimits &limits, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_maxOutboundBytes(limits.maxOutboundBytes)
    , m_id(id)
{
    // Ownership moves here, so the socket goes when this object does; the QPointer turns null if
    // it goes earlier.
    socket->setParent(this);
    m_loginDeadline.setSingleShot(true);
    connect(&m_loginDeadline, &QTimer::timeout, this, [this] {
        if (!loggedIn() && m_socket) {
            Q_EMIT limitReached(this, QStringLiteral("no login in time"));
            m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no login in time"));
        }
    });
    m_loginDeadline.start(limits.loginTimeoutMs);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { Q_EMIT textReceived(this, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &data) {
        // Clients send text; a binary frame is read as UTF-8 (gunzipped when it is gzip).
        const std::optional<QByteArray> plain = SimGzip::decompress(data, 1024 * 1024);
        // Data that does not decompress is passed on as it came.
        Q_EMIT textReceived(this, QString::fromUtf8(plain.value_or(data)));
    });
    connect(socket, &QWebSocket::disconnected, this, [this] { Q_EMIT closed(this); });
}

SimWsConnection::~SimWsConnection() = default;

void SimWsConnection::bind(const QString &token, const QString &login, bool gzip, int gzipThreshold)
{
    m_token = token;
    m_login = login;
    m_gzip = gzip;
    m_gzipThreshold = gzipThreshold;
    // unbind() clears only the token: the deadline does not start again, and the login and gzip
    // settings stay until the next bind().
    m_loginDeadline.stop();
}

bool SimWsConnection::open() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void SimWsConnection::send(const QJsonObject &message, bool expectsAck)
{
    const QByteArray text = SimJson::text(message);
    // The size compared is that of the uncompressed UTF-8 bytes. With a threshold of 1024, 1023
    // bytes go as text and 1024 as gzip; 0 compresses everything and a negative value nothing.
    if (m_gzip && m_gzipThreshold >= 0 && text.size() >= m_gzipThreshold) {
        sendBinary(SimGzip::compress(text), expectsAck);
        return;
    }
    sendText(QString::fromUtf8(text), expectsAck);
}

void SimWsConnection::sendText(const QString &text, bool expectsAck)
{
    // Leaving before the counters keeps acksExpected free of frames that were never sent.
    if (!open()) {
        return;
    }
    m_socket->sendTextMessage(text);
    ++m_counters.framesSent;
    if (expectsAck) {
        ++m_counters.acksExpected;
    }
    checkOutbound();
}

void SimWsConnection::sendBinary(const QByteArray &data, bool expectsAck)
{
    if (!open()) {
        return;
    }
    m_socket->sendBinaryMessage(data);
    ++m_counters.framesSent;
    if (expectsAck) {
        ++m_counters.acksExpected;
    }
    checkOutbound();
}

void SimWsConnection::checkOutbound()
{
    if (m_socket && m_socket->bytesToWrite() > m_maxOutboundBytes) {
        Q_EMIT limitReached(
            this,
            QStringLiteral("%1 bytes pushed and not taken by the client").arg(m_socket->bytesToWrite()));
        // A close frame would only queue behind what is not taken.
        m_socket->abort();
    }
}

void SimWsConnection::close()
{
    if (m_socket) {
        // Drops the connection without a closing handshake.
        m_socket->abort();
    }
}
