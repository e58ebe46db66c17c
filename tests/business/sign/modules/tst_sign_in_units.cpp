// The sign-in without a server: the back-office login's answer handling and
// signed message, its listeners and cancel handle, the input check, the
// reading of the first login's reply, the failure reporters with the
// access-point fallback, and the remembered hosts and logins.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/access_server_sign_in_link.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/common/about/about_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/back_office/wl_settings.h"
#include "business/shell/session_context.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/sign_in_registration.h"
#include "core/languages/message_utils.h"
#include "core/network/http_hooks.h"
#include "core/network/http_utils.h"
#include "core/network/json_variant.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/tuple2_ex.h"
#include "generated/json/json_convert.h"
#include "support/fake_key_backend.h"
#include "support/test_env.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using Status = MasterKeyBackend::Status;
using LoginPairs = QList<std::pair<QString, QString>>;

// Runs the sign-in objects for real against a store, session, business manager and back-office
// helper that init() builds afresh and cleanup() takes down around a test function or data row.
// The configuration, HTTP client and session context live as long as the test object, so they are
// pointed at the new objects or reset instead. Most checks call the view model or the helper
// directly and read the result from the view model, the session and the store. A host that is
// refused, fixed replies and a clock moved by hand stand in for network and time.
class TestSignInUnits : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the signed-in
    // state of the test function under way.
    HttpUtils m_http;

    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store of one test function and the signed-in state kept in it.
    std::unique_ptr<SpUtils> m_store;
    // Built on *m_store, so it is created after the store and released before it; the declaration
    // order gives the same sequence if the test object is destroyed with both still held.
    std::unique_ptr<Session> m_session;
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    // The back-office logins and their listeners, one per test function.
    std::unique_ptr<SignInHelper> m_backOffice;

    // Gives the live record inside the current session, not a copy, so a test can plant values
    // that the code under test then reads and can check what that code wrote. The reference is
    // good between init() and cleanup().
    UserInfo &user() { return m_session->userInfo(); }

    // Builds a fresh view model on the shared fixtures with a filled-in form. The host argument
    // goes to the form alone; the selected host stays the wl.example that init() puts in the
    // session's user record, and failureOnFastestAccessServer() relies on the two differing. A
    // second call within one test shares the store but not the first view model's memory, which is
    // how tests check what was really persisted.
    std::unique_ptr<SignInViewModel> viewModel(const QString &account = QStringLiteral("10001"),
                                               const QString &host = QStringLiteral("wl.example"))
    {
        auto vm = std::make_unique<SignInViewModel>(*m_business, m_context.serverEvents, m_http,
                                                    *m_backOffice, m_configs, *m_session, *m_store,
                                                    m_context.certificates, nullptr, nullptr, nullptr);
        vm->signInForm()->account = account;
        vm->signInForm()->password = QStringLiteral("secret");
        vm->signInForm()->host = host;
        return vm;
    }

