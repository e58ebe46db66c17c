#include "business/wrapper/local_web_server.h"

#include "common/utils/app_clock.h"
#include "common/utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace {

const QString kIndexFile = QStringLiteral("index.html");
const QString kPrefixToDrop = QStringLiteral("px7/chart/");

bool isDriveLetterPath(const QString &path)
{
    return path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter();
}

// The rewritten path may only name a file below the root: no parent segment,
// no Windows separator, no NUL, nothing absolute.
bool staysBelowRoot(const QString &path)
{
    if (path.contains(u'\\') || path.contains(QChar(0)) || path.startsWith(u'/') || isDriveLetterPath(path)) {
        return false;
    }
    const QStringList segments = path.split(u'/');
    return !segments.contains(QStringLiteral(".."));
}

QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

} // namespace

QHash<QString, QByteArray> &AssetsCache::assets()
{
    static QHash<QString, QByteArray> assets;
    return assets;
}

AssetPath AssetPath::fromTarget(const QByteArray &target)
{
    QByteArray rawPath = target;
    const qsizetype query = rawPath.indexOf('?');
    if (query >= 0) {
        rawPath.truncate(query);
    }
    QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    if (path.startsWith(u'/')) {
        path.remove(0, 1);
    }
    path.remove(kPrefixToDrop);
    if (path.isEmpty()) {
        path = kIndexFile;
    }
    AssetPath asset;
    const QString fileName = path.section(u'/', -1);
    asset.mimeType = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    if (staysBelowRoot(path)) {
        asset.path = path;
    }
    return asset;
}

// One client connection: reads request heads, answers them in order, keeps
// the connection for the next request unless the client or an error ends it.
class LocalWebServer::Connection : public QObject
{
public:
    Connection(LocalWebServer *server, QTcpSocket *socket)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
        , m_idle(new AppTimer(this))
    {
        socket->setParent(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &AppTimer::timeout, this, [this]() { m_socket->abort(); });
        connect(socket, &QTcpSocket::readyRead, this, [this]() { onReadyRead(); });
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError) {
                m_socket->abort();
            }
            deleteLater();
        });
        m_idle->start(kIdleConnectionMs);
    }

private:
    void onReadyRead()
    {
        m_buffer.append(m_socket->readAll());
        while (m_socket->state() == QAbstractSocket::ConnectedState) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > kMaxHeadBytes) {
                    reply(431, {}, {}, false, true);
                }
                break;
            }
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            if (!answer(head)) {
                break;
            }
        }
        m_idle->start(kIdleConnectionMs);
    }

    // Answers one request; false when the connection is closed after it.
    bool answer(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
            reply(400, {}, {}, false, true);
            return false;
        }
        bool keepAlive = requestLine.at(2) != "HTTP/1.0";
        bool hasBody = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed().toLower();
            if (name == "connection") {
                keepAlive = value == "keep-alive" || (keepAlive && value != "close");
            } else if ((name == "content-length" && value != "0") || name == "transfer-encoding") {
                hasBody = true;
            }
        }
        const QByteArray method = requestLine.at(0);
        const QByteArray target = requestLine.at(1);
        if (method != "GET" && method != "HEAD") {
            reply(405, {}, {}, false, true);
            return false;
        }
        // Requests of this server carry no body; one that does is not read as the next request.
        if (hasBody || !target.startsWith('/')) {
            reply(400, {}, {}, false, true);
            return false;
        }
        const bool headOnly = method == "HEAD";
        const AssetPath asset = AssetPath::fromTarget(target);
        const std::optional<QByteArray> bytes = asset.path ? m_server->loadAsset(*asset.path) : std::nullopt;
        if (!bytes) {
            reply(404, {}, {}, headOnly, !keepAlive);
            m_server->logNotFound(target, asset.mimeType);
        } else {
            reply(200, asset.mimeType.toUtf8() + "; charset=utf-8", *bytes, headOnly, !keepAlive);
        }
        return keepAlive;
    }

    void reply(int status, const QByteArray &contentType, const QByteArray &body, bool headOnly, bool close)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
        if (!contentType.isEmpty()) {
            out += "Content-Type: " + contentType + "\r\n";
        }
        if (status == 405) {
            out += "Allow: GET, HEAD\r\n";
        }
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        if (!headOnly) {
            out += body;
        }
        m_socket->write(out);
        if (close) {
            m_socket->disconnectFromHost();
        }
    }

    LocalWebServer *m_server;
    QTcpSocket *m_socket;
    AppTimer *m_idle;
    QByteArray m_buffer;
};

