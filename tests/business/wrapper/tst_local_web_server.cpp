// The local chart web server over real loopback sockets: what it serves and
// how it rewrites paths, what it refuses (every kind of way out of the asset
// root, other methods, oversized heads, other hosts), the asset cache's
// lifetime, the restart on the same port or, when another socket took it, on
// a new one with the page reset, the page origin it vouches for, the native
// runner calls, and what a hostile local client cannot do to the program:
// hold descriptors without bound, run it out of descriptors, pile up answers
// it never reads, or write control bytes and floods into the log.
#include "../chart/chart_test_support.h"

#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "business/wrapper/local_web_server_manager.h"
#include "core/utils/app_clock.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// One parsed reply. A status line without a number in second place leaves status at 0. The map
// holds one value per name, so when a header is repeated the later line replaces the earlier one.
struct HttpReply
{
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    // Filled in by next() from the socket's state at that moment; replies from takeArrived() leave
    // it false. A close that comes just after the reply is not seen here, which is why the tests
    // call waitClosed() for it.
    bool closed = false;
};

// Reads HTTP/1.1 replies off one socket.
class RawClient
{
public:
    // Only starts connecting. A test calls connected() before it relies on the socket.
    explicit RawClient(quint16 port, const QString &host = QStringLiteral("127.0.0.1"))
    {
        m_socket.connectToHost(host, port);
    }
    // The system completes the handshake for a listening socket before the server accepts it, and
    // this wait does not run the event loop the server needs. A true result therefore says nothing
    // yet about openConnections(), which the tests poll separately.
    bool connected() { return m_socket.waitForConnected(3000); }
    // The bytes are only queued here. They leave once the event loop runs or flush() is called.
    void send(const QByteArray &bytes) { m_socket.write(bytes); }
    // Puts what was sent on the wire without running the event loop.
    bool flush() { return m_socket.waitForBytesWritten(3000); }
    // 0: read whatever arrives; else hold at most this much (the rest stays with the system).
    void setReadBufferSize(qint64 bytes) { m_socket.setReadBufferSize(bytes); }
    // The state changes only while events are processed or a blocking wait runs, so a close by the
    // server shows up here after the loop has turned. A socket that never connected also counts as
    // closed.
    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    // The replies that have arrived so far, without waiting.
    QList<HttpReply> takeArrived()
    {
        // A reply that has arrived only in part stays in m_buffer and is completed by a later
        // call, so each reply is handed out once and in the order received.
        m_buffer.append(m_socket.readAll());
        QList<HttpReply> replies;
        while (std::optional<HttpReply> reply = take()) {
            replies.append(*reply);
        }
        return replies;
    }

    // Waits up to five seconds for one complete reply. Client and server share this thread's event
    // loop, so the wait has to run it for the server to answer at all. The result is empty when
    // time runs out or the connection ends without a whole reply.
    std::optional<HttpReply> next()
    {
        std::optional<HttpReply> reply;
        (void)QTest::qWaitFor(
            [&]() {
                // The bytes are read before the state is tested, so a reply that arrives together
                // with the close is still parsed. When an earlier read already brought in a second
                // pipelined reply, take() finds it in the buffer without more network traffic.
                m_buffer.append(m_socket.readAll());
                reply = take();
                return reply.has_value() || m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000);
        if (reply) {
            reply->closed = m_socket.state() == QAbstractSocket::UnconnectedState;
        }
        return reply;
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([this]() { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                               5000);
    }

private:
    // Cuts one reply off the front of m_buffer. Until its head and its full body are there it
    // returns nothing and leaves the buffer untouched, so the caller can simply try again after
    // more bytes arrive. The body's length comes from Content-Length alone; without that header
    // the body is taken as empty.
    std::optional<HttpReply> take()
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return std::nullopt;
        }
        HttpReply reply;
        // Splitting at the line feed leaves a carriage return at the end of each line. The header
        // values lose it through trimmed(), and the status is the second word of its line, so
        // "HTTP/1.1 200 OK" gives 200 either way.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        reply.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The first colon ends the name, so a value that contains colons itself, such as an
            // address with a port, stays whole.
            const qsizetype colon = lines.at(i).indexOf(':');
            reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                 lines.at(i).mid(colon + 1).trimmed());
        }
        const qsizetype length = reply.headers.value("content-length").toLongLong();
        // The answer to HEAD announces the length of a body it does not carry. Waiting for those
        // bytes, 12 in the case of app.js, would go on until next() gives up.
        if (m_expectBodyless) {
            m_buffer.remove(0, end + 4);
            return reply;
        }
        // The 4 is the length of the blank line that ends the head. With the head ending at 100
        // and a body of 12, the buffer must hold 116 bytes before the reply is taken.
        if (m_buffer.size() < end + 4 + length) {
            return std::nullopt;
        }
        reply.body = m_buffer.mid(end + 4, length);
        m_buffer.remove(0, end + 4 + length);
        return reply;
    }

public:
    // Applies to each reply this client parses from then on, so it has to be set before the first
    // read and does not suit a connection that mixes HEAD with GET.
    bool m_expectBodyless = false;

private:
    // Destroying the client destroys this socket and so ends the connection; the tests free a
    // place on the server in that way.
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// The token of the server under test, which the page's own requests carry.
QByteArray &pageToken()
{
    // Returned by reference so that init() can store the token of the server it has just started.
    // Until then it still holds the one from the case before.
    static QByteArray token;
    return token;
}

// A target as the page asks for it: the server's token first.
QByteArray page(const QByteArray &target)
{
    // The target must begin with its own slash, as nothing is put between it and the token:
    // "/app.js" becomes the token between two slashes, followed by "app.js".
    return '/' + pageToken() + target;
}

// The Host line the page's own requests carry.
QByteArray hostLine(quint16 port)
{
    return "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
}

// Without a Connection header an HTTP/1.1 connection stays open after the answer, so several of
// these strings can be joined and sent as a pipeline on one client.
QByteArray get(quint16 port, const QByteArray &target)
{
    return "GET " + page(target) + " HTTP/1.1\r\n" + hostLine(port) + "\r\n";
}

