// The last login steps of SignInViewModel: the live-or-demo query, the
// old-process and new-process last steps, the back-office login in the
// foreground and in the background, and the second factor.
#include "business/sign/sign_in_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/af_url.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/sign/data/security_2fa_enable_entity.h"
#include "business/sign/data/sign_in_pin_code_entity.h"
#include "business/sign/security_code_view_model.h"
#include "business/sign/sign_in_presenter.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/network/back_office_answer.h"
#include "core/storage/session.h"
#include "core/utils/aes_utils.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/double_fit.h"
#include "core/utils/log_utils.h"
#include "core/utils/string_utils.h"
#include "generated/json/json_convert.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

namespace {

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

// nullopt stands for a missing member as well as for one that does not convert, so a caller's
// value_or covers both.
std::optional<qint64> integerMember(const QVariantMap &body, const QString &key)
{
    if (!body.contains(key)) {
        return std::nullopt;
    }
    return JsonConvert::instance().convert<qint64>(body.value(key));
}

// A body that is not an object becomes an empty map, so callers can look up members without
// checking the type first.
QVariantMap bodyOf(const HttpResponse &response)
{
    return response.data.typeId() == QMetaType::QVariantMap ? response.data.toMap() : QVariantMap();
}

// Turns false for an explicit boolean false alone. A missing member, a null or a number such as 0
// gives true.
bool fixLtrOf(const QVariantMap &reply)
{
    const QVariant fixLtr = reply.value(QStringLiteral("FixLtr"));
    return !(fixLtr.typeId() == QMetaType::Bool && !fixLtr.toBool());
}

// A token of another type, a number for example, counts as no token and is not converted to text.
QString tokenOf(const QVariantMap &reply)
{
    const QVariant token = reply.value(QStringLiteral("Tok"));
    return token.typeId() == QMetaType::QString ? token.toString() : QString();
}

// The trading connection did not open within its deadline: no WebSocket
// login can follow, so the sign-in ends here instead of waiting for it.
bool tradingChannelTimedOut(const BusinessManager &business)
{
    // Without a client or a connection object the answer is false: a reported timeout ends the
    // sign-in here, not the mere absence of a channel.
    const ZendraClientBiz *client = business.client();
    return client && client->comm() && client->comm()->openTimedOut();
}

} // namespace

// ---- live or demo -------------------------------------------------------------------

QCoro::Task<SignInHostType> SignInViewModel::getHostType()
{
    // Its own hold: the toasts come back on also when the view model ends meanwhile.
    const std::shared_ptr<SignInPresenter> presenter = m_presenter;
    // Toasts are off during the request because the failure text travels back in the answer, and
    // signInTask reports it.
    SignInPresenter::requestErrorToastsShown(presenter.get(), false);
    AF::GetArgs args;
    args.cancelToken = m_attempt->token;
    QCoro::Task<HttpResponse> call = AF::get(m_http, AFUrl::getIsDemoOrLive(formHost()), std::move(args));
    // The members needed are read before this wait and none is touched after it, so the method can
    // finish even if the view model has gone.
    const HttpResponse response = co_await std::move(call);
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);

    SignInHostType answer;
    // A response without a status code becomes -1 and takes the failure path.
    const int status = response.statusCode.value_or(-1);
    if (status != 200) {
        answer.message = response.exceptionMessage();
        if (answer.message.isEmpty()) {
            answer.message = text("request_error_data");
        }
        co_return answer;
    }
    const QVariantMap body = bodyOf(response);
    const auto [code, message] = BackOfficeAnswer::read(response, text("request_failed"));
    answer.message = message;
    if (code != 0) {
        answer.fixLtr = true;
        co_return answer;
    }
    // Code 0 alone is not enough: a missing or null data member still ends as a failure with the
    // data error text.
    const QVariant data = body.value(QStringLiteral("data"));
    if (data.isValid() && !data.isNull()) {
        // A value that does not convert counts as not live, and the query is still a success.
        answer.isLive = JsonConvert::instance().convert<bool>(data).value_or(false);
        answer.success = true;
    } else {
        answer.message = text("request_error_data");
    }
    co_return answer;
}

