#include "business/wrapper/local_web_server.h"

#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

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
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

// Whether a connection holding this descriptor still leaves the reserve free.
// Descriptors are handed out lowest first, so its number tells how many are taken.
bool leavesDescriptorReserve(qintptr descriptor)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (descriptor < 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return true;
    }
    return rlim_t(descriptor) + LocalWebServer::kReservedDescriptors < limit.rlim_cur;
#else
    Q_UNUSED(descriptor)
    return true;
#endif
}

// A descriptor can be had now, beyond those kept for the rest of the program.
bool descriptorFree()
{
#ifdef Q_OS_UNIX
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        return false;
    }
    const bool free = leavesDescriptorReserve(probe);
    ::close(probe);
    return free;
#else
    return true;
#endif
}

} // namespace

QHash<QString, QByteArray> &AssetsCache::assets()
{
    // Never destroyed: a server held by another static object stops (and
    // empties the cache) at exit, after a cache of its own would be gone.
    static auto *assets = new QHash<QString, QByteArray>;
    return *assets;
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
// It reads the next request only while the answers before it have mostly
// been taken, so a client that pipelines requests and never reads holds at
// most kMaxQueuedReplyBytes (and the bytes of one head) here.
class LocalWebServer::Connection : public QObject
{
public:
    Connection(LocalWebServer *server, QTcpSocket *socket)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
        , m_idle(new AppTimer(this))
        , m_headDeadline(new AppTimer(this))
    {
        socket->setParent(this);
        // What is not read stays with the system, which then holds the client back.
        socket->setReadBufferSize(kMaxHeadBytes);
        m_idle->setSingleShot(true);
        connect(m_idle, &AppTimer::timeout, this, [this]() { m_socket->abort(); });
        m_headDeadline->setSingleShot(true);
        connect(m_headDeadline, &AppTimer::timeout, this, [this]() { m_socket->abort(); });
        m_headDeadline->start(kHeadDeadlineMs);
        connect(socket, &QTcpSocket::readyRead, this, [this]() { onProgress(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this]() { onProgress(); });
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError) {
                m_socket->abort();
            }
            deleteLater();
        });
        m_idle->start(kIdleConnectionMs);
    }

    qint64 queuedReplyBytes() const { return m_socket->bytesToWrite(); }
    // It has sent a request with the page's token and the server's Host.
    bool proven() const { return m_proven; }
    void drop() { m_socket->abort(); }

private:
    void onProgress()
    {
        readRequests();
        m_idle->start(kIdleConnectionMs);
        if (m_socket->bytesToWrite() > kMaxQueuedReplyBytes) {
            // This side has stopped reading until the client takes its
            // answers; the idle time-out watches that.
            m_headDeadline->stop();
        } else if (!m_buffer.isEmpty() && !m_headDeadline->isActive()) {
            // A head has begun: it must end in time, however its bytes come.
            m_headDeadline->start(kHeadDeadlineMs);
        }
    }

    void readRequests()
    {
        // One head and its terminator at most; a longer one is refused.
        constexpr qsizetype kMaxBuffered = kMaxHeadBytes + 4;
        while (m_socket->state() == QAbstractSocket::ConnectedState &&
               m_socket->bytesToWrite() <= kMaxQueuedReplyBytes) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() >= kMaxBuffered) {
                    reply(431, {}, {}, false, true);
                    break;
                }
                const QByteArray more = m_socket->read(kMaxBuffered - m_buffer.size());
                if (more.isEmpty()) {
                    break;
                }
                m_buffer.append(more);
                continue;
            }
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            m_headDeadline->stop();
            if (!answer(head)) {
                break;
            }
        }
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
        QList<QByteArray> hosts;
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
            } else if (name == "host") {
                hosts.append(value);
            }
        }
        // A page of another site whose name was made to resolve to 127.0.0.1
        // reaches this port too, but names its own host.
        if (hosts.size() != 1) {
            reply(400, {}, {}, false, true);
            return false;
        }
        if (hosts.first() != m_server->m_host) {
            reply(421, {}, {}, false, true);
            return false;
        }
        const QByteArray method = requestLine.at(0);
        QByteArray target = requestLine.at(1);
        // Only the page knows the token: anyone else gets nothing, not even a 404.
        if (!target.startsWith(m_server->m_tokenPrefix)) {
            reply(403, {}, {}, false, true);
            m_server->logRationed(QStringLiteral("=====listenChartJsServer===== url=") +
                                      urlFor(m_server->m_port) + QStringLiteral(", request refused"),
                                  QStringLiteral("no page token"));
            return false;
        }
        target.remove(0, m_server->m_tokenPrefix.size() - 1);
        m_proven = true;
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
    AppTimer *m_headDeadline;
    QByteArray m_buffer;
    bool m_proven = false;
};

LocalWebServer::LocalWebServer(QString assetRoot, bool silent, QObject *parent)
    : QObject(parent)
    , m_assetRoot(std::move(assetRoot))
    , m_silent(silent)
    , m_acceptRetry(new AppTimer(this))
{
    // 128 bits from the system's generator: a local client can neither guess nor try it out.
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    m_token = random.toHex();
    m_tokenPrefix = '/' + m_token + '/';
    m_acceptRetry->setSingleShot(true);
    connect(m_acceptRetry, &AppTimer::timeout, this, [this]() {
        if (m_listener) {
            m_listener->resumeAccepting();
        }
    });
}