// One request on a connection of its own, which ends with the call. The result is empty when the
// connection cannot be made, which is how a test sees that the server is down, and also when no
// whole reply comes. Targets get the page's token; tests of a wrong token write their request by
// hand.
std::optional<HttpReply> request(quint16 port, const QByteArray &method, const QByteArray &target)
{
    RawClient client(port);
    if (!client.connected()) {
        return std::nullopt;
    }
    client.m_expectBodyless = method == "HEAD";
    client.send(method + ' ' + page(target) + " HTTP/1.1\r\n" + hostLine(port) + "Connection: close\r\n\r\n");
    return client.next();
}

// Lowers the process's descriptor limit for one scope, so that only `spare`
// descriptors above those open now can still be had.
class DescriptorLimit
{
public:
    // The limit bounds the descriptor numbers, not how many are open. If the lowest free number is
    // 20 and spare is 0, the limit becomes 20 and no new number below it is left; with spare 4,
    // the numbers 20 to 23 can still be given out. Descriptors already open keep working.
    explicit DescriptorLimit(int spare)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        // The lowest free descriptor: everything below it is taken.
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        // Starting from the saved values keeps the hard limit as it was. Only the soft limit goes
        // down, and a process may raise that again up to the hard one without special rights.
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(lowestFree + spare);
        m_applied = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { restore(); }
    bool applied() const { return m_applied; }
    void restore()
    {
        // The exchange clears the flag as it is read, so an explicit restore() followed by the
        // destructor resets the limit once, and a limit that could not be applied is not touched.
        if (std::exchange(m_applied, false)) {
            setrlimit(RLIMIT_NOFILE, &m_saved);
        }
    }

private:
    rlimit m_saved{};
    bool m_applied = false;
};

// Covers the control codes below the space, tabs and line breaks included, then DEL and the range
// up to U+009F. The upper range matters because some terminals obey U+009B like an escape
// sequence.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) {
            return true;
        }
    }
    return false;
}

// Creates missing folders and replaces earlier content. The file object closes on return and so
// flushes its buffer, which means the server can read the new bytes as soon as this function is
// done.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Each case runs against a real server on this thread: init() starts a new one over the shared
// asset folder and cleanup() takes it down. The manager is declared after the state and the bus it
// is built from, so it is also destroyed before them. Nothing the server does happens until a test
// lets the event loop run.
class TestLocalWebServer : public QObject
{
    Q_OBJECT

    IsolatedTestEnvironment m_env;
    QTemporaryDir m_dir;
    // Set once in initTestCase(); init() passes it to each new manager. Files a case writes below
    // it stay for the cases that follow.
    QString m_root;
    // What the manager fired on the bus below.
    QList<WSMsgType> m_fired;

    // The foreground state the chart server reports focus and blur to.
    AppStateUtils m_appState;
    // The application information the manager keeps the server's address in.
    AppUtils m_app;
    // The trading server's bus the manager tells the chart views on; kept
    // across the cases, emptied after each.
    BusinessEventBus m_events;
    // A fresh manager for each case, its server stopped with it.
    std::unique_ptr<LocalWebServerManager> m_manager;

    // Valid between init() and cleanup(); outside them there is no manager to refer to.
    LocalWebServerManager &manager() { return *m_manager; }
    // Asked of the server each time, as a restart may move it to another port. A test that needs
    // the former port has to save it before the restart.
    quint16 port() { return manager().server()->port(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Log::init(QStringLiteral("Zendra Chart Server Test")));
        Log::setSaveEnabled(true);
        // The asset root sits one level below the folder with a secret file, so
        // every way out of the root has something to find.
        m_root = m_dir.filePath(QStringLiteral("assets/chart"));
        // The two secret files lie one and two levels above the asset root, so a path that climbs
        // one step and a path that climbs two both lead to a file that exists. A 404 then shows a
        // refusal and not just a missing file.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("assets/secret.txt")), "secret"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "secret"));
        QVERIFY(writeFile(m_root + QStringLiteral("/index.html"), "<html>chart</html>"));
        QVERIFY(writeFile(m_root + QStringLiteral("/app.js"), "var app = 1;"));
        // It has the same name as the file in the root but other content, so a path that lost its
        // folder on the way would show in the body.
        QVERIFY(writeFile(m_root + QStringLiteral("/static/app.js"), "var s = 2;"));
        QVERIFY(writeFile(m_root + QStringLiteral("/a/b.js"), "var ab = 3;"));
        QVERIFY(writeFile(m_root + QStringLiteral("/static/style.css"), "body{}"));
    }
    // Runs before each case and before each data row. The bus listener is in place before the
    // server starts, and the token is read after the start because requests built by page() must
    // carry the one of this server.
    void init()
    {
        m_fired.clear();
        // Clears the address left by the case before, so the check below cannot pass on an old
        // value.
        m_app = AppUtils();
        m_manager = std::make_unique<LocalWebServerManager>(m_appState, m_app, m_events);
        manager().setAssetRoot(m_root);
        m_events.on<WSMsgType>(QStringLiteral("test"), this, [this](WSMsgType type) { m_fired << type; });
        m_app.chartServerUrl = manager().start(false).value_or(QString());
        QVERIFY(!m_app.chartServerUrl.isEmpty());
        pageToken() = manager().server()->token();
    }
    void cleanup()
    {
        // The bus outlives the case, so the listener from init() has to go before the next init()
        // registers one under the same key.
        m_events.resetForTest();
        m_manager.reset();
    }

