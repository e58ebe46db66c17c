// Whole sign-ins against the simulated broker over TLS, driven the way the
// sign-in page drives them (a fake page with the page's Sign In, Cancel and
// retry, and a fake second-factor code page): the new process with the
// back-office login in the background, the old process on the own server,
// an MT gateway without a back-office login, the second factor, a refused
// password, the watchdog, Cancel followed by a new attempt, and a
// certificate sign-in; with the remembered lists after each.
#include "../pfx/pfx_fixture.h"
#include "../sign_sim_fixture.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/shell/global_data_manager.h"
#include "business/sign/sign_in_page_steps.h"
#include "business/sign/sign_in_presenter.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/sign_in_registration.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/app/app_state_reset.h"
#include "support/fake_key_backend.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/communication/ws_channel.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

using Status = MasterKeyBackend::Status;
using LoginPairs = QList<std::pair<QString, QString>>;

namespace {

const QString kPassword = SignSimFixture::kPassword;
const QString kTwoFactorAccount = SignSimFixture::kTwoFactorAccount;
const QString kCertificateAccount = SignSimFixture::kCertificateAccount;
const QByteArray kCertPassword = SignSimFixture::kCertPassword;
const QString kReadOnlyMtAccount = QStringLiteral("50002");
const QString kLessAckAccount = QStringLiteral("10005");

// The sign-in page as far as the sign-in needs it: its Sign In action,
// Cancel, the retry event, and the two page changes.
class FakePage final : public QObject, public SignInPageHost
{
public:
    FakePage(BusinessManager &business, EventBus &events, HttpUtils &http, SignInHelper &backOffice,
             NetWorkUtils &network, AppConfigs &configs, Session &session, PFXFileViewModel &certificates,
             const std::shared_ptr<SignInPresenter> &presenter)
        : events(events)
        , session(session)
        , certificates(certificates)
        , vm(std::make_shared<SignInViewModel>(business, events, http, backOffice, configs, session,
                                               session.preferencesStore(), certificates, &network, nullptr,
                                               presenter))
    {
        steps = std::make_shared<SignInPageSteps>(vm.get(), this, configs, session, presenter);
        vm->setSignInForm(form);
        events.on<QString>(QStringLiteral("FakePage"), this, [this](const QString &event) {
            if (event == BusinessEventText::kToLoginOnLoginPage) {
                ++retries;
                form->host = this->session.userInfo().wlHost;
                login();
            }
        });
    }
    ~FakePage() override
    {
        events.off(QStringLiteral("FakePage"));
        vm->clearAndClean();
    }

    void fill(const QString &account, const QString &password, const QString &host)
    {
        form->account = account;
        form->password = password;
        form->host = host;
        session.userInfo().wlHost = host;
    }

    // Sign In: the input check, the certificate password, the fastest access
    // server, then the sequence.
    bool login()
    {
        vm->setLoadingVisible(true);
        const QString selected = session.userInfo().wlHost;
        if (!vm->checkLoginInput(selected)) {
            vm->setIsLoggingIn(false);
            return false;
        }
        const QString account = form->account.value_or(QString());
        if (certificates.hasPfxData(account, selected) &&
            (certificates.getPFXFilePwd(account, selected).isEmpty() ||
             !QCoro::waitFor(certificates.verifyPassword(account, selected)))) {
            vm->setIsLoggingIn(false);
            return false;
        }
        const QString lowest = session.lowestHost(selected);
        if (!lowest.isEmpty()) {
            form->host = lowest;
        }
        vm->startLoginProcess();
        vm->signInKorrin(steps, false);
        return true;
    }

    void cancel()
    {
        vm->setLoadingVisible(false);
        vm->setIsLoggingIn(false);
        vm->cancelRequest();
        Q_EMIT vm->updated();
    }

    void pushCodePage(std::function<void(bool)> onResult) override
    {
        ++codePages;
        codePageResult = std::move(onResult);
    }
    void replaceWithMainPage() override { ++mainPages; }

    // The trading server's events of the test's context, where the retry
    // comes; they outlive the page.
    EventBus &events;
    // The test's signed-in state, which outlives the page.
    Session &session;
    // The run's certificate memory, which outlives the page.
    PFXFileViewModel &certificates;
    std::shared_ptr<SignIn> form = std::make_shared<SignIn>();
    std::shared_ptr<SignInViewModel> vm;
    std::shared_ptr<SignInPageSteps> steps;
    std::function<void(bool)> codePageResult;
    int codePages = 0;
    int mainPages = 0;
    int retries = 0;
};

// Writes down what the sign-in asks of the views, in order.
class RecordingSignInPresenter final : public SignInPresenter
{
public:
    void setLoadingShown(bool shown) override
    {
        calls << QString::fromLatin1(shown ? "loading on" : "loading off");
    }
    void setRequestErrorToastsShown(bool shown) override
    {
        calls << QString::fromLatin1(shown ? "toasts on" : "toasts off");
    }
    void checkChartServer(const QString &reason) override
    {
        calls << QStringLiteral("chart server: ") + reason;
    }
    void openInBrowser(const QString &url) override { calls << QStringLiteral("browser: ") + url; }

