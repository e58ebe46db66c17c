#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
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
        // Sends the head at once, then the body one byte at a time, each
        // after this many milliseconds of real time (0: all at once).
        int trickleMs = 0;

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

    // Changes the server's TLS settings (versions, suites) before it listens.
    using TlsSettings = std::function<void(QSslConfiguration &)>;

    // Serves with the test CA's certificate for localhost unless given another.
    explicit HttpsTestServer(QObject *parent = nullptr);
    HttpsTestServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);
    HttpsTestServer(const QSslCertificate &certificate, const QSslKey &key, const TlsSettings &tls,
                    QObject *parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path, const QString &host = QStringLiteral("localhost")) const;
    QList<Request> requests() const { return m_requests; }
    // Every byte any client sent after the handshake, whole requests or not.
    QByteArray received() const { return m_received; }
    // Connections whose TLS handshake completed.
    int handshakes() const { return m_handshakes; }
    // Body bytes sent so far by trickled answers.
    qint64 trickled() const { return m_trickled; }

private:
    void serve(QSslSocket *socket);
    void answer(QSslSocket *socket, const Request &request);

    QSslServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QByteArray m_received;
    int m_handshakes = 0;
    qint64 m_trickled = 0;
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
