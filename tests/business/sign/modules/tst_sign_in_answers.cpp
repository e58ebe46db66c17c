// The back-office answers the last login steps read, each against the
// simulated back office over TLS with the answer under test in place of the
// broker's own: the live-or-demo query, the second-factor state and the PIN
// code request, with what the trader sees of each failure.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/sign/sign_in_view_model.h"
#include "core/languages/message_utils.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "support/fake_key_backend.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using Status = MasterKeyBackend::Status;

namespace {

// A back-office answer: code, message and data (a JSON value; "" for null).
struct BoAnswer
{
    int code = 0;
    QString message;
    QJsonValue data;
};

QJsonValue jsonValue(const QByteArray &text)
{
    if (text.isEmpty()) {
        return QJsonValue(QJsonValue::Null);
    }
    // Wrapped, so that plain values (false, "1") parse as well.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]");
    return document.array().first();
}

// "=text" is the literal text, "~text" a text that contains it, anything else a text key.
void verifyText(const QString &actual, const QString &expected)
{
    if (expected.startsWith(u'=')) {
        QCOMPARE(actual, expected.mid(1));
    } else if (expected.startsWith(u'~')) {
        QVERIFY2(actual.contains(expected.mid(1)), qPrintable(actual));
    } else {
        QCOMPARE(actual, Message::text(expected));
    }
}

} // namespace

