/*
 * Peeks at the bytes of each read on a TLS socket and runs them through a small state machine, so
 * size and time limits apply before the HTTP server parses anything. The header phase gathers a
 * head, headersComplete picks the next phase from it, and an announced body is counted down until
 * the header phase returns, so one read may carry several requests. The end of a chunked body has
 * to be reported through requestHandled. Timeouts and oversized requests end in refuse, which acts
 * once per connection.
 */
#include "sim_connection_guard.h"

#include <QSslSocket>

#include <algorithm>

namespace {

const QByteArray kHeaderEnd = "\r\n\r\n";

// The value of a header in a raw head, "" when absent (names are case-blind).
QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    const QList<QByteArray> lines = head.split('\n');
    // Starts after the request line, whose target may itself hold a colon.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

} // namespace

SimConnectionGuard::SimConnectionGuard(QSslSocket *socket, const SimHttpLimits &limits)
    : QObject(socket)
    , m_socket(socket)
    , m_limits(limits)
{
    m_headerTimer.setSingleShot(true);
    connect(&m_headerTimer, &QTimer::timeout, this, [this] { refuse(408, "Request Timeout"); });
    m_bodyTimer.setSingleShot(true);
    connect(&m_bodyTimer, &QTimer::timeout, this, [this] { refuse(408, "Request Timeout"); });
    connect(socket, &QIODevice::readyRead, this, &SimConnectionGuard::onReadyRead);
    m_headerTimer.start(m_limits.headerTimeoutMs);
}

void SimConnectionGuard::requestHandled(QObject *socket)
{
    if (!socket) {
        return;
    }
    auto *guard = socket->findChild<SimConnectionGuard *>(QString(), Qt::FindDirectChildrenOnly);
    // An announced body is counted out by the guard itself, which may already be in the next
    // request's head; only the chunked phase may be reset here.
    if (guard && guard->m_phase == Phase::chunkedBody) {
        guard->m_phase = Phase::headers;
        guard->m_bodySeen = 0;
        guard->m_bodyTimer.stop();
    }
}

void SimConnectionGuard::watchUpgradedSocket()
{
    if (m_socket) {
        connect(m_socket, &QIODevice::readyRead, this, &SimConnectionGuard::onReadyRead,
                Qt::UniqueConnection);
    }
}

void SimConnectionGuard::onReadyRead()
{
    if (!m_socket) {
        return;
    }
    // What was read may be answered (a pong for every ping, an answer for
    // every pipelined request): a client that never takes them is dropped.
    if (m_phase != Phase::refused && m_socket->bytesToWrite() > m_limits.maxOutboundBytes) {
        // Set before the signal and the abort, so a call that comes back in from either finds the
        // guard finished.
        m_phase = Phase::refused;
        m_headerTimer.stop();
        m_bodyTimer.stop();
        Q_EMIT dropped(
            QStringLiteral("%1 bytes written and not taken by the client").arg(m_socket->bytesToWrite()));
        m_socket->abort();
        return;
    }
    if (m_phase == Phase::passThrough) {
        return;
    }
    if (m_phase == Phase::refused) {
        // Nothing more reaches the HTTP server; what it buffered goes too.
        if (m_socket->isTransactionStarted()) {
            // An open read transaction keeps the bytes already read for a rollback; committing
            // discards them, and readAll then empties the rest.
            m_socket->commitTransaction();
        }
        m_socket->readAll();
        return;
    }
    // The HTTP server reads after this, so a peek sees exactly the new bytes.
    const QByteArray chunk = m_socket->peek(m_socket->bytesAvailable());
    qsizetype at = 0;
    while (at < chunk.size() && m_phase != Phase::refused && m_phase != Phase::passThrough) {
        switch (m_phase) {
        case Phase::headers:
            at += takeHeaders(chunk, at);
            break;
        case Phase::body: {
            // With 100 bytes of body left and 160 in the read, 100 are used and the other 60 go
            // round the loop as the next request's head.
            const qint64 used = std::min<qint64>(m_bodyLeft, chunk.size() - at);
            m_bodyLeft -= used;
            at += used;
            if (m_bodyLeft == 0) {
                m_phase = Phase::headers;
                m_bodyTimer.stop();
            }
            break;
        }
        case Phase::chunkedBody:
            // Its end is the HTTP server's to find; the count bounds it.
            m_bodySeen += chunk.size() - at;
            at = chunk.size();
            if (m_bodySeen > m_limits.maxBodyBytes) {
                refuse(413, "Payload Too Large");
            }
            break;
        case Phase::passThrough:
        case Phase::refused:
            break;
        }
    }
}

