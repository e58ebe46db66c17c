/*
 * Pins down the exact text the HTTP log writes and what it hides. The cases call
 * HttpLogInterceptor's static functions directly with hand-made requests, responses and failures,
 * so no network is used. Masking is checked in two ways: by name, where a member such as password
 * shows "***", and by value, where the login from the hooks and the tokens of the session are
 * replaced wherever they appear in the text. init() and cleanup() give each case its own session
 * and empty hooks, which are passed to the calls that need them.
 */
#include "core/network/http_hooks.h"
#include "core/network/http_log_interceptor.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"

#include <QtTest>

#include <memory>

namespace {

// The base request of the layout cases. It mixes plain and secret fields, os beside authorization
// and login beside password, so one entry shows both what is kept and what is masked. Cases that
// need a query or another body change their own copy.
HttpRequest loginRequest()
{
    HttpRequest request;
    request.address = QStringLiteral("https://bo.example.com/BOAPI/login");
    request.method = QStringLiteral("POST");
    request.headers.set(QStringLiteral("os"), QStringLiteral("windows%2010"));
    request.headers.set(QStringLiteral("authorization"), QStringLiteral("bo-token-9"));
    request.body = QVariantMap{{QStringLiteral("login"), QStringLiteral("9001")},
                               {QStringLiteral("password"), QStringLiteral("pw-1")}};
    return request;
}

} // namespace

