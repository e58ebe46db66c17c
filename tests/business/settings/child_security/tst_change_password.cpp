// The password change against the simulated broker: the local checks, the
// own server (back office, then both sign-ins again), the MT gateway ("ChgPwd"
// and its pushed answer, the time-out), no trading-server client, and where
// the new password is kept.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/quote_hub.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/settings/security_change_password_view_model.h"
#include "core/languages/message_utils.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "sim_trading_server.h"
#include "support/session_store_fixture.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kAccount = u"10001"_s;
const QString kMtAccount = u"50001"_s;
const QString kPassword = u"SimDemo#1"_s;
const QString kNewPassword = u"Changed#22"_s;

} // namespace

class TestChangePassword : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;
    // The run's certificate memory: none held, so the sign-in signs nothing.
    PFXFileViewModel m_certificates;

    std::unique_ptr<SessionStoreFixture> m_store;
    QuoteHub m_quotes;
    // The trading server's events: the message handler fires the password
    // change's answer on it, the view model hears it there; across the test
    // functions, emptied after each.
    BusinessEventBus m_events;
    AppUtils m_appUtils;
    ConnectedStatusCode m_connection;
    std::unique_ptr<SimBroker> m_sim;
    QStringList m_simLog;
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    // Made fresh for each test: no reused connections.
    std::unique_ptr<HttpUtils> m_http;
    // The back-office logins and their listeners, fresh per test function like the client.
    std::unique_ptr<SignInHelper> m_backOffice;
    std::unique_ptr<SecurityChangePasswordViewModel> m_model;
    QStringList m_alerts;
    QStringList m_toasts;
    int m_successes = 0;
    int m_timeouts = 0;

    UserInfo &user() { return m_store->session().userInfo(); }

    int simLines(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_simLog) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }

    // Both trading-server login steps and, on the own server, the back office.
    void signIn(const QString &account)
    {
        user().account = account;
        user().defaultAccount = account;
        user().password = kPassword;
        user().hostUrl = m_sim->host();
        user().wlHost = m_sim->host();
        m_business->setConnectionStatus(m_connection);
        m_business->setupBiz(account, nullptr, m_sim->tradingAddress(), *m_http, m_configs, m_store->store(),
                             m_store->session());
        KorrinClientAPI *api = m_business->api();
        QVERIFY(api);
        const BizApiRet3 rest = QCoro::waitFor(api->login(account, kPassword));
        QVERIFY2(rest.success, qPrintable(rest.message));
        user().token = rest.data.value(u"Tok"_s).toString();
        QVERIFY(QCoro::waitFor(api->loginSuccessAndInitWS(rest)).success);
        // Requests go out once the login sequence is done.
        QTRY_VERIFY_WITH_TIMEOUT(m_business->canExecuteCommands(), 15000);
        if (m_configs.serverVersion <= 0) {
            const SignInBOResult bo =
                QCoro::waitFor(m_backOffice->signInToBO(*m_http, account, nullptr, m_sim->host(), kPassword));
            QVERIFY(bo.value);
            user().boToken = bo.token();
        }
    }

    void fill(const QString &current, const QString &next, const QString &confirm)
    {
        m_model->setCurrentPwd(current);
        m_model->setNewPwd(next);
        m_model->setConfirmPwd(confirm);
    }

    void start()
    {
        QVERIFY(m_model->checkPassword());
        m_model->changePassword([this] { ++m_successes; }, [this] { ++m_timeouts; });
        QVERIFY(m_model->loading());
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_business = std::make_unique<BusinessManager>();
        m_store = std::make_unique<SessionStoreFixture>();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        m_http = std::make_unique<HttpUtils>(m_store->session());
        m_backOffice = std::make_unique<SignInHelper>();
        Message::instance().setLocale(u"en"_s, u"US"_s);
        BusinessMsgHandler::install(*m_business, m_quotes, m_events, m_configs, m_store->session(),
                                    m_store->store(), m_appUtils);
        m_model = std::make_unique<SecurityChangePasswordViewModel>(m_business.get(), m_events, *m_http,
                                                                    *m_backOffice, m_configs,
                                                                    m_store->session(), m_certificates);
        connect(m_model.get(), &SecurityChangePasswordViewModel::alert, this,
                [this](const QString &text) { m_alerts << text; });
        connect(m_model.get(), &SecurityChangePasswordViewModel::toast, this,
                [this](const QString &text) { m_toasts << text; });
        m_model->onInit();
        m_alerts.clear();
        m_toasts.clear();
        m_simLog.clear();
        m_successes = 0;
        m_timeouts = 0;
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (const QString &line : std::as_const(m_simLog)) {
                qInfo().noquote() << "sim:" << line;
            }
        }
        m_model.reset();
        m_business->clear();
        m_events.resetForTest();
        m_configs.serverVersion = 0;
        AppClock::install(nullptr);
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        m_http.reset();
        m_backOffice.reset();
        m_sim.reset();
        // Its clients' handlers were made with this test's state.
        m_business.reset();
        m_store.reset();
    }

    // Only the first failing check is told, and a mismatch before the rule.
    void localChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("alert");
        QTest::addRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "Please input current password.";
        QTest::addRow("new empty") << "a"
                                   << ""
                                   << "x"
                                   << "Please input new password.";
        QTest::addRow("confirmation empty") << "a"
                                            << "x"
                                            << ""
                                            << "Please input confirm password.";
        QTest::addRow("short and different") << "a"
                                             << "Ab1#"
                                             << "Ab1$"
                                             << "Inconsistent password input.";
        QTest::addRow("seven characters") << "a"
                                          << "Abc12#x"
                                          << "Abc12#x" << Message::text(u"sign_password_fmt_hints"_s);
        QTest::addRow("case differs only") << "Changed#22"
                                           << "changed#22"
                                           << "Changed#22"
                                           << "Inconsistent password input.";
        QTest::addRow("same as the current one")
            << kNewPassword << kNewPassword << kNewPassword
            << "The new password must be different from the current password.";
        QTest::addRow("valid") << kPassword << kNewPassword << kNewPassword << QString();
    }

    void localChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(QString, alert);
        fill(current, next, confirm);
        QCOMPARE(m_model->checkPassword(), alert.isEmpty());
        QCOMPARE(m_alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
        QCOMPARE(simLines(u"password"_s), 0);
    }

    // Own server: the back office changes it, then the trading server and
    // the back office take the new password; a remembered password is kept
    // sealed, one not remembered not at all.
    void ownServerChangesAndSignsInAgain_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addRow("remembered") << true;
        QTest::addRow("not remembered") << false;
    }

    void ownServerChangesAndSignsInAgain()
    {
        QFETCH(bool, remember);
        signIn(kAccount);
        user().isSaveUserInfo = remember;
        const QString oldToken = user().token;
        const QString oldBoToken = user().boToken;
        fill(kPassword, kNewPassword, kNewPassword);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_successes, 1, 15000);
        QVERIFY(!m_model->loading());
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(simLines(u"BO password login=10001 -> changed"_s), 1);
        QCOMPARE(m_sim->scenario().account(kAccount)->password, kNewPassword);
        QCOMPARE(user().password, kNewPassword);
        QVERIFY(!user().token.isEmpty() && user().token != oldToken);
        QVERIFY(!user().boToken.isEmpty() && user().boToken != oldBoToken);
        // The trading session runs on the new token.
        QCOMPARE(m_business->api()->loginInfo.tok, user().token);

        SpUtils &sp = m_store->store();
        QCOMPARE(sp.getString(QString(PreferenceKeys::loginField2), true),
                 remember ? kNewPassword : QString());
        sp.sync();
        QFile file(sp.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(kNewPassword.toUtf8()));
    }

    // Switched to a linked account: its password is the one changed, and the
    // trading server's login that follows is the linked account's; the back
    // office signs in again with the signed-in login and the stored password.
    void ownServerChangesTheCurrentLinkedAccount()
    {
        signIn(kAccount);
        user().account = u"10002"_s; // as the account switcher leaves it
        fill(kPassword, kNewPassword, kNewPassword);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->loading(), 15000);
        QCOMPARE(simLines(u"BO password login=10002 -> changed"_s), 1);
        QCOMPARE(simLines(u"BO password login=10001"_s), 0);
        QCOMPARE(m_sim->scenario().account(u"10002"_s)->password, kNewPassword);
        QCOMPARE(m_sim->scenario().account(kAccount)->password, kPassword);
        QCOMPARE(simLines(u"REST Login login=10002"_s), 1);
        QCOMPARE(user().password, kNewPassword);
    }

    void ownServerWrongCurrentPassword()
    {
        signIn(kAccount);
        const QString token = user().token;
        fill(u"Wrong#pass1"_s, kNewPassword, kNewPassword);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{u"The original password is wrong."_s}, 15000);
        QTRY_VERIFY(!m_model->loading());
        QCOMPARE(m_successes, 0);
        QCOMPARE(simLines(u"BO PUT /v1/password -> code 167"_s), 1);
        QCOMPARE(m_sim->scenario().account(kAccount)->password, kPassword);
        QCOMPARE(user().password, kPassword);
        QCOMPARE(user().token, token);
    }

    // The popup closes as soon as the change is out, before the server can
    // answer: the change runs to its end all the same. The server takes the
    // new password, and so does the terminal (it signs in again with it);
    // the success is reported and `loading` ends. It used to stop there,
    // leaving the server with the new password, the terminal with the old
    // one and, on the own server, the window covered.
    void popupClosedBeforeTheAnswer_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<QString>("account");
        QTest::addRow("own server") << 0 << kAccount;
        QTest::addRow("MT gateway") << 5 << kMtAccount;
    }
    void popupClosedBeforeTheAnswer()
    {
        QFETCH(int, serverVersion);
        QFETCH(QString, account);
        m_configs.serverVersion = serverVersion;
        signIn(account);
        const QString oldToken = user().token;
        QSignalSpy loading(m_model.get(), &SecurityChangePasswordViewModel::loadingChanged);
        fill(kPassword, kNewPassword, kNewPassword);
        start();
        m_model->clear();
        QVERIFY(m_model->loading());
        QTRY_COMPARE_WITH_TIMEOUT(m_successes, 1, 15000);
        QVERIFY(!m_model->loading());
        QCOMPARE(loading.size(), 2); // on, then off
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(m_timeouts, 0);
        QCOMPARE(m_sim->scenario().account(account)->password, kNewPassword);
        QCOMPARE(user().password, kNewPassword);
        QVERIFY(user().token != oldToken);
        QCOMPARE(m_business->api()->loginInfo.tok, user().token);
    }

    // MT gateway: "ChgPwd", the pushed answer, the trading server's login again.
    void mtChangesAndSignsInAgain()
    {
        m_configs.serverVersion = 5;
        signIn(kMtAccount);
        const QString oldToken = user().token;
        fill(kPassword, kNewPassword, kNewPassword);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_successes, 1, 15000);
        QVERIFY(!m_model->loading());
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(simLines(u"ChgPwd login=50001 -> changed"_s), 1);
        QCOMPARE(simLines(u"BO "_s), 0);
        QCOMPARE(user().password, kNewPassword);
        QVERIFY(user().token != oldToken);
        QCOMPARE(m_business->api()->loginInfo.tok, user().token);
    }

    // A wrong current password, then a second try on the same listener.
    void mtWrongCurrentPasswordThenRight()
    {
        m_configs.serverVersion = 5;
        signIn(kMtAccount);
        fill(u"Wrong#pass1"_s, kNewPassword, kNewPassword);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{u"Invalid login or password (case sensitive)."_s},
                                  15000);
        QVERIFY(!m_model->loading());
        QCOMPARE(m_successes, 0);
        QCOMPARE(user().password, kPassword);

        fill(kPassword, kNewPassword, kNewPassword);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_successes, 1, 15000);
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(user().password, kNewPassword);
    }

    // No answer: the time-out after exactly 30 s; a late answer is not handled.
    void mtTimeout()
    {
        m_configs.serverVersion = 5;
        signIn(kMtAccount);
        // The gateway takes the request and never answers it.
        m_sim->tradingServer().addRoute(u"ChgPwd"_s,
                                        [](SimTradingServer &s, SimTradingServer::Request &r) { s.ok(r); });
        ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(&clock);
        fill(kPassword, kNewPassword, kNewPassword);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"REST ChgPwd"_s), 1, 10000); // the request is taken
        letAnswersArrive(); // and its receipt is read before the clock moves
        clock.advance(SecurityChangePasswordViewModel::kMtAnswerTimeoutMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_timeouts, 0);
        QVERIFY(m_model->loading());
        clock.advance(1);
        QTRY_COMPARE(m_timeouts, 1);
        QVERIFY(!m_model->loading());

        KorrinErrInfo right;
        right.code = 0;
        right.subType = KorrinErrSubType::korrinMT;
        m_events.fire(PasswordChangeAnswer{right});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_successes, 0);
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(user().password, kPassword);
        AppClock::install(nullptr);
    }

    // Without a client the change fails at once; an answer without error
    // information counts as a refusal.
    void mtWithoutClientAndAnswerWithoutErrorInformation()
    {
        m_configs.serverVersion = 5;
        fill(kPassword, kNewPassword, kNewPassword);
        ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(&clock);
        // No client: told at once, not after the time-out.
        m_model->changePassword([this] { ++m_successes; }, [this] { ++m_timeouts; });
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.value(0), Message::text(u"request_connect_error"_s));
        QVERIFY(!m_model->loading());
        QCOMPARE(m_timeouts, 0);
        clock.advance(SecurityChangePasswordViewModel::kMtAnswerTimeoutMs);
        QCoreApplication::processEvents();
        QCOMPARE(m_timeouts, 0);

        // A change that waits gets an answer with nothing in it.
        m_sim->tradingServer().addRoute(u"ChgPwd"_s,
                                        [](SimTradingServer &s, SimTradingServer::Request &r) { s.ok(r); });
        AppClock::install(nullptr);
        signIn(kMtAccount);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"REST ChgPwd"_s), 1, 10000); // the request is taken
        m_events.fire(PasswordChangeAnswer{});
        QTRY_COMPARE(m_toasts.size(), 2);
        QCOMPARE(m_toasts.value(1), u"Invalid login or password (case sensitive)."_s);
        QVERIFY(!m_model->loading());
        QCOMPARE(m_successes, 0);
    }

    // Own server without a client: nobody could sign in with the new
    // password, so nothing is changed and the trader is told at once.
    void ownServerWithoutClient()
    {
        user().account = kAccount;
        user().defaultAccount = kAccount;
        user().hostUrl = m_sim->host();
        const SignInBOResult bo =
            QCoro::waitFor(m_backOffice->signInToBO(*m_http, kAccount, nullptr, m_sim->host(), kPassword));
        QVERIFY(bo.value);
        user().boToken = bo.token();
        user().password = kPassword;
        fill(kPassword, kNewPassword, kNewPassword);
        QVERIFY(m_model->checkPassword());
        m_model->changePassword([this] { ++m_successes; }, [this] { ++m_timeouts; });
        QCOMPARE(m_toasts, QStringList{Message::text(u"request_connect_error"_s)});
        QVERIFY(!m_model->loading());
        // A request sent anyway would reach the broker by now.
        letAnswersArrive();
        QCOMPARE(simLines(u"/v1/password"_s), 0);
        QCOMPARE(m_sim->scenario().account(kAccount)->password, kPassword);
        QCOMPARE(m_successes, 0);
    }
};

QTEST_MAIN(TestChangePassword)
#include "tst_change_password.moc"