    // QtTest calls the function ending in _data first and then runs the test once per row, with
    // init() and cleanup() around each row. One row therefore cannot leave connections, counters
    // or a moved port to the next.
    void servesAssets_data();
    void servesAssets();
    void refusesWaysOutOfTheRoot_data();
    void refusesWaysOutOfTheRoot();
    void headAndOtherMethods();
    void keepsTheConnectionForTheNextRequest();
    void refusesAnOversizedHead();
    void listensOnLoopbackAddressOnly();
    void cacheLivesUntilTheNextStop();
    void checkRightAfterStartConfirmsTheChart();
    void restartKeepsThePortItCanHave();
    void portTakenByAnotherSocketGivesANewOneAndResetsThePage();
    void forcedStopClosesOpenConnections();
    void pageOriginIsTheCurrentPort();
    void nativeRunnerCalls();
    void requestsMustNameTheServersOwnHost_data();
    void requestsMustNameTheServersOwnHost();
    void idleConnectionFloodIsCapped();
    void pageGetsThroughConnectionsHeldByAnotherProcess_data();
    void pageGetsThroughConnectionsHeldByAnotherProcess();
    void requestsWithoutThePageTokenAreRefused_data();
    void requestsWithoutThePageTokenAreRefused();
    void unfinishedHeadIsDroppedAtItsDeadline_data();
    void unfinishedHeadIsDroppedAtItsDeadline();
    void runningOutOfDescriptorsRefusesAndRecovers_data();
    void runningOutOfDescriptorsRefusesAndRecovers();
    void pipelinedRequestsWaitForTheClientToRead();
    void loggedTargetsAreEscaped_data();
    void loggedTargetsAreEscaped();
    void notFoundFloodIsRationedInTheLog();
};

void TestLocalWebServer::servesAssets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addRow("root") << QByteArray("/") << QByteArray("<html>chart</html>")
                          << QByteArray("text/html; charset=utf-8");
    // Taking the prefix out leaves just the slash, which is answered with index.html like the root
    // itself.
    QTest::addRow("prefix alone") << QByteArray("/px7/chart/") << QByteArray("<html>chart</html>")
                                  << QByteArray("text/html; charset=utf-8");
    QTest::addRow("under the prefix") << QByteArray("/px7/chart/static/app.js") << QByteArray("var s = 2;")
                                      << QByteArray("application/javascript; charset=utf-8");
    QTest::addRow("prefix twice") << QByteArray("/px7/chart/px7/chart/app.js") << QByteArray("var app = 1;")
                                  << QByteArray("application/javascript; charset=utf-8");
    // The prefix is removed in the middle of a path too: what is left of "/a/px7/chart/b.js" is
    // "/a/b.js", the file written with that content in initTestCase().
    QTest::addRow("prefix inside") << QByteArray("/a/px7/chart/b.js") << QByteArray("var ab = 3;")
                                   << QByteArray("application/javascript; charset=utf-8");
    QTest::addRow("query ignored") << QByteArray("/index.html?lang=en_US&theme=dark")
                                   << QByteArray("<html>chart</html>")
                                   << QByteArray("text/html; charset=utf-8");
    QTest::addRow("encoded dot") << QByteArray("/static/style%2Ecss") << QByteArray("body{}")
                                 << QByteArray("text/css; charset=utf-8");
}

void TestLocalWebServer::servesAssets()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    const std::optional<HttpReply> reply = request(port(), "GET", target);
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);
    QCOMPARE(reply->body, body);
    QCOMPARE(reply->headers.value("content-type"), contentType);
}

void TestLocalWebServer::refusesWaysOutOfTheRoot_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addRow("parent segment") << QByteArray("/../secret.txt");
    QTest::addRow("two parents") << QByteArray("/static/../../secret.txt");
    QTest::addRow("encoded dots") << QByteArray("/%2e%2e/secret.txt");
    QTest::addRow("encoded dots and slash") << QByteArray("/static/..%2f..%2fsecret.txt");
    QTest::addRow("upper-case encoding") << QByteArray("/%2E%2E%2F%2E%2E%2Fsecret.txt");
    QTest::addRow("backslash") << QByteArray("/..\\secret.txt");
    QTest::addRow("encoded backslash") << QByteArray("/..%5csecret.txt");
    // After the first slash is taken off, the rest is still an absolute path; joined carelessly to
    // the root it would name a system file.
    QTest::addRow("absolute path") << QByteArray("//etc/passwd");
    QTest::addRow("encoded absolute path") << QByteArray("/%2Fetc%2Fpasswd");
    QTest::addRow("drive letter") << QByteArray("/C:/Windows/win.ini");
    // The part before the NUL names a file that exists, so a path cut short at that byte would be
    // served with 200.
    QTest::addRow("NUL") << QByteArray("/index.html%00.js");
    // Removing "px7/chart/" joins the dots on both sides, and "/.px7/chart/./secret.txt" turns
    // into "/../secret.txt". The row fails if the path is judged only before the prefix is
    // removed.
    QTest::addRow("prefix removal makes a parent") << QByteArray("/.px7/chart/./secret.txt");
    // Decoded once, this is a folder literally called "%2e%2e", which does not exist. A second
    // decoding would turn it into the parent folder.
    QTest::addRow("decoded once only") << QByteArray("/%252e%252e/secret.txt");
    QTest::addRow("missing file") << QByteArray("/missing.js");
    QTest::addRow("a folder") << QByteArray("/static");
}

void TestLocalWebServer::refusesWaysOutOfTheRoot()
{
    QFETCH(QByteArray, target);
    // Made before the request, so the single line counted below belongs to this row. The follow-up
    // request is sent only after the count, so it cannot change it.
    const LogReader log;
    const std::optional<HttpReply> reply = request(port(), "GET", target);
    QVERIFY(reply);
    QCOMPARE(reply->status, 404);
    QCOMPARE(reply->body, QByteArray());
    QCOMPARE(log.count(QStringLiteral("=====listenChartJsServer===== url=")), 1);
    QVERIFY(log.contains(QStringLiteral(" \u2013 404; mime: ")));
    // The server keeps serving.
    QCOMPARE(request(port(), "GET", "/app.js")->status, 200);
}