// ---- old process ------------------------------------------------------------------------

QCoro::Task<> SignInViewModel::signIn(std::function<void()> onDone, bool showLoading)
{
    // Takes the attempt at the call. When a later sign-in replaces m_attempt, this task finds that
    // its own is no longer current and stops.
    return signInTask(std::move(onDone), showLoading, m_attempt);
}

// Runs the old process in order: host type, encryptor and client, trading login, WebSocket
// channel, completion. After each wait it checks that the view model lives and the attempt is
// still wanted before it touches shared state.
QCoro::Task<> SignInViewModel::signInTask(std::function<void()> onDone, bool showLoading, AttemptPtr attempt)
{
    const QPointer<SignInViewModel> self(this);
    m_business.clear();
    if (showLoading) {
        SignInPresenter::loadingShown(m_presenter.get(), true);
    }
    QCoro::Task<SignInHostType> query = getHostType();
    const SignInHostType hostType = co_await std::move(query);
    if (!self) {
        co_return;
    }
    if (!isCurrent(attempt)) {
        co_return;
    }
    if (cancelled(attempt)) {
        // Cancel or the watchdog ended the query; the stop has set the progress.
        signBOFailOf(attempt, hostType.message, hostType.fixLtr);
        co_return;
    }
    const bool mt = m_configs.serverVersion >= 1;
    // serverVersion 1 and above goes without the back-office login at the end, and its progress
    // stands at 0.75 here rather than 0.65.
    setProgress(DoubleFit::swing(mt ? 0.75 : 0.65));
    logProgress(QStringLiteral(" -- /v1/demousers/islive -- ") +
                (hostType.isLive ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral("  login progress--"));
    if (!hostType.success) {
        setInterrupted(true);
        signBOFailOf(attempt, hostType.message, hostType.fixLtr);
        co_return;
    }
    // loginSucceededTask later copies this into the user info as hostType, so it must be set
    // before the completion starts.
    m_signInForm->isLive = hostType.isLive;
    Q_EMIT updated();

    const QString selected = selectedHost(m_session);
    m_certificates.setCurrentSignIn(formAccount(), selected);
    // The encryptor may be null. The login then goes on without one, and
    // setLoggedInWithCertificate records that below.
    std::shared_ptr<MsgEncryptor> signer = m_certificates.createEncryptor(formAccount(), selected);
    setupClient(attempt, signer);
    // Restarting the timer gives the trading login a span of its own, not what the host query left
    // over.
    cancelDismissLoadingTimer();
    startDismissTimer();

    KorrinClientAPI *api = m_business.api();
    if (!api) {
        co_return;
    }
    const std::shared_ptr<SignInPresenter> presenter = m_presenter;
    SignInPresenter::requestErrorToastsShown(presenter.get(), false);
    QCoro::Task<BizApiRet3> login = api->login(formAccount(), formPassword(), 0);
    const BizApiRet3 result = co_await std::move(login);
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);
    if (answerDropped(self, attempt)) {
        co_return;
    }
    setProgress(DoubleFit::swing(0.88, -0.03, 0.03));
    setErrorShown(!result.success);
    logProgress(QStringLiteral(" -- login to korrinMT@signIn -- ") +
                (result.success ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(" login progress --"));
    if (!result.success) {
        // The server's own message is passed on; its FixLtr member counts as true unless it is an
        // explicit false.
        signInError(result.message, fixLtrOf(result.data));
        Q_EMIT updated();
        co_return;
    }
    m_certificates.setLoggedInWithCertificate(signer != nullptr);
    parseKorrinUserInfo(result);
    m_session.userInfo().token = tokenOf(result.data);
    // Asked for again instead of reusing api, because the client may have been replaced or dropped
    // during the login's wait.
    if (KorrinClientAPI *held = m_business.api()) {
        QCoro::Task<BizApiRet3> channel = held->loginSuccessAndInitWS(result);
        co_await std::move(channel);
    }
    if (answerDropped(self, attempt)) {
        co_return;
    }
    if (tradingChannelTimedOut(m_business)) {
        signBOFailOf(attempt, text("sign_trade_server_timeout"));
        co_return;
    }
    // From a progress of 0.88 this gives 0.90, or 0.95 when the execution mode is already known
    // and the completion will not have to wait for it.
    double progress = m_progress + 0.02;
    if (ZendraClientBiz *client = m_business.client(); client && client->basicBiz()->execModeKnown) {
        progress += 0.05;
    }
    setProgress(progress);
    Q_EMIT updated();
    // Above 0 the trading reply is all the completion needs, so it goes in as loginValue with an
    // empty back-office token. For 0 the back office is asked first. Either task is started and
    // not awaited, so this one ends here.
    if (m_configs.serverVersion > 0) {
        AppErrorHooks::runGuarded(
            loginSucceededTask(result.data, std::move(onDone), QString(), std::nullopt, attempt));
    } else {
        AppErrorHooks::runGuarded(signInBOTask(result, attempt->token, std::move(onDone), signer, attempt));
    }
}

// ---- new process -------------------------------------------------------------------------

QCoro::Task<> SignInViewModel::signInNew(std::function<void()> onDone, bool showLoading)
{
    return signInNewTask(std::move(onDone), showLoading, m_attempt);
}

// Takes over after the trading login was answered: it starts from m_loginReply and m_encryptor and
// sends no host query or login of its own. What remains is the channel and the choice of
// completion.
QCoro::Task<> SignInViewModel::signInNewTask(std::function<void()> onDone, bool showLoading,
                                             AttemptPtr attempt)
{
    const QPointer<SignInViewModel> self(this);
    // The stored reply is a precondition. Without it the attempt fails before loading is shown or
    // the session is changed.
    if (!m_loginReply) {
        signBOFailOf(attempt, QStringLiteral("korrin login response is empty!"));
        co_return;
    }
    if (showLoading) {
        SignInPresenter::loadingShown(m_presenter.get(), true);
    }
    // Reply and encryptor are copied before the wait below, since another sign-in could replace
    // the members while this task is suspended.
    const BizApiRet3 reply = *m_loginReply;
    const std::shared_ptr<MsgEncryptor> signer = m_encryptor;
    m_certificates.setLoggedInWithCertificate(signer != nullptr);
    m_session.userInfo().token = tokenOf(reply.data);
    if (KorrinClientAPI *api = m_business.api()) {
        QCoro::Task<BizApiRet3> channel = api->loginSuccessAndInitWS(reply);
        co_await std::move(channel);
    }
    if (answerDropped(self, attempt)) {
        co_return;
    }
    if (tradingChannelTimedOut(m_business)) {
        signBOFailOf(attempt, text("sign_trade_server_timeout"));
        co_return;
    }
    // Three ways on: above 0 completes at once; 0 with isNewLoginProcess completes at once while
    // the back office is asked in the background; 0 without it completes after the back office has
    // answered.
    if (m_configs.serverVersion > 0) {
        AppErrorHooks::runGuarded(
            loginSucceededTask(reply.data, std::move(onDone), QString(), reply, attempt));
    } else if (m_session.isNewLoginProcess) {
        // The main window opens now; the back-office token follows when it comes.
        asyncSignInBO(signer);
        // Before its first wait the completion writes hostUrl and defaultAccount into the user
        // info. The background task compares exactly these two when its answer comes.
        AppErrorHooks::runGuarded(
            loginSucceededTask(reply.data, std::move(onDone), QString(), reply, attempt));
    } else {
        AppErrorHooks::runGuarded(signInBOTask(reply, attempt->token, std::move(onDone), signer, attempt));
    }
}

// ---- back office -------------------------------------------------------------------------

QCoro::Task<> SignInViewModel::signInBO(BizApiRet3 loginValue, CancelTokenPtr token,
                                        std::function<void()> onDone, std::shared_ptr<MsgEncryptor> signer)
{
    return signInBOTask(std::move(loginValue), std::move(token), std::move(onDone), std::move(signer),
                        m_attempt);
}

// Gets the back-office token in the foreground and completes the sign-in only with a non-empty
// one. loginValue is the trading server's reply, carried through to the completion.
QCoro::Task<> SignInViewModel::signInBOTask(BizApiRet3 loginValue, CancelTokenPtr token,
                                            std::function<void()> onDone,
                                            std::shared_ptr<MsgEncryptor> signer, AttemptPtr attempt)
{
    const QPointer<SignInViewModel> self(this);
    // A null token is treated like a cancelled one: the attempt ends with the timeout text and no
    // request is sent.
    if (!token || token->isCancelled()) {
        signBOFailOf(attempt, text("sign_timeout_error"));
        co_return;
    }
    const std::shared_ptr<SignInPresenter> presenter = m_presenter;
    SignInPresenter::requestErrorToastsShown(presenter.get(), false);
    QCoro::Task<SignInBOResult> call =
        m_backOffice.signInToBO(m_http, formAccount(), signer, formHost(), formPassword(), std::move(token));
    const SignInBOResult result = co_await std::move(call);
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);
    if (!self) {
        // Called although the view model is gone, so dropClientOf must work from the attempt alone
        // and not touch members.
        dropClientOf(attempt);
        co_return;
    }
    if (!isCurrent(attempt)) {
        dropClientOf(attempt);
        co_return;
    }
    setProgress(m_progress + 0.05);
    // The answer is in, so the sign-in timer has done its work; the completion limits its own wait
    // by counting.
    cancelTimer();
    if (result.value) {
        const QString boToken = result.token();
        // An answer that reports success but carries no token is still a failure, shown with the
        // data error text.
        if (!boToken.isEmpty()) {
            m_session.userInfo().boSignedIn = true;
            // Two replies go in: result.data as loginValue for the view-only members, and the
            // trading reply as korrinLoginValue for the access servers.
            QCoro::Task<> completion =
                loginSucceededTask(result.data, std::move(onDone), boToken, loginValue, attempt);
            co_await std::move(completion);
        } else {
            signBOFailOf(attempt, text("request_error_data"));
        }
    } else if (!result.msg.isEmpty()) {
        signBOFailOf(attempt, result.msg, result.fixLtr);
    } else {
        signBOFailOf(attempt, text("request_failed"), false);
    }
}