    QStringList calls;
};

// A TLS proxy in front of the broker that passes every HTTPS request on and
// takes a WebSocket opening without ever answering it: only the trading
// connection stalls.
class WebSocketStallingProxy : public QTcpServer
{
public:
    explicit WebSocketStallingProxy(quint16 target)
        : m_target(target)
    {
        listen(QHostAddress::LocalHost);
    }
    QString host() const { return QStringLiteral("localhost:%1").arg(serverPort()); }
    int stalledOpenings = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *client = new QSslSocket(this);
        client->setSocketDescriptor(descriptor);
        client->setLocalCertificate(TestCa::instance().serverCertificate());
        client->setPrivateKey(TestCa::instance().serverKey());
        // Held by the connections that use it, so it goes with the last of
        // them, also when the proxy goes first with a stalled opening still open.
        auto head = std::make_shared<QByteArray>();
        connect(client, &QSslSocket::readyRead, this, [this, client, head] {
            if (client->property("decided").toBool()) {
                return;
            }
            *head += client->readAll();
            if (!head->contains("\r\n\r\n")) {
                return;
            }
            client->setProperty("decided", true);
            if (head->toLower().contains("upgrade: websocket")) {
                ++stalledOpenings;
                connect(client, &QSslSocket::readyRead, client, [client] { client->readAll(); });
                return;
            }
            auto *broker = new QSslSocket(client);
            // What comes before the broker's session is up waits behind the head, in order.
            connect(broker, &QSslSocket::encrypted, client,
                    [broker, head] { broker->write(std::exchange(*head, {})); });
            connect(broker, &QSslSocket::readyRead, client,
                    [broker, client] { client->write(broker->readAll()); });
            connect(client, &QSslSocket::readyRead, broker, [broker, client, head] {
                if (broker->isEncrypted()) {
                    broker->write(client->readAll());
                } else {
                    *head += client->readAll();
                }
            });
            connect(broker, &QSslSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            connect(client, &QSslSocket::disconnected, client, &QObject::deleteLater);
            broker->connectToHostEncrypted(QStringLiteral("localhost"), m_target);
        });
        client->startServerEncryption();
    }

private:
    quint16 m_target;
};

// A TLS proxy in front of the broker that passes everything on, but hands
// the answer to the REST login to the client one byte at a time, a byte every
// few milliseconds of real time: the answer keeps coming and never ends in time.
class LoginTricklingProxy : public QTcpServer
{
public:
    explicit LoginTricklingProxy(quint16 target)
        : m_target(target)
    {
        listen(QHostAddress::LocalHost);
    }
    QString host() const { return QStringLiteral("localhost:%1").arg(serverPort()); }
    int trickledBytes = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *client = new QSslSocket(this);
        client->setSocketDescriptor(descriptor);
        client->setLocalCertificate(TestCa::instance().serverCertificate());
        client->setPrivateKey(TestCa::instance().serverKey());
        auto request = std::make_shared<QByteArray>();
        connect(client, &QSslSocket::readyRead, this, [this, client, request] {
            if (client->property("decided").toBool()) {
                return;
            }
            *request += client->readAll();
            const qsizetype headEnd = request->indexOf("\r\n\r\n");
            if (headEnd < 0) {
                return;
            }
            const QByteArray head = request->left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\n', at) - at - 15).trimmed().toLongLong();
            if (request->size() < headEnd + 4 + length) {
                return;
            }
            client->setProperty("decided", true);
            const bool login = request->mid(headEnd + 4).contains("\"Login\"");
            auto *broker = new QSslSocket(client);
            connect(broker, &QSslSocket::encrypted, client,
                    [broker, request] { broker->write(std::exchange(*request, {})); });
            if (login) {
                auto pending = std::make_shared<QByteArray>();
                auto headSent = std::make_shared<bool>(false);
                auto *timer = new QTimer(client);
                connect(timer, &QTimer::timeout, client, [this, client, pending, headSent] {
                    // The head at once, so that the client reads the body as it comes.
                    const qsizetype headEnd = pending->indexOf("\r\n\r\n");
                    if (!*headSent && headEnd >= 0) {
                        client->write(pending->left(headEnd + 4));
                        pending->remove(0, headEnd + 4);
                        *headSent = true;
                    } else if (*headSent && !pending->isEmpty()) {
                        client->write(pending->left(1));
                        pending->remove(0, 1);
                        ++trickledBytes;
                    }
                });
                timer->start(20);
                connect(broker, &QSslSocket::readyRead, client,
                        [broker, pending] { *pending += broker->readAll(); });
            } else {
                connect(broker, &QSslSocket::readyRead, client,
                        [broker, client] { client->write(broker->readAll()); });
                connect(broker, &QSslSocket::disconnected, client,
                        [client] { client->disconnectFromHost(); });
            }
            connect(client, &QSslSocket::readyRead, broker, [broker, client, request] {
                if (broker->isEncrypted()) {
                    broker->write(client->readAll());
                } else {
                    *request += client->readAll();
                }
            });
            connect(client, &QSslSocket::disconnected, client, &QObject::deleteLater);
            broker->connectToHostEncrypted(QStringLiteral("localhost"), m_target);
        });
        client->startServerEncryption();
    }

private:
    quint16 m_target;
};

} // namespace

