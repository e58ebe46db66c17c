/*
 * Serves HTTPS requests and WebSocket upgrades over TLS and holds connections to the set limits. A
 * new socket first passes admit(), which counts it, and then gets a guard, before the HTTP server
 * reads from it. dispatch() turns a request into a SimHttpRequest, looks for its handler in
 * m_routes and hands over a shared exchange to answer through. An upgraded connection is matched
 * back to its guard and to its place in the count.
 */
#include "sim_http_server.h"

#include "sim_gzip.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslConfiguration>
#include <QSslServer>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <utility>

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The place one connection takes in the counts, a child of its socket: it is
// given back when the connection ends (on whichever of the socket or the
// WebSocket that took it over says so first) and at the latest when the
// socket goes, whoever still listens to it then.
class CountedPlace : public QObject
{
public:
    CountedPlace(QObject *socket, std::function<void()> release)
        : QObject(socket)
        , m_release(std::move(release))
    {}
    ~CountedPlace() override { release(); }

    void release()
    {
        // Moving the callback out before it is called makes a second call do nothing, so the place
        // is given back once even though the socket, the WebSocket and the destructor may all ask
        // for it.
        if (const std::function<void()> giveBack = std::exchange(m_release, nullptr)) {
            giveBack();
        }
    }

private:
    std::function<void()> m_release;
};

} // namespace

QByteArray SimHttpRequest::header(const QByteArray &name) const
{
    // The first match wins. An absent header and an empty one both come back as an empty array.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

void SimHttpExchange::reply(int status, const QByteArray &body, const QByteArray &contentType)
{
    // One answer per exchange: a second reply, or one after abort(), is ignored, so a late handler
    // cannot write a stray response into a kept-alive connection.
    if (m_answered) {
        return;
    }
    if (m_loseAnswer) {
        abort();
        return;
    }
    // Marked before the socket is examined, so a request whose client has left still counts as
    // answered with this status. abort() sets the flag too but does not touch the status.
    m_answered = true;
    m_status = status;
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    QByteArray payload = body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    // Compression comes before the length is written, since Content-Length has to count the bytes
    // on the wire. With m_gzipFrom at 1000 a body of 1000 bytes is compressed and one of 999 is
    // not.
    if (m_gzipFrom >= 0 && payload.size() >= m_gzipFrom) {
        payload = SimGzip::compress(payload);
        head += "Content-Encoding: gzip\r\n";
    }
    head += "Content-Length: " + QByteArray::number(payload.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    m_socket->write(head + payload);
}

void SimHttpExchange::abort()
{
    m_answered = true;
    if (m_socket) {
        m_socket->abort();
    }
}

SimHttpServer::SimHttpServer(QObject *parent)
    : QObject(parent)
{
    // Routes live in m_routes and not in QHttpServer's own router, so an ordinary request counts
    // as missing there and lands in dispatch().
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        dispatch(request, std::move(responder));
    });
    connect(&m_server, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_server.hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = m_server.nextPendingWebSocketConnection();
            if (socket) {
                // Ownership passes from the unique_ptr to this object as parent. The watch and the
                // size limits are in place before the signal lets listeners use the socket.
                QWebSocket *raw = socket.release();
                raw->setParent(this);
                watchUpgraded(raw);
                raw->setMaxAllowedIncomingMessageSize(quint64(m_limits.maxWebSocketMessageBytes));
                raw->setMaxAllowedIncomingFrameSize(quint64(m_limits.maxWebSocketMessageBytes));
                Q_EMIT webSocketConnected(raw);
            }
        }
    });
}

void SimHttpServer::addRoute(const QString &method, const QString &path, Handler handler)
{
    m_routes.append({method, path, false, std::move(handler)});
}

void SimHttpServer::addPrefixRoute(const QString &method, const QString &prefix, Handler handler)
{
    m_routes.append({method, prefix, true, std::move(handler)});
}

void SimHttpServer::setWebSocketPath(const QString &path)
{
    // The upgrade happens only on a routed path whose handler writes nothing.
    m_server.route(path, [](const QHttpServerRequest &, QHttpServerResponder &&) {});
}

// The TLS server must be listening before bind(), which makes it a child of m_server; when
// listening fails it is still ours to delete. With `port` 0 the system picks a free port, and the
// answer is the one it chose.
quint16 SimHttpServer::listen(const QHostAddress &address, quint16 port, const QSslCertificate &certificate,
                              const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    auto *tls = new QSslServer(this);
    tls->setSslConfiguration(configuration);
    // Every connection is watched from its first byte, before the HTTP server reads it.
    connect(tls, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *socket) {
        if (!admit(socket)) {
            return;
        }
        auto *guard = new SimConnectionGuard(socket, m_limits);
        // Guards that are gone leave null pointers behind; dropping them here keeps the list from
        // growing with every connection ever made.
        m_guards.removeAll(nullptr);
        m_guards.append(guard);
        connect(guard, &SimConnectionGuard::refused, this, [this](int status, const QString &reason) {
            Q_EMIT logLine(QStringLiteral("HTTP connection refused: %1 %2").arg(status).arg(reason));
        });
        connect(guard, &SimConnectionGuard::dropped, this, [this](const QString &reason) {
            Q_EMIT logLine(QStringLiteral("HTTP connection dropped: %1").arg(reason));
        });
    });
    if (!tls->listen(address, port)) {
        delete tls;
        return 0;
    }
    m_server.bind(tls);
    return tls->serverPort();
}