void TestLocalWebServer::headAndOtherMethods()
{
    const std::optional<HttpReply> head = request(port(), "HEAD", "/app.js");
    QVERIFY(head);
    QCOMPARE(head->status, 200);
    // The length is that of "var app = 1;", the body a GET would have brought, although no body
    // follows.
    QCOMPARE(head->headers.value("content-length"), QByteArray("12"));
    QCOMPARE(head->body, QByteArray());
    for (const QByteArray method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        const std::optional<HttpReply> refused = request(port(), method, "/app.js");
        QVERIFY(refused);
        QCOMPARE(refused->status, 405);
        QCOMPARE(refused->headers.value("allow"), QByteArray("GET, HEAD"));
    }
}

void TestLocalWebServer::keepsTheConnectionForTheNextRequest()
{
    RawClient client(port());
    QVERIFY(client.connected());
    // Both requests leave in one write, so the server may find the second already waiting when it
    // answers the first. The answers must come in the order asked, since the client has nothing
    // else to match them by.
    client.send(get(port(), "/app.js") + get(port(), "/a/b.js"));
    const std::optional<HttpReply> first = client.next();
    const std::optional<HttpReply> second = client.next();
    QVERIFY(first && second);
    QCOMPARE(first->body, QByteArray("var app = 1;"));
    QCOMPARE(second->body, QByteArray("var ab = 3;"));
    QCOMPARE(second->headers.value("connection"), QByteArray("keep-alive"));
    // A request with a body is not read as the next request: refused, connection closed.
    client.send("GET " + page("/app.js") + " HTTP/1.1\r\n" + hostLine(port()) +
                "Content-Length: 5\r\n\r\nGET /");
    // The five announced bytes are "GET /", which would pass for the start of another request if
    // the server skipped over Content-Length.
    const std::optional<HttpReply> smuggled = client.next();
    QVERIFY(smuggled);
    QCOMPARE(smuggled->status, 400);
    QVERIFY(client.waitClosed());
}

void TestLocalWebServer::refusesAnOversizedHead()
{
    RawClient client(port());
    QVERIFY(client.connected());
    // The head is never finished, and it has neither the token nor a Host line. The 431 must
    // therefore come from the size alone, before the head is complete and before those other
    // checks.
    client.send("GET /app.js HTTP/1.1\r\nX-Filler: " + QByteArray(LocalWebServer::kMaxHeadBytes + 10, 'a'));
    const std::optional<HttpReply> reply = client.next();
    QVERIFY(reply);
    QCOMPARE(reply->status, 431);
    QVERIFY(client.waitClosed());
}

void TestLocalWebServer::listensOnLoopbackAddressOnly()
{
    QCOMPARE(m_app.chartServerUrl,
             QStringLiteral("http://127.0.0.1:") + QString::number(port()) + QString::fromLatin1(page("/")));
    // Another loopback address reaches the same interface but not a socket bound to 127.0.0.1.
    QTcpSocket other;
    other.connectToHost(QStringLiteral("127.0.0.2"), port());
    QVERIFY(!other.waitForConnected(2000));
}

void TestLocalWebServer::cacheLivesUntilTheNextStop()
{
    const QString file = m_root + QStringLiteral("/cached.js");
    QVERIFY(writeFile(file, "one"));
    QCOMPARE(request(port(), "GET", "/cached.js")->body, QByteArray("one"));
    QVERIFY(writeFile(file, "two"));
    // The file on disk already says "two", so the old body can only come from the cache. The cache
    // is keyed by the path below the root, without the token or a leading slash.
    QCOMPARE(request(port(), "GET", "/cached.js")->body, QByteArray("one"));
    QVERIFY(AssetsCache::assets().contains(QStringLiteral("cached.js")));
    manager().stopServer();
    QVERIFY(AssetsCache::assets().isEmpty());
    // check() tells by its result whether the server's address changed, so false is the right
    // answer even though it had to start the server again.
    QVERIFY(!manager().check(QStringLiteral("test"))); // back on its own port
    QCOMPARE(request(port(), "GET", "/cached.js")->body, QByteArray("two"));
}

void TestLocalWebServer::checkRightAfterStartConfirmsTheChart()
{
    const LogReader log;
    QVERIFY(!manager().check(QStringLiteral("The user logs on Zendra7.")));
    QTRY_COMPARE(m_fired, QList<WSMsgType>{WSMsgType::checkChart});
    // Only the reason is passed to check(), so the two values in the expected line are its
    // defaults.
    QVERIFY(log.contains(QStringLiteral("=====checkChartJsServer===== ") + m_app.chartServerUrl +
                         QStringLiteral(", (frc, opt):(true, true) ==== reason=The user logs on Zendra7.")));
    QVERIFY(log.contains(QStringLiteral(" ==== ok")));
}

void TestLocalWebServer::restartKeepsThePortItCanHave()
{
    const QString before = m_app.chartServerUrl;
    manager().stopServer();
    QVERIFY(!request(port(), "GET", "/app.js"));
    const LogReader log;
    // A stopped server counts as changed: it is started again, on its own port.
    QVERIFY(!manager().check(QStringLiteral("reconnect"), false, false));
    QTRY_COMPARE(m_fired, QList<WSMsgType>{WSMsgType::checkChart});
    QVERIFY(log.contains(QStringLiteral(" ==== shutdown")));
    // The address contains the token as well as the port, so this also shows that the token
    // survives the restart. A page that is already loaded can go on with the address it has.
    QCOMPARE(m_app.chartServerUrl, before);
    QCOMPARE(request(port(), "GET", "/app.js")->status, 200);
}