class TestSignInSim : public QObject
{
    Q_OBJECT

    SignSimFixture m_sim;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakePage> m_page;

    Session &session() const { return m_sim.session(); }
    UserInfo &user() const { return session().userInfo(); }
    QString host() const { return m_sim.host(); }
    int simLines(const QString &part) const { return m_sim.lines(part); }

    // What every completed sign-in leaves behind.
    void verifySignedIn(const QString &account)
    {
        QCOMPARE(m_page->mainPages, 1);
        QVERIFY(session().signInCompleted);
        QCOMPARE(m_page->vm->progress(), 1.0);
        QCOMPARE(user().hostUrl, host());
        QCOMPARE(user().defaultAccount, account);
        QCOMPARE(user().account, account);
        QVERIFY(!user().accessServers.isEmpty());
        QVERIFY(!m_page->vm->errorShown());
        QVERIFY(!m_page->vm->watchdogRunning());
        QVERIFY(!m_page->vm->dismissTimerRunning());
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->webSocketCount(account), 1, 10000);
        // Remembered: the host first, the login with its password.
        QCOMPARE(m_page->vm->hostNames().value_or(QStringList()).value(0), host());
        QCOMPARE(m_page->vm->getPwdBy(account), std::optional(m_page->form->password.value_or(QString())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        SimAccount readOnlyGateway;
        readOnlyGateway.login = kReadOnlyMtAccount;
        readOnlyGateway.password = kPassword;
        readOnlyGateway.dialect = SimServerDialect::Mt5;
        readOnlyGateway.viewOnly = true;
        SimAccount lessAck;
        lessAck.login = kLessAckAccount;
        lessAck.password = kPassword;
        lessAck.lessAck = true;
        QVERIFY(m_sim.start({readOnlyGateway, lessAck}));
    }

    void cleanupTestCase() { m_sim.stop(); }

    void init()
    {
        m_sim.beginTest();
        m_page = std::make_unique<FakePage>(m_sim.business(), m_sim.events(), m_sim.http(),
                                            m_sim.backOffice(), m_sim.network(), m_sim.configs(),
                                            m_sim.session(), m_sim.certificates(), m_sim.signInPresenter());
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            qInfo() << "progress" << m_page->vm->progress() << "logging in" << m_page->vm->isLoggingIn()
                    << "error" << m_page->vm->errorShown() << m_page->vm->errorMessage().message;
        }
        m_page.reset();
        // A back-office login still running in the background must not reach
        // the broker during the next test.
        m_sim.backOffice().cancelRequest();
        m_sim.endTest();
        m_clock.reset();
    }

    // New process: the login reply brings the user record and the white-label
    // information, the main window opens at once, and the back-office token
    // follows from the login in the background.
    void newProcessWithBackgroundBackOffice()
    {
        int listenerCalls = 0;
        m_sim.backOffice().addEventListener([&] { ++listenerCalls; }, {}, QStringLiteral("test"));
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QVERIFY(session().isNewLoginProcess);
        QVERIFY(!session().isOldLoginProcess(host()));
        verifySignedIn(QStringLiteral("10001"));
        QTRY_VERIFY_WITH_TIMEOUT(!user().boToken.isEmpty(), 10000);
        QCOMPARE(user().boSignedIn, std::optional(true));
        QCOMPARE(listenerCalls, 1);
        QCOMPARE(session().executionMode(), QStringLiteral("position"));
        QVERIFY(!session().loadWLInfo(host()).isEmpty());
        QCOMPARE(simLines(QStringLiteral("BO POST /login -> code 0")), 1);
    }

