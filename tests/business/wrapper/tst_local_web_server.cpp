// The local chart web server over real loopback sockets: what it serves and
// how it rewrites paths, what it refuses (every kind of way out of the asset
// root, other methods, oversized heads), the asset cache's lifetime, the
// restart on the same port or, when another socket took it, on a new one with
// the page reset, the page origin it vouches for, and the native runner calls.
#include "../chart/chart_test_support.h"

#include "app/global/app_utils.h"
#include "business/wrapper/local_web_server_manager.h"
#include "common/mds/business_event_bus.h"
#include "support/test_env.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct HttpReply
{
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    bool closed = false;
};

// Reads HTTP/1.1 replies off one socket.
class RawClient
{
public:
    explicit RawClient(quint16 port, const QString &host = QStringLiteral("127.0.0.1"))
    {
        m_socket.connectToHost(host, port);
    }
    bool connected() { return m_socket.waitForConnected(3000); }
    void send(const QByteArray &bytes) { m_socket.write(bytes); }

    std::optional<HttpReply> next()
    {
        std::optional<HttpReply> reply;
        (void)QTest::qWaitFor(
            [&]() {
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
    std::optional<HttpReply> take()
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return std::nullopt;
        }
        HttpReply reply;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        reply.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                 lines.at(i).mid(colon + 1).trimmed());
        }
        const qsizetype length = reply.headers.value("content-length").toLongLong();
        if (m_expectBodyless) {
            m_buffer.remove(0, end + 4);
            return reply;
        }
        if (m_buffer.size() < end + 4 + length) {
            return std::nullopt;
        }
        reply.body = m_buffer.mid(end + 4, length);
        m_buffer.remove(0, end + 4 + length);
        return reply;
    }

public:
    bool m_expectBodyless = false;

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

std::optional<HttpReply> request(quint16 port, const QByteArray &method, const QByteArray &target)
{
    RawClient client(port);
    if (!client.connected()) {
        return std::nullopt;
    }
    client.m_expectBodyless = method == "HEAD";
    client.send(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return client.next();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TestLocalWebServer : public QObject
{
    Q_OBJECT

    IsolatedTestEnvironment m_env;
    QTemporaryDir m_dir;
    QString m_root;
    QList<WSMsgType> m_events;

    LocalWebServerManager &manager() { return LocalWebServerManager::instance(); }
    quint16 port() { return manager().server()->port(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Log::init(QStringLiteral("Zendra Chart Server Test")));
        Log::setSaveEnabled(true);
        // The asset root sits one level below the folder with a secret file, so
        // every way out of the root has something to find.
        m_root = m_dir.filePath(QStringLiteral("assets/chart"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("assets/secret.txt")), "secret"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "secret"));
        QVERIFY(writeFile(m_root + QStringLiteral("/index.html"), "<html>chart</html>"));
        QVERIFY(writeFile(m_root + QStringLiteral("/app.js"), "var app = 1;"));
        QVERIFY(writeFile(m_root + QStringLiteral("/static/app.js"), "var s = 2;"));
        QVERIFY(writeFile(m_root + QStringLiteral("/a/b.js"), "var ab = 3;"));
        QVERIFY(writeFile(m_root + QStringLiteral("/static/style.css"), "body{}"));
    }
    void init()
    {
        m_events.clear();
        AppUtils::resetForTest();
        manager().setAssetRoot(m_root);
        businessEventBus().on<WSMsgType>(QStringLiteral("test"), this,
                                         [this](WSMsgType type) { m_events << type; });
        AppUtils::instance().chartServerUrl = manager().start(false).value_or(QString());
        QVERIFY(!AppUtils::instance().chartServerUrl.isEmpty());
    }
    void cleanup()
    {
        businessEventBus().resetForTest();
        LocalWebServerManager::resetForTest();
    }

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
};

void TestLocalWebServer::servesAssets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addRow("root") << QByteArray("/") << QByteArray("<html>chart</html>")
                          << QByteArray("text/html; charset=utf-8");
    QTest::addRow("prefix alone") << QByteArray("/px7/chart/") << QByteArray("<html>chart</html>")
                                  << QByteArray("text/html; charset=utf-8");
    QTest::addRow("under the prefix") << QByteArray("/px7/chart/static/app.js") << QByteArray("var s = 2;")
                                      << QByteArray("application/javascript; charset=utf-8");
    QTest::addRow("prefix twice") << QByteArray("/px7/chart/px7/chart/app.js") << QByteArray("var app = 1;")
                                  << QByteArray("application/javascript; charset=utf-8");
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
    QTest::addRow("absolute path") << QByteArray("//etc/passwd");
    QTest::addRow("encoded absolute path") << QByteArray("/%2Fetc%2Fpasswd");
    QTest::addRow("drive letter") << QByteArray("/C:/Windows/win.ini");
    QTest::addRow("NUL") << QByteArray("/index.html%00.js");
    QTest::addRow("prefix removal makes a parent") << QByteArray("/.px7/chart/./secret.txt");
    QTest::addRow("decoded once only") << QByteArray("/%252e%252e/secret.txt");
    QTest::addRow("missing file") << QByteArray("/missing.js");
    QTest::addRow("a folder") << QByteArray("/static");
}