void TestLocalWebServer::portTakenByAnotherSocketGivesANewOneAndResetsThePage()
{
    // Taken before the stop, because port() reports the new port once check() has moved the
    // server. The other socket can only listen here after the server has let go of the port.
    const quint16 old = port();
    const QUrl oldOrigin(m_app.chartServerUrl);
    manager().stopServer();
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, old));

    QVERIFY(manager().check(QStringLiteral("network back")));
    QTRY_COMPARE(m_fired, QList<WSMsgType>{WSMsgType::resetWebServer});
    QVERIFY(port() != old);
    QCOMPARE(m_app.chartServerUrl,
             QStringLiteral("http://127.0.0.1:") + QString::number(port()) + QString::fromLatin1(page("/")));
    QCOMPARE(request(port(), "GET", "/app.js")->status, 200);
    // The old page's messages no longer count.
    QVERIFY(!manager().isPageOrigin(oldOrigin));
    QVERIFY(manager().isPageOrigin(QUrl(m_app.chartServerUrl + QStringLiteral("/index.html"))));
}

void TestLocalWebServer::forcedStopClosesOpenConnections()
{
    RawClient client(port());
    QVERIFY(client.connected());
    client.send(get(port(), "/app.js"));
    // Having the answer proves that the server accepted the connection, so the count of 1 needs no
    // polling. The connection is kept alive after the answer, which leaves it to the stop to close
    // it.
    QVERIFY(client.next());
    QCOMPARE(manager().server()->openConnections(), 1);
    manager().stopServer();
    QVERIFY(client.waitClosed());
    QCOMPARE(manager().server()->openConnections(), 0);
}

void TestLocalWebServer::pageOriginIsTheCurrentPort()
{
    const QString portText = QString::number(port());
    QVERIFY(
        manager().isPageOrigin(QUrl(QStringLiteral("http://127.0.0.1:") + portText + QStringLiteral("/"))));
    // The first three differ from the real origin in one part each: the host's spelling, the
    // scheme and the port. An origin must match in all three, and an address that is empty or
    // names a local file has no match.
    for (const QString &origin :
         {QStringLiteral("http://localhost:") + portText, QStringLiteral("https://127.0.0.1:") + portText,
          QStringLiteral("http://127.0.0.1:") + QString::number(port() == 1 ? 2 : port() - 1),
          QStringLiteral("http://evil.example:") + portText, QStringLiteral("file:///index.html"),
          QString()}) {
        QVERIFY2(!manager().isPageOrigin(QUrl(origin)), qPrintable(origin));
    }
}

void TestLocalWebServer::nativeRunnerCalls()
{
    const LogReader log;
    // The whole sequence is expected to fire one exitFullScreen, though VK_ESCAPE appears three
    // times: within a map, under a call name the test makes up and as plain text under
    // onKeyboardEvent. The window event must not show in the log either.
    manager().onNativeCall(QStringLiteral("onKeyboardEvent"), QStringLiteral("VK_RETURN"));
    manager().onNativeCall(QStringLiteral("onKeyboardEvent"), QVariantMap{{"key", "VK_ESCAPE"}});
    manager().onNativeCall(QStringLiteral("onWindowsEvent"), QVariantMap{{"event", "focus:outer"}});
    manager().onNativeCall(QStringLiteral("onSomething"), QStringLiteral("VK_ESCAPE"));
    manager().onNativeCall(QStringLiteral("onKeyboardEvent"), QStringLiteral("VK_ESCAPE"));
    manager().onNativeCall(QStringLiteral("onLog"), QStringLiteral("runner says hi"));
    QTRY_COMPARE(m_fired, QList<WSMsgType>{WSMsgType::exitFullScreen});
    QVERIFY(log.contains(QStringLiteral("win32 -> runner says hi")));
    QVERIFY(!log.contains(QStringLiteral("focus:outer")));
}

void TestLocalWebServer::requestsMustNameTheServersOwnHost_data()
{
    // "%P" stands for the server's port.
    QTest::addColumn<QByteArray>("hostLines");
    QTest::addColumn<int>("status");
    // The statuses fall into two groups: 400 when the Host line is missing or repeated, 421 when
    // there is one but it names something other than the server's address and port.
    QTest::addRow("own address and port") << QByteArray("Host: 127.0.0.1:%P\r\n") << 200;
    QTest::addRow("no Host") << QByteArray() << 400;
    QTest::addRow("rebound DNS name") << QByteArray("Host: attacker.example:%P\r\n") << 421;
    QTest::addRow("localhost") << QByteArray("Host: localhost:%P\r\n") << 421;
    QTest::addRow("address without the port") << QByteArray("Host: 127.0.0.1\r\n") << 421;
    // The digit goes in front of the port, so 40000 would become 140000. The text still ends in
    // the right port, which a comparison of the ending alone would accept.
    QTest::addRow("another port") << QByteArray("Host: 127.0.0.1:1%P\r\n") << 421;
    QTest::addRow("two Host lines") << QByteArray("Host: 127.0.0.1:%P\r\nHost: attacker.example:%P\r\n")
                                    << 400;
}

void TestLocalWebServer::requestsMustNameTheServersOwnHost()
{
    QFETCH(QByteArray, hostLines);
    QFETCH(int, status);
    RawClient client(port());
    QVERIFY(client.connected());
    // The target carries the right token, so nothing but the Host lines can be the cause of a
    // refusal.
    client.send("GET " + page("/app.js") + " HTTP/1.1\r\n" +
                hostLines.replace("%P", QByteArray::number(port())) + "\r\n");
    const std::optional<HttpReply> reply = client.next();
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    if (status != 200) {
        QCOMPARE(reply->body, QByteArray());
        QVERIFY(client.waitClosed());
    }
}