    // Old process: a host whose reply has no user record is marked old; the
    // white-label settings, the second-factor state and live-or-demo come from
    // the back office, then the trading server, then the back-office login.
    // The next sign-in to that host goes straight to the old route.
    void oldProcessOnTheOwnServer()
    {
        m_sim->scenario().legacyLoginReply = true;
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        verifySignedIn(QStringLiteral("10001"));
        QVERIFY(session().isOldLoginProcess(host()));
        QVERIFY(!user().boToken.isEmpty()); // signed in to the back office before the main window
        QCOMPARE(m_page->form->isLive, std::optional(false));
        for (const char *line :
             {"BO POST /v1/about/getAboutInfo -> code 0", "BO GET /v1/2FA/Enable2FA -> code 0",
              "BO GET /v1/demousers/islive -> code 0", "BO POST /login -> code 0"}) {
            QVERIFY2(simLines(QString::fromLatin1(line)) == 1, line);
        }
        QCOMPARE(simLines(QStringLiteral("REST Login login=10001")), 2);

        // Again: no first login on a host marked old.
        m_sim.clearLog();
        m_page = std::make_unique<FakePage>(m_sim.business(), m_sim.events(), m_sim.http(),
                                            m_sim.backOffice(), m_sim.network(), m_sim.configs(),
                                            m_sim.session(), m_sim.certificates(), m_sim.signInPresenter());
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QCOMPARE(simLines(QStringLiteral("REST Login login=10001")), 1);
        QCOMPARE(*m_page->vm->hostNames(), QStringList({host()}));
    }

