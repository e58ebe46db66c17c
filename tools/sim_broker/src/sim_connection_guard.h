#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSslSocket;

// The limits a real server puts on what a client may send it.
struct SimHttpLimits
{
    // Request line and headers together.
    qint64 maxHeaderBytes = 64 * 1024;
    // A REST body, announced or counted as it arrives.
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    // One WebSocket message (and frame) from a client.
    qint64 maxWebSocketMessageBytes = 4 * 1024 * 1024;
    // From the connection (TLS handshake included) or the first byte of a
    // later request until the end of its headers.
    int headerTimeoutMs = 10000;
    // From the end of a request's headers until the end of its body.
    int bodyTimeoutMs = 30000;
    // From the WebSocket upgrade until its login.
    int loginTimeoutMs = 10000;
    // What one connection may hold of answers and pushes its client has not
    // taken yet (pongs of a ping flood that is never read, quotes to a client
    // that stopped reading).
    qint64 maxOutboundBytes = 8 * 1024 * 1024;
    // Open connections (REST and WebSocket) from one address.
    int maxConnectionsPerAddress = 64;
    // Open connections from all addresses together: well below the 1,024
    // descriptors a process gets by default, so that many addresses together
    // cannot use them all up.
    int maxConnections = 512;
};

// Watches the bytes of one HTTPS connection before the HTTP server parses
// them: headers that do not end in time or grow too large, bodies that do
// not end in time, and bodies above the limit, are answered (408, 431, 413)
// and the connection is closed, so a client can neither hold a connection
// open for good nor make the server buffer without bound. A WebSocket upgrade
// ends the watch of the bytes read; the WebSocket's own message limit and
// login deadline take over. On every connection, a client that does not take
// what is written to it is dropped once that passes maxOutboundBytes. Lives
// as a child of its socket.
class SimConnectionGuard : public QObject
{
    Q_OBJECT
public:
    // Must be made before anyone else reads the socket, so its view of the
    // bytes comes first.
    SimConnectionGuard(QSslSocket *socket, const SimHttpLimits &limits);

    // The HTTP server has read a whole request from the socket: a chunked
    // body, whose end only it finds, is over.
    static void requestHandled(QObject *socket);
    // The WebSocket that took over the connection cut its other listeners:
    // the outbound limit is watched again (after each of its reads).
    void watchUpgradedSocket();
    QSslSocket *socket() const { return m_socket; }

Q_SIGNALS:
    void refused(int status, const QString &reason);
    // Closed without an answer.
    void dropped(const QString &reason);

private:
    enum class Phase { headers, body, chunkedBody, passThrough, refused };

    void onReadyRead();
    // Consumes what belongs to the current request; answers the bytes used.
    qsizetype takeHeaders(const QByteArray &chunk, qsizetype from);
    void headersComplete();
    void refuse(int status, const QByteArray &reason);

    QPointer<QSslSocket> m_socket;
    SimHttpLimits m_limits;
    Phase m_phase = Phase::headers;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    qint64 m_bodySeen = 0;
    QTimer m_headerTimer;
    QTimer m_bodyTimer;
};