void TestLocalWebServer::idleConnectionFloodIsCapped()
{
    // The idle connections stay until the test says otherwise, however slow the machine.
    ManualClock clock;
    AppClock::install(&clock);
    // The clock is a local object, and a failed check returns early. The guard puts the real clock
    // back on each way out, before the local one is destroyed.
    const auto restoreClock = qScopeGuard([] { AppClock::install(nullptr); });
    const LogReader log;
    const int flood = LocalWebServer::kMaxConnections + 40;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < flood; ++i) {
        clients.push_back(std::make_unique<RawClient>(port()));
        QVERIFY(clients.back()->connected());
        // The server takes each before the system's queue of waiting connections fills.
        QCoreApplication::processEvents();
    }
    const auto closedClients = [&clients]() {
        return std::count_if(clients.begin(), clients.end(), [](const auto &c) { return c->isClosed(); });
    };
    QTRY_COMPARE(closedClients(), flood - LocalWebServer::kMaxConnections);
    QCOMPARE(manager().server()->openConnections(), LocalWebServer::kMaxConnections);
    QCOMPARE(manager().server()->refusals(), flood - LocalWebServer::kMaxConnections);
    // The manual clock stands still, so all refusals fall into one window of the log. Fewer lines
    // than refusals may appear, while refusals() above still counts each of the 40.
    const int refusedLines = log.count(QStringLiteral(", connection refused"));
    QVERIFY(refusedLines > 0 && refusedLines <= LocalWebServer::kLogLinesPerWindow);

    // The connections it kept still serve, and a place that frees up takes a new client.
    auto kept = std::find_if(clients.begin(), clients.end(), [](const auto &c) { return !c->isClosed(); });
    QVERIFY(kept != clients.end());
    (*kept)->send(get(port(), "/app.js"));
    const std::optional<HttpReply> served = (*kept)->next();
    QVERIFY(served);
    QCOMPARE(served->status, 200);
    // Erasing destroys the client and closes its socket. The count goes down once the server has
    // noticed, hence the polling on the next line.
    clients.erase(kept);
    QTRY_COMPARE(manager().server()->openConnections(), LocalWebServer::kMaxConnections - 1);
    QCOMPARE(request(port(), "GET", "/app.js")->status, 200);
}

void TestLocalWebServer::pageGetsThroughConnectionsHeldByAnotherProcess_data()
{
    QTest::addColumn<int>("held");
    // The test has one earlier page connection open as well, so this row comes to exactly
    // kMaxConnections.
    QTest::addRow("one place left") << LocalWebServer::kMaxConnections - 1;
    QTest::addRow("every place taken") << LocalWebServer::kMaxConnections;
    QTest::addRow("more than the cap") << LocalWebServer::kMaxConnections + 8;
}

// Another process holds idle connections; the page's engine then opens the
// six it keeps per host, and each of its requests is served: the oldest
// connections that never sent a valid request make room, while one that did
// keeps its place.
void TestLocalWebServer::pageGetsThroughConnectionsHeldByAnotherProcess()
{
    QFETCH(int, held);
    ManualClock clock;
    AppClock::install(&clock);
    const auto restoreClock = qScopeGuard([] { AppClock::install(nullptr); });
    LocalWebServer *server = manager().server();

    // A page connection from before, which stays open between its requests.
    RawClient earlier(port());
    QVERIFY(earlier.connected());
    earlier.send(get(port(), "/app.js"));
    const std::optional<HttpReply> first = earlier.next();
    QVERIFY(first);
    QCOMPARE(first->status, 200);

    std::vector<std::unique_ptr<RawClient>> squatters;
    for (int i = 0; i < held; ++i) {
        squatters.push_back(std::make_unique<RawClient>(port()));
        QVERIFY(squatters.back()->connected());
        QCoreApplication::processEvents();
    }
    // With the earlier connection added, each row reaches the cap: the smallest one gives
    // kMaxConnections - 1 + 1. The page's six connections therefore always meet a full server.
    QTRY_COMPARE(server->openConnections(), std::min(held + 1, LocalWebServer::kMaxConnections));

    constexpr int kPageConnections = 6;
    std::vector<std::unique_ptr<RawClient>> pageClients;
    // All six are opened before the first one sends anything. For a while they look just like the
    // idle ones, and they keep their places only because older connections are given up first.
    for (int i = 0; i < kPageConnections; ++i) {
        pageClients.push_back(std::make_unique<RawClient>(port()));
        QVERIFY(pageClients.back()->connected());
        QCoreApplication::processEvents();
    }
    for (const std::unique_ptr<RawClient> &client : pageClients) {
        client->send(get(port(), "/app.js"));
        const std::optional<HttpReply> reply = client->next();
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QCOMPARE(reply->body, QByteArray("var app = 1;"));
    }
    // This is the oldest connection of all and would be the first to go if age alone decided.
    earlier.send(get(port(), "/a/b.js"));
    const std::optional<HttpReply> again = earlier.next();
    QVERIFY(again);
    QCOMPARE(again->status, 200);
    QVERIFY(server->openConnections() <= LocalWebServer::kMaxConnections);
}

void TestLocalWebServer::requestsWithoutThePageTokenAreRefused_data()
{
    // "%T" stands for the server's token.
    QTest::addColumn<QByteArray>("target");
    QTest::addRow("no token") << QByteArray("/app.js");
    QTest::addRow("the root") << QByteArray("/");
    QTest::addRow("another token") << QByteArray("/0123456789abcdef0123456789abcdef/app.js");
    // The small letter is a placeholder of its own, for the token without its last character.
    QTest::addRow("the token cut short") << QByteArray("/%t/app.js");
    QTest::addRow("the token as a later segment") << QByteArray("/static/%T/app.js");
    QTest::addRow("the token without its slash") << QByteArray("/%Tapp.js");
    QTest::addRow("the token upper-cased") << QByteArray("/%U/app.js");
    QTest::addRow("the token percent-encoded") << QByteArray("/%E/app.js");
}