void SignInViewModel::asyncSignInBO(std::shared_ptr<MsgEncryptor> signer)
{
    // A copy of its own, which the task can wipe when it is done with it.
    const QString password = formPassword();
    // A plain QString copy would share its buffer with the source until one of them is written to.
    // Building it from pointer and size gives the task characters of its own.
    AppErrorHooks::runGuarded(asyncSignInBOTask(m_http, m_backOffice, m_session, m_presenter, formAccount(),
                                                std::move(signer), formHost(),
                                                QString(password.constData(), password.size())));
}

// Works from its parameters alone and touches no member, so it can outlive the view model. http
// and backOffice are plain references and must live until the task ends; the session is watched
// through a QPointer.
QCoro::Task<> SignInViewModel::asyncSignInBOTask(HttpUtils &http, SignInHelper &backOffice, Session &session,
                                                 std::shared_ptr<SignInPresenter> presenter, QString account,
                                                 std::shared_ptr<MsgEncryptor> signer, QString host,
                                                 QString password)
{
    const QPointer<Session> state(&session);
    SignInPresenter::requestErrorToastsShown(presenter.get(), false);
    // No cancel token is handed over, so cancelling the attempt does not end this request. Whether
    // the answer still fits is decided by the checks after it.
    QCoro::Task<SignInBOResult> call =
        backOffice.signInToBO(http, account, std::move(signer), host, password);
    const SignInBOResult result = co_await std::move(call);
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);
    // This task's copy of the password is not needed any more, also when the
    // login was cancelled at the program's end.
    AESUtils::wipeSecret(password);
    const QString token = result.value ? result.token() : QString();
    // The signed-in state went before the answer came: nobody is left to take the token.
    if (!state) {
        co_return;
    }

    UserInfo &user = session.userInfo();
    // The token belongs to the host and login that asked for it; after a
    // log-out or another sign-in it must not be sent to another host.
    if (user.hostUrl != host || user.defaultAccount != account) {
        Log::d(account + QLatin1Char('@') + host +
               QStringLiteral(" -- background login to BO answered for a login no longer signed in"));
        co_return;
    }
    // An empty token leaves boToken and the stored login as they are. Just boSignedIn goes false,
    // and noticeEventListener runs in both cases.
    if (!token.isEmpty()) {
        user.boToken = token;
        session.saveUserInfo({.newBOTok = true});
    }
    user.boSignedIn = !token.isEmpty();
    backOffice.noticeEventListener();
}

