/*
 * Drives the HTTP client end to end against local TLS servers and checks both sides of each
 * exchange: what the server recorded and what the caller got back. Before each test init() builds
 * a session, a client and a server, and names that server as the host the user is signed in to. A
 * test then sets the server's handler, starts a call through AF, a poster or dispatch(), and lets
 * finish() turn the event loop until the coroutine ends. The client's hooks are how tests see
 * toasts, the loading overlay and repeated sign-ins. The handler has to be in place before the
 * call, and a call whose reply is held has to be cancelled or timed out before it is waited for.
 */
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "core/network/af.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "core/network/json_variant.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include "https_test_server.h"
#include "support/gzip_test_data.h"

#include <QFile>
#include <QSslCipher>
#include <QtTest>

#include <memory>

// Lets the TLS settings travel through a test data table: addColumn() and QFETCH need a metatype
// for the type they carry. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(HttpsTestServer::TlsSettings)

using Reply = HttpsTestServer::Reply;
using Request = HttpsTestServer::Request;

namespace {

// Text that does not parse, or parses to something other than an object, gives an empty map, so a
// broken body shows up as a failed comparison in the test.
QVariantMap json(const QByteArray &text)
{
    return JsonVariant::parse(text).value_or(QVariant()).toMap();
}

// Runs a call while the test drives the clock; answers when the call has.
template<class Task>
auto finish(Task &&task)
{
    // Waits in a nested event loop, so sockets and timers go on working meanwhile. It sets no time
    // limit of its own: a call whose reply is held would keep the test here until something else
    // ends it.
    return QCoro::waitFor(std::forward<Task>(task));
}

// Two requests one after the other, as the steps of a sign-in run: the
// second starts when the first has ended, whatever its outcome.
QCoro::Task<QList<int>> twoSteps(HttpUtils &http, QString first, QString second)
{
    // The addresses are taken by value because the coroutine outlives the caller's expressions:
    // they live in its frame across both waits. The client is only referenced and has to outlast
    // the task.
    const HttpResponse one = co_await AF::get(http, std::move(first));
    const HttpResponse two = co_await AF::get(http, std::move(second));
    // A missing status becomes 0, which cannot be mistaken for the -10000 of a cancelled request.
    co_return QList<int>{one.statusCode.value_or(0), two.statusCode.value_or(0)};
}

} // namespace

// Each private slot is a test, and a slot ending in _data fills the table for the slot of the same
// name. init() and cleanup() run around every row, not just around every test, so no row sees the
// requests or toasts of the one before.
class TestHttpUtils : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Made first in init() and released last in cleanup(), so it encloses the life of every other
    // object here.
    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The server most tests talk to. Tests about certificates, protocols or silence make their own
    // beside it.
    std::unique_ptr<HttpsTestServer> m_server;
    // Texts given to the toast hook during the current row, in order.
    QStringList m_toasts;
    // The signed-in state the client reads, fresh for each test, and the
    // (unopened) store it is made with.
    std::unique_ptr<SpUtils> m_store;
    // May be destroyed in the middle of a test to see how a client copes without it; user() must
    // not be called after that.
    std::unique_ptr<Session> m_session;
    // Made fresh for each test: no reused connections, no overlay users.
    std::unique_ptr<HttpUtils> m_http;

    HttpUtils &http() { return *m_http; }
    UserInfo &user() { return m_session->userInfo(); }