void TestLocalWebServer::requestsWithoutThePageTokenAreRefused()
{
    QFETCH(QByteArray, target);
    const QByteArray token = manager().server()->token();
    QByteArray encoded;
    for (const char c : token) {
        // Each byte becomes a percent sign and two hex digits, an "a" for example "%61". Decoded,
        // the segment would equal the token, yet it must be refused.
        encoded += '%' + QByteArray(1, c).toHex();
    }
    // The replacement is case-sensitive, so "%T" and "%t" stay apart. A row contains at most one
    // of the four placeholders, and the other calls leave it as it is.
    target.replace("%T", token)
        .replace("%t", token.left(token.size() - 1))
        .replace("%U", token.toUpper())
        .replace("%E", encoded);
    const LogReader log;
    RawClient client(port());
    QVERIFY(client.connected());
    // Written out by hand, since get() would put the right token in front of the target.
    client.send("GET " + target + " HTTP/1.1\r\n" + hostLine(port()) + "\r\n");
    const std::optional<HttpReply> reply = client.next();
    QVERIFY(reply);
    QCOMPARE(reply->status, 403);
    QCOMPARE(reply->body, QByteArray());
    QVERIFY(client.waitClosed());
    QVERIFY(log.contains(QStringLiteral(", request refused")));
    QVERIFY2(!log.lines().join(u'\n').contains(QString::fromLatin1(token)), "the token went into the log");
    // The page's own requests are served as before.
    QCOMPARE(request(port(), "GET", "/app.js")->status, 200);
}

void TestLocalWebServer::unfinishedHeadIsDroppedAtItsDeadline_data()
{
    // What the client sends first, whole requests included; then one byte of
    // a head at every step of the clock, never its end.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("answers");
    QTest::addRow("nothing at all") << QByteArray() << 0;
    QTest::addRow("a head a byte at a time") << QByteArray("G") << 0;
    // The last "G" already belongs to a second head. The first request is answered as usual, and
    // the unfinished one after it must still run into the deadline.
    QTest::addRow("the next head after a request") << QByteArray("GET %P HTTP/1.1\r\nHost: %H\r\n\r\nG") << 1;
}

void TestLocalWebServer::unfinishedHeadIsDroppedAtItsDeadline()
{
    QFETCH(QByteArray, first);
    QFETCH(int, answers);
    ManualClock clock;
    AppClock::install(&clock);
    const auto restoreClock = qScopeGuard([] { AppClock::install(nullptr); });
    LocalWebServer *server = manager().server();
    RawClient client(port());
    QVERIFY(client.connected());
    // The server has to accept the connection before the clock moves, otherwise the deadline would
    // start late and the sums below would not hold.
    QTRY_COMPARE(server->openConnections(), 1);
    if (!first.isEmpty()) {
        client.send(
            first.replace("%P", page("/app.js")).replace("%H", "127.0.0.1:" + QByteArray::number(port())));
        QVERIFY(client.flush());
    }
    for (int i = 0; i < answers; ++i) {
        const std::optional<HttpReply> reply = client.next();
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
    }
    // The bytes come well inside the deadline each time; their head never ends.
    constexpr int kSteps = 5;
    for (int step = 0; step < kSteps; ++step) {
        client.send("E");
        QVERIFY(client.flush());
        QCoreApplication::processEvents();
        // If the deadline were 10000, the clock would move four times by 2000 and once by 1999, to
        // 9999, with the connection still open. The final step of 1 reaches it exactly. This needs
        // a deadline that kSteps divides without remainder.
        clock.advance(step < kSteps - 1 ? LocalWebServer::kHeadDeadlineMs / kSteps
                                        : LocalWebServer::kHeadDeadlineMs / kSteps - 1);
        QCoreApplication::processEvents();
        QVERIFY(!client.isClosed());
    }
    clock.advance(1);
    // A byte came in at each step, so a deadline that started afresh with new data would leave the
    // connection open here.
    QVERIFY(client.waitClosed());
    QTRY_COMPARE(server->openConnections(), 0);
}

void TestLocalWebServer::runningOutOfDescriptorsRefusesAndRecovers_data()
{
    QTest::addColumn<int>("spare");
    QTest::addColumn<bool>("clientServedLater");
    // The system refuses the server a descriptor: the client waits in the queue.
    QTest::addRow("none left") << 0 << true;
    // One could be had, but only from those kept for the rest of the program: refused.
    QTest::addRow("only the reserve left") << LocalWebServer::kReservedDescriptors / 2 << false;
}

void TestLocalWebServer::runningOutOfDescriptorsRefusesAndRecovers()
{
    QFETCH(int, spare);
    QFETCH(bool, clientServedLater);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Only the row without any spare descriptor is skipped; the other leaves the runtime enough to
    // work with.
    if (spare == 0) {
        // Their checks of a virtual call need a pipe, which a process without descriptors cannot make.
        QSKIP("The sanitizers' runtime needs descriptors of its own");
    }
#endif
#endif
    ManualClock clock;
    AppClock::install(&clock);
    const LogReader log;
    LocalWebServer *server = manager().server();

    // The client connects and sends before the limit drops, because its own socket needs a
    // descriptor. These calls do not run the event loop, so the server has not accepted the
    // connection yet and does so first under the lowered limit.
    RawClient client(port());
    QVERIFY(client.connected());
    client.send(get(port(), "/app.js"));
    QVERIFY(client.flush());
    {
        DescriptorLimit limit(spare);
        QVERIFY(limit.applied());
        // Polling runs the event loop, and with it the server's attempt to accept. The limit is
        // lifted at the end of this block, so that the log and the later requests can open what
        // they need.
        QTRY_COMPARE(server->refusals(), 1);
    }
    QCOMPARE(server->openConnections(), 0);
    // The two shortages are logged differently: a failed accept is an error of the listener, while
    // a connection taken and then turned away is a refusal.
    QVERIFY(log.contains(clientServedLater ? QStringLiteral(", onError")
                                           : QStringLiteral(", connection refused")));

    if (clientServedLater) {
        // The retry waits on the clock, so it comes only now. The request was sent long before and
        // still lies in the connection, which is why the client gets its answer without sending
        // again.
        clock.advance(LocalWebServer::kAcceptRetryMs);
        const std::optional<HttpReply> reply = client.next();
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
    } else {
        QVERIFY(client.waitClosed());
    }
    // A later client is served at once, with no retry on the clock: the
    // listener keeps reporting its last shortage after it is over.
    const std::optional<HttpReply> later = request(port(), "GET", "/app.js");
    QVERIFY(later);
    QCOMPARE(later->status, 200);
    AppClock::install(nullptr);
}

