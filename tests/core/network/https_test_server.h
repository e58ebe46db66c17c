#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <utility>

// A small HTTPS/1.1 server on loopback for the HTTP layer's tests: it records
// every request and answers through a handler, which may also send the body
// in chunks or never answer at all.
class HttpsTestServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Reply
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // When not empty the body goes out chunked, one chunk per event-loop turn.
        QList<QByteArray> chunks;
        // Reads the request and never answers.
        bool hold = false;
        // Reads the request and closes the connection without an answer.
        bool drop = false;

        static Reply json(const QByteArray &body, int status = 200)
        {
            Reply reply;
            reply.status = status;
            reply.headers = {{"Content-Type", "application/json"}};
            reply.body = body;
            return reply;
        }
    };
    using Handler = std::function<Reply(const Request &)>;

    // Serves with the test CA's certificate for localhost unless given another.
    explicit HttpsTestServer(QObject *parent = nullptr);
    HttpsTestServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path, const QString &host = QStringLiteral("localhost")) const;
    QList<Request> requests() const { return m_requests; }

private:
    void serve(QSslSocket *socket);
    void answer(QSslSocket *socket, const Request &request);

    QSslServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
};

// Accepts TCP connections and never says a word: a TLS handshake against it
// never completes.
class SilentServer : public QObject
{
    Q_OBJECT
public:
    explicit SilentServer(QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

// A self-signed certificate for localhost that no test trusts.
struct UntrustedCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    static UntrustedCertificate make();
};