class TestSignInAnswers : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;
    // The run's certificate memory: none held, so the sign-in signs nothing.
    PFXFileViewModel m_certificates;
    // The trading server's events the view model is handed, across the test
    // functions: emptied after each.
    BusinessEventBus m_events;

    std::unique_ptr<SimBroker> m_sim;
    QStringList m_simLog;
    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store of one test function and the signed-in state kept
    // in it; what reads them is made after them and freed before them.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    // Made fresh for each test: no reused connections.
    std::unique_ptr<HttpUtils> m_http;
    std::unique_ptr<SignInHelper> m_backOffice;
    std::unique_ptr<SignInViewModel> m_vm;

    // The back office answers `path` with `answer` from now on.
    void answer(const QString &method, const QString &path, const BoAnswer &answer)
    {
        m_sim->backOffice().addRoute(method, path, false, [answer](const SimBackOffice::Call &) {
            return SimBackOffice::Answer{answer.code, answer.message, answer.data};
        });
    }

    int simLines(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_simLog) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_business = std::make_unique<BusinessManager>();
        m_env = std::make_unique<IsolatedTestEnvironment>();
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
        m_http = std::make_unique<HttpUtils>(*m_session);
        // A broker of its own per test: the answers under test replace its routes.
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        m_simLog.clear();
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        m_session->userInfo().wlHost = m_sim->host();
        m_backOffice = std::make_unique<SignInHelper>();
        m_vm = std::make_unique<SignInViewModel>(*m_business, m_events, *m_http, *m_backOffice, m_configs,
                                                 *m_session, *m_store, m_certificates, nullptr, nullptr,
                                                 nullptr);
        m_vm->signInForm()->account = QStringLiteral("10001");
        m_vm->signInForm()->password = QStringLiteral("SimDemo#1");
        m_vm->signInForm()->host = m_sim->host();
        m_vm->startLoginProcess();
    }

    void cleanup()
    {
        m_vm->cancelRequest();
        m_vm.reset();
        m_sim.reset();
        m_business->clear();
        SignInViewModel::resetForTest();
        m_events.resetForTest();
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        m_backOffice.reset();
        m_http.reset();
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
        m_env.reset();
    }

    // ---- live or demo ----------------------------------------------------------------

    void hostType_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("httpStatus"); // not 0: the answer is this bare HTTP status
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<bool>("fixLtr");
        QTest::addColumn<QString>("shown");
        QTest::addRow("demo") << 0 << "success" << QByteArray("false") << 0 << true << false << false
                              << "=success";
        QTest::addRow("live") << 0 << "success" << QByteArray("true") << 0 << true << true << false
                              << "=success";
        QTest::addRow("live as the text 1")
            << 0 << "success" << QByteArray("\"1\"") << 0 << true << true << false << "=success";
        QTest::addRow("null data") << 0 << "success" << QByteArray() << 0 << false << false << false
                                   << "request_error_data";
        // The HTTP layer puts the translated text of the code in place of the message.
        QTest::addRow("refused, left to right")
            << 7 << "Not allowed" << QByteArray() << 0 << false << false << true << "~7";
        QTest::addRow("bad HTTP answer names the host")
            << 0 << "" << QByteArray() << 502 << false << false << false << "~localhost";
    }

    void hostType()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QByteArray, data);
        QFETCH(int, httpStatus);
        QFETCH(bool, success);
        QFETCH(bool, isLive);
        QFETCH(bool, fixLtr);
        QFETCH(QString, shown);
        const QString path = QStringLiteral("/v1/demousers/islive");
        answer(QStringLiteral("GET"), path, {code, message, jsonValue(data)});
        if (httpStatus != 0) {
            m_sim->faults().answerHttpStatus(QStringLiteral("bo"), path, httpStatus);
        }
        const SignInHostType result = QCoro::waitFor(m_vm->getHostType());
        QCOMPARE(result.success, success);
        QCOMPARE(result.isLive, isLive);
        QCOMPARE(result.fixLtr, fixLtr);
        verifyText(result.message, shown);
    }

    // ---- second factor ------------------------------------------------------------------

    void secondFactorState_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("state");
        QTest::addRow("enabled") << 0 << QByteArray(R"({"Enabled":"true"})") << 0 << 1;
        QTest::addRow("not enabled") << 0 << QByteArray(R"({"Enabled":"false"})") << 0 << 0;
        QTest::addRow("empty data keeps the factor") << 0 << QByteArray("{}") << 0 << 1;
        QTest::addRow("null data keeps the factor") << 0 << QByteArray() << 0 << 1;
        QTest::addRow("refusal keeps the factor") << 3 << QByteArray(R"({"Enabled":"false"})") << 0 << 1;
        // Not answered: the sign-in stops rather than skip a check it could not make.
        QTest::addRow("transport failure stops") << 0 << QByteArray() << 500 << -1;
    }

    void secondFactorState()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(int, httpStatus);
        QFETCH(int, state);
        const QString path = QStringLiteral("/v1/2FA/Enable2FA");
        answer(QStringLiteral("GET"), path, {code, QStringLiteral("m"), jsonValue(data)});
        if (httpStatus != 0) {
            m_sim->faults().answerHttpStatus(QStringLiteral("bo"), path, httpStatus);
        }
        QCOMPARE(QCoro::waitFor(m_vm->getEnable2FA(false)), state);
        // Only a stop says why.
        QCOMPARE(m_vm->errorShown(), state == -1);
        QCOMPARE(m_vm->interrupted(), state == -1);
        if (state != -1) {
            // The swing of 0.4, rounded to 2 decimals.
            QVERIFY2(m_vm->progress() >= 0.35 && m_vm->progress() <= 0.45,
                     qPrintable(QString::number(m_vm->progress())));
            QVERIFY(m_vm->watchdogRunning());
        }
    }

    // Cancel while the query waits: -1, the watchdog stopped, the error line untouched.
    void secondFactorQueryCancelled()
    {
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/v1/2FA/Enable2FA"), 3000, 1);
        int state = 0;
        bool answered = false;
        auto query = [&]() -> QCoro::Task<> {
            state = co_await m_vm->getEnable2FA(false);
            answered = true;
        };
        QCoro::Task<> running = query();
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("BO /v1/2FA/Enable2FA delayed")), 1, 10000);
        m_vm->cancelRequest();
        QTRY_VERIFY(answered);
        QCOMPARE(state, -1);
        QVERIFY(!m_vm->watchdogRunning());
        QVERIFY(!m_vm->errorShown());
        QCOMPARE(m_vm->progress(), 0.0);
    }

    // ---- PIN code ----------------------------------------------------------------------------

    void pinCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("leftToRight");
        QTest::addRow("sent") << 0 << "success" << QByteArray(R"({"EmailError":"","SmsError":""})") << true
                              << "" << false;
        QTest::addRow("\"null\" texts count as no error")
            << 0 << "success" << QByteArray(R"({"EmailError":"null","SmsError":null})") << true << ""
            << false;
        QTest::addRow("SMS failed") << 0 << "success"
                                    << QByteArray(R"({"EmailError":"","SmsError":"SMS gateway down"})")
                                    << false << "=SMS gateway down" << true;
        QTest::addRow("mail failure comes first")
            << 0 << "success" << QByteArray(R"({"EmailError":"Mail down","SmsError":"SMS down"})") << false
            << "=Mail down" << true;
        QTest::addRow("refused") << 7 << "Too many codes" << QByteArray() << false << "~7" << true;
        QTest::addRow("empty data") << 0 << "success" << QByteArray("{}") << false << "request_error_data"
                                    << false;
    }

    void pinCode()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QByteArray, data);
        QFETCH(bool, sent);
        QFETCH(QString, shown);
        QFETCH(bool, leftToRight);
        answer(QStringLiteral("POST"), QStringLiteral("/v1/2FA/SendPinCode2"),
               {code, message, jsonValue(data)});
        int onSent = 0;
        QCoro::waitFor(m_vm->sendPinCode2([&] { ++onSent; }, false));
        QCOMPARE(onSent, sent ? 1 : 0);
        // The code page has no time limit, and a failure ends the sign-in: no watchdog either way.
        QVERIFY(!m_vm->watchdogRunning());
        QCOMPARE(m_vm->errorShown(), !sent);
        if (!sent) {
            verifyText(m_vm->errorMessage().message, shown);
            QCOMPARE(m_vm->errorMessage().direction,
                     leftToRight ? std::optional(Qt::LeftToRight) : std::nullopt);
            QVERIFY(!m_vm->isLoggingIn());
        }
    }

    // The code goes to the back office of the form host, for the form account and password.
    // The program ends while back-office logins still wait: each is cancelled
    // and its task runs to its end instead of holding the password for good,
    // also a login whose handle another one replaced meanwhile.
    void backOfficeLoginsUnderWayEndAtShutDown()
    {
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/login"), 600000, 2);
        UserInfo &user = m_session->userInfo();
        user.hostUrl = m_sim->host();
        user.defaultAccount = QStringLiteral("10001");
        user.boSignedIn.reset();
        m_vm->asyncSignInBO(nullptr);
        bool otherEnded = false;
        auto other = [](SignInHelper &backOffice, HttpUtils &http, bool *ended,
                        QString host) -> QCoro::Task<> {
            const SignInBOResult result =
                co_await backOffice.signInToBO(http, QStringLiteral("10001"), nullptr, host,
                                               QStringLiteral("SimDemo#1"), CancelToken::create());
            *ended = !result.value;
        };
        QCoro::Task<> running = other(*m_backOffice, *m_http, &otherEnded, m_sim->host());
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("BO /login delayed")), 2, 10000);
        QVERIFY(!user.boSignedIn.has_value());

        m_backOffice->shutDown();
        QTRY_VERIFY(otherEnded);
        QTRY_VERIFY(user.boSignedIn.has_value());
        QCOMPARE(*user.boSignedIn, false);
        QVERIFY(user.boToken.isEmpty());
    }

    void pinCodeRequestCarriesTheForm()
    {
        QJsonObject seen;
        m_sim->backOffice().addRoute(QStringLiteral("POST"), QStringLiteral("/v1/2FA/SendPinCode2"), false,
                                     [&seen](const SimBackOffice::Call &call) {
                                         seen = call.body;
                                         return SimBackOffice::Answer{
                                             0, QStringLiteral("success"),
                                             QJsonObject{{QStringLiteral("EmailError"), QString()},
                                                         {QStringLiteral("SmsError"), QString()}}};
                                     });
        m_vm->signInForm()->password = QStringLiteral("pa\"ss\\word");
        QCoro::waitFor(m_vm->sendPinCode2({}, false));
        QCOMPARE(seen.value(QLatin1String("Account")).toString(), QStringLiteral("10001"));
        QCOMPARE(seen.value(QLatin1String("PwdHash")).toString(), QStringLiteral("pa\"ss\\word"));
    }
};

QTEST_MAIN(TestSignInAnswers)
#include "tst_sign_in_answers.moc"