qsizetype SimConnectionGuard::takeHeaders(const QByteArray &chunk, qsizetype from)
{
    // The first request's timer already runs from the constructor; this starts it for a later one,
    // and bytes that trickle in do not extend it.
    if (m_head.isEmpty() && !m_headerTimer.isActive()) {
        m_headerTimer.start(m_limits.headerTimeoutMs);
    }
    // The end marker may straddle two reads: search from just before the new bytes.
    const qsizetype searchFrom = std::max<qsizetype>(0, m_head.size() - (kHeaderEnd.size() - 1));
    const qsizetype before = m_head.size();
    m_head.append(chunk.constData() + from, chunk.size() - from);
    // If 100 kept bytes end in "\r\n\r", the search starts at 97 and a lone "\n" in this read
    // completes the marker.
    const qsizetype end = m_head.indexOf(kHeaderEnd, searchFrom);
    if (end < 0) {
        if (m_head.size() > m_limits.maxHeaderBytes) {
            refuse(431, "Request Header Fields Too Large");
        }
        return chunk.size() - from;
    }
    const qsizetype headSize = end + kHeaderEnd.size();
    m_head.truncate(headSize);
    // A head that arrives whole in one read never met the check above.
    if (headSize > m_limits.maxHeaderBytes) {
        refuse(431, "Request Header Fields Too Large");
        return chunk.size() - from;
    }
    headersComplete();
    // Only this read's share: a 130-byte head with 100 bytes kept earlier answers 30, and the body
    // starts there.
    return headSize - before;
}

void SimConnectionGuard::headersComplete()
{
    m_headerTimer.stop();
    const QByteArray head = std::exchange(m_head, {});
    if (headerValue(head, "upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        m_phase = Phase::passThrough;
        return;
    }
    // Looked at before Content-Length, which a chunked body overrides.
    if (headerValue(head, "transfer-encoding").toLower().contains("chunked")) {
        m_phase = Phase::chunkedBody;
        m_bodySeen = 0;
        m_bodyTimer.start(m_limits.bodyTimeoutMs);
        return;
    }
    bool ok = true;
    const QByteArray length = headerValue(head, "content-length");
    // No length means no body; text or a number beyond 64 bits clears ok and is answered with 400.
    const qint64 announced = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || announced < 0) {
        refuse(400, "Bad Request");
        return;
    }
    if (announced > m_limits.maxBodyBytes) {
        refuse(413, "Payload Too Large");
        return;
    }
    m_bodyLeft = announced;
    m_phase = announced > 0 ? Phase::body : Phase::headers;
    if (announced > 0) {
        // A body trickled a byte at a time must still end in time.
        m_bodyTimer.start(m_limits.bodyTimeoutMs);
    }
}

void SimConnectionGuard::refuse(int status, const QByteArray &reason)
{
    if (m_phase == Phase::refused || !m_socket) {
        return;
    }
    m_phase = Phase::refused;
    m_headerTimer.stop();
    m_bodyTimer.stop();
    m_head.clear();
    Q_EMIT refused(status, QString::fromLatin1(reason));
    // Without a finished TLS handshake no answer can be sent, so the connection is just cut.
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->isEncrypted()) {
        const QByteArray body =
            "{\"code\":" + QByteArray::number(status) + ",\"message\":\"" + reason + "\"}";
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                        "\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // What the HTTP server has buffered of the refused request goes.
        if (m_socket->isTransactionStarted()) {
            m_socket->commitTransaction();
        }
        m_socket->readAll();
        // Closes only after the answer has been written out, where abort would discard it.
        m_socket->disconnectFromHost();
    } else {
        m_socket->abort();
    }
}