LocalWebServer::LocalWebServer(QString assetRoot, bool silent, QObject *parent)
    : QObject(parent)
    , m_assetRoot(std::move(assetRoot))
    , m_silent(silent)
{}

LocalWebServer::~LocalWebServer()
{
    stop(true);
}

QString LocalWebServer::urlFor(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

LocalWebServer::Started LocalWebServer::start(quint16 port)
{
    delete m_listener;
    auto *listener = new QTcpServer(this);
    // QTcpServer never shares a listening port; a port another socket holds fails the bind.
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        Started failed{QString(), listener->errorString()};
        delete listener;
        return failed;
    }
    m_listener = listener;
    m_port = listener->serverPort();
    m_everBound = true;
    const QString url = urlFor(m_port);
    connect(listener, &QTcpServer::newConnection, this, &LocalWebServer::onNewConnection);
    connect(listener, &QTcpServer::acceptError, this, [this, url](QAbstractSocket::SocketError) {
        if (!m_silent && m_listener) {
            Log::e(QStringLiteral("=====listenChartJsServer===== url=") + url + QStringLiteral(", onError"),
                   m_listener->errorString());
        }
    });
    if (!m_silent) {
        Log::d(QStringLiteral("=====startChartJsServer===== url=") + url);
    }
    return Started{url, QString()};
}

void LocalWebServer::stop(bool force)
{
    AssetsCache::clear();
    if (m_listener) {
        const QString url = urlFor(m_port);
        m_listener->close();
        delete m_listener;
        if (!m_silent) {
            Log::d(QStringLiteral("=====listenChartJsServer===== url=") + url + QStringLiteral(", onDone"));
        }
    }
    if (force) {
        const QList<QPointer<Connection>> open = std::exchange(m_connections, {});
        for (const QPointer<Connection> &connection : open) {
            delete connection.data();
        }
    }
}

bool LocalWebServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

std::optional<QString> LocalWebServer::initialUrl() const
{
    if (!isListening()) {
        return std::nullopt;
    }
    return urlFor(m_listener->serverPort());
}

std::optional<quint16> LocalWebServer::boundPort() const
{
    if (!m_everBound) {
        return std::nullopt;
    }
    return m_port;
}

int LocalWebServer::openConnections() const
{
    int open = 0;
    for (const QPointer<Connection> &connection : m_connections) {
        open += connection ? 1 : 0;
    }
    return open;
}

void LocalWebServer::onNewConnection()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        m_connections.removeAll(nullptr);
        m_connections.append(new Connection(this, socket));
    }
}

std::optional<QByteArray> LocalWebServer::loadAsset(const QString &path) const
{
    QHash<QString, QByteArray> &cache = AssetsCache::assets();
    const auto cached = cache.constFind(path);
    if (cached != cache.constEnd()) {
        return *cached;
    }
    const QString root = QDir::cleanPath(m_assetRoot);
    const QString filePath = QDir::cleanPath(root + u'/' + path);
    if (!filePath.startsWith(root + u'/') || !QFileInfo(filePath).isFile()) {
        return std::nullopt;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    cache.insert(path, bytes);
    return bytes;
}

void LocalWebServer::logNotFound(const QByteArray &target, const QString &mimeType) const
{
    if (!m_silent) {
        // The target as received: still percent-encoded, so no control character reaches the log.
        Log::e(QStringLiteral("=====listenChartJsServer===== url=") + QString::fromLatin1(target) +
               QStringLiteral(" \u2013 404; mime: ") + mimeType);
    }
}