private Q_SLOTS:
    void init()
    {
        m_business = std::make_unique<BusinessManager>();
        m_env = std::make_unique<IsolatedTestEnvironment>();
        // Set before the store is initialised, so the key comes from the fakes. The first backend
        // holds a key and the second is unavailable, the state in which remembered logins may be
        // written; rememberedLoginsStayInMemoryWithoutCredentialStore() swaps the two to get the
        // opposite case.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        // The initialisation is a coroutine and is run to its end here, because the session on the
        // next line is built on the store.
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
        // The HTTP client outlives the test functions while the session does not, so it has to be
        // pointed at the new session each time.
        m_http.setSession(*m_session);
        m_backOffice = std::make_unique<SignInHelper>();
        m_context.backOffice = m_backOffice.get();
        user().wlHost = QStringLiteral("wl.example");
    }

    void cleanup()
    {
        // Goes first: a client set up by completionOnTheOwnServer() was handed the session and the
        // store, and both must still exist while it is taken down.
        m_business->clear();
        m_context.globalData.endSession();
        // A failed check returns from the test function at once and skips that function's own
        // reset, so a clock that lived on its stack is taken out here too.
        AppClock::install(nullptr);
        SignInViewModel::resetForTest();
        m_context.globalData.pageModels.clear();
        m_context.serverEvents.resetForTest();
        // The context holds a plain pointer, so it is cleared before the helper it points to is
        // destroyed. What follows is released in the reverse of the order in init(): the session
        // before its store, the store before the environment it was opened in.
        m_context.backOffice = nullptr;
        m_backOffice.reset();
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
        m_env.reset();
    }

    // ---- back-office login ---------------------------------------------------------

    void signedMessageEscapesAndKeepsOrder()
    {
        // The account holds a quote and a backslash and the password adds a non-ASCII letter, so
        // the message parses back to the same values only if the escaping is right.
        const QString account = QStringLiteral("A\"B\\C");
        const QString password = QStringLiteral("p\"w\\d \u00e9");
        const QByteArray message = SignInHelper::signedLoginMessage(account, password);
        QVERIFY(message.startsWith("{\"uid\":"));
        const QJsonObject parsed = QJsonDocument::fromJson(message).object();
        QCOMPARE(parsed.value(QLatin1String("uid")).toString(), account);
        QCOMPARE(parsed.value(QLatin1String("pwd")).toString(), password);
        // The order is checked on the raw bytes because the parsed object cannot show it:
        // QJsonObject keeps its keys sorted. For the same reason a message built through
        // QJsonObject would put "pwd" before "uid" and fail here.
        QVERIFY(message.indexOf("\"uid\"") < message.indexOf("\"pwd\""));
    }

    // A login counts as good when code 0 comes with a token; code 0 with an empty data object
    // fails although its message "ok" is kept. A reply without a message falls back to the
    // request_failed text. fixLtr is false for the good login and the unmarked refusal and true
    // for the other failures.
    void backOfficeAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("fixLtr");
        QTest::addColumn<QString>("msgKey"); // a text key, or "=" + the literal message
        QTest::addRow("code 0 with a token")
            << 200 << QByteArray(R"({"code":0,"message":"ok","data":{"token":"T"}})") << true << false
            << QStringLiteral("=ok");
        QTest::addRow("code 0 with empty data") << 200 << QByteArray(R"({"code":0,"message":"ok","data":{}})")
                                                << false << true << QStringLiteral("=ok");
        QTest::addRow("code 0 without data")
            << 200 << QByteArray(R"({"code":0})") << false << true << QStringLiteral("request_failed");
        // This row and the next are both refusals sent with status 200 and a message of their own.
        // The bo_api_error flag is what sets them apart in kind, and fixLtr comes out true with it
        // and false without it.
        QTest::addRow("refusal marked by the HTTP layer")
            << 200 << QByteArray(R"({"code":401,"message":"Bad login","bo_api_error":true})") << false << true
            << QStringLiteral("=Bad login");
        QTest::addRow("refusal not marked")
            << 200 << QByteArray(R"({"code":5,"message":"No"})") << false << false << QStringLiteral("=No");
        QTest::addRow("transport failure without a back-office object")
            << -10001 << QByteArray(R"({"error":"connection refused"})") << false << true
            << QStringLiteral("request_failed");
    }

    void backOfficeAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, value);
        QFETCH(bool, fixLtr);
        QFETCH(QString, msgKey);
        HttpResponse response;
        response.statusCode = status;
        response.data = *JsonVariant::parse(body);
        const SignInBOResult result =
            SignInHelper().signBoCompleted(response, QStringLiteral("h"), QStringLiteral("a"));
        QCOMPARE(result.value, value);
        QCOMPARE(result.fixLtr, fixLtr);
        // "=Bad login" is compared as the literal "Bad login", while "request_failed" is looked up
        // as a text key, so the rows do not depend on the wording of the language in use.
        QCOMPARE(result.msg, msgKey.startsWith(u'=') ? msgKey.mid(1) : Message::text(msgKey));
        QCOMPARE(result.token(), value ? QStringLiteral("T") : QString());
    }

    void listenersRunInFirstAddedOrder()
    {
        QStringList calls;
        m_backOffice->noticeEventListener(); // nobody listens: nothing happens
        m_backOffice->addEventListener([&] { calls << QStringLiteral("a"); },
                                       [&] { calls << QStringLiteral("a-now"); }, QStringLiteral("A"));
        m_backOffice->addEventListener([&] { calls << QStringLiteral("b"); }, {}, QStringLiteral("B"));
        m_backOffice->addEventListener([&] { calls << QStringLiteral("a2"); }, {}, QStringLiteral("A"));
        m_backOffice->noticeEventListener();
        m_backOffice->noticeEventListener();
        // Another run's logins keep listeners of their own.
        SignInHelper().noticeEventListener();
        // "a-now" comes once, ahead of both rounds, and the empty second callbacks of the other
        // two add nothing. Adding "A" again replaced its callback, so "a" never runs, but kept its
        // place in front of "B": each of the two rounds gives "a2" and then "b".
        QCOMPARE(calls, QStringList({"a-now", "a2", "b", "a2", "b"}));
        m_backOffice->removeEventListener(QStringLiteral("A"));
        calls.clear();
        m_backOffice->noticeEventListener();
        QCOMPARE(calls, QStringList({"b"}));
        m_backOffice->clear();
        calls.clear();
        m_backOffice->noticeEventListener();
        QVERIFY(calls.isEmpty());
    }

    // A cancelled handle held from an earlier login must not end the next one at once.
    void cancelledHandleIsNotReused()
    {
        const CancelTokenPtr given = CancelToken::create();
        // A refused host sends nothing, so the calls answer at once.
        QCoro::waitFor(m_backOffice->signInToBO(m_http, QStringLiteral("a"), nullptr,
                                                QStringLiteral("bad host/.."), QStringLiteral("p"), given));
        // A handle passed in by the caller becomes the current one, so the caller's cancel() and
        // the helper's cancelRequest() act on the same object.
        QCOMPARE(m_backOffice->currentCancelToken(), given);
        given->cancel();
        QCoro::waitFor(m_backOffice->signInToBO(m_http, QStringLiteral("a"), nullptr,
                                                QStringLiteral("bad host/.."), QStringLiteral("p")));
        // This login was given no handle and the current one was already cancelled, so a new
        // usable one must have taken its place; sharing the old one would have ended the login
        // before it began.
        const CancelTokenPtr held = m_backOffice->currentCancelToken();
        QVERIFY(held && held != given && !held->isCancelled());
        // A held handle that is still usable is shared.
        QCoro::waitFor(m_backOffice->signInToBO(m_http, QStringLiteral("a"), nullptr,
                                                QStringLiteral("bad host/.."), QStringLiteral("p")));
        QCOMPARE(m_backOffice->currentCancelToken(), held);
        // Cancelling also lets go of the handle: held is cancelled and no current handle remains,
        // so the next login starts with one of its own.
        m_backOffice->cancelRequest();
        QVERIFY(held->isCancelled());
        QVERIFY(!m_backOffice->currentCancelToken());
    }

    // ---- input check and start --------------------------------------------------------

    void inputCheck_data()
    {
        // The three refused rows differ from the complete one in a single field, so each refusal
        // can be traced to that field. The text "null" is refused as an account name although it
        // is not empty.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("ok");
        QTest::addRow("complete") << "10001"
                                  << "pw"
                                  << "wl.example" << true;
        QTest::addRow("account \"null\" counts as missing") << "null"
                                                            << "pw"
                                                            << "wl.example" << false;
        QTest::addRow("empty password") << "10001"
                                        << ""
                                        << "wl.example" << false;
        QTest::addRow("no selected host") << "10001"
                                          << "pw"
                                          << "" << false;
    }

    void inputCheck()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, host);
        QFETCH(bool, ok);
        // The form keeps the default wl.example in every row, and the host under test is passed to
        // checkLoginInput() instead. The row without a selected host therefore shows that the
        // argument decides, not the host in the form.
        auto vm = viewModel(account);
        vm->signInForm()->password = password;
        QCOMPARE(vm->checkLoginInput(host), ok);
    }

    void startResetsTheAttempt()
    {
        auto vm = viewModel();
        const CancelTokenPtr first = vm->cancelToken();
        // Both flags are raised first so that their being down after the start is the work of
        // startLoginProcess(). The signal spy is created after these setters, so it counts the
        // updates of the start alone.
        vm->setErrorShown(true);
        vm->setInterrupted(true);
        QSignalSpy updates(vm.get(), &SignInViewModel::updated);
        vm->startLoginProcess();
        QCOMPARE(vm->progress(), 0.1);
        QVERIFY(vm->isLoggingIn() && !vm->errorShown() && !vm->interrupted());
        // The previous attempt's token is cancelled and not merely replaced, so work that still
        // holds it can tell that it has been overtaken. The new attempt gets a token that is not
        // cancelled.
        QVERIFY(first->isCancelled());
        QVERIFY(vm->cancelToken() != first && !vm->cancelToken()->isCancelled());
        QVERIFY(vm->watchdogRunning());
        QCOMPARE(updates.size(), 1);
        // The number identifies one attempt. After cancelRequest() it no longer counts as live,
        // the watchdog is stopped and progress is back from 0.1 to 0, so a late step that checks
        // its number finds that it must not go on.
        const quint64 attempt = vm->attemptId();
        QVERIFY(vm->isAttemptLive(attempt));
        vm->cancelRequest();
        QVERIFY(!vm->isAttemptLive(attempt));
        QVERIFY(!vm->watchdogRunning());
        QCOMPARE(vm->progress(), 0.0);
    }

    // ---- first login's reply ------------------------------------------------------------

    void replyReading_data()
    {
        // A user record needs its five members present, and a null svrExecMode counts as missing.
        // isLive is the opposite of demo, so "demo":false gives true. The mode is put in lower
        // case, "Position" becoming "position", and a mode that is not known gives "na" without
        // costing the record. In rows without a user record the isLive and mode columns are not
        // compared.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<bool>("hasWhiteLabel");
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<QString>("mode");
        QTest::addRow("complete record, position mode")
            << QByteArray(R"({"UserInfo":{"svrExecMode":"Position","Enable2FA":false,"viewonly":true,)"
                          R"("EnableKYC":true,"demo":false},"WL_info":{"Settings":{"version":7}}})")
            << true << true << true << QStringLiteral("position");
        QTest::addRow("record without demo is no record")
            << QByteArray(R"({"UserInfo":{"svrExecMode":"ticket","Enable2FA":false,"viewonly":false,)"
                          R"("EnableKYC":false},"WL_info":null})")
            << false << false << false << QStringLiteral("na");
        QTest::addRow("null member is no record")
            << QByteArray(R"({"UserInfo":{"svrExecMode":null,"Enable2FA":false,"viewonly":false,)"
                          R"("EnableKYC":false,"demo":true}})")
            << false << false << false << QStringLiteral("na");
        QTest::addRow("unknown mode gives na")
            << QByteArray(R"({"UserInfo":{"svrExecMode":"hedge","Enable2FA":true,"viewonly":false,)"
                          R"("EnableKYC":false,"demo":true}})")
            << true << false << false << QStringLiteral("na");
    }

    void replyReading()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, hasUser);
        QFETCH(bool, hasWhiteLabel);
        QFETCH(bool, isLive);
        QFETCH(QString, mode);
        auto vm = viewModel();
        // The address carries a path, while the old-login mark is asked for below with the bare
        // host, so the two have to meet on wl.example. The session is new for each row, so a mark
        // left by one row cannot satisfy the next.
        m_session->setSvrAddress(QStringLiteral("wl.example/WEBTRADER"));
        const BizApiRet3 result{true, QString(), JsonVariant::parse(reply)->toMap()};
        const auto [record, whiteLabel] = vm->parseKorrinUserInfo(result);
        QCOMPARE(record.has_value(), hasUser);
        QCOMPARE(whiteLabel.has_value(), hasWhiteLabel);
        // The white-label part is both returned and kept in the view model, and the two must
        // agree. A null WL_info, as in the second row, counts as no white label, just like an
        // absent one.
        QCOMPARE(vm->wlInfo().has_value(), hasWhiteLabel);
        // The host is marked old exactly when the reply had no user record.
        QCOMPARE(m_session->isOldLoginProcess(QStringLiteral("wl.example")), !hasUser);
        if (hasUser) {
            QCOMPARE(vm->signInForm()->isLive, std::optional<bool>(isLive));
            QCOMPARE(m_session->executionMode(), mode);
        }
        if (hasWhiteLabel) {
            QCOMPARE(AboutNewEntity::settingsVersion(whiteLabel), 7);
        }
    }

    // ---- failures and the access-point fallback --------------------------------------------

    void failureOnFastestAccessServer_data()
    {
        QTest::addColumn<QString>("storedLowest");
        QTest::addColumn<bool>("retried");
        QTest::addRow("stored fastest server: retry on the selected host") << "fast.example" << true;
        QTest::addRow("nothing stored: the error line shows") << "" << false;
    }

    void failureOnFastestAccessServer()
    {
        QFETCH(QString, storedLowest);
        QFETCH(bool, retried);
        // The selected host is wl.example and the form was sent to fast.example. When fast.example
        // is stored as the fastest server, its failure leads to a silent second try on wl.example;
        // with an empty entry there is nothing to fall back from, and the error is shown.
        m_session->saveLowestHost(QStringLiteral("wl.example"), storedLowest);
        QStringList events;
        m_context.serverEvents.on<QString>(QStringLiteral("test"), this,
                                           [&](const QString &e) { events << e; });
        auto vm = viewModel(QStringLiteral("10001"), QStringLiteral("fast.example"));
        vm->startLoginProcess();
        // Raised after the start, which would have cleared it, so the retry row proves that
        // signInError() itself takes the error line down.
        vm->setErrorShown(true);
        vm->signInError(QStringLiteral("Bad response from fast.example."), true);
        QCOMPARE(vm->errorShown(), !retried);
        QCOMPARE(vm->errorMessage().message, QStringLiteral("Bad response from fast.example."));
        QCOMPARE(vm->errorMessage().direction, std::optional(Qt::LeftToRight));
        // The form goes back to the selected host in both rows, not just when a retry follows.
        QCOMPARE(vm->signInForm()->host, std::optional(QStringLiteral("wl.example")));
        QVERIFY(!vm->isLoggingIn());
        QVERIFY(!vm->watchdogRunning());
        // The stored fastest server is forgotten on failure. If the retry on wl.example fails as
        // well, it meets the state of the second row and shows the error, so the fallback cannot
        // go round in circles.
        QCOMPARE(m_session->lowestHost(QStringLiteral("wl.example")), QString());
        // Events arrive later through the event loop, so the retry row has to wait for its one
        // event. An expected count of 0 is met at the first look, before anything could arrive,
        // which is why the other branch needs a stronger check.
        QTRY_COMPARE(events.size(), retried ? 1 : 0);
        if (retried) {
            QCOMPARE(events.first(), BusinessEventText::kToLoginOnLoginPage);
        } else {
            // The bus delivers in firing order: a marker fired now comes after anything fired before.
            m_context.serverEvents.fire(QStringLiteral("marker"));
            QTRY_COMPARE(events, QStringList{QStringLiteral("marker")});
        }
    }

    void backOfficeFailureOfACancelledSignInLeavesTheErrorLine()
    {
        auto vm = viewModel();
        vm->startLoginProcess();
        vm->setErrorMessage({QStringLiteral("earlier"), std::nullopt});
        vm->cancelRequest();
        // Stands for an answer that comes in after the user has cancelled. It must neither show
        // the error line nor overwrite its text, and "earlier" was set after the start so that an
        // overwrite would be noticed.
        vm->signBOFail(QStringLiteral("cancelled request"));
        QVERIFY(!vm->errorShown());
        QCOMPARE(vm->errorMessage().message, QStringLiteral("earlier"));
        QVERIFY(!vm->isLoggingIn());
    }

    // ---- remembered hosts and logins ----------------------------------------------------------

    void rememberedHosts()
    {
        auto vm = viewModel();
        for (const char *host : {"a.example", "B.example", "c.other"}) {
            vm->saveToAutofillHostnames(QString::fromLatin1(host));
        }
        vm->saveToAutofillHostnames(QStringLiteral("a.example"));
        // The list runs from newest to oldest: saving a, B, c gives c, B, a in that order reversed
        // from entry, and saving a.example again moves it to the front without adding a second
        // entry.
        QCOMPARE(*vm->hostNames(), QStringList({"a.example", "c.other", "B.example"}));
        QCOMPARE(*m_store->getListString(PreferenceKeys::loginHostNames), *vm->hostNames());

        QSignalSpy updates(vm.get(), &SignInViewModel::updated);
        // Suggestions match part of a host name and ignore case, so "EXAMPLE" finds a.example and
        // B.example but not c.other.
        vm->updateAutofillHostnames(QStringLiteral("EXAMPLE"));
        QCOMPARE(vm->hostSuggestions(), QStringList({"a.example", "B.example"}));
        vm->updateAutofillHostnames(QStringLiteral("b.EXAMPLE")); // the whole host: left out
        QVERIFY(vm->hostSuggestions().isEmpty());
        QCOMPARE(updates.size(), 2);
        // The suggestions were already empty and stay empty, so no signal is sent; the count
        // stands at 2 from the two earlier calls that did change the list.
        vm->updateAutofillHostnames(QStringLiteral("zzz")); // no change: no update
        QCOMPARE(updates.size(), 2);

        // With the last argument true the host is removed instead of saved, and the suggestions
        // are rebuilt for the text "a". Both remaining hosts match, B.example through the "a" in
        // "example".
        vm->saveToAutofillHostnames(QStringLiteral("c.other"), QStringLiteral("a"), true);
        QCOMPARE(*vm->hostNames(), QStringList({"a.example", "B.example"}));
        QCOMPARE(vm->hostSuggestions(), QStringList({"a.example", "B.example"}));
        // A new view model reads them back.
        QCOMPARE(*viewModel()->hostNames(), QStringList({"a.example", "B.example"}));
    }

    void rememberedLogins()
    {
        auto vm = viewModel();
        vm->setRememberPassword(true);
        vm->saveToAutofillUsers(QStringLiteral("ab100"), QStringLiteral("p1"));
        vm->saveToAutofillUsers(QStringLiteral("AB200"), QStringLiteral("p2"));
        // Saving a known account again replaces its password and moves the pair to the front:
        // ab100 goes from p1 to p3 and stands before AB200, with no second entry.
        vm->saveToAutofillUsers(QStringLiteral("ab100"), QStringLiteral("p3"));
        QCOMPARE(vm->savedLogins(), LoginPairs({{"ab100", "p3"}, {"AB200", "p2"}}));
        QCOMPARE(vm->getPwdBy(QStringLiteral("AB200")), std::optional(QStringLiteral("p2")));
        // Looking up a password is exact about case, unlike the suggestions below, so "ab200" does
        // not get the password of AB200.
        QCOMPARE(vm->getPwdBy(QStringLiteral("ab200")), std::nullopt);

        // Stored sealed: no password in the clear.
        const QStringList stored = *m_store->getListString(PreferenceKeys::loginField3);
        QCOMPARE(stored.size(), 2);
        for (const QString &entry : stored) {
            // Base64 of the sealed text: no JSON, no quoted password (a bare "p3" may occur by chance).
            QVERIFY(!Tuple2Ex::decodeFromJson(entry));
            QVERIFY(!entry.contains(u'"') && !entry.contains(QStringLiteral("LOGIN_FIELD2")));
        }

        vm->updateAutofillUsers(QStringLiteral("Ab"));
        QCOMPARE(vm->loginSuggestions(), LoginPairs({{"ab100", "p3"}, {"AB200", "p2"}}));
        // ab1000 contains the typed AB100 but is longer, so it is still suggested while the exact
        // match ab100 drops out. It is removed again afterwards so that the next part starts from
        // the two original pairs.
        vm->saveToAutofillUsers(QStringLiteral("ab1000"), QStringLiteral("p4"));
        vm->updateAutofillUsers(QStringLiteral("AB100")); // the whole account: left out
        QCOMPARE(vm->loginSuggestions(), LoginPairs({{"ab1000", "p4"}}));
        vm->saveToAutofillUsers(QStringLiteral("ab1000"), QString(), QString(), true);

        // Not remembered: the account's pair goes and none is added.
        vm->setRememberPassword(false);
        vm->saveToAutofillUsers(QStringLiteral("AB200"), QStringLiteral("p9"));
        QCOMPARE(vm->savedLogins(), LoginPairs({{"ab100", "p3"}}));
        // ab100 is still held and matches "ab", yet nothing is offered: with remembering switched
        // off, the suggestions stay empty.
        vm->updateAutofillUsers(QStringLiteral("ab"));
        QVERIFY(vm->loginSuggestions().isEmpty());
    }

    // Without a credential store the remembered logins, which hold
    // passwords, serve this run only and never reach the disk.
    void rememberedLoginsStayInMemoryWithoutCredentialStore()
    {
        // Plants a sealed login as an earlier run would have left it, while the key from init() is
        // still in use. The checks below then also show that such an entry is neither offered nor
        // left in the store.
        m_store->setListString(PreferenceKeys::loginField3,
                               {AESUtils::encryptAes(PreferenceKeys::loginField3,
                                                     Tuple2Ex::encodeToJson({QStringLiteral("OLD1"),
                                                                             QStringLiteral("oldpw")}))});
        MasterKeyStore::resetForTest();
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::unavailable),
                                    std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'f')));
        // Loading succeeds with the key of the second backend, but that is not enough to remember
        // secrets: canRememberSecrets() stays false as long as the first backend is unavailable.
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        QVERIFY(!MasterKeyStore::canRememberSecrets());

        auto vm = viewModel();
        QVERIFY(vm->savedLogins().isEmpty());
        vm->setRememberPassword(true);
        vm->saveToAutofillUsers(QStringLiteral("ab100"), QStringLiteral("p1"));
        QCOMPARE(vm->savedLogins(), LoginPairs({{"ab100", "p1"}}));
        QCOMPARE(vm->getPwdBy(QStringLiteral("ab100")), std::optional(QStringLiteral("p1")));
        QVERIFY(!m_store->getListString(PreferenceKeys::loginField3));
        // The pair lives in the memory of the view model that saved it. A second one, which has
        // just the store to read from, finds nothing.
        QVERIFY(viewModel()->savedLogins().isEmpty());
    }

    void plainEntryOfAnEarlierRunIsReadAndSealedAgain()
    {
        const QString plain = Tuple2Ex::encodeToJson({QStringLiteral("OLD1"), QStringLiteral("oldpw")});
        const QString sealed =
            AESUtils::encryptAes(PreferenceKeys::loginField3,
                                 Tuple2Ex::encodeToJson({QStringLiteral("NEW1"), QStringLiteral("newpw")}));
        // Three kinds of entry are mixed: plain JSON, sealed JSON, and a plain one with an empty
        // password. The first two are read in their stored order and the third is dropped.
        m_store->setListString(
            PreferenceKeys::loginField3,
            {plain, sealed, QStringLiteral("{\"LOGIN_FIELD1\":\"X\",\"LOGIN_FIELD2\":\"\"}")});
        auto vm = viewModel();
        QCOMPARE(vm->savedLogins(), LoginPairs({{"OLD1", "oldpw"}, {"NEW1", "newpw"}}));
        // OTHER was never saved, so removing it changes no login but does make the list be written
        // again. That write seals the plain entry and leaves out the unusable one, which is why
        // two entries remain and the plain text is gone.
        vm->saveToAutofillUsers(QStringLiteral("OTHER"), QStringLiteral("x"), QString(), true);
        const QStringList stored = *m_store->getListString(PreferenceKeys::loginField3);
        QCOMPARE(stored.size(), 2);
        QVERIFY(!stored.contains(plain));
        QCOMPARE(viewModel()->savedLogins(), LoginPairs({{"OLD1", "oldpw"}, {"NEW1", "newpw"}}));
    }

    void pageTagsAreTheirOwn()
    {
        // A tag is derived from the address it is given, so two objects alive at the same time get
        // different tags, and asking twice for the same page gives the same one.
        int page = 0;
        const QString tag = SignInViewModel::tagFor(&page);
        QVERIFY(tag.startsWith(SignInViewModel::kTagPrefix));
        QVERIFY(tag != SignInViewModel::tagFor(&tag));
        QCOMPARE(SignInViewModel::tagFor(&page), tag);
    }

    void clearAndCleanEmptiesTheHeldLists()
    {
        auto vm = viewModel();
        // Asked for first, so that clearAndClean() runs on a view model whose about view model has
        // already been handed out.
        QVERIFY(vm->aboutViewModel());
        vm->clearAndClean();
        QVERIFY(vm->savedLogins().isEmpty());
    }

    // ---- completion --------------------------------------------------------------------------

    void completionOnTheOwnServer_data()
    {
        // A domain admin's viewonly number decides when present: 0 gives false, 3 gives true.
        // Those two rows start from the opposite value, so the change is visible; without a domain
        // admin the earlier value stays. In the server list the stray 5 is skipped and an entry
        // without a name is kept with an empty one, hence "@localhost:2". An empty or absent list
        // leaves the old servers in place.
        QTest::addColumn<QByteArray>("loginValue");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("viewOnlyBefore");
        QTest::addColumn<bool>("viewOnly");
        QTest::addColumn<bool>("sessionViewOnly");
        QTest::addColumn<QStringList>("accessServers");
        QTest::addRow("domain admin, trading")
            << QByteArray(R"({"token":"T","domainAdmin":{"viewonly":0}})")
            << QByteArray(R"({"AccessServerList":[{"name":"A","ip":"localhost:1"},5,{"ip":"localhost:2"}]})")
            << true << false << false << QStringList({"A@localhost:1", "@localhost:2"});
        QTest::addRow("domain admin, view only, empty list keeps the old one")
            << QByteArray(R"({"token":"T","domainAdmin":{"viewonly":3},"viewOnly":true})")
            << QByteArray(R"({"AccessServerList":[]})") << false << true << true
            << QStringList({"Kept@localhost:9"});
        QTest::addRow("no list keeps the old one, no domain admin keeps view-only")
            << QByteArray(R"({"token":"T"})") << QByteArray(R"({})") << true << true << true
            << QStringList({"Kept@localhost:9"});
    }

    // The server's execution mode is known, so nothing waits: the login is
    // stored, remembered and handed to the page.
    void completionOnTheOwnServer()
    {
        QFETCH(QByteArray, loginValue);
        QFETCH(QByteArray, reply);
        QFETCH(bool, viewOnlyBefore);
        QFETCH(bool, viewOnly);
        QFETCH(bool, sessionViewOnly);
        QFETCH(QStringList, accessServers);
        // The handler factory is put in place before setupBiz(), so that it is there when the
        // client is set up.
        m_business->setMsgHandlerFactory(BusinessMsgHandler::factory(
            *m_business, m_context.quotes, m_context.serverEvents, m_configs, *m_session, *m_store));
        m_business->setupBiz(QStringLiteral("10001"), nullptr, QStringLiteral("wl.example/WEBTRADER"), m_http,
                             m_configs, *m_store, *m_session);
        QVERIFY(m_business->client());
        // Marks the execution mode as received, so the completion has nothing to wait for. This
        // test runs on the real clock, where the full wait of 146 times 200 ms would take 29.2
        // seconds.
        m_business->client()->basicBiz()->execModeKnown = true;
        user().accessServers = {AccessServer{QStringLiteral("Kept"), QStringLiteral("localhost:9")}};
        user().viewOnly = viewOnlyBefore;
        auto vm = viewModel();
        vm->setRememberPassword(true);
        vm->startLoginProcess();
        int done = 0;
        QCoro::waitFor(vm->loginSucceeded(
            JsonVariant::parse(loginValue)->toMap(), [&] { ++done; }, nullptr, QStringLiteral("BO-TOKEN"),
            BizApiRet3{true, QString(), JsonVariant::parse(reply)->toMap()}));
        // The page's callback must run exactly once; a second call would hand over the same login
        // twice.
        QCOMPARE(done, 1);
        QCOMPARE(user().viewOnly, viewOnly);
        QCOMPARE(m_session->isViewOnly(), sessionViewOnly);
        QStringList servers;
        for (const AccessServer &server : user().accessServers) {
            servers << server.name + QLatin1Char('@') + server.ip;
        }
        QCOMPARE(servers, accessServers);
        QCOMPARE(user().boToken, QStringLiteral("BO-TOKEN"));
        QCOMPARE(user().hostUrl, QStringLiteral("wl.example"));
        QCOMPARE(user().defaultAccount, QStringLiteral("10001"));
        QVERIFY(m_session->signInCompleted);
        QCOMPARE(vm->progress(), 1.0);
        QCOMPARE(vm->getPwdBy(QStringLiteral("10001")), std::optional(QStringLiteral("secret")));
        QCOMPARE(vm->hostNames().value_or(QStringList()), QStringList({"wl.example"}));
    }

    void completionGivesUpWithoutTheExecutionMode_data()
    {
        // Both rows end in the same state; they differ in what ends the wait, the completion's own
        // limit or a cancel partway through.
        QTest::addColumn<bool>("cancelledDuringTheWait");
        QTest::addRow("after 146 waits") << false;
        QTest::addRow("cancelled while waiting") << true;
    }

    // Without the server's execution mode the completion waits 146 times
    // 200 ms, then stops the sign-in as the watchdog does, storing nothing and
    // putting back the login held before the attempt.
    void completionGivesUpWithoutTheExecutionMode()
    {
        QFETCH(bool, cancelledDuringTheWait);
        // The completion's waits follow this clock and end when the test advances it, so almost
        // half a minute of waiting takes no real time.
        ManualClock clock;
        AppClock::install(&clock);
        user().hostUrl = QStringLiteral("before.example");
        user().defaultAccount = user().account = QStringLiteral("9000");
        user().password = QStringLiteral("before-pw");
        user().token = QStringLiteral("TOK-BEFORE");
        user().boToken = QStringLiteral("BO-BEFORE");
        auto vm = viewModel();
        vm->setRememberPassword(true);
        vm->startLoginProcess();
        // The attempt's trading-server login wrote its token before the completion.
        user().token = QStringLiteral("TOK-ATTEMPT");
        int done = 0;
        // The task is kept and not waited for: it runs up to its first wait and then returns here.
        // The two checks that follow show that the attempt's host and password are already in the
        // session by then, so giving up has something to undo.
        QCoro::Task<> completion = vm->loginSucceeded(
            {}, [&] { ++done; }, nullptr, QStringLiteral("BO-ATTEMPT"));
        QCOMPARE(user().hostUrl, QStringLiteral("wl.example"));
        QCOMPARE(user().password, QStringLiteral("secret"));
        if (cancelledDuringTheWait) {
            // Ten waits pass, which is 2000 ms, and then the user cancels. The completion is
            // asleep at that moment, so one more wait has to run out before it can notice and
            // finish.
            clock.advance(10 * SignInViewModel::kCompletionWaitMs);
            vm->cancelRequest();
            clock.advance(SignInViewModel::kCompletionWaitMs);
        } else {
            // After 145 waits, 29000 ms, the sign-in must still be going; the 146th, at 29200 ms,
            // stops it. Checking on both sides pins the limit exactly.
            clock.advance(145 * SignInViewModel::kCompletionWaitMs);
            QVERIFY(!vm->interrupted());
            clock.advance(SignInViewModel::kCompletionWaitMs);
            QVERIFY(vm->interrupted());
        }
        // The completion has to be over before the test returns, since its callback refers to the
        // local counter done.
        QVERIFY(completion.isReady());
        QCOMPARE(done, 0);
        QVERIFY(!m_session->signInCompleted);
        QVERIFY(vm->savedLogins().isEmpty());
        QVERIFY(m_store->getString(PreferenceKeys::loginField1, true).isEmpty());
        QCOMPARE(vm->progress(), 0.0);
        // Regression: the failed attempt's host, password and tokens stayed in memory.
        QCOMPARE(user().hostUrl, QStringLiteral("before.example"));
        QCOMPARE(user().defaultAccount, QStringLiteral("9000"));
        QCOMPARE(user().account, QStringLiteral("9000"));
        QCOMPARE(user().password, QStringLiteral("before-pw"));
        QCOMPARE(user().token, QStringLiteral("TOK-BEFORE"));
        QCOMPARE(user().boToken, QStringLiteral("BO-BEFORE"));
        // The clock is a local object, so it is taken out of use before it goes out of scope.
        AppClock::install(nullptr);
    }

    // ---- start-up hooks --------------------------------------------------------------------

    void startUpHooksInstalledOnce()
    {
        // The converter table is shared by the whole process. It is emptied first so that the
        // counts below reflect the installs of this test, and emptied again at the end so that
        // nothing carries over.
        JsonConvert::resetForTest();
        m_context.session = m_session.get();
        SignInRegistration::install(m_context, *m_business, m_http);
        QVERIFY(SignInRegistration::isInstalled(m_context));
        // Holding a copy keeps the first presenter alive after the context lets go of it, so a
        // later comparison with another presenter cannot be misled by a reused address.
        const std::shared_ptr<SignInPresenter> presenter = m_context.signInPresenter;
        // Again on the same context: nothing made anew.
        SignInRegistration::install(m_context, *m_business, m_http);
        QCOMPARE(m_context.signInPresenter, presenter);
        QStringList names;
        for (const JsonConvert::Entry &entry : JsonConvert::instance().convertFuncMap()) {
            names << entry.typeName;
        }
        for (const char *name : {"SignInPinCodeEntity", "Security2faEnableEntity", "KycAddressEntity",
                                 "RiskQuestionEntity", "SettingsPreEntityDesktop"}) {
            // Exactly one entry per type after two installs: the repeated call must not register
            // the converters again.
            QVERIFY2(names.count(QString::fromLatin1(name)) == 1, name);
        }
        HttpHooks &http = m_http.hooks();
        QVERIFY(http.signInBO);
        QVERIFY(http.loginCredentials);
        QVERIFY(m_context.accessServerSignIn);
        QVERIFY(m_context.signInPresenter);

        // A second context (another run's, with its own HTTP client) is
        // installed on its own and stays so when the first is uninstalled.
        SessionContext other;
        // Shares the back-office helper, session and business manager with the first context but
        // has its own HTTP client. The hooks sit in that client, so what is installed or removed
        // for one context must not show in the other.
        other.backOffice = m_backOffice.get();
        other.session = m_session.get();
        HttpUtils otherHttp(*m_session);
        QVERIFY(!SignInRegistration::isInstalled(other));
        SignInRegistration::install(other, *m_business, otherHttp);
        QVERIFY(SignInRegistration::isInstalled(other));
        QVERIFY(other.signInPresenter && other.signInPresenter != presenter);
        QVERIFY(otherHttp.hooks().signInBO);

        // Takes the context and the hooks as separate arguments, so the hooks passed must be those
        // of the client this context was installed with. Afterwards both sides are checked: this
        // context is bare and the other still works.
        SignInRegistration::uninstall(m_context, http);
        QVERIFY(!http.signInBO);
        QVERIFY(!http.loginCredentials);
        QVERIFY(!SignInRegistration::isInstalled(m_context));
        QVERIFY(!m_context.signInPresenter);
        QVERIFY(SignInRegistration::isInstalled(other));
        QVERIFY(otherHttp.hooks().signInBO);
        SignInRegistration::uninstall(other, otherHttp.hooks());
        JsonConvert::resetForTest();
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output is included below, after
// the full definition. Without it the meta-object through which Qt Test finds the private slots
// would be missing and the program would not link.
QTEST_MAIN(TestSignInUnits)
#include "tst_sign_in_units.moc"