private Q_SLOTS:
    // Runs once, before any data table is filled. The test authority has to be trusted before the
    // first connection, or the local server's certificate would be refused, and the white-label
    // configuration has to be loaded before backOfficeCodes_data() reads the company name from it.
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_configs.whiteLabelConfigs.initCfg();
    }

    void init()
    {
        // The order follows the dependencies: environment, then store, then the session made with
        // the store, then the client made with the session.
        m_env = std::make_unique<IsolatedTestEnvironment>();
        m_store = std::make_unique<SpUtils>();
        m_session = std::make_unique<Session>(*m_store);
        m_http = std::make_unique<HttpUtils>(m_configs, *m_session);
        m_server = std::make_unique<HttpsTestServer>();
        m_toasts.clear();
        // Replaces the real toast with a record of its text. The hook refers to this object, which
        // outlives the client that holds it.
        http().hooks().showToast = [this](const QString &text) {
            m_toasts << text;
        };
        user().hostUrl = QStringLiteral("localhost:") + QString::number(m_server->port());
        user().boToken = QStringLiteral("bo-token-1");
    }

    void cleanup()
    {
        // Manual clocks are locals of the tests that install them and are gone by now, so the
        // pointer to one is dropped before anything else here can ask for the time.
        AppClock::install(nullptr);
        m_server.reset();
        // The session may go before the client: tokenComesFromTheClientsSignedInState() checks
        // that a client notices its session has gone.
        m_session.reset();
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        // Follows the cancel, because a coroutine still waiting may hold a reference to this
        // client and use it when it resumes.
        m_http.reset();
        m_store.reset();
        m_env.reset();
    }

    // A token is expected only when all conditions hold together: a back-office path other than
    // the signed login, the host that issued the token, and a token that is not empty. Each row
    // after the first breaks one of them.
    void headersStamped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("authorized");
        QTest::addRow("back-office call")
            << QStringLiteral("/BOAPI/v1/users/9001") << QStringLiteral("localhost")
            << QStringLiteral("bo-token-1") << true;
        QTest::addRow("signed login is exempt")
            << QStringLiteral("/BOAPI/loginsigned") << QStringLiteral("localhost")
            << QStringLiteral("bo-token-1") << false;
        QTest::addRow("trading-server REST post")
            << QStringLiteral("/WEBTRADER/rest") << QStringLiteral("localhost")
            << QStringLiteral("bo-token-1") << false;
        QTest::addRow("another host than the issuer")
            << QStringLiteral("/BOAPI/v1/x") << QStringLiteral("127.0.0.1") << QStringLiteral("bo-token-1")
            << false;
        QTest::addRow("no token") << QStringLiteral("/BOAPI/v1/x") << QStringLiteral("localhost")
                                  << QStringLiteral("") << false;
    }

    // Posts one small object and compares the headers the server saw. The row decides only about
    // the authorization header; the others are expected on every row.
    void headersStamped()
    {
        QFETCH(QString, path);
        QFETCH(QString, host);
        QFETCH(QString, token);
        QFETCH(bool, authorized);
        user().boToken = token;
        // The address is built with the row's host name, so the same server can be reached as the
        // issuer or as a stranger.
        const HttpResponse response = finish(
            AF::post(http(), m_server->url(path, host), {.params = QVariantMap{{QStringLiteral("a"), 1}}}));
        QCOMPARE(response.statusCode, std::optional<int>(200));
        QCOMPARE(m_server->requests().size(), 1);
        const Request request = m_server->requests().first();
        QCOMPARE(request.headers.value("app_sys"), QByteArray("9"));
        // Header values are percent-encoded, hence %20 where the plain text has a space. The
        // version after it depends on the machine and is left open.
        QVERIFY(request.headers.value("os").startsWith("windows%20"));
        QVERIFY(request.headers.contains("ver"));
        QCOMPARE(request.headers.value("accept-encoding"), QByteArray("gzip"));
        // The client accepts compressed replies but sends its own body uncompressed.
        QVERIFY(!request.headers.contains("content-encoding"));
        QCOMPARE(request.headers.value("access-point"), QByteArray("https://") + host.toLatin1());
        // Presence is compared on every row, so a token sent where none belongs fails as surely as
        // a missing one.
        QCOMPARE(request.headers.contains("authorization"), authorized);
        if (authorized) {
            // The token stands alone in the header, with no scheme word such as Bearer before it.
            QCOMPARE(request.headers.value("authorization"), token.toLatin1());
        }
        // Whole JSON numbers are parsed to 64-bit integers, so the expected value is written as
        // qint64 although an int was sent.
        QCOMPARE(json(request.body), (QVariantMap{{QStringLiteral("a"), qint64(1)}}));
    }

    // The identification headers are those of the application information
    // the client was made with, as it stands when the request goes out; a
    // client made without one stamps that of a program that has loaded none.
    void identificationHeadersFollowTheClientsApplication()
    {
        // Declared before the client that is made with it, so it is destroyed after that client.
        AppUtils app;
        app.appInfo.osVersion = QStringLiteral("10 (22H2)");
        HttpUtils stamped(app, m_configs, *m_session);
        PackageInfo package;
        package.version = QStringLiteral("2.0.1");
        // Changed after the client was made: the new version can reach the header only if the
        // client reads the information at sending time and not in its constructor.
        app.updatePackageInfo(package);
        const QString path = QStringLiteral("/BOAPI/v1/x");
        QCOMPARE(finish(AF::get(stamped, m_server->url(path))).statusCode, std::optional<int>(200));
        QCOMPARE(finish(AF::get(http(), m_server->url(path))).statusCode, std::optional<int>(200));
        QCOMPARE(m_server->requests().size(), 2);
        const Request fromApp = m_server->requests().at(0);
        QCOMPARE(fromApp.headers.value("ver"), QByteArray("2.0.1"));
        // The value is "windows " followed by the version set above. Both spaces are encoded,
        // while the parentheses stay as they are.
        QCOMPARE(fromApp.headers.value("os"), QByteArray("windows%2010%20(22H2)"));
        const Request unloaded = m_server->requests().at(1);
        QCOMPARE(unloaded.headers.value("ver"), QByteArray("Unknown"));
        // The expected value leaves the characters !~*'() unencoded, the same set that
        // JavaScript's encodeURIComponent leaves alone beyond letters, digits and -_. marks.
        QCOMPARE(unloaded.headers.value("os"),
                 QUrl::toPercentEncoding(QStringLiteral("windows ") + ZendraAppInfo::defaultOsVersion(),
                                         QByteArrayLiteral("!~*'()")));
        // The local client goes away when this scope ends, before cleanup() runs, so anything it
        // might still have out is ended here first.
        HttpClient::cancelAll();
    }

    // The token is that of the signed-in state the client was handed: a
    // client handed none, or whose state has gone since, sends none.
    void tokenComesFromTheClientsSignedInState()
    {
        AppUtils app;
        // Both clients call the same path on the same server, so the session is the only thing
        // that can make their authorization headers differ.
        HttpUtils handed(app, m_configs, *m_session);
        HttpUtils without;
        const QString path = QStringLiteral("/BOAPI/v1/x");
        QCOMPARE(finish(AF::get(handed, m_server->url(path))).statusCode, std::optional<int>(200));
        QCOMPARE(finish(AF::get(without, m_server->url(path))).statusCode, std::optional<int>(200));
        // Destroys the session while the client lives on. The client has to see this by itself,
        // since nothing tells it.
        m_session.reset();
        QVERIFY(!handed.session());
        // The request still goes out and succeeds; only the token is left out.
        QCOMPARE(finish(AF::get(handed, m_server->url(path))).statusCode, std::optional<int>(200));
        QCOMPARE(m_server->requests().size(), 3);
        QCOMPARE(m_server->requests().at(0).headers.value("authorization"), QByteArray("bo-token-1"));
        QVERIFY(!m_server->requests().at(1).headers.contains("authorization"));
        QVERIFY(!m_server->requests().at(2).headers.contains("authorization"));
        HttpClient::cancelAll();
    }

    // The value holds spaces and an ampersand. Unencoded, the ampersand would end the parameter
    // and the server would read only the part before it.
    void getSendsQueryParameters()
    {
        finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/users/accountPreference")),
                       {.params = {{QStringLiteral("account"), QStringLiteral("9001 & co")}}}));
        QCOMPARE(m_server->requests().first().method, QByteArray("GET"));
        // Fully decoded, so the comparison is with the original text and does not depend on how
        // the spaces were encoded.
        QCOMPARE(
            m_server->requests().first().query.queryItemValue(QStringLiteral("account"), QUrl::FullyDecoded),
            QStringLiteral("9001 & co"));
    }

    // Covers both places where a request can get stuck, before the TLS handshake is done and after
    // the request has arrived. The exception kind travels as an int and is cast back in the test.
    void timeouts_data()
    {
        QTest::addColumn<bool>("silent"); // the server never finishes the TLS handshake
        QTest::addColumn<bool>("isBO");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addRow("connect, back office") << true << true << int(HttpExceptionType::connectionTimeout)
                                              << QStringLiteral("Connection timeout.");
        QTest::addRow("connect, not back office")
            << true << false << int(HttpExceptionType::connectionTimeout)
            << QStringLiteral("Connection timeout.");
        QTest::addRow("receive, back office")
            << false << true << int(HttpExceptionType::receiveTimeout) << QStringLiteral("Receive timeout.");
    }

    // Time stands still until the test moves it, so the 30-second limit is checked to the
    // millisecond without waiting for it.
    void timeouts()
    {
        QFETCH(bool, silent);
        QFETCH(bool, isBO);
        QFETCH(int, kind);
        QFETCH(QString, text);
        ManualClock clock;
        // Has to be installed before the call starts, so that the deadline is measured on this
        // clock from the beginning.
        AppClock::install(&clock);
        SilentServer silentServer;
        // The reply is held back for good, which leaves only the deadline to end the request. Rows
        // with the silent server do not reach this handler.
        m_server->setHandler([](const Request &) { return Reply{.hold = true}; });
        const QString address =
            silent ? QStringLiteral("https://localhost:%1/BOAPI/v1/x").arg(silentServer.port())
                   : m_server->url(QStringLiteral("/BOAPI/v1/x"));

        auto task = AF::post(http(), address, {.isBO = isBO});
        // The clock may move only once the request is really under way; the proof is a connection
        // in one case and a recorded request in the other.
        if (silent) {
            QTRY_COMPARE(silentServer.connections(), 1);
        } else {
            QTRY_COMPARE(m_server->requests().size(), 1);
        }
        // At 29,999 ms the call must still be waiting; the single millisecond added below makes
        // 30,000 and ends it. Events are processed in between so that a time-out firing too early
        // would be noticed.
        clock.advance(29'999);
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        clock.advance(1);
        const HttpResponse response = finish(std::move(task));

        // A back-office call reports a failure without a reply as -10001, while any other call has
        // no status at all.
        QCOMPARE(response.statusCode, isBO ? std::optional<int>(-10001) : std::nullopt);
        QCOMPARE(response.statusMessage, text);
        QCOMPARE(response.exceptionType(), std::optional<HttpExceptionType>(HttpExceptionType(kind)));
        QCOMPARE(response.exceptionMessage(), text);
        // The data of such a failure is an object with a single member, error, set to null, so
        // callers can read it as a map like any other reply.
        QCOMPARE(response.dataMap(), (QVariantMap{{QStringLiteral("error"), QVariant::fromValue(nullptr)}}));
        // One toast on every row, also on the one with isBO off: whether it is shown goes by the
        // path, as transportToasts() checks, not by that flag.
        QCOMPARE(m_toasts, QStringList{text});
    }

    // A cancelled call is told apart from a failed one: it has its own status, carries nothing in
    // extra and shows no toast, since the caller asked for it.
    void cancelAnswersMinus10000()
    {
        m_server->setHandler([](const Request &) { return Reply{.hold = true}; });
        const CancelTokenPtr token = CancelToken::create();
        auto task = AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/x")), {.cancelToken = token});
        // Waits until the server has the request, so that the cancel hits one in flight and not
        // one still connecting.
        QTRY_COMPARE(m_server->requests().size(), 1);
        token->cancel();
        const HttpResponse response = finish(std::move(task));
        QCOMPARE(response.statusCode, std::optional<int>(-10000));
        QCOMPARE(response.statusMessage, QStringLiteral("Cancel."));
        QVERIFY(response.extra.isEmpty());
        QVERIFY(m_toasts.isEmpty());

        // A token cancelled before the call cancels it at once.
        const HttpResponse early =
            finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/y")), {.cancelToken = token}));
        QCOMPARE(early.statusCode, std::optional<int>(-10000));
        // Still the one request from the first half: the second call ended without reaching the
        // server.
        QCOMPARE(m_server->requests().size(), 1);
    }

    // At shut-down every request still waiting for its answer ends as
    // cancelled, on the shared client and on a poster's own, instead of
    // leaving its caller waiting for good.
    void cancelAllEndsRequestsStillWaiting()
    {
        // Without an answer from the server, the cancel below is the only thing that can end the
        // two calls.
        m_server->setHandler([](const Request &) { return Reply{.hold = true}; });
        // One request on each kind of client, so both have to be found by the single static
        // cancelAll().
        auto fetched = AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/x")));
        HttpUtilsMds poster(http());
        auto posted = poster.post(m_server->url(QStringLiteral("/WEBTRADER/rest")), nullptr, {},
                                  QStringLiteral("{}"), HttpResponseType::stream);
        QTRY_COMPARE(m_server->requests().size(), 2);
        // Makes sure the calls were really waiting; had one already ended, the checks after the
        // cancel would prove nothing.
        QVERIFY(!fetched.isReady() && !posted.isReady());
        HttpClient::cancelAll();
        // Their callers resume on the next event-loop turns.
        QTRY_VERIFY(fetched.isReady() && posted.isReady());
        QCOMPARE(finish(std::move(fetched)).statusCode, std::optional<int>(-10000));
        // The poster's call is not a back-office one, so it is recognised by its exception type
        // and not by a status.
        QCOMPARE(finish(std::move(posted)).exceptionType(),
                 std::optional<HttpExceptionType>(HttpExceptionType::cancel));
        QVERIFY(m_toasts.isEmpty());
    }

    // At exit the event loop may not turn again: when cancelAll() returns,
    // the callers have resumed, and a step a caller starts after its cancel
    // (as a sign-in's next request) has ended cancelled too, not left waiting.
    void cancelAllLeavesNoCallerWaiting()
    {
        m_server->setHandler([](const Request &) { return Reply{.hold = true}; });
        auto steps = twoSteps(http(), m_server->url(QStringLiteral("/BOAPI/v1/first")),
                              m_server->url(QStringLiteral("/BOAPI/v1/second")));
        // The first step has to be in flight and the second not yet started, since the point is a
        // request that begins while the cancel is running.
        QTRY_COMPARE(m_server->requests().size(), 1);
        HttpClient::cancelAll();
        // Checked directly after the cancel with no event processing in between. A QTRY macro
        // would turn the event loop and hide a caller that had not resumed yet.
        QVERIFY(steps.isReady());
        QCOMPARE(finish(std::move(steps)), (QList<int>{-10000, -10000}));
        // The second step may or may not have reached the server before it was ended; both are
        // accepted, so only the upper limit is checked.
        QVERIFY(m_server->requests().size() <= 2);
    }

    // For a failing HTTP status the parsed body still reaches the caller, but not unchanged: the
    // code stays, the message is replaced and a flag is added.
    void errorStatusKeepsTheJsonBody()
    {
        m_server->setHandler([](const Request &) {
            return Reply::json("{\"code\": 4, \"message\": \"internal detail\"}", 500);
        });
        const HttpResponse response = finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/x"))));
        // The HTTP status 500 itself is not passed on; a back-office caller sees -10001 and can
        // read the details from the exception and the body.
        QCOMPARE(response.statusCode, std::optional<int>(-10001));
        QCOMPARE(response.exceptionType(), std::optional<HttpExceptionType>(HttpExceptionType::badResponse));
        QCOMPARE(response.statusMessage, QStringLiteral("No connection to localhost."));
        const QVariantMap body = response.dataMap();
        QCOMPARE(body.value(QStringLiteral("code")), QVariant(qint64(4)));
        // The server's "internal detail" must not reach the user; code 4 has a text of its own,
        // which takes its place.
        QCOMPARE(body.value(QStringLiteral("message")), QVariant(QStringLiteral("Unknown Error.")));
        QCOMPARE(body.value(QStringLiteral("bo_api_error")), QVariant(true));
    }

    // The replies differ in code and message alone. A whole-number error code beside a message
    // gets the message rewritten and the reply flagged; the remaining rows have to pass through
    // untouched.
    void backOfficeCodes_data()
    {
        // Read from the loaded configuration, so the expected text follows the company name this
        // build is set up with.
        const QString company = m_configs.whiteLabelConfigs.getStringCfgBy(QStringLiteral("wl_company_name"));
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("flagged");
        QTest::addRow("known code names the company") << QByteArray("{\"code\": 101, \"message\": \"x\"}")
                                                      << company + QStringLiteral(" already exists.") << true;
        QTest::addRow("known code without placeholder")
            << QByteArray("{\"code\": 5, \"message\": \"x\"}") << QStringLiteral("Param is invalid.") << true;
        // A code with no text of its own falls back to a line with its number, so 999 gives "Error
        // Code: 999." and the server's "x" is dropped.
        QTest::addRow("unknown code") << QByteArray("{\"code\": 999, \"message\": \"x\"}")
                                      << QStringLiteral("Error Code: 999.") << true;
        QTest::addRow("non-error code 229")
            << QByteArray("{\"code\": 229, \"message\": \"x\"}") << QStringLiteral("x") << false;
        QTest::addRow("code 200") << QByteArray("{\"code\": 200, \"message\": \"x\"}") << QStringLiteral("x")
                                  << false;
        // Code 101 is a known error, yet with no message to replace the reply is neither given one
        // nor flagged.
        QTest::addRow("no message member") << QByteArray("{\"code\": 101}") << QString() << false;
        // The same digits as a known code, but as a string: only a JSON integer counts as a code.
        QTest::addRow("code that is not an integer")
            << QByteArray("{\"code\": \"101\", \"message\": \"x\"}") << QStringLiteral("x") << false;
    }

    void backOfficeCodes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, flagged);
        // The handler runs later, from the event loop, so it keeps its own copy of the reply.
        m_server->setHandler([reply](const Request &) { return Reply::json(reply); });
        const HttpResponse response = finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/x"))));
        QCOMPARE(response.statusCode, std::optional<int>(200));
        // A missing message turns into an empty string here, which is what the row without that
        // member expects.
        QCOMPARE(response.dataMap().value(QStringLiteral("message")).toString(), message);
        QCOMPARE(response.dataMap().contains(QStringLiteral("bo_api_error")), flagged);
    }

    // Covers how trading-server replies are judged. Either an ErrInfo object whose EC is absent or
    // not zero, or an HTTP status other than 200, makes a reply a failure even if the rest looks
    // fine.
    void errorObject_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<QString>("message");
        // Rejected although code is 0, because only EC can mark success; the text is taken from
        // desc.
        QTest::addRow("code instead of EC") << QByteArray("{\"ErrInfo\": {\"code\": 0, \"desc\": \"bad\"}}")
                                            << 200 << true << QStringLiteral("bad");
        QTest::addRow("EC zero") << QByteArray("{\"ErrInfo\": {\"EC\": 0}}") << 200 << false << QString();
        // With no desc to show, the message falls back to "data error".
        QTest::addRow("EC without desc")
            << QByteArray("{\"ErrInfo\": {\"EC\": 7}}") << 200 << true << QStringLiteral("data error");
        QTest::addRow("null ErrInfo") << QByteArray("{\"ErrInfo\": null}") << 200 << false << QString();
        // The body has nothing wrong with it; the status 201 alone gets it rejected.
        QTest::addRow("status 201") << QByteArray("{\"code\": 0}") << 201 << true
                                    << QStringLiteral("data error");
        // A body that is not an object has no ErrInfo to look at and has to be accepted as it is.
        QTest::addRow("a list body") << QByteArray("[1, 2]") << 200 << false << QString();
    }

    void errorObject()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, rejected);
        QFETCH(QString, message);
        m_server->setHandler([reply, status](const Request &) { return Reply::json(reply, status); });
        // Calls dispatch() directly, one level below AF, to see the bare outcome: a variant of a
        // reply or an exception, before it is turned into an HttpResponse.
        HttpRequest request;
        request.address = m_server->url(QStringLiteral("/WEBTRADER/rest"));
        request.method = QStringLiteral("POST");
        request.body = QStringLiteral("{\"MT\":\"GetAcctInfo\"}");
        request.isBO = false;
        const HttpOutcome outcome = finish(http().dispatch(request));
        QCOMPARE(std::holds_alternative<HttpException>(outcome), rejected);
        if (rejected) {
            const HttpException &failure = std::get<HttpException>(outcome);
            QCOMPARE(failure.type, HttpExceptionType::badResponse);
            QCOMPARE(failure.message, message);
            // The exception carries the parsed reply, so a caller can still read what the server
            // said.
            QCOMPARE(failure.response->data, JsonVariant::parse(reply).value());
        }
        // Never a toast for trading-server REST paths.
        QVERIFY(m_toasts.isEmpty());
    }

    void restPosterJsonFailureKeepsTheStatus()
    {
        m_server->setHandler(
            [](const Request &) { return Reply::json("{\"ErrInfo\": {\"EC\": 3, \"desc\": \"no\"}}"); });
        // The post below names no response type, unlike the other poster tests, which ask for a
        // stream. The reply is therefore judged by the same ErrInfo rule that errorObject()
        // covers.
        HttpUtilsMds poster(http());
        const HttpResponse response = finish(poster.post(m_server->url(QStringLiteral("/WEBTRADER/rest")),
                                                         nullptr, {}, QStringLiteral("{\"MT\":\"Login\"}")));
        // Not a back-office call: the failure keeps the reply's own status.
        QCOMPARE(response.statusCode, std::optional<int>(200));
        QCOMPARE(response.exceptionType(), std::optional<HttpExceptionType>(HttpExceptionType::badResponse));
        QVERIFY(!m_server->requests().first().headers.contains("authorization"));
    }

    // The two counts tell the cases apart: one sign-in with two requests is a replay, one with one
    // is a sign-in that brought nothing, none with one means the reply was passed straight on.
    void reSignIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("newToken");
        QTest::addColumn<int>("expectedSignIns");
        QTest::addColumn<int>("expectedRequests");
        QTest::addRow("new token replays once") << QStringLiteral("/BOAPI/v1/x") << true << true << 1 << 2;
        // In this row the hook answers with no token at all, so there is nothing to replay with.
        QTest::addRow("same token passes the reply on")
            << QStringLiteral("/BOAPI/v1/x") << true << false << 1 << 1;
        // A rejected token starts a new sign-in only once a first one has completed.
        QTest::addRow("before the sign-in completed")
            << QStringLiteral("/BOAPI/v1/x") << false << true << 0 << 1;
        // A login that is refused must not start a sign-in, which could itself send a login and be
        // refused again.
        QTest::addRow("the login itself") << QStringLiteral("/BOAPI/login") << true << true << 0 << 1;
        QTest::addRow("signed login") << QStringLiteral("/BOAPI/loginsigned") << true << true << 0 << 1;
    }

    // The server refuses the old token and accepts the new one, so a replay can succeed only if it
    // carries what the hook returned.
    void reSignIn()
    {
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(bool, newToken);
        QFETCH(int, expectedSignIns);
        QFETCH(int, expectedRequests);
        m_session->signInCompleted = signedIn;
        m_server->setHandler([](const Request &request) {
            if (request.headers.value("authorization") == "bo-token-2") {
                return Reply::json("{\"code\": 0, \"data\": {\"ok\": 1}}");
            }
            // The refusal is inside the body; the HTTP status stays 200, which is why the status
            // check below is the same for every row.
            return Reply::json("{\"code\": 401, \"message\": \"token expired\"}");
        });
        int signIns = 0;
        // The captures live in the lambda the client stores, not in the coroutine's frame, so the
        // hook must not be replaced while a sign-in is running. The counter is a local of this
        // test.
        http().hooks().signInBO = [&signIns, newToken]() -> QCoro::Task<std::optional<QString>> {
            ++signIns;
            co_return newToken ? std::optional<QString>(QStringLiteral("bo-token-2")) : std::nullopt;
        };

        const HttpResponse response = finish(AF::post(http(), m_server->url(path)));
        QCOMPARE(signIns, expectedSignIns);
        QCOMPARE(m_server->requests().size(), expectedRequests);
        QCOMPARE(response.statusCode, std::optional<int>(200));
        if (expectedRequests == 2) {
            QCOMPARE(m_server->requests()[1].headers.value("authorization"), QByteArray("bo-token-2"));
            QCOMPARE(response.dataMap().value(QStringLiteral("data")).toMap().value(QStringLiteral("ok")),
                     QVariant(qint64(1)));
            // The hook only returned the token; it is the client that put it into the session,
            // where later requests find it.
            QCOMPARE(user().boToken, QStringLiteral("bo-token-2"));
        } else {
            // The caller gets the reply with its translated message.
            QCOMPARE(response.dataMap().value(QStringLiteral("message")),
                     QVariant(QStringLiteral("Unauthorized.")));
        }
        // The toast appears only when a sign-in was tried and brought no token. It shows the
        // server's own words, "token expired", while the reply handed to the caller has the
        // translated "Unauthorized.".
        QCOMPARE(m_toasts, expectedSignIns == 1 && expectedRequests == 1
                               ? QStringList{QStringLiteral("token expired")}
                               : QStringList());
    }

    void replayThatFailsAgainDoesNotLoop()
    {
        m_session->signInCompleted = true;
        // Refuses every token, and with code 404 where reSignIn() uses 401: both count as an
        // expired token.
        m_server->setHandler(
            [](const Request &) { return Reply::json("{\"code\": 404, \"message\": \"gone\"}"); });
        int signIns = 0;
        http().hooks().signInBO = [&signIns]() -> QCoro::Task<std::optional<QString>> {
            ++signIns;
            // Hands out a different token on each call, bo-token-2 on the first. A client that
            // went on as long as the token changed would therefore never stop.
            co_return QStringLiteral("bo-token-%1").arg(signIns + 1);
        };
        const HttpResponse response = finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/x"))));
        // One sign-in and one replay, then the second refusal goes to the caller.
        QCOMPARE(signIns, 1);
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(response.dataMap().value(QStringLiteral("message")),
                 QVariant(QStringLiteral("The token is expired.")));
    }

    // This certificate was not issued by the authority trusted in initTestCase(). The call has to
    // end during the handshake, so the server records no request.
    void untrustedCertificateFails()
    {
        const UntrustedCertificate untrusted = UntrustedCertificate::make();
        HttpsTestServer server(untrusted.certificate, untrusted.key);
        const HttpResponse response = finish(AF::get(http(), server.url(QStringLiteral("/BOAPI/v1/x"))));
        QCOMPARE(response.statusCode, std::optional<int>(-10001));
        QCOMPARE(response.exceptionType(),
                 std::optional<HttpExceptionType>(HttpExceptionType::badCertificate));
        QCOMPARE(response.statusMessage, QStringLiteral("Certificate error."));
        QVERIFY(server.requests().isEmpty());
    }

    // Servers outside the TLS policy the trading WebSocket holds to are refused
    // by every REST route too, before the request (and the password in it)
    // goes out, and the trader is told why.
    void tlsPolicyRefusesTheServerBeforeTheRequest_data()
    {
        using Names = TestCa::Names;
        using KeyKind = TestCa::KeyKind;
        using Tls = HttpsTestServer::TlsSettings;
        // Names and key kind decide which certificate is issued, and the settings change the
        // server's side of the handshake. Enumerators travel as ints and are cast back in the
        // test.
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("keyKind");
        QTest::addColumn<Tls>("tls");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Left empty for the rows that vary only the certificate.
        const Tls asIs;
        // Pinned to TLS 1.2 because TLS 1.3 has cipher suites of its own and would not be held to
        // the one listed here. Static RSA key exchange needs an RSA key, which the matching row
        // asks for.
        const Tls staticRsaOnly = [](QSslConfiguration &config) {
            config.setProtocol(QSsl::TlsV1_2);
            config.setCiphers({QSslCipher(QStringLiteral("AES128-SHA"))});
        };
        // Has the key exchange of a modern suite but CBC encryption, so the refusal can only come
        // from the cipher mode or its SHA-1 MAC. ECDSA in the name means the certificate needs an
        // EC key.
        const Tls ecdheCbcOnly = [](QSslConfiguration &config) {
            config.setProtocol(QSsl::TlsV1_2);
            config.setCiphers({QSslCipher(QStringLiteral("ECDHE-ECDSA-AES128-SHA"))});
        };
        const Tls tls11Only = [](QSslConfiguration &config) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            config.setProtocol(QSsl::TlsV1_1);
            QT_WARNING_POP
            // TLS 1.1 needs SHA-1 and MD5, which level 0 alone still allows.
            config.setBackendConfigurationOption("CipherString", QByteArray("DEFAULT:@SECLEVEL=0"));
            // Both limits are set to the same version, so the server cannot settle on a newer one.
            config.setBackendConfigurationOption("MinProtocol", QByteArray("TLSv1.1"));
            config.setBackendConfigurationOption("MaxProtocol", QByteArray("TLSv1.1"));
        };
        const QString refused =
            QStringLiteral("The server offers no protocol or cipher this terminal accepts.");
        // Four rows for each of the two routes, eight in all. The route comes first in the row's
        // name, and the test reads it back from there.
        for (const bool login : {false, true}) {
            const char *route = login ? "trading-server login" : "back office";
            // A trusted issuer and the right host, but the host is not among the alternative
            // names; the common name alone does not count.
            QTest::addRow("%s: host in the common name only", route)
                << int(Names::commonNameOnly) << int(KeyKind::ec) << asIs
                << int(HttpExceptionType::badCertificate) << QStringLiteral("Certificate error.");
            QTest::addRow("%s: only AES128-SHA (static RSA, CBC, SHA-1)", route)
                << int(Names::alternative) << int(KeyKind::rsa) << staticRsaOnly
                << int(HttpExceptionType::protocolRefused) << refused;
            QTest::addRow("%s: ECDHE with CBC only", route)
                << int(Names::alternative) << int(KeyKind::ec) << ecdheCbcOnly
                << int(HttpExceptionType::protocolRefused) << refused;
            QTest::addRow("%s: TLS 1.1 only", route)
                << int(Names::alternative) << int(KeyKind::ec) << tls11Only
                << int(HttpExceptionType::protocolRefused) << refused;
        }
    }

    void tlsPolicyRefusesTheServerBeforeTheRequest()
    {
        QFETCH(int, names);
        QFETCH(int, keyKind);
        QFETCH(HttpsTestServer::TlsSettings, tls);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The route is not a column but the start of the row's name, so renaming it in the data
        // table needs the same change here. Otherwise every row would silently take the
        // back-office route.
        const bool login = QByteArray(QTest::currentDataTag()).startsWith("trading-server login");
        // Issued by the authority the client trusts, so a refusal has to come from what the row
        // varies and not from an unknown issuer.
        const TestCa::Issued issued = TestCa::instance().issue(
            QStringLiteral("localhost"), true, TestCa::Names(names), TestCa::KeyKind(keyKind));
        HttpsTestServer server(issued.certificate, issued.key, tls);
        const QString password = QStringLiteral("SimDemo#1");

        // Twice: the second attempt finds no connection left over from the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            HttpResponse response;
            if (login) {
                // A new poster for each attempt, while the back-office branch goes through the
                // same client both times.
                HttpUtilsMds poster(http());
                response = finish(poster.post(server.url(QStringLiteral("/WEBTRADER/rest")), nullptr, {},
                                              QStringLiteral("{\"MT\":\"Login\",\"password\":\"") + password +
                                                  QStringLiteral("\"}"),
                                              HttpResponseType::stream));
                // As in timeouts(), the poster's failure has no status and the back-office one has
                // -10001; the exception and its text are the same on both routes.
                QCOMPARE(response.statusCode, std::nullopt);
            } else {
                response = finish(AF::post(http(), server.url(QStringLiteral("/BOAPI/login")),
                                           {.params = QVariantMap{{QStringLiteral("password"), password}}}));
                QCOMPARE(response.statusCode, std::optional<int>(-10001));
            }
            QCOMPARE(response.exceptionType(), std::optional<HttpExceptionType>(HttpExceptionType(kind)));
            QCOMPARE(response.statusMessage, text);
            // Nothing of the request reached the server.
            QVERIFY2(server.received().isEmpty(), server.received().constData());
            QVERIFY(server.requests().isEmpty());
        }

        // The same client still talks to a server within the policy.
        const HttpResponse served = finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/x"))));
        QCOMPARE(served.statusCode, std::optional<int>(200));
    }

    // An answer trickled a byte at a time ends at its one deadline, with the
    // translated time-out line, however the bytes keep coming.
    void trickledAnswerEndsAtItsDeadline_data()
    {
        // The two routes go through different request code, and each has to keep the deadline on
        // its own.
        QTest::addColumn<bool>("login");
        QTest::addRow("back office") << false;
        QTest::addRow("trading-server login") << true;
    }

    void trickledAnswerEndsAtItsDeadline()
    {
        QFETCH(bool, login);
        ManualClock clock;
        AppClock::install(&clock);
        // A million spaces with a 2 ms trickle would take more than half an hour, so the body
        // cannot end before the deadline does. The trickle runs on real time; only the client's
        // deadline follows the manual clock.
        m_server->setHandler([](const Request &) {
            Reply reply = Reply::json(QByteArray(1'000'000, ' '));
            reply.trickleMs = 2;
            return reply;
        });
        const QString address =
            m_server->url(login ? QStringLiteral("/WEBTRADER/rest") : QStringLiteral("/BOAPI/x"));
        // Declared before the task so that it outlives the call it may be carrying.
        HttpUtilsMds poster(http());
        auto task = login ? poster.post(address, nullptr, {}, QStringLiteral("{\"MT\":\"Login\"}"),
                                        HttpResponseType::stream)
                          : AF::post(http(), address, {.isBO = true});
        QTRY_COMPARE(m_server->requests().size(), 1);
        // Bytes keep arriving all along the deadline.
        for (int step = 0; step < 3; ++step) {
            const qint64 before = m_server->trickled();
            // Fresh bytes before every step are the point of the test: a limit that started again
            // with each byte would not have run out at the end, and the last check would fail.
            QTRY_VERIFY(m_server->trickled() >= before + 3);
            QCoreApplication::processEvents();
            // Steps of 10,000, 10,000 and 9,999 add up to 29,999 ms, one short of the limit, so
            // the call must still be waiting after each of them.
            clock.advance(step < 2 ? 10'000 : 9'999);
            QCoreApplication::processEvents();
            QVERIFY(!task.isReady());
        }
        const qint64 before = m_server->trickled();
        QTRY_VERIFY(m_server->trickled() >= before + 3);
        // Reaches 30,000 ms since the start, though the latest byte came only a moment ago.
        clock.advance(1);
        QTRY_VERIFY(task.isReady());
        const HttpResponse response = finish(std::move(task));
        QCOMPARE(response.exceptionType(),
                 std::optional<HttpExceptionType>(HttpExceptionType::receiveTimeout));
        QCOMPARE(response.statusMessage, QStringLiteral("Receive timeout."));
    }

    // The connection fails in the same way on every row; only whether the user is told differs.
    // The trading-server path stays quiet even with toasts switched on.
    void transportToasts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("toastsOn");
        QTest::addColumn<bool>("toast");
        QTest::addRow("back-office path") << QStringLiteral("/BOAPI/v1/x") << true << true;
        QTest::addRow("switched off by the caller") << QStringLiteral("/BOAPI/v1/x") << false << false;
        QTest::addRow("trading-server REST path") << QStringLiteral("/WEBTRADER/rest") << true << false;
    }

    void transportToasts()
    {
        QFETCH(QString, path);
        QFETCH(bool, toastsOn);
        QFETCH(bool, toast);
        http().hooks().transportToastsEnabled = [toastsOn]() {
            return toastsOn;
        };
        // A port nobody listens on.
        QTcpServer closed;
        // Listening with no port given lets the system pick a free one. Closing the socket at once
        // leaves a number where a connection is refused.
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        const HttpResponse response =
            finish(AF::post(http(), QStringLiteral("https://localhost:%1%2").arg(port).arg(path)));
        // Switching the toast off hides only the toast: the caller gets the same exception and
        // text on all rows.
        QCOMPARE(response.exceptionType(),
                 std::optional<HttpExceptionType>(HttpExceptionType::connectionError));
        QCOMPARE(response.statusMessage, QStringLiteral("Connection error. Please check or try again."));
        QCOMPARE(m_toasts.size(), toast ? 1 : 0);
    }

    void gzipReplies()
    {
        // The accented letter shows that the text is decoded as UTF-8 after unpacking, and 2.0
        // shows that a number written with a fraction stays a double and does not become the
        // integer 2.
        const QByteArray body = "{\"name\": \"é\", \"n\": 2.0}";
        m_server->setHandler([body](const Request &request) {
            Reply reply = Reply::json(gzipForTest(body));
            reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
            if (request.path.endsWith(QLatin1String("bomb"))) {
                // 65 MiB of spaces, 68,157,440 bytes, packs into a tiny fraction of that. The
                // small transfer must not make the client accept the huge result.
                reply.body = gzipForTest(QByteArray(65 * 1024 * 1024, ' '));
            }
            return reply;
        });
        const HttpResponse response = finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/x"))));
        QCOMPARE(response.dataMap().value(QStringLiteral("name")), QVariant(QStringLiteral("é")));
        QCOMPARE(response.dataMap().value(QStringLiteral("n")).typeId(), int(QMetaType::Double));

        const HttpResponse bomb = finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/v1/bomb"))));
        // The oversized reply ends as an ordinary failure that the caller can handle, with the
        // back-office status -10001.
        QCOMPARE(bomb.statusCode, std::optional<int>(-10001));
        QCOMPARE(bomb.exceptionType(), std::optional<HttpExceptionType>(HttpExceptionType::unknown));
    }

    // Two overlapping calls share one overlay: it appears with the first to start and goes with
    // the last to end.
    void loadingOverlayIsCounted()
    {
        int shown = 0;
        int dismissed = 0;
        http().hooks().showLoading = [&shown]() {
            ++shown;
        };
        http().hooks().dismissLoading = [&dismissed]() {
            ++dismissed;
        };
        m_server->setHandler([](const Request &request) {
            return request.path.endsWith(QLatin1String("slow")) ? Reply{.hold = true} : Reply::json("{}");
        });
        const CancelTokenPtr token = CancelToken::create();
        // Stays out until it is cancelled, so the user count is held at one or more during the
        // whole fast call.
        auto slow = AF::get(http(), m_server->url(QStringLiteral("/BOAPI/slow")),
                            {.cancelToken = token, .showLoading = true});
        // Takes the count from 1 to 2 and back to 1. Neither change touches zero, so no hook is
        // called.
        finish(AF::get(http(), m_server->url(QStringLiteral("/BOAPI/fast")), {.showLoading = true}));
        QCOMPARE(shown, 1);
        QCOMPARE(dismissed, 0);
        // Ending by cancel has to give the overlay back just as a normal end does; the count drops
        // to 0 and the overlay is dismissed once.
        token->cancel();
        finish(std::move(slow));
        QCOMPARE(shown, 1);
        QCOMPARE(dismissed, 1);
    }

    // Sends secrets in every place they can appear, then reads the log file back and looks for
    // their values.
    void logEntriesAreMasked()
    {
        QVERIFY(Log::init(QStringLiteral("Zendra Http Test")));
        Log::setSaveEnabled(true);
        m_server->setHandler([](const Request &request) {
            if (request.body.contains("Echo")) {
                return Reply::json("{\"MT\": \"Echo\"}");
            }
            // The reply hides its secrets in three ways: in a nested object, under a name in mixed
            // case, and inside a string that is itself JSON.
            return Reply::json("{\"code\": 0, \"data\": {\"token\": \"reply-token-7\", \"PinCode\": "
                               "\"8642\"}, \"rawReq\": \"{\\\"pwd\\\":\\\"raw-pass\\\"}\"}");
        });
        finish(AF::post(http(), m_server->url(QStringLiteral("/BOAPI/login")),
                        {.params = QVariantMap{{QStringLiteral("login"), QStringLiteral("9001")},
                                               {QStringLiteral("password"), QStringLiteral("body-pass-1")},
                                               {QStringLiteral("cert_b64"), QStringLiteral("Q0VSVERBVEE=")},
                                               {QStringLiteral("Signature"), QStringLiteral("sig-value")}}}));
        // This exchange should leave no trace in the log, neither its token nor its message type.
        finish(AF::post(
            http(), m_server->url(QStringLiteral("/WEBTRADER/rest")),
            {.isBO = false, .params = QStringLiteral("{\"MT\": \"Echo\", \"Tok\": \"echo-token\"}")}));
        // Entries have to be in the file before it is read. Saving is switched off again so that
        // later tests do not add to it.
        Log::flush();
        Log::setSaveEnabled(false);

        QFile file(Log::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("==================== Request ===========================")));
        QVERIFY(text.contains(QStringLiteral("==================== End of Response ====================")));
        // Shows that the name stays and only the value is masked. Without this, an empty log would
        // pass the search for secrets below.
        QVERIFY(text.contains(QStringLiteral("\"password\" : \"***\"")));
        QVERIFY(text.contains(QStringLiteral("\"authorization\" : \"***\"")));
        // Includes bo-token-1, which was not part of any body: it went out in the authorization
        // header set up by init().
        for (const char *secret : {"body-pass-1", "Q0VSVERBVEE=", "sig-value", "reply-token-7", "8642",
                                   "raw-pass", "bo-token-1", "echo-token"}) {
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
        }
        QVERIFY(!text.contains(QStringLiteral("Echo")));
    }

    // An invalid QVariant in the data column means the body is not compared.
    void restPosterReadsTheStreamWhole_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<bool>("fixLtr");
        const QByteArray text = "{\"MT\":\"Login\",\"Name\":\"Zoë €uro\",\"n\":[1,2.5]}";
        // "€" is three bytes; the split falls inside it.
        const qsizetype euro = text.indexOf("\xE2\x82\xAC");
        // Three pieces: the first ends after one byte of the character, the second is its middle
        // byte alone, the third starts with its last byte. Decoding each piece by itself would
        // spoil the name, so the pieces have to be joined first.
        QTest::addRow("split inside a character")
            << QList<QByteArray>{text.left(euro + 1), text.mid(euro + 1, 1), text.mid(euro + 2)} << 200
            << JsonVariant::parse(text).value() << false;
        QTest::addRow("empty object") << QList<QByteArray>{"{}"} << 200 << QVariant(QVariantMap()) << false;
        // A body that cannot be parsed gives the status 4 in place of the HTTP one, and sets the
        // flag kept under kFixLtrKey.
        QTest::addRow("not JSON") << QList<QByteArray>{"<html>", "oops"} << 4 << QVariant() << true;
    }

    void restPosterReadsTheStreamWhole()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, status);
        QFETCH(QVariant, data);
        QFETCH(bool, fixLtr);
        // Sends the chunks as the row lists them, so the reader meets the breaks where the table
        // put them.
        m_server->setHandler([chunks](const Request &) {
            Reply reply;
            reply.chunks = chunks;
            return reply;
        });
        HttpHeaders headers;
        headers.set(QStringLiteral("X-Caller"), QStringLiteral("yes"));
        HttpUtilsMds poster(http());
        const HttpResponse response =
            finish(poster.post(m_server->url(QStringLiteral("/WEBTRADER/rest")), nullptr, headers,
                               QStringLiteral("{\"MT\":\"Login\",\"Pwd\":\"p\"}"), HttpResponseType::stream));
        QCOMPARE(response.statusCode, std::optional<int>(status));
        if (data.isValid()) {
            QCOMPARE(response.data, data);
        }
        QCOMPARE(response.extra.value(HttpResponse::kFixLtrKey).toBool(), fixLtr);
        // Only the caller's headers go out on the streamed path.
        const Request request = m_server->requests().first();
        // The name was set as X-Caller and is looked up in lower case, as all header names are in
        // these tests.
        QCOMPARE(request.headers.value("x-caller"), QByteArray("yes"));
        QVERIFY(!request.headers.contains("authorization"));
        QVERIFY(!request.headers.contains("app_sys"));
    }

    // Product requests go out only over TLS: a plain http address is refused
    // before any connection is tried, on both request paths.
    void plainHttpIsRefused()
    {
        // A port with no listener tells the two refusals apart: had a connection been tried, the
        // failure would be connectionError, as in restPosterConnectionRefused(), and not unknown.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        const QString address = QStringLiteral("http://localhost:%1/WEBTRADER/rest").arg(port);
        HttpUtilsMds poster(http());
        const HttpResponse posted =
            finish(poster.post(address, nullptr, {}, QStringLiteral("{}"), HttpResponseType::stream));
        QCOMPARE(posted.statusCode, std::nullopt);
        QCOMPARE(posted.exceptionType(), std::optional<HttpExceptionType>(HttpExceptionType::unknown));

        const HttpResponse fetched =
            finish(AF::get(http(), QStringLiteral("http://localhost:%1/BOAPI/v1/x").arg(port)));
        QCOMPARE(fetched.exceptionType(), std::optional<HttpExceptionType>(HttpExceptionType::unknown));
    }

    // The streamed route's counterpart to transportToasts(): the same text and exception type, but
    // with no status.
    void restPosterConnectionRefused()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        HttpUtilsMds poster(http());
        const HttpResponse response =
            finish(poster.post(QStringLiteral("https://localhost:%1/WEBTRADER/rest").arg(port), nullptr, {},
                               QStringLiteral("{}"), HttpResponseType::stream));
        QCOMPARE(response.statusCode, std::nullopt);
        QCOMPARE(response.statusMessage, QStringLiteral("Connection error. Please check or try again."));
        // Compared as a QVariant and not through toBool(), so the entry has to be present; a
        // missing one would also read as false.
        QCOMPARE(response.extra.value(HttpResponse::kFixLtrKey), QVariant(false));
        QCOMPARE(response.exceptionType(),
                 std::optional<HttpExceptionType>(HttpExceptionType::connectionError));
    }

    // The stack sends a request again by itself when its connection drops
    // before the answer; an order may have been carried out by then, so a
    // post reaches the server once and fails.
    void postIsNeverSentTwice()
    {
        // The server takes the request, records it and drops the connection without an answer,
        // which is the moment a resend would be tempting.
        m_server->setHandler([](const HttpsTestServer::Request &) {
            HttpsTestServer::Reply reply;
            reply.drop = true;
            return reply;
        });
        HttpUtilsMds poster(http());
        const HttpResponse response =
            finish(poster.post(m_server->url(QStringLiteral("/WEBTRADER/rest")), nullptr, {},
                               QStringLiteral("{\"MT\":\"OrdReq\"}"), HttpResponseType::stream));
        QCOMPARE(response.statusCode, std::nullopt);
        QCOMPARE(response.exceptionType(),
                 std::optional<HttpExceptionType>(HttpExceptionType::connectionError));
        // The count is what matters here: a second entry would mean an order that might be carried
        // out twice.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().body, QByteArray("{\"MT\":\"OrdReq\"}"));

        // A body that arrives whole still gets its answer.
        m_server->setHandler([](const HttpsTestServer::Request &request) {
            return HttpsTestServer::Reply::json(request.body);
        });
        const HttpResponse answered =
            finish(poster.post(m_server->url(QStringLiteral("/WEBTRADER/rest")), nullptr, {},
                               QStringLiteral("{\"MT\":\"OrdReq\"}"), HttpResponseType::stream));
        QCOMPARE(answered.statusCode, std::optional<int>(200));
        // The server keeps its record when the handler changes, so the total is the dropped post
        // plus this one.
        QCOMPARE(m_server->requests().size(), 2);
    }
};

// Runs with a QCoreApplication and no GUI, so no display is needed; its event loop is what
// finish() and the QTRY macros turn.
QTEST_GUILESS_MAIN(TestHttpUtils)
#include "tst_http_utils.moc"