void SimHttpServer::watchUpgraded(QWebSocket *webSocket)
{
    // The WebSocket does not name the connection it took: its two ends do.
    for (const QPointer<SimConnectionGuard> &guard : std::as_const(m_guards)) {
        const QSslSocket *socket = guard ? guard->socket() : nullptr;
        // The peer's address and port together with the local port single out one live connection
        // among the guarded ones.
        if (socket && socket->peerPort() == webSocket->peerPort() &&
            socket->peerAddress() == webSocket->peerAddress() &&
            socket->localPort() == webSocket->localPort()) {
            guard->watchUpgradedSocket();
            // The upgrade cut every listener of the socket, its end among
            // them: the WebSocket tells it now.
            for (QObject *child : socket->children()) {
                if (auto *place = dynamic_cast<CountedPlace *>(child)) {
                    // The place dies with its socket, possibly before the WebSocket reports its
                    // end, hence the guarded pointer.
                    const QPointer<CountedPlace> held(place);
                    connect(webSocket, &QWebSocket::disconnected, this, [held] {
                        if (held) {
                            held->release();
                        }
                    });
                }
            }
            return;
        }
    }
}

bool SimHttpServer::admit(QSslSocket *socket)
{
    const QHostAddress peer = socket->peerAddress();
    const int fromPeer = m_openByAddress.value(peer);
    // Compared before counting: with a limit of 4 per address, an address holding 3 connections is
    // let in and one holding 4 is refused.
    if (fromPeer >= m_limits.maxConnectionsPerAddress || m_openInAll >= m_limits.maxConnections) {
        Q_EMIT logLine(fromPeer >= m_limits.maxConnectionsPerAddress
                           ? QStringLiteral("HTTP connection refused: %1 connections open from %2")
                                 .arg(fromPeer)
                                 .arg(peer.toString())
                           : QStringLiteral("HTTP connection refused: %1 connections open").arg(m_openInAll));
        socket->abort();
        socket->deleteLater();
        return false;
    }
    ++m_openByAddress[peer];
    ++m_openInAll;
    // The server may be going while its sockets do: then nothing is counted any more.
    const QPointer<SimHttpServer> self(this);
    // `peer` is captured by value, as a closed socket no longer tells its address. An address
    // whose count falls to 0 leaves the hash, so the hash does not keep addresses that have no
    // connection open.
    auto *place = new CountedPlace(socket, [self, peer] {
        if (!self) {
            return;
        }
        --self->m_openInAll;
        auto it = self->m_openByAddress.find(peer);
        if (it != self->m_openByAddress.end() && --*it <= 0) {
            self->m_openByAddress.erase(it);
        }
    });
    const QPointer<CountedPlace> held(place);
    connect(socket, &QAbstractSocket::disconnected, this, [held] {
        if (held) {
            held->release();
        }
    });
    // Until its handshake ends the socket is the TLS server's child, and no
    // one else deletes it when it goes.
    connect(socket, &QAbstractSocket::disconnected, socket, [socket] {
        if (!socket->isEncrypted()) {
            socket->deleteLater();
        }
    });
    return true;
}

void SimHttpServer::dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    SimHttpRequest req;
    req.method = methodName(request.method());
    req.path = request.url().path();
    req.query = request.query();
    req.headers = request.headers();
    req.body = request.body();
    req.peer = request.remoteAddress();
    const bool acceptsGzip = req.header("accept-encoding").contains("gzip");
    // Shared, so that a handler can keep the exchange and answer after dispatch() has returned. A
    // client that does not accept gzip gets -1, which switches compression off.
    auto exchange = std::make_shared<SimHttpExchange>(responder.socket(), acceptsGzip ? m_gzipFrom : -1);
    SimConnectionGuard::requestHandled(responder.socket());

    // A body sent compressed is taken as its content.
    if (SimGzip::isGzip(req.body)) {
        // A body that has the gzip mark but does not unpack, or unpacks beyond the default 16 MiB,
        // reaches the handler as it was sent.
        if (const std::optional<QByteArray> plain = SimGzip::decompress(req.body)) {
            req.body = *plain;
        }
    }

    bool pathKnown = false;
    for (const Route &route : std::as_const(m_routes)) {
        const bool matches = route.prefix ? req.path.startsWith(route.path) : req.path == route.path;
        if (!matches) {
            continue;
        }
        pathKnown = true;
        // A path match with another method does not end the search. With GET /a and then POST /a
        // in the table, a POST passes the first and runs the second, while a DELETE fits neither
        // and gets 405. When several routes fit, the one added first wins.
        if (route.method == req.method) {
            route.handler(req, exchange);
            return;
        }
    }
    Q_EMIT logLine(QStringLiteral("HTTP %1 %2 -> %3")
                       .arg(req.method, req.path, pathKnown ? QStringLiteral("405") : QStringLiteral("404")));
    exchange->reply(pathKnown ? 405 : 404,
                    pathKnown ? QByteArray("{\"code\":405,\"message\":\"Method not allowed\"}")
                              : QByteArray("{\"code\":404,\"message\":\"Not found\"}"));
}