// ---- second factor -------------------------------------------------------------------------

QCoro::Task<int> SignInViewModel::getEnable2FA(bool showLoading)
{
    // Answers 1 when the second factor is on, 0 when it is off, and -1 when the sign-in must not
    // go on.
    const QPointer<SignInViewModel> self(this);
    const AttemptPtr attempt = m_attempt;
    const std::shared_ptr<SignInPresenter> presenter = m_presenter;
    SignInPresenter::requestErrorToastsShown(presenter.get(), false);
    // Starts as on, so an answer without usable data asks for the second factor. For example, code
    // 0 with enabled "false" gives 0, while code 5 or an empty data object leaves 1.
    int state = 1;
    AF::GetArgs args;
    args.cancelToken = attempt->token;
    args.showLoading = showLoading;
    QCoro::Task<HttpResponse> call = AF::get(m_http, AFUrl::getEnable2FA(formHost()), std::move(args));
    const HttpResponse response = co_await std::move(call);
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);
    if (!self) {
        co_return -1;
    }
    if (!isCurrent(attempt)) {
        dropClientOf(attempt);
        co_return -1;
    }
    if (cancelled(attempt)) {
        cancelTimer();
        co_return -1;
    }
    setProgress(DoubleFit::swing(0.4));
    logProgress(QStringLiteral(" -- login to Enable2FA -- login progress --"));
    const int status = response.statusCode.value_or(0);
    // A cancelled request stops quietly: no failure is reported, unlike the failed request below.
    if (status == HttpResponse::kCancelledCode) {
        cancelTimer();
        state = -1;
    } else if (status == HttpResponse::kFailedCode) {
        // Going on without the second factor would sign in past a check the
        // back office could not answer: the sign-in stops with the reason.
        state = -1;
        setInterrupted(true);
        const QString failure = response.exceptionMessage();
        signBOFailOf(attempt, failure.isEmpty() ? text("request_failed") : failure);
    } else {
        const QVariantMap body = bodyOf(response);
        // A missing code counts as 0, but data must still be a non-empty object before it can
        // switch the second factor off.
        const qint64 code = integerMember(body, QStringLiteral("code")).value_or(0);
        const QVariant data = body.value(QStringLiteral("data"));
        if (code == 0 && data.typeId() == QMetaType::QVariantMap && !data.toMap().isEmpty()) {
            const Security2faEnableEntity entity = Security2faEnableEntity::fromJson(data.toMap());
            state = entity.enabled == QStringLiteral("true") ? 1 : 0;
        }
    }
    co_return state;
}

