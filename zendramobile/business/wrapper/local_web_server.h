#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AppTimer;
class QTcpServer;
class QTcpSocket;

// The bytes of every chart asset served since the server last stopped, by
// request path. One map for the whole process; a stop empties it, so the next
// request of a file reads it from the assets again.
class AssetsCache
{
public:
    static QHash<QString, QByteArray> &assets();
    static void clear() { assets().clear(); }
};

// What a request path stands for under the asset root.
struct AssetPath
{
    // The file path relative to the asset root; none when the request is
    // refused (traversal, backslash, NUL, absolute path).
    std::optional<QString> path;
    // The media type of the path's file name, by extension.
    QString mimeType;

    // The request target's path (before any "?"), percent-decoded once, its
    // leading "/" and every "px7/chart/" removed; "" serves "index.html".
    static AssetPath fromTarget(const QByteArray &target);
};

// The small HTTP server that serves the chart page's files to the embedded
// web view. It listens on 127.0.0.1 only, answers GET and HEAD only, and
// serves only files below its asset root, under a path that starts with a
// random token of the server's (the page's own address):
//
//     LocalWebServer server(QStringLiteral(":/assets/chart"));
//     const LocalWebServer::Started started = server.start(0);   // any free port
//     if (started.ok()) { use(started.url); }    // "http://127.0.0.1:40123/<token>/"
//     server.stop(true);                                         // closes open connections too
//
// Any local user can connect to it, so nothing a client does may cost the
// program more than a bounded share, nor keep the page from its files:
// requests must name "127.0.0.1:<port>" as their Host (a rebound DNS name
// reaches the port but not the files) and carry the token (only the page
// knows it; a request without it is refused and its connection closed), a
// request head must end within a short deadline that its bytes do not move,
// connections are capped well below the process's descriptor limit and never
// take the last descriptors (at the cap the oldest connection that has not
// yet sent a valid request makes room for the new one), a client that does
// not read its answers stops being read, and its log lines are escaped and
// rationed.
class LocalWebServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxHeadBytes = 16 * 1024;
    // Between requests of a connection that has sent a valid one.
    static constexpr int kIdleConnectionMs = 60'000;
    // From the connection, or the first byte of a later request, to the end
    // of the request's head, however its bytes trickle in.
    static constexpr int kHeadDeadlineMs = 5'000;
    // The page's engine keeps at most six connections per host.
    static constexpr int kMaxConnections = 32;
    // Descriptors a new connection must leave free for the trading
    // connection, the web engine and files.
    static constexpr int kReservedDescriptors = 128;
    // Answers waiting to be sent on one connection before it reads the next request.
    static constexpr qint64 kMaxQueuedReplyBytes = 1024 * 1024;
    // After the system refused a descriptor, accepting starts again this late.
    static constexpr int kAcceptRetryMs = 1000;
    // Log lines of requests and refusals per window; the rest are counted.
    static constexpr int kLogLinesPerWindow = 20;
    static constexpr int kLogWindowMs = 60'000;
    static constexpr int kMaxLoggedTargetBytes = 256;

    struct Started
    {
        QString url;
        QString error;
        bool ok() const { return error.isEmpty(); }
    };

    // silent: neither the server nor its 404 lines write to the log.
    explicit LocalWebServer(QString assetRoot, bool silent = false, QObject *parent = nullptr);
    ~LocalWebServer() override;

    // Binds 127.0.0.1 at `port` (0: a port the system picks) without sharing
    // it and listens. A failed bind leaves the server stopped.
    Started start(quint16 port);
    // Empties the asset cache, then closes the listener; with force the open
    // connections too. Finished when it returns.
    void stop(bool force);

    bool isListening() const;
    // The page's address, "http://127.0.0.1:<port>/<token>/", while listening, else none.
    std::optional<QString> initialUrl() const;
    // The random path segment every request must start with; the same for
    // the server's whole life, restarts included.
    const QByteArray &token() const { return m_token; }
    // The port of the last bind; none before the first one.
    std::optional<quint16> boundPort() const;
    // The port the next start asks for: 0 before the first bind.
    quint16 port() const { return m_port; }
    const QString &assetRoot() const { return m_assetRoot; }
    int openConnections() const;
    // Bytes of answers written but not yet taken by the clients, over all connections.
    qint64 queuedReplyBytes() const;
    // Connections refused and accepts the system could not serve, since construction.
    int refusals() const { return m_refusals; }

    // "http://127.0.0.1:<port>", the server without its token (for the log).
    static QString urlFor(quint16 port);
    // A request target as it may go into the log: bytes outside printable
    // ASCII percent-encoded, cut after kMaxLoggedTargetBytes.
    static QString loggableTarget(const QByteArray &target);

private:
    class Connection;
    friend class Connection;

    void onNewConnection();
    // At the cap: closes the oldest connection that has not sent a valid
    // request yet; false when every open connection has.
    bool dropOldestUnproven();
    // The page's address on `port`.
    QString pageUrl(quint16 port) const;
    void onAcceptError();
    // The file's bytes from the cache, else from the asset root (then cached).
    std::optional<QByteArray> loadAsset(const QString &path) const;
    void logNotFound(const QByteArray &target, const QString &mimeType);
    // Error lines of requests and refusals, at most kLogLinesPerWindow a window.
    void logRationed(const QString &message, const QString &error = {});
    void logLeftOut();

    QString m_assetRoot;
    bool m_silent = false;
    quint16 m_port = 0;
    bool m_everBound = false;
    // The Host every request must name: "127.0.0.1:<port>".
    QByteArray m_host;
    QByteArray m_token;
    // "/<token>/", the start of every request target.
    QByteArray m_tokenPrefix;
    QPointer<QTcpServer> m_listener;
    QList<QPointer<Connection>> m_connections;
    AppTimer *m_acceptRetry;
    int m_refusals = 0;
    qint64 m_logWindowStart = 0;
    int m_logLinesInWindow = 0;
    int m_logLinesLeftOut = 0;
};