class TestHttpLogInterceptor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before each test function, and before each row of a data-driven one, so a
    // token set in one case can't mask text in the next.
    void init()
    {
        m_store = std::make_unique<SpUtils>();
        m_session = std::make_unique<Session>(*m_store);
    }

    void cleanup()
    {
        // loginCredentials set by one case would otherwise go on masking in the cases after it.
        m_hooks = HttpHooks();
        // The session was made with a reference to the store, so it goes first.
        m_session.reset();
        m_store.reset();
    }

    // Scalars are quoted whatever their type, so the number 1 prints as "1" and true as "true".
    // Nested members are indented by four spaces, but the brace closing the nested map by three;
    // the comparison is exact, so a tidier layout would fail here.
    void mapToStringLayout()
    {
        const QVariantMap map{{QStringLiteral("a"), qint64(1)},
                              {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), true}}}};
        QCOMPARE(HttpLogInterceptor::mapToString(map), QStringLiteral("{\n"
                                                                      "  \"a\" : \"1\",\n"
                                                                      "  \"b\" : {\n"
                                                                      "    \"c\" : \"true\"\n"
                                                                      "   }\n"
                                                                      "}"));
        // An empty map still prints its two braces on separate lines.
        QCOMPARE(HttpLogInterceptor::mapToString(QVariantMap()), QStringLiteral("{\n}"));
        // A null member prints as the word null, in quotes like other values, and a whole double
        // keeps its decimal part: 2.0 stays "2.0".
        QCOMPARE(HttpLogInterceptor::mapToString(QVariantMap{
                     {QStringLiteral("n"), QVariant::fromValue(nullptr)}, {QStringLiteral("r"), 2.0}}),
                 QStringLiteral("{\n  \"n\" : \"null\",\n  \"r\" : \"2.0\"\n}"));
    }

    void sensitiveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sensitive");
        // These names must be masked whatever their letter case and wherever the telling part
        // stands: pin is caught alone, at the start of PinCode and at the end of newPin.
        for (const char *name : {"password", "newPassword", "PwdHash", "pwd", "Tok", "token", "accessToken",
                                 "PinCode", "pin", "newPin", "authorization", "Authorization", "cert_b64",
                                 "certificate", "privateKey", "Signature", "set-cookie"}) {
            QTest::addRow("%s", name) << QString::fromLatin1(name) << true;
        }
        // Near misses that must stay readable: ping and spinner both contain "pin" and still may
        // not be masked, so a plain substring search for it would fail these rows.
        for (const char *name :
             {"login", "MT", "account", "ping", "spinner", "desc", "Echo", "stock", "Login"}) {
            QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
        }
    }

    void sensitiveNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, sensitive);
        QCOMPARE(HttpLogInterceptor::isSensitiveName(name), sensitive);
    }

    // Headers keep the order in which they were set, os before authorization, while the body is a
    // QVariantMap and comes out sorted by key. The query is percent-encoded, so "9 1" shows as
    // 9%201, and its pwd value is masked by name like a body member.
    void requestEntryLayout()
    {
        m_session->userInfo().boToken = QStringLiteral("bo-token-9");
        HttpRequest request = loginRequest();
        request.queryParameters = {{QStringLiteral("account"), QStringLiteral("9 1")},
                                   {QStringLiteral("pwd"), QStringLiteral("q")}};
        QCOMPARE(HttpLogInterceptor::requestEntry(request, m_hooks, m_session.get()),
                 QStringLiteral("==================== Request ===========================\n"
                                "- URL: https://bo.example.com/BOAPI/login\n"
                                "- METHOD: POST\n"
                                "- HEADER:\n"
                                "{\n"
                                "  \"os\" : \"windows%2010\",\n"
                                "  \"authorization\" : \"***\"\n"
                                "}\n"
                                "- QUERY: account=9%201&pwd=***\n"
                                "- BODY:\n"
                                "{\n"
                                "  \"login\" : \"9001\",\n"
                                "  \"password\" : \"***\"\n"
                                "}\n"
                                "==================== End of Request ===================="));
    }

    // The response layout differs from the request's in ways the exact comparison fixes: the query
    // is part of the URL line, header values print as bracketed lists, and a comma follows the
    // last header too. The body is sorted by key, so data comes before ok although ok is listed
    // first here.
    void responseEntryLayout()
    {
        HttpResponse response;
        response.request = loginRequest();
        response.request.queryParameters = {{QStringLiteral("a"), qint64(1)}};
        response.statusCode = 200;
        response.headers = {{QStringLiteral("content-type"), {QStringLiteral("application/json")}},
                            {QStringLiteral("x-multi"), {QStringLiteral("a"), QStringLiteral("b")}},
                            {QStringLiteral("set-cookie"), {QStringLiteral("session=abc")}}};
        response.data = QVariantMap{
            {QStringLiteral("ok"), true},
            {QStringLiteral("data"), QVariantMap{{QStringLiteral("token"), QStringLiteral("t")}}}};
        QCOMPARE(HttpLogInterceptor::responseEntry(response, m_hooks, m_session.get()),
                 QStringLiteral("==================== Response ===========================\n"
                                "- URL: https://bo.example.com/BOAPI/login?a=1\n"
                                "- HEADER:\n"
                                "{\n"
                                "  \"content-type\" : \"[application/json]\",\n"
                                "  \"x-multi\" : \"[a, b]\",\n"
                                "  \"set-cookie\" : \"***\",\n"
                                "}\n"
                                "- STATUS: 200\n"
                                "- BODY:\n"
                                "{\n"
                                "  \"data\" : {\n"
                                "    \"token\" : \"***\"\n"
                                "   },\n"
                                "  \"ok\" : \"true\"\n"
                                "}\n"
                                "==================== End of Response ===================="));
    }

    void errorEntryWithoutResponse()
    {
        // The empty last member means that no response arrived, as with a timeout. The header
        // section then reads null, and the failure's own message is written as ERROR_MSG.
        HttpException failure{
            HttpExceptionType::connectionTimeout, QStringLiteral("timed out"), loginRequest(), {}};
        QCOMPARE(HttpLogInterceptor::errorEntry(failure, m_hooks, m_session.get()),
                 QStringLiteral("==================== Response =================================\n"
                                "- URL: https://bo.example.com/BOAPI/login\n"
                                "- METHOD: POST\n"
                                "- HEADER:\n"
                                "null\n"
                                "- BODY_REQ:\n"
                                "{\n"
                                "  \"login\" : \"9001\",\n"
                                "  \"password\" : \"***\"\n"
                                "}\n"
                                "- ERROR_TYPE: connectionTimeout\n"
                                "- ERROR_MSG: timed out\n"
                                "==================== End of Error Response ===================="));
    }

    // With a response at hand its headers are shown and its body is written as ERROR_RSP; that
    // takes the place of ERROR_MSG, so the text "status 500" is not logged as a message. Only
    // fragments are compared, not the whole entry.
    void errorEntryWithResponse()
    {
        HttpResponse reply;
        reply.statusCode = 500;
        reply.headers = {{QStringLiteral("content-type"), {QStringLiteral("application/json")}}};
        reply.data = QVariantMap{{QStringLiteral("message"), QStringLiteral("boom")}};
        HttpRequest request = loginRequest();
        // A request without a body leaves out the BODY_REQ section altogether instead of printing
        // an empty one.
        request.body = QVariant();
        HttpException failure{HttpExceptionType::badResponse, QStringLiteral("status 500"), request, reply};
        const QString entry = HttpLogInterceptor::errorEntry(failure, m_hooks, m_session.get());
        QVERIFY(entry.contains(QStringLiteral("- HEADER:\n{\n  \"content-type\" : ")));
        QVERIFY(!entry.contains(QStringLiteral("- BODY_REQ:")));
        QVERIFY(entry.contains(
            QStringLiteral("- ERROR_TYPE: badResponse\n- ERROR_RSP:\n{\n  \"message\" : \"boom\"\n}")));
        QVERIFY(!entry.contains(QStringLiteral("ERROR_MSG")));
    }

    void textBodiesAreMasked()
    {
        // JSON sent as text, and JSON inside a text member, are read and masked.
        const QString body =
            QStringLiteral("{\"MT\":\"SignedReq\",\"signerId\":\"9001\",\"rawReq\":\"{\\\"MT\\\":"
                           "\\\"Login\\\",\\\"Pwd\\\":\\\"pw-2\\\"}\",\"signature\":\"c2ln\"}");
        // The password sits two levels deep, in JSON that is itself the text of rawReq, so masking
        // only the outer members would leave pw-2 in the log. The signature is masked by its name,
        // and MT must stay readable.
        const QString shown = HttpLogInterceptor::parseDynamic(body, m_hooks, m_session.get());
        QVERIFY(!shown.contains(QStringLiteral("pw-2")));
        QVERIFY(!shown.contains(QStringLiteral("c2ln")));
        QVERIFY(shown.contains(QStringLiteral("\"MT\" : \"SignedReq\"")));
        // Either form of quoting passes: the inner JSON may be shown with its quotes escaped or
        // plain, as long as Pwd is kept and its value replaced.
        QVERIFY(shown.contains(QStringLiteral("\\\"Pwd\\\":\\\"***\\\"")) ||
                shown.contains(QStringLiteral("\"Pwd\":\"***\"")));

        // Maps inside a list must be masked as well.
        const QVariantList list{QVariantMap{{QStringLiteral("Tok"), QStringLiteral("abc-tok")}}};
        QVERIFY(!HttpLogInterceptor::parseDynamic(list, m_hooks, m_session.get())
                     .contains(QStringLiteral("abc-tok")));
        // A null value gives an empty string, and text that isn't JSON comes back unchanged.
        QCOMPARE(HttpLogInterceptor::parseDynamic(QVariant(), m_hooks, m_session.get()), QString());
        QCOMPARE(HttpLogInterceptor::parseDynamic(QStringLiteral("plain text"), m_hooks, m_session.get()),
                 QStringLiteral("plain text"));
    }

    // Masking here goes by value: the text has no JSON members to judge by, so the login, password
    // and hash from the hooks and the token from the session must be found inside a plain
    // sentence.
    void loginAndTokensAreReplacedEverywhere()
    {
        m_session->userInfo().token = QStringLiteral("trade-tok-5");
        // The credentials come through a callback that returns an optional; cleanup() drops it
        // again with the rest of the hooks.
        m_hooks.loginCredentials = []() {
            return std::optional<HttpHooks::LoginCredentials>(
                {QStringLiteral("77001"), QStringLiteral("secret-pw"), QStringLiteral("a1b2c3")});
        };
        QCOMPARE(HttpLogInterceptor::getProtectedLog(
                     QStringLiteral("user 77001 pw secret-pw hash a1b2c3 token trade-tok-5"), m_hooks,
                     m_session.get()),
                 QStringLiteral("user *** pw *** hash *** token ***"));
        QCOMPARE(HttpLogInterceptor::getProtectedLog(QString(), m_hooks, m_session.get()), QString());
        // The tokens are those of the writing client's signed-in state: a
        // client without one still masks the login.
        QCOMPARE(HttpLogInterceptor::getProtectedLog(QStringLiteral("user 77001 token trade-tok-5"), m_hooks,
                                                     nullptr),
                 QStringLiteral("user *** token trade-tok-5"));
    }

    // onBlackList() is given the finished entry, not the request, so it has to recognise the Echo
    // message in the formatted text. A change to the entry layout can therefore affect which
    // entries are left out.
    void echoIsLeftOut()
    {
        HttpRequest request = loginRequest();
        request.body = QStringLiteral("{\"MT\":\"Echo\",\"Tok\":\"x\"}");
        QVERIFY(HttpLogInterceptor::onBlackList(
            HttpLogInterceptor::requestEntry(request, m_hooks, m_session.get())));
        // The counter-check: an ordinary login entry must not be taken for an echo.
        QVERIFY(!HttpLogInterceptor::onBlackList(
            HttpLogInterceptor::requestEntry(loginRequest(), m_hooks, m_session.get())));
    }

private:
    // The hooks of the client whose traffic is written.
    HttpHooks m_hooks;
    // The signed-in state whose tokens the log masks, fresh for each case,
    // and the (unopened) store it is made with.
    std::unique_ptr<SpUtils> m_store;
    // Declared after the store, so it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<Session> m_session;
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestHttpLogInterceptor)
#include "tst_http_log_interceptor.moc"