// Asks the back office to send the code and calls onSent only when neither the email nor the SMS
// part reports an error. Other outcomes of a current attempt end in signBOFailOf.
QCoro::Task<> SignInViewModel::sendPinCode2(std::function<void()> onSent, bool showLoading)
{
    const QPointer<SignInViewModel> self(this);
    const AttemptPtr attempt = m_attempt;
    const std::shared_ptr<SignInPresenter> presenter = m_presenter;
    SignInPresenter::requestErrorToastsShown(presenter.get(), false);
    AF::PostArgs args;
    args.cancelToken = attempt->token;
    args.showLoading = showLoading;
    args.params =
        QVariantMap{{QStringLiteral("Account"), formAccount()}, {QStringLiteral("PwdHash"), formPassword()}};
    QCoro::Task<HttpResponse> call = AF::post(m_http, AFUrl::sendPinCode2(formHost()), std::move(args));
    const HttpResponse response = co_await std::move(call);
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);
    if (!self) {
        co_return;
    }
    if (!isCurrent(attempt)) {
        dropClientOf(attempt);
        co_return;
    }
    // Unlike getEnable2FA, which answers -1 here, this method returns no value, so the stop is
    // reported through signBOFailOf.
    if (cancelled(attempt)) {
        cancelTimer();
        signBOFailOf(attempt, text("request_failed"));
        co_return;
    }
    setProgress(DoubleFit::swing(0.55));
    // The time the trader spends on the code page is not limited.
    cancelTimer();
    const int status = response.statusCode.value_or(0);
    // The bound is strict: -9999 stops here, while -9998 and a missing status, read as 0, go on to
    // the body.
    if (status < -9998) {
        setInterrupted(true);
        const QString failure = response.exceptionMessage();
        signBOFailOf(attempt, failure.isEmpty() ? text("request_failed") : failure);
        co_return;
    }
    const QVariantMap body = bodyOf(response);
    const auto [code, message] = BackOfficeAnswer::read(response, text("request_failed"));
    const QVariant dataValue = body.value(QStringLiteral("data"));
    const QVariantMap data = dataValue.typeId() == QMetaType::QVariantMap ? dataValue.toMap() : QVariantMap();
    if (code != 0) {
        signBOFailOf(attempt, message, true);
        co_return;
    }
    // Covers data that is missing, empty or not an object; the branch above has already ruled out
    // an error code.
    if (data.isEmpty()) {
        signBOFailOf(attempt, text("request_error_data"));
        co_return;
    }
    const SignInPinCodeEntity pin = SignInPinCodeEntity::fromJson(data);
    const QString emailError = pin.emailError.value_or(QString());
    const QString smsError = pin.smsError.value_or(QString());
    // Absent and empty errors count the same. One error is enough to fail even if the other
    // channel worked, and when both are set the email text is shown.
    if (StringUtils::isEmptyOrNull(emailError) && StringUtils::isEmptyOrNull(smsError)) {
        if (onSent) {
            onSent();
        }
        // onSent may have replaced the page and this view model with it, so self is checked again
        // before the signal.
        if (self) {
            Q_EMIT updated();
        }
        co_return;
    }
    signBOFailOf(attempt, !emailError.isEmpty() ? emailError : smsError, true);
}

// Hands the verdict back to the caller and leaves progress, timers and the attempt alone. After
// the wait no member is used, so the answer can still be evaluated if the view model has gone.
QCoro::Task<SignInCodeCheck> SignInViewModel::checkPinCode(QString code, CancelTokenPtr cancelToken)
{
    const QString base = AFUrl::boBase(formHost());
    // Without a back-office address for the host no request is sent, and the check fails at once.
    if (base.isEmpty()) {
        co_return SignInCodeCheck{false, text("request_failed")};
    }
    AF::PostArgs args;
    // The caller's token wins, so the check can be cancelled on its own; without one it is tied to
    // the current attempt.
    args.cancelToken = cancelToken ? std::move(cancelToken) : m_attempt->token;
    args.showLoading = true;
    args.params = QVariantMap{{QStringLiteral("Account"), formAccount()}, {QStringLiteral("PinCode"), code}};
    QCoro::Task<HttpResponse> call =
        AF::post(m_http, base + SecurityCodeViewModel::kValidatePath, std::move(args));
    const HttpResponse response = co_await std::move(call);
    co_return SecurityCodeViewModel::evaluate(response);
}