    // MT5 gateway: the white-label settings switch the client to the gateway's
    // dialect (keeping the token), and no back-office login is made.
    void mtGatewayWithoutBackOffice()
    {
        m_page->fill(QStringLiteral("50001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        verifySignedIn(QStringLiteral("50001"));
        QCOMPARE(m_sim.configs().serverVersion, 5);
        QCOMPARE(m_sim.business().client()->basicBiz()->mtVer, 5);
        QCOMPARE(session().executionMode(), QStringLiteral("ticket"));
        QVERIFY(!session().isViewOnly());
        QVERIFY(user().boToken.isEmpty());
        QCOMPARE(simLines(QStringLiteral("BO POST /login")), 0);
        QCOMPARE(simLines(QStringLiteral("REST Login login=50001")), 1);
    }

    // Second factor: the PIN is sent, the code page opens without the loading
    // panel, a wrong code is refused, the right one is checked for this
    // sign-in's account and host, and only then does the server hand out its
    // session and back-office token.
    void secondFactorWithPin()
    {
        // An earlier completed sign-in elsewhere must not receive the check.
        user().hostUrl = QStringLiteral("localhost:1");
        user().defaultAccount = QStringLiteral("99999");
        m_page->fill(kTwoFactorAccount, kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->codePages, 1, 15000);
        QVERIFY(!m_page->vm->isLoggingIn());
        QVERIFY(!m_page->vm->watchdogRunning()); // the code page has no time limit
        QCOMPARE(simLines(QStringLiteral("BO POST /v1/2FA/SendPinCode2 -> code 0")), 1);
        const QString pin = m_sim->backOffice().lastPinCode(kTwoFactorAccount);
        QVERIFY(!pin.isEmpty());

        // Nothing for the account before the code is confirmed.
        const SignInBOResult early = QCoro::waitFor(
            m_sim.backOffice().signInToBO(m_sim.http(), kTwoFactorAccount, nullptr, host(), kPassword));
        QVERIFY(!early.value);

        const SignInCodeCheck wrong = QCoro::waitFor(m_page->vm->checkPinCode(QStringLiteral("x") + pin));
        QVERIFY(!wrong.accepted);
        QCOMPARE(wrong.toast, Message::text(QStringLiteral("sign_up_account_ver_failed")));
        const SignInCodeCheck right = QCoro::waitFor(m_page->vm->checkPinCode(pin));
        QVERIFY(right.accepted);
        QCOMPARE(m_page->mainPages, 0);
        m_page->codePageResult(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        verifySignedIn(kTwoFactorAccount);
        QTRY_VERIFY_WITH_TIMEOUT(!user().boToken.isEmpty(), 10000);
    }

    void codePageLeftWithoutCode()
    {
        m_page->fill(kTwoFactorAccount, kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->codePages, 1, 15000);
        m_page->codePageResult(false);
        // Leaving the code page starts nothing, now or queued.
        QCoreApplication::processEvents();
        QCOMPARE(m_page->mainPages, 0);
        QCOMPARE(m_sim->webSocketCount(kTwoFactorAccount), 0);
    }

    // The back office cannot say whether a second factor is needed: the
    // sign-in stops with the reason instead of going on without it.
    void secondFactorStateUnknown()
    {
        m_sim->scenario().legacyLoginReply = true;
        m_sim->faults().answerHttpStatus(QStringLiteral("bo"), QStringLiteral("/v1/2FA/Enable2FA"), 500);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_VERIFY_WITH_TIMEOUT(m_page->vm->errorShown(), 15000);
        // The HTTP layer's text of the failure, naming the host.
        QVERIFY(m_page->vm->errorMessage().message.contains(QStringLiteral("localhost")));
        QVERIFY(m_page->vm->interrupted());
        QVERIFY(!m_page->vm->isLoggingIn());
        QVERIFY(!m_sim.business().client());
        // A request that went out anyway would reach the broker by now.
        letAnswersArrive();
        QCOMPARE(simLines(QStringLiteral("/v1/demousers/islive")), 0);
        QCOMPARE(m_page->codePages, 0);
        QCOMPARE(m_page->mainPages, 0);
    }

    void refusedPassword()
    {
        m_page->fill(QStringLiteral("10001"), QStringLiteral("wrong"), host());
        QVERIFY(m_page->login());
        QTRY_VERIFY_WITH_TIMEOUT(m_page->vm->errorShown(), 15000);
        QVERIFY(!m_page->vm->errorMessage().message.isEmpty());
        QVERIFY(!m_page->vm->isLoggingIn());
        QVERIFY(!m_page->vm->watchdogRunning());
        QVERIFY(!m_page->vm->loginReply());
        QCOMPARE(m_page->mainPages, 0);
        QVERIFY(!session().signInCompleted);
        // Nothing remembered from a failed sign-in.
        QVERIFY(m_page->vm->hostNames().value_or(QStringList()).isEmpty());
        QVERIFY(m_page->vm->savedLogins().isEmpty());
        QVERIFY(user().defaultAccount.isEmpty());
    }

    // The watchdog fires 40 s after the start while the sequence still waits:
    // the sign-in stops as by Cancel, later answers change nothing, and from
    // then on every sign-in of the run gets 60 s.
    void watchdogTimeOut()
    {
        // Only this test stops the clock: elsewhere the completion's waits run in real time.
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        m_sim->scenario().legacyLoginReply = true;
        m_sim->faults().delay(QStringLiteral("rest"), QStringLiteral("Login"), 300, 1);
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/v1/demousers/islive"), 60000, 1);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        // Time passes on the trading server (below every request's own time-out)...
        m_clock->advance(12000);
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("BO /v1/demousers/islive delayed")), 1, 15000);
        QVERIFY(m_page->vm->isLoggingIn());
        // ... and in the back office, until 40 s are over.
        m_clock->advance(27999);
        QVERIFY(m_page->vm->watchdogRunning());
        m_clock->advance(1);
        QTRY_VERIFY(m_page->vm->interrupted());
        QCOMPARE(m_page->vm->progress(), 0.0);
        QVERIFY(m_page->vm->cancelToken()->isCancelled());
        QVERIFY(!m_sim.business().client());
        QVERIFY(!m_page->vm->errorShown());
        QCOMPARE(SignInViewModel::watchdogSeconds(), 60);
        QTRY_VERIFY(!m_page->vm->isLoggingIn());
        QCOMPARE(m_page->mainPages, 0);

        // The next sign-in of the run has 60 s. (The new process: its reply
        // tells the execution mode, so the completion need not wait.)
        m_sim->faults().clear();
        m_sim->scenario().legacyLoginReply = false;
        session().saveIsOldLoginProcess(host(), false);
        QVERIFY(m_page->login());
        QVERIFY(!m_page->vm->interrupted());
        QVERIFY(m_page->vm->watchdogRunning());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        verifySignedIn(QStringLiteral("10001"));
    }

    // The REST login answers but the trading connection never opens: after
    // its deadline the sign-in ends with the error line, and the client of
    // the attempt (its session token, its requests) is dropped.
    void stalledTradingConnectionEndsWithTheErrorLine()
    {
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        WebSocketStallingProxy proxy(m_sim->port());
        m_page->fill(QStringLiteral("10001"), kPassword, proxy.host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(proxy.stalledOpenings, 1, 15000);
        QCOMPARE(simLines(QStringLiteral("REST Login login=10001")), 1);
        QVERIFY(m_page->vm->isLoggingIn());
        m_clock->advance(WsChannel::kOpenDeadlineMs - 1);
        QVERIFY(!m_page->vm->errorShown());
        m_clock->advance(1);
        QTRY_VERIFY(m_page->vm->errorShown());
        QCOMPARE(m_page->vm->errorMessage().message,
                 Message::text(QStringLiteral("sign_trade_server_timeout")));
        QVERIFY(!m_page->vm->isLoggingIn());
        QVERIFY(!m_page->vm->watchdogRunning());
        QVERIFY(!m_sim.business().client());
        QCOMPARE(m_page->mainPages, 0);
        QVERIFY(!session().signInCompleted);
        QCOMPARE(proxy.stalledOpenings, 1);
    }

    // The REST login's answer comes a byte at a time: the request ends at its
    // one deadline, long before the watchdog, and the sign-in ends with the
    // translated time-out line instead of coming back without a word.
    void trickledLoginAnswerEndsWithTheTimeOutLine()
    {
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        LoginTricklingProxy proxy(m_sim->port());
        m_page->fill(QStringLiteral("10001"), kPassword, proxy.host());
        QVERIFY(m_page->login());
        QTRY_VERIFY_WITH_TIMEOUT(proxy.trickledBytes > 0, 15000);
        QVERIFY(m_page->vm->isLoggingIn());
        // The bytes keep coming all along.
        for (int step = 0; step < 3; ++step) {
            const int before = proxy.trickledBytes;
            QTRY_VERIFY(proxy.trickledBytes >= before + 3);
            m_clock->advance(step < 2 ? 10000 : 9999);
            QCoreApplication::processEvents();
            QVERIFY(!m_page->vm->errorShown());
        }
        const int before = proxy.trickledBytes;
        QTRY_VERIFY(proxy.trickledBytes >= before + 3);
        m_clock->advance(1);
        QTRY_VERIFY(m_page->vm->errorShown());
        QCOMPARE(m_page->vm->errorMessage().message,
                 Message::text(QStringLiteral("request_receive_timeout")));
        QVERIFY(!m_page->vm->interrupted());
        QTRY_VERIFY(!m_page->vm->isLoggingIn());
        QCOMPARE(m_page->mainPages, 0);
        QVERIFY(!session().signInCompleted);
    }

    // Cancel during the first login, then a new attempt at once: whatever the
    // cancelled attempt still hears never touches the new one.
    void cancelThenNewAttempt()
    {
        m_sim->faults().delay(QStringLiteral("rest"), QStringLiteral("Login"), 400, 1);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("REST Login delayed")), 1, 10000);
        m_page->cancel();
        QVERIFY(!m_page->vm->isLoggingIn());
        QCOMPARE(m_page->form->host, std::optional(host()));
        QVERIFY(m_page->login());
        QVERIFY(m_page->vm->isLoggingIn());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        // The delayed answer of the first attempt has come and gone.
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("a delayed answer goes out")), 1, 5000);
        letAnswersArrive();
        QCOMPARE(m_page->mainPages, 1);
        QVERIFY(m_sim.business().client());
        verifySignedIn(QStringLiteral("10001"));
    }

    // A retry event while a sign-in runs starts a new attempt; the new one
    // keeps its logging-in flag and its client.
    void newAttemptWhileOneRuns()
    {
        m_sim->scenario().legacyLoginReply = true;
        session().saveIsOldLoginProcess(host(), true);
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/v1/demousers/islive"), 800, 1);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("BO /v1/demousers/islive delayed")), 1, 15000);
        QVERIFY(m_page->login());
        QVERIFY(m_page->vm->isLoggingIn());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        // The delayed answer of the first attempt has come and gone.
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("a delayed answer goes out")), 1, 5000);
        letAnswersArrive();
        QCOMPARE(m_page->mainPages, 1);
        QVERIFY(m_sim.business().client());
        QVERIFY(!m_page->vm->errorShown());
    }

    // Certificate: the trading-server login is signed and its token comes back
    // encrypted to the certificate; the back-office login is signed too.
    void certificateSignIn()
    {
        const PfxFixture::Made made = PfxFixture::make(PfxFixture::KeyKind::rsa, kCertPassword);
        m_sim.certificates().setPFXData(made.pfx, kCertificateAccount, host());
        m_sim.certificates().setPFXFilePwd(QString::fromLatin1(kCertPassword), kCertificateAccount, host());
        m_page->fill(kCertificateAccount, kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 20000);
        verifySignedIn(kCertificateAccount);
        QVERIFY(m_sim.certificates().loggedInWithCertificate());
        QCOMPARE(m_sim.certificates().currentAccount(), kCertificateAccount);
        QTRY_VERIFY_WITH_TIMEOUT(!user().boToken.isEmpty(), 10000);
        QCOMPARE(simLines(QStringLiteral("BO POST /loginsigned -> code 0")), 1);
        QCOMPARE(simLines(QStringLiteral("BO POST /login -> ")), 0);
    }

    // The token of a background back-office login goes only to the host and
    // login that asked for it.
    void lateBackgroundTokenOfAnotherSignInIsDropped()
    {
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/login"), 500, 1);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QVERIFY(user().boToken.isEmpty());
        // Signed in elsewhere meanwhile.
        user().hostUrl = QStringLiteral("other.example");
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("BO POST /login -> code 0")), 1, 10000);
        letAnswersArrive();
        QVERIFY(user().boToken.isEmpty());
    }

    // The HTTP layer's re-sign-in hook renews the token of the signed-in login.
    void tokenRenewalHook()
    {
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!user().boToken.isEmpty(), 10000);
        const QString first = user().boToken;
        QVERIFY(m_sim.http().hooks().signInBO);
        const std::optional<QString> renewed = QCoro::waitFor(m_sim.http().hooks().signInBO());
        QVERIFY(renewed && !renewed->isEmpty() && *renewed != first);
        QVERIFY(m_sim.http().hooks().loginCredentials);
        QCOMPARE(m_sim.http().hooks().loginCredentials()->account, QStringLiteral("10001"));
    }

    // Not remembered: the password is not kept, the host still is.
    void signInWithoutRemembering()
    {
        m_page->vm->setRememberPassword(true);
        m_page->vm->saveToAutofillUsers(QStringLiteral("10001"), QStringLiteral("old"));
        m_page->vm->setRememberPassword(false);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QVERIFY(m_page->vm->savedLogins().isEmpty());
        QCOMPARE(m_page->vm->hostNames().value_or(QStringList()), QStringList({host()}));
        QVERIFY(!user().isSaveUserInfo);
        QVERIFY(m_sim.store().getString(QStringLiteral("LOGIN_FIELD2"), true).isEmpty());
    }

    // The fastest access server stored for the host fails: the store is
    // emptied and the page signs in again on the selected host by itself.
    void failedFastestAccessServerRetriesOnTheSelectedHost()
    {
        session().saveLowestHost(host(), m_sim.fastHost());
        m_sim->faults().answerHttpStatus(QStringLiteral("rest"), QStringLiteral("Login"), 502, 1);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QCOMPARE(m_page->form->host, std::optional(m_sim.fastHost()));
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QCOMPARE(m_page->retries, 1);
        QCOMPARE(session().lowestHost(host()), QString());
        verifySignedIn(QStringLiteral("10001"));
        QCOMPARE(simLines(QStringLiteral("REST Login login=10001")), 1);
    }

    // The second sign-in to a host sends the version of the white-label
    // information stored by the first; the broker then leaves it out of its
    // reply and the stored one carries the new process.
    void storedWhiteLabelInformationIsReused()
    {
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QVERIFY(m_page->vm->wlInfo());
        const QString stored = session().loadWLInfo(host());
        QVERIFY(!stored.isEmpty());

        m_page = std::make_unique<FakePage>(m_sim.business(), m_sim.events(), m_sim.http(),
                                            m_sim.backOffice(), m_sim.network(), m_sim.configs(),
                                            m_sim.session(), m_sim.certificates(), m_sim.signInPresenter());
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        QVERIFY(!m_page->vm->wlInfo()); // not in the reply
        QVERIFY(session().isNewLoginProcess);
        QCOMPARE(session().loadWLInfo(host()), stored);
        verifySignedIn(QStringLiteral("10001"));
    }

    // A read-only gateway login signs in view-only.
    void readOnlyGatewayLogin()
    {
        m_page->fill(kReadOnlyMtAccount, kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        verifySignedIn(kReadOnlyMtAccount);
        QVERIFY(session().isViewOnly());
    }

    // "LessAck" of the login reply makes the client acknowledge quotes only on the last message.
    void lessAckFromTheLoginReply()
    {
        m_page->fill(kLessAckAccount, kPassword, host());
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
        verifySignedIn(kLessAckAccount);
        QVERIFY(m_sim.business().client()->basicBiz()->lessAck);
    }

    // Cancel while the back-office login of the old process waits: the
    // request ends as cancelled, and its report leaves the error line alone.
    void cancelWhileTheBackOfficeLoginWaits()
    {
        m_sim->scenario().legacyLoginReply = true;
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/login"), 5000);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        // The back-office login of this sign-in: after its second trading-server login.
        const auto backOfficeLoginWaits = [this] {
            int tradingLogins = 0;
            for (const QString &line : m_sim.log()) {
                tradingLogins += line.contains(QStringLiteral("REST Login login=10001")) ? 1 : 0;
                if (tradingLogins == 2 && line.contains(QStringLiteral("BO /login delayed"))) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(backOfficeLoginWaits(), 15000);
        m_page->vm->setErrorMessage({QStringLiteral("earlier"), std::nullopt});
        QSignalSpy updates(m_page->vm.get(), &SignInViewModel::updated);
        m_page->cancel();
        QVERIFY(!m_sim.backOffice().currentCancelToken());
        // The back-office step hears its cancelled request and reports it.
        QTRY_VERIFY_WITH_TIMEOUT(updates.size() >= 2, 10000);
        QVERIFY(!m_page->vm->errorShown());
        QCOMPARE(m_page->vm->errorMessage().message, QStringLiteral("earlier"));
        QVERIFY(!m_page->vm->isLoggingIn());
        QVERIFY(!m_sim.business().client());
        QCOMPARE(m_page->mainPages, 0);
        QVERIFY(!session().signInCompleted);
    }

    // The loading timer of a cancelled attempt (70 s after its start) must
    // not hide the loading panel of the attempt that followed it.
    void dismissTimerOfAStoppedAttemptIsIgnored()
    {
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        m_sim->faults().delay(QStringLiteral("rest"), QStringLiteral("Login"), 5000, 1);
        m_page->fill(QStringLiteral("10001"), kPassword, host());
        QVERIFY(m_page->login());
        QVERIFY(m_page->vm->dismissTimerRunning());
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("REST Login delayed")), 1, 10000);
        m_page->cancel();
        m_clock->advance(39000);

        // The next attempt takes the old route and waits on the back office.
        m_sim->scenario().legacyLoginReply = true;
        session().saveIsOldLoginProcess(host(), true);
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/v1/about/getAboutInfo"), 60000, 1);
        QVERIFY(m_page->login());
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("BO /v1/about/getAboutInfo delayed")), 1, 10000);
        m_clock->advance(31000); // 70 s after the first start, 31 s into the second
        QVERIFY(m_page->vm->isLoggingIn());
        QVERIFY(m_page->vm->watchdogRunning());
        QVERIFY(!m_page->vm->interrupted());
    }
    // The sign-in reaches the views only through the installed presenter: the
    // loading overlay is never made and the HTTP layer's toast switch is not
    // touched (it is left off here, so a direct write of "on" would show),
    // and every "toasts off" is followed by its "on".
    void noticesReachThePresenter_data()
    {
        QTest::addColumn<bool>("oldProcess");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("completes");
        // The old route asks the white-label information through the shared
        // back-office code, which keeps its own switch of the toasts.
        QTest::addColumn<bool>("sharedCodeSwitchesToasts");
        QTest::addRow("new process, completed") << false << kPassword << true << false;
        QTest::addRow("old process, completed") << true << kPassword << true << true;
        QTest::addRow("refused password") << false << QStringLiteral("wrong") << false << false;
    }

    void noticesReachThePresenter()
    {
        QFETCH(bool, oldProcess);
        QFETCH(QString, password);
        QFETCH(bool, completes);
        QFETCH(bool, sharedCodeSwitchesToasts);
        m_sim.network().showRequestErrors = false;
        const auto recording = std::make_shared<RecordingSignInPresenter>();
        // A page whose sign-in reports to the recording presenter.
        m_page.reset();
        m_page = std::make_unique<FakePage>(m_sim.business(), m_sim.events(), m_sim.http(),
                                            m_sim.backOffice(), m_sim.network(), m_sim.configs(),
                                            m_sim.session(), m_sim.certificates(), recording);
        m_sim->scenario().legacyLoginReply = oldProcess;
        m_page->fill(QStringLiteral("10001"), password, host());
        QVERIFY(m_page->login());
        if (completes) {
            QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 15000);
            // The back-office login of the new process ends in the background.
            QTRY_VERIFY_WITH_TIMEOUT(!user().boToken.isEmpty(), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_page->vm->errorShown(), 15000);
            QVERIFY(!m_page->vm->isLoggingIn());
        }
        QTRY_COMPARE_WITH_TIMEOUT(recording->calls.count(QStringLiteral("toasts on")),
                                  recording->calls.count(QStringLiteral("toasts off")), 10000);
        const QStringList calls = recording->calls;
        const bool toastsSwitched = m_sim.network().showRequestErrors;
        m_sim.network().showRequestErrors = true;

        if (!sharedCodeSwitchesToasts) {
            QVERIFY2(!toastsSwitched, "the sign-in switched the HTTP layer's toasts itself");
        }
        const qsizetype off = calls.count(QStringLiteral("toasts off"));
        QVERIFY2(off > 0, qPrintable(calls.join(QStringLiteral(" | "))));
        QCOMPARE(calls.count(QStringLiteral("toasts on")), off);
        QCOMPARE(calls.filter(QStringLiteral("toasts")).constLast(), QStringLiteral("toasts on"));
        QVERIFY2(calls.contains(QStringLiteral("loading off")),
                 qPrintable(calls.join(QStringLiteral(" | "))));
        const QString chartCheck =
            QStringLiteral("chart server: ") + QString::fromLatin1(SignInPageSteps::kWebServerCheckReason);
        QCOMPARE(calls.count(chartCheck), completes ? 1 : 0);
        QVERIFY(calls.filter(QStringLiteral("browser")).isEmpty());
    }
};

QTEST_MAIN(TestSignInSim)
#include "tst_sign_in_sim.moc"