LocalWebServer::~LocalWebServer()
{
    stop(true);
}

QString LocalWebServer::urlFor(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

QString LocalWebServer::pageUrl(quint16 port) const
{
    return urlFor(port) + QString::fromLatin1(m_tokenPrefix);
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
    m_host = "127.0.0.1:" + QByteArray::number(m_port);
    connect(listener, &QTcpServer::newConnection, this, &LocalWebServer::onNewConnection);
    connect(listener, &QTcpServer::acceptError, this, &LocalWebServer::onAcceptError);
    if (!m_silent) {
        Log::d(QStringLiteral("=====startChartJsServer===== url=") + urlFor(m_port));
    }
    return Started{pageUrl(m_port), QString()};
}

void LocalWebServer::stop(bool force)
{
    AssetsCache::clear();
    logLeftOut();
    m_acceptRetry->stop();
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
    return pageUrl(m_listener->serverPort());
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

qint64 LocalWebServer::queuedReplyBytes() const
{
    qint64 queued = 0;
    for (const QPointer<Connection> &connection : m_connections) {
        queued += connection ? connection->queuedReplyBytes() : 0;
    }
    return queued;
}

void LocalWebServer::onNewConnection()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        m_connections.removeAll(nullptr);
        QString refusal;
        if (m_connections.size() >= kMaxConnections && !dropOldestUnproven()) {
            refusal = QString::number(m_connections.size()) + QStringLiteral(" connections open");
        } else if (!leavesDescriptorReserve(socket->socketDescriptor())) {
            refusal = QStringLiteral("file descriptors running out");
        }
        if (!refusal.isEmpty()) {
            ++m_refusals;
            socket->abort();
            delete socket;
            logRationed(QStringLiteral("=====listenChartJsServer===== url=") + urlFor(m_port) +
                            QStringLiteral(", connection refused"),
                        refusal);
            continue;
        }
        m_connections.append(new Connection(this, socket));
    }
}

bool LocalWebServer::dropOldestUnproven()
{
    // Oldest first: the list is in the order of acceptance.
    for (qsizetype i = 0; i < m_connections.size(); ++i) {
        Connection *connection = m_connections.at(i).data();
        if (!connection || connection->proven()) {
            continue;
        }
        ++m_refusals;
        logRationed(QStringLiteral("=====listenChartJsServer===== url=") + urlFor(m_port) +
                        QStringLiteral(", connection refused"),
                    QString::number(m_connections.size()) +
                        QStringLiteral(" connections open; the oldest without a valid request goes"));
        m_connections.removeAt(i);
        connection->drop();
        connection->deleteLater();
        return true;
    }
    return false;
}

void LocalWebServer::onAcceptError()
{
    if (!m_listener) {
        return;
    }
    // Qt keeps the listener's last error after later accepts succeed: once
    // descriptors ran out, every accept that just finds the queue empty
    // reports the shortage again. When one can be had now, go on at once;
    // otherwise each later client would wait for the retry.
    if (descriptorFree()) {
        m_listener->resumeAccepting();
        return;
    }
    // The system gave no descriptor (or another error): the waiting client
    // stays queued and accepting starts again a little later, so the chart
    // neither takes the program down nor stays without a server.
    ++m_refusals;
    logRationed(QStringLiteral("=====listenChartJsServer===== url=") + urlFor(m_port) +
                    QStringLiteral(", onError"),
                m_listener->errorString());
    m_listener->pauseAccepting();
    m_acceptRetry->start(kAcceptRetryMs);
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

QString LocalWebServer::loggableTarget(const QByteArray &target)
{
    QString text;
    const qsizetype shown = std::min<qsizetype>(target.size(), kMaxLoggedTargetBytes);
    text.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(target.at(i));
        if (byte > 0x20 && byte < 0x7f) {
            text += QLatin1Char(char(byte));
        } else {
            text += QLatin1Char('%') + QString::fromLatin1(QByteArray(1, char(byte)).toHex().toUpper());
        }
    }
    if (shown < target.size()) {
        text += QStringLiteral("\u2026");
    }
    return text;
}

void LocalWebServer::logNotFound(const QByteArray &target, const QString &mimeType)
{
    // Only printable bytes reach the log: a target may carry control bytes.
    logRationed(QStringLiteral("=====listenChartJsServer===== url=") + loggableTarget(target) +
                QStringLiteral(" \u2013 404; mime: ") + mimeType);
}

void LocalWebServer::logRationed(const QString &message, const QString &error)
{
    if (m_silent) {
        return;
    }
    const qint64 now = AppClock::current().monotonicMSecs();
    if (m_logLinesInWindow == 0 || now - m_logWindowStart >= kLogWindowMs) {
        logLeftOut();
        m_logWindowStart = now;
        m_logLinesInWindow = 0;
    }
    if (m_logLinesInWindow >= kLogLinesPerWindow) {
        ++m_logLinesLeftOut;
        return;
    }
    ++m_logLinesInWindow;
    Log::e(message, error);
}

void LocalWebServer::logLeftOut()
{
    if (m_logLinesLeftOut == 0 || m_silent) {
        m_logLinesLeftOut = 0;
        return;
    }
    Log::e(QStringLiteral("=====listenChartJsServer===== url=") + urlFor(m_port) + QStringLiteral(", ") +
           QString::number(std::exchange(m_logLinesLeftOut, 0)) +
           QStringLiteral(" more lines of requests and refusals left out"));
}