void TestLocalWebServer::refusesWaysOutOfTheRoot()
{
    QFETCH(QByteArray, target);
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
    client.send("GET /app.js HTTP/1.1\r\nHost: x\r\n\r\nGET /a/b.js HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::optional<HttpReply> first = client.next();
    const std::optional<HttpReply> second = client.next();
    QVERIFY(first && second);
    QCOMPARE(first->body, QByteArray("var app = 1;"));
    QCOMPARE(second->body, QByteArray("var ab = 3;"));
    QCOMPARE(second->headers.value("connection"), QByteArray("keep-alive"));
    // A request with a body is not read as the next request: refused, connection closed.
    client.send("GET /app.js HTTP/1.1\r\nContent-Length: 5\r\n\r\nGET /");
    const std::optional<HttpReply> smuggled = client.next();
    QVERIFY(smuggled);
    QCOMPARE(smuggled->status, 400);
    QVERIFY(client.waitClosed());
}

void TestLocalWebServer::refusesAnOversizedHead()
{
    RawClient client(port());
    QVERIFY(client.connected());
    client.send("GET /app.js HTTP/1.1\r\nX-Filler: " + QByteArray(LocalWebServer::kMaxHeadBytes + 10, 'a'));
    const std::optional<HttpReply> reply = client.next();
    QVERIFY(reply);
    QCOMPARE(reply->status, 431);
    QVERIFY(client.waitClosed());
}

void TestLocalWebServer::listensOnLoopbackAddressOnly()
{
    QCOMPARE(AppUtils::instance().chartServerUrl,
             QStringLiteral("http://127.0.0.1:") + QString::number(port()));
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
    QCOMPARE(request(port(), "GET", "/cached.js")->body, QByteArray("one"));
    QVERIFY(AssetsCache::assets().contains(QStringLiteral("cached.js")));
    manager().stopServer();
    QVERIFY(AssetsCache::assets().isEmpty());
    QVERIFY(!manager().check(QStringLiteral("test"))); // back on its own port
    QCOMPARE(request(port(), "GET", "/cached.js")->body, QByteArray("two"));
}

void TestLocalWebServer::checkRightAfterStartConfirmsTheChart()
{
    const LogReader log;
    QVERIFY(!manager().check(QStringLiteral("The user logs on Zendra7.")));
    QTRY_COMPARE(m_events, QList<WSMsgType>{WSMsgType::checkChart});
    QVERIFY(log.contains(QStringLiteral("=====checkChartJsServer===== ") +
                         AppUtils::instance().chartServerUrl +
                         QStringLiteral(", (frc, opt):(true, true) ==== reason=The user logs on Zendra7.")));
    QVERIFY(log.contains(QStringLiteral(" ==== ok")));
}

void TestLocalWebServer::restartKeepsThePortItCanHave()
{
    const QString before = AppUtils::instance().chartServerUrl;
    manager().stopServer();
    QVERIFY(!request(port(), "GET", "/app.js"));
    const LogReader log;
    // A stopped server counts as changed: it is started again, on its own port.
    QVERIFY(!manager().check(QStringLiteral("reconnect"), false, false));
    QTRY_COMPARE(m_events, QList<WSMsgType>{WSMsgType::checkChart});
    QVERIFY(log.contains(QStringLiteral(" ==== shutdown")));
    QCOMPARE(AppUtils::instance().chartServerUrl, before);
    QCOMPARE(request(port(), "GET", "/app.js")->status, 200);
}

void TestLocalWebServer::portTakenByAnotherSocketGivesANewOneAndResetsThePage()
{
    const quint16 old = port();
    const QUrl oldOrigin(AppUtils::instance().chartServerUrl);
    manager().stopServer();
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, old));

    QVERIFY(manager().check(QStringLiteral("network back")));
    QTRY_COMPARE(m_events, QList<WSMsgType>{WSMsgType::resetWebServer});
    QVERIFY(port() != old);
    QCOMPARE(AppUtils::instance().chartServerUrl,
             QStringLiteral("http://127.0.0.1:") + QString::number(port()));
    QCOMPARE(request(port(), "GET", "/app.js")->status, 200);
    // The old page's messages no longer count.
    QVERIFY(!manager().isPageOrigin(oldOrigin));
    QVERIFY(
        manager().isPageOrigin(QUrl(AppUtils::instance().chartServerUrl + QStringLiteral("/index.html"))));
}

void TestLocalWebServer::forcedStopClosesOpenConnections()
{
    RawClient client(port());
    QVERIFY(client.connected());
    client.send("GET /app.js HTTP/1.1\r\n\r\n");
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
    manager().onNativeCall(QStringLiteral("onKeyboardEvent"), QStringLiteral("VK_RETURN"));
    manager().onNativeCall(QStringLiteral("onKeyboardEvent"), QVariantMap{{"key", "VK_ESCAPE"}});
    manager().onNativeCall(QStringLiteral("onWindowsEvent"), QVariantMap{{"event", "focus:outer"}});
    manager().onNativeCall(QStringLiteral("onSomething"), QStringLiteral("VK_ESCAPE"));
    manager().onNativeCall(QStringLiteral("onKeyboardEvent"), QStringLiteral("VK_ESCAPE"));
    manager().onNativeCall(QStringLiteral("onLog"), QStringLiteral("runner says hi"));
    QTRY_COMPARE(m_events, QList<WSMsgType>{WSMsgType::exitFullScreen});
    QVERIFY(log.contains(QStringLiteral("win32 -> runner says hi")));
    QVERIFY(!log.contains(QStringLiteral("focus:outer")));
}

QTEST_GUILESS_MAIN(TestLocalWebServer)
#include "tst_local_web_server.moc"
