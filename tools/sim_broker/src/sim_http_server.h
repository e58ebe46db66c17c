#pragma once

#include "sim_connection_guard.h"

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QSslSocket;
class QWebSocket;

// One HTTP request as the simulator's routes see it.
struct SimHttpRequest
{
    QString method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;
    QByteArray header(const QByteArray &name) const;
};

// The answer side of one request. Answers are written on the socket by the
// simulator itself, so they can also come late (injected delays) or not at
// all (the connection is dropped); a socket that went away meanwhile is
// simply skipped.
class SimHttpExchange
{
public:
    // `gzipFrom`: compress answers at least this long (negative: never).
    SimHttpExchange(QTcpSocket *socket, int gzipFrom)
        : m_socket(socket)
        , m_gzipFrom(gzipFrom)
    {}
    void reply(int status, const QByteArray &body, const QByteArray &contentType = "application/json");
    void abort();
    // The answer, when it comes, drops the connection instead.
    void loseAnswer() { m_loseAnswer = true; }
    bool answered() const { return m_answered; }
    int status() const { return m_status; }

private:
    QPointer<QTcpSocket> m_socket;
    int m_gzipFrom = -1;
    bool m_answered = false;
    bool m_loseAnswer = false;
    int m_status = 0;
};

// HTTPS on one port: a table of routes by method and path (or path prefix)
// and a WebSocket path, all behind one TLS certificate.
class SimHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const SimHttpRequest &, const std::shared_ptr<SimHttpExchange> &)>;

    explicit SimHttpServer(QObject *parent = nullptr);

    void addRoute(const QString &method, const QString &path, Handler handler);
    void addPrefixRoute(const QString &method, const QString &prefix, Handler handler);
    void setWebSocketPath(const QString &path);
    // Answers the bound port, 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port, const QSslCertificate &certificate,
                   const QSslKey &key);
    // Gzip answers larger than this when the client accepts gzip (negative: never).
    void setGzipAnswersFrom(int bytes) { m_gzipFrom = bytes; }
    // For connections accepted from now on.
    void setLimits(const SimHttpLimits &limits) { m_limits = limits; }
    const SimHttpLimits &limits() const { return m_limits; }

Q_SIGNALS:
    void webSocketConnected(QWebSocket *socket);
    void logLine(const QString &line);

private:
    struct Route
    {
        QString method;
        QString path;
        bool prefix = false;
        Handler handler;
    };
    void dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    // Counts the connection against its address and against all; false (and
    // the connection dropped) when that address, or the server, already holds
    // the most it may.
    bool admit(QSslSocket *socket);
    // Its guard watches what is written to it again.
    void watchUpgraded(QWebSocket *webSocket);

    // Before the server: its sockets still leave the count while it goes.
    QHash<QHostAddress, int> m_openByAddress;
    int m_openInAll = 0;
    QHttpServer m_server;
    QList<Route> m_routes;
    QList<QPointer<SimConnectionGuard>> m_guards;
    int m_gzipFrom = -1;
    SimHttpLimits m_limits;
};