void TestLocalWebServer::pipelinedRequestsWaitForTheClientToRead()
{
    const QByteArray asset(64 * 1024, 'x');
    QVERIFY(writeFile(m_root + QStringLiteral("/big.js"), asset));
    constexpr int kRequests = 500; // 32 MiB of answers, far more than the system buffers
    RawClient client(port());
    QVERIFY(client.connected());
    // The client takes nothing at first: the answers pile up where they are written.
    client.setReadBufferSize(1024);
    QByteArray requests;
    for (int i = 0; i < kRequests; ++i) {
        requests += get(port(), "/big.js");
    }
    client.send(requests);
    LocalWebServer *server = manager().server();
    // Something is queued as soon as the system's buffers are full and the client is not reading,
    // so the limit is really put to use before the reading starts.
    QTRY_VERIFY(server->queuedReplyBytes() > 0);
    qint64 mostQueued = server->queuedReplyBytes();

    client.setReadBufferSize(0);
    int answered = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // The loop ends with the last answer, a closed connection or after a minute. It turns the
    // event loop in short rounds and collects with takeArrived() instead of next(), so the queue
    // can be measured between rounds and its highest value kept.
    while (answered < kRequests && !client.isClosed() && elapsed.elapsed() < 60'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        mostQueued = std::max(mostQueued, server->queuedReplyBytes());
        for (const HttpReply &reply : client.takeArrived()) {
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body.size(), asset.size());
            ++answered;
        }
    }
    QCOMPARE(answered, kRequests);
    // The server may take up another request while it is still just under its limit, so one whole
    // answer can come on top: the asset plus up to 1024 bytes for its head.
    QVERIFY2(mostQueued <= LocalWebServer::kMaxQueuedReplyBytes + asset.size() + 1024,
             qPrintable(QString::number(mostQueued)));
}

void TestLocalWebServer::loggedTargetsAreEscaped_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("logged");
    QTest::addRow("terminal escape") << QByteArray("/a\x1b[2Jb.js") << QStringLiteral("/a%1B[2Jb.js");
    QTest::addRow("carriage return") << QByteArray("/a\rb.js") << QStringLiteral("/a%0Db.js");
    QTest::addRow("tab and bell") << QByteArray("/a\t\ab.js") << QStringLiteral("/a%09%07b.js");
    // The length is given because the text contains a NUL, at which the constructor would
    // otherwise stop; 7 counts the slash, the NUL and the five characters around them.
    QTest::addRow("NUL") << QByteArray("/a\0b.js", 7) << QStringLiteral("/a%00b.js");
    // Bytes are escaped one by one and not as characters: the two that form one letter in UTF-8
    // come out as "%C3%A9", and a byte that is not valid UTF-8 on its own is handled the same way.
    QTest::addRow("DEL and bytes above ASCII")
        << QByteArray("/a\x7f\xc3\xa9\x9b.js") << QStringLiteral("/a%7F%C3%A9%9B.js");
    // The leading slash counts towards the limit, so kMaxLoggedTargetBytes - 1 letters follow it.
    // The status comes after the cut, which shows that a long target does not push it out of the
    // line.
    QTest::addRow("long target cut") << QByteArray("/" + QByteArray(4000, 'a'))
                                     << QStringLiteral("/") +
                                            QString(LocalWebServer::kMaxLoggedTargetBytes - 1, u'a') +
                                            QStringLiteral("\u2026 \u2013 404");
}

void TestLocalWebServer::loggedTargetsAreEscaped()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, logged);
    const LogReader log;
    // request() puts the token in front, while the expected text begins with the target itself, so
    // the token must be gone from the logged line.
    const std::optional<HttpReply> reply = request(port(), "GET", target);
    QVERIFY(reply);
    QCOMPARE(reply->status, 404);
    QVERIFY2(log.contains(QStringLiteral("url=") + logged), qPrintable(log.lines().join(u'\n')));
    for (const QString &line : log.lines()) {
        QVERIFY2(!hasControlCharacter(line), qPrintable(line));
    }
}

void TestLocalWebServer::notFoundFloodIsRationedInTheLog()
{
    ManualClock clock;
    AppClock::install(&clock);
    const LogReader log;
    constexpr int kFlood = 200;
    RawClient client(port());
    QVERIFY(client.connected());
    QByteArray requests;
    for (int i = 0; i < kFlood; ++i) {
        requests += get(port(), "/missing-" + QByteArray::number(i) + ".js");
    }
    client.send(requests);
    int answered = 0;
    // The macro evaluates its expression again on each try, and takeArrived() hands out a reply
    // once, so the sum grows to the total. A further evaluation after that adds nothing, as the
    // next line confirms.
    QTRY_VERIFY((answered += int(client.takeArrived().size())) >= kFlood);
    QCOMPARE(answered, kFlood);
    // The clock has not moved, so all 200 requests share one window. If the limit were 20, there
    // would be 20 lines here and 180 reported as left out below.
    QCOMPARE(log.count(QStringLiteral(" \u2013 404; mime: ")), LocalWebServer::kLogLinesPerWindow);

    // The next window starts with the count of what was left out.
    clock.advance(LocalWebServer::kLogWindowMs);
    // The summary is written along with the first line of the new window, so it takes one more
    // request to bring it out.
    const std::optional<HttpReply> oneMore = request(port(), "GET", "/one-more.js");
    QVERIFY(oneMore);
    QCOMPARE(oneMore->status, 404);
    QVERIFY(log.contains(QStringLiteral(", ") + QString::number(kFlood - LocalWebServer::kLogLinesPerWindow) +
                         QStringLiteral(" more lines of requests and refusals left out")));
    QVERIFY(log.contains(QStringLiteral("url=/one-more.js \u2013 404")));
    AppClock::install(nullptr);
}

// A core application without a window system is enough here: the sockets and the server need only
// its event loop.
QTEST_GUILESS_MAIN(TestLocalWebServer)
#include "tst_local_web_server.moc"
