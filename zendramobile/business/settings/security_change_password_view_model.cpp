/*
 * Carries a password change from the typed texts through the local checks to the server that keeps
 * the password, then renews the signed-in session with the new password. changePassword picks one
 * of two routes: a PUT whose reply is the verdict, or a trading-server request whose verdict
 * arrives later as a bus event guarded by a timer. Both meet in reLogin, which stores the new
 * password and token in the shared Session; the own-server route goes on to signInBO for the
 * back-office token. Loading spans the whole run, and m_running keeps a shared-held object alive
 * until loading goes off. Callers run onInit first, then checkPassword, then changePassword.
 */
#include "business/settings/security_change_password_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/af_url.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/settings/back_office_answer.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/util/json_writer.h"

#include <QCoreApplication>

namespace {

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

// Null without a manager or without a client, so each caller tests the result before using it.
KorrinClientAPI *tradingApi(const BusinessManager *business)
{
    return business ? business->api() : nullptr;
}

} // namespace

SecurityChangePasswordViewModel::SecurityChangePasswordViewModel(BusinessManager *business, EventBus &events,
                                                                 HttpUtils &http, SignInHelper &backOffice,
                                                                 const AppConfigs &configs, Session &session,
                                                                 const PFXFileViewModel &certificates,
                                                                 QObject *parent)
    : QObject(parent)
    , m_business(business)
    , m_events(events)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_configs(configs)
    , m_session(session)
    , m_certificates(certificates)
{}

// The bus handler captures this, so it has to be taken off before the object goes.
SecurityChangePasswordViewModel::~SecurityChangePasswordViewModel()
{
    m_events.off(listenerKey());
}

// Built from the object's address: it stays the same for the object's whole life and differs
// between two live models, so one model's off does not name another's handler.
QString SecurityChangePasswordViewModel::listenerKey() const
{
    return QStringLiteral("SecurityChangePasswordViewModel#") + NumberFormat::integer(qint64(quintptr(this)));
}

// Emitting just on a real difference keeps a two-way binding that writes the same text back from
// starting another round of changed. The other setters follow the same rule.
void SecurityChangePasswordViewModel::setCurrentPwd(const QString &text)
{
    if (m_currentPwd != text) {
        m_currentPwd = text;
        Q_EMIT changed();
    }
}

void SecurityChangePasswordViewModel::setNewPwd(const QString &text)
{
    if (m_newPwd != text) {
        m_newPwd = text;
        Q_EMIT changed();
    }
}

void SecurityChangePasswordViewModel::setConfirmPwd(const QString &text)
{
    if (m_confirmPwd != text) {
        m_confirmPwd = text;
        Q_EMIT changed();
    }
}

void SecurityChangePasswordViewModel::setShowCurrentPwd(bool on)
{
    if (m_showCurrentPwd != on) {
        m_showCurrentPwd = on;
        Q_EMIT changed();
    }
}

void SecurityChangePasswordViewModel::setShowNewPwd(bool on)
{
    if (m_showNewPwd != on) {
        m_showNewPwd = on;
        Q_EMIT changed();
    }
}

void SecurityChangePasswordViewModel::setShowConfirmPwd(bool on)
{
    if (m_showConfirmPwd != on) {
        m_showConfirmPwd = on;
        Q_EMIT changed();
    }
}

// Switching off also ends the self-hold taken in changePassword. The signal goes out first, while
// m_running still holds the object, so directly connected handlers find it alive.
void SecurityChangePasswordViewModel::setLoading(bool on)
{
    if (m_loading != on) {
        m_loading = on;
        Q_EMIT loadingChanged(on);
    }
    if (!on && m_running) {
        // Let go on the next turn: the caller still runs in this object.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [keep = std::move(m_running)] {}, Qt::QueuedConnection);
        m_running = nullptr;
    }
}

// Leaves loading and m_running alone. The new token matters when the model is used again, because
// clear cancels the old one.
void SecurityChangePasswordViewModel::onInit()
{
    m_currentPwd.clear();
    m_newPwd.clear();
    m_confirmPwd.clear();
    m_showCurrentPwd = false;
    m_showNewPwd = false;
    m_showConfirmPwd = false;
    m_cancelToken = CancelToken::create();
    Q_EMIT changed();
}

// One failure is reported per call, the first in the chain: with a current password typed and both
// other fields empty, the alert names the new password. The current password need only be
// non-empty, so one that does not fit the format rule can still be replaced.
bool SecurityChangePasswordViewModel::checkPassword()
{
    QString failure;
    if (m_currentPwd.isEmpty()) {
        failure = InputTipUtils::errorTipText(QStringLiteral("security_current_password_title"), false);
    } else if (m_newPwd.isEmpty()) {
        failure = InputTipUtils::errorTipText(QStringLiteral("security_new_password_title"), false);
    } else if (m_confirmPwd.isEmpty()) {
        failure = InputTipUtils::errorTipText(QStringLiteral("security_confirm_password_title"), false);
    } else if (m_newPwd != m_confirmPwd) {
        // Before the rule: a mismatching pair is reported as a mismatch.
        failure = text("security_inconsistent_password_tips");
    } else if (!StringUtils::isValidPwd(m_newPwd)) {
        failure = text("sign_password_fmt_hints");
    } else if (m_newPwd == m_currentPwd) {
        // Comes last, so a new password that equals the current one but breaks the format rule is
        // reported for its format.
        failure = text("security_not_change_password_tips");
    }
    if (failure.isEmpty()) {
        return true;
    }
    Q_EMIT alert(failure);
    return false;
}

// Does not repeat the local checks: the caller runs checkPassword first. onTimeout serves the
// gateway route; the back-office route drops it.
void SecurityChangePasswordViewModel::changePassword(std::function<void()> onSuccess,
                                                     std::function<void()> onTimeout)
{
    // Covers a caller that skipped onInit. A token already there is kept even if cancelled, so
    // after clear onInit must run before the next change.
    if (!m_cancelToken) {
        m_cancelToken = CancelToken::create();
    }
    if (!tradingApi(m_business)) {
        // Without the trading server nobody could sign in with the new
        // password (or, on a gateway, take it): say so now and change nothing.
        Log::e(QStringLiteral("password change: no trading-server client"));
        Q_EMIT toast(text("request_connect_error"));
        return;
    }
    // Once sent, the change runs to its end even when the popup closes: the
    // server may take the new password, and the terminal must follow it.
    m_running = weak_from_this().lock();
    setLoading(true);
    // A server version above 0 means a gateway: 5 goes to changeOnMtGateway, 0 falls through to
    // the back-office PUT.
    if (m_configs.serverVersion > 0) {
        changeOnMtGateway(m_currentPwd, m_newPwd, std::move(onSuccess), std::move(onTimeout));
        return;
    }
    // The coroutine takes both texts by value, so typing during the request does not alter what is
    // sent or signed in with later.
    AppErrorHooks::runGuarded(changeOnBackOffice(m_currentPwd, m_newPwd, std::move(onSuccess)));
}

// ---- own trading server: the back office keeps the password ------------------------

QCoro::Task<> SecurityChangePasswordViewModel::changeOnBackOffice(QString current, QString next,
                                                                  std::function<void()> onSuccess)
{
    // Matters for a model that no shared pointer holds: m_running is empty then, and the object
    // can be destroyed during the await.
    const QPointer<SecurityChangePasswordViewModel> self(this);
    // A copy of its own, since onInit may replace the member while the request runs.
    const CancelTokenPtr cancelToken = m_cancelToken;
    JsonWriter w;
    w.beginObject();
    w.key("login").string(m_session.userInfo().account);
    w.key("originalpassword").string(current);
    w.key("newpassword").string(next);
    w.key("force").boolean(true);
    w.endObject();
    const JsonText body = w.finish();
    // A body that could not be written ends the change before anything is sent, so loading must be
    // switched off here.
    if (!body.ok()) {
        Log::e(QStringLiteral("password change not sent: ") + body.error);
        setLoading(false);
        Q_EMIT toast(text("request_failed"));
        co_return;
    }
    HttpOptions options;
    options.contentType = QStringLiteral("application/json");
    AF::PutArgs args{.cancelToken = cancelToken, .data = QVariant(body.text), .options = std::move(options)};
    QCoro::Task<HttpResponse> call = AF::put(m_http, AFUrl::changePwd(m_session), std::move(args));
    const HttpResponse response = co_await std::move(call);
    if (!self) {
        co_return;
    }
    const QVariantMap answer = response.dataMap();
    // Success needs an explicit 0. An answer without a readable code becomes -1 and takes the
    // refusal branch.
    const qint64 code = backOfficeWholeMember(answer, QStringLiteral("code")).value_or(-1);
    if (code != 0) {
        setLoading(false);
        const QVariant message = answer.value(QStringLiteral("message"));
        const int status = response.statusCode.value_or(HttpResponse::kFailedCode);
        Log::e(QStringLiteral("password change refused, code ") + NumberFormat::integer(code));
        // The HTTP layer reports its own failures (cancelled, transport).
        if (status > -9999) {
            // A message that is missing or not a string gives way to the general failure text.
            Q_EMIT toast(message.typeId() == QMetaType::QString ? message.toString()
                                                                : text("request_failed"));
        }
        co_return;
    }
    Log::d(QStringLiteral("password changed on the back office"));
    // Loading stays on here: reLogin, or signInBO after it, switches it off. The password handed
    // on is the one sent, not the field's present text.
    AppErrorHooks::runGuarded(reLogin(m_http, m_backOffice, m_session, m_certificates, self,
                                      weak_from_this().lock(), m_business, next, true, std::move(onSuccess)));
}

// ---- MT gateway: the trading server keeps the password -----------------------------

void SecurityChangePasswordViewModel::changeOnMtGateway(const QString &current, const QString &next,
                                                        std::function<void()> onSuccess,
                                                        std::function<void()> onTimeout)
{
    // Subscribed before the request goes out, so a quick answer is not missed. The handler stays
    // on after an answer, and the flag keeps a second change from adding another.
    if (!m_subscribed) {
        m_subscribed = true;
        m_events.on<PasswordChangeAnswer>(
            listenerKey(), this, [this](const PasswordChangeAnswer &answer) { onMtAnswer(answer.error); });
    }
    stopMtTimer();
    m_mtTimer = new AppTimer(this);
    m_mtTimer->setSingleShot(true);
    // stopMtTimer deletes the timer later rather than at once, so this handler and its captured
    // onTimeout stay valid to the end. With m_mtTimer null, an answer that arrives after the
    // time-out is ignored.
    connect(m_mtTimer, &AppTimer::timeout, this, [this, onTimeout = std::move(onTimeout)] {
        stopMtTimer();
        m_mtOnSuccess = nullptr;
        Log::e(QStringLiteral("password change: no answer of the trading server"));
        setLoading(false);
        if (onTimeout) {
            onTimeout();
        }
    });
    // The 30 seconds start before sending, so they cover the request as well as the wait for the
    // answer. The new password and success step are stored before sending too, because onMtAnswer
    // may need them while sendMtChange is still waiting.
    m_mtTimer->start(kMtAnswerTimeoutMs);
    m_mtNewPwd = next;
    m_mtOnSuccess = std::move(onSuccess);
    AppErrorHooks::runGuarded(sendMtChange(current, next));
}

QCoro::Task<> SecurityChangePasswordViewModel::sendMtChange(QString current, QString next)
{
    const QPointer<SecurityChangePasswordViewModel> self(this);
    KorrinClientAPI *api = tradingApi(m_business);
    // Stands as the outcome when there is no client to call.
    BizApiRet3 result{false, text("request_connect_error"), {}};
    if (api) {
        const bool investor = m_session.userInfo().isInvestor.value_or(false);
        QCoro::Task<BizApiRet3> call = api->changePassword(current, next, investor);
        result = co_await std::move(call);
    }
    // Without a timer, the answer or the time-out has already settled this change, and a late
    // result must not report it again.
    if (!self || !m_mtTimer) {
        co_return;
    }
    // A failed send ends the wait now. A successful one proves nothing yet: timer and loading stay
    // on until onMtAnswer has the verdict.
    if (!result.success) {
        stopMtTimer();
        m_mtOnSuccess = nullptr;
        setLoading(false);
        Q_EMIT toast(result.message);
    }
}

void SecurityChangePasswordViewModel::onMtAnswer(const std::optional<KorrinErrInfo> &errInfo)
{
    // Only while a change waits for it.
    if (!m_mtTimer) {
        return;
    }
    stopMtTimer();
    std::function<void()> onSuccess = std::move(m_mtOnSuccess);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    m_mtOnSuccess = nullptr;
    const KorrinErrInfo *info = errInfo ? &*errInfo : nullptr;
    const bool fromReply =
        info && (info->subType == KorrinErrSubType::korrin6 || info->subType == KorrinErrSubType::korrinMT);
    // Success needs error info that is present, has one of the two subtypes and carries code 0. An
    // event without info, or code 0 with another subtype, counts as a refusal.
    if (!fromReply || info->code != 0) {
        setLoading(false);
        Q_EMIT toast(text("security_invalid_login_pwd"));
        return;
    }
    Log::d(QStringLiteral("password changed on the trading server"));
    AppErrorHooks::runGuarded(reLogin(m_http, m_backOffice, m_session, m_certificates, QPointer(this),
                                      weak_from_this().lock(), m_business, m_mtNewPwd, false,
                                      std::move(onSuccess)));
}

// A null m_mtTimer is the sign that no gateway change is waiting, which sendMtChange and
// onMtAnswer rely on. Deletion is deferred because the timer's own timeout handler calls this;
// repeated calls do nothing.
void SecurityChangePasswordViewModel::stopMtTimer()
{
    if (m_mtTimer) {
        m_mtTimer->stop();
        m_mtTimer->deleteLater();
        m_mtTimer = nullptr;
    }
}

// ---- signing in again with the new password ----------------------------------------

QCoro::Task<> SecurityChangePasswordViewModel::reLogin(
    HttpUtils &http, SignInHelper &backOffice, Session &session, const PFXFileViewModel &certificates,
    QPointer<SecurityChangePasswordViewModel> self,
    std::shared_ptr<SecurityChangePasswordViewModel> keepAlive, BusinessManager *business, QString password,
    bool ownServer, std::function<void()> onSuccess)
{
    // The parameter lives in the coroutine's frame, and holding the object there is its whole job:
    // finish releases m_running, yet self must still be able to emit toast afterwards.
    Q_UNUSED(keepAlive)
    // The signed-in state outlives every window; only its end under a
    // running request leaves nothing to renew.
    const QPointer<Session> state(&session);
    const auto finish = [&self] {
        if (self) {
            self->setLoading(false);
        }
    };
    KorrinClientAPI *api = tradingApi(business);
    if (!api) {
        finish();
        co_return;
    }
    // The client may go away during the login; the take-over below is then skipped.
    const QPointer<KorrinClientAPI> client(api);
    QCoro::Task<BizApiRet3> call = api->login(session.userInfo().account, password);
    const BizApiRet3 result = co_await std::move(call);
    // This method has not written to the session yet, so a refused login leaves the stored
    // password and tokens as they were.
    if (!result.success) {
        Log::e(QStringLiteral("login with the new password failed: ") + result.message);
        finish();
        if (self) {
            Q_EMIT self->toast(result.message);
        }
        co_return;
    }
    if (!state) {
        finish();
        co_return;
    }
    UserInfo &user = session.userInfo();
    user.password = password;
    user.token = result.data.value(QStringLiteral("Tok")).toString();
    // On the own-server route signInBO fills it again; on a gateway it stays empty.
    user.boToken.clear();
    // Stored sealed, and the password only while the trader asked to be remembered.
    session.saveUserInfo({.chgPwd = true});
    if (client) {
        QCoro::Task<BizApiRet3> takeOver = client->loginSuccessAndInitWS(result);
        co_await std::move(takeOver);
    }
    // Checked again after the second await, because signInBO uses the session reference straight
    // away.
    if (!state) {
        finish();
        co_return;
    }
    // signInBO takes over both duties, ending loading and running onSuccess, so finish is not
    // called on this branch.
    if (ownServer) {
        co_await signInBO(http, backOffice, session, certificates, self, std::move(onSuccess));
        co_return;
    }
    // Loading ends before onSuccess, which runs even if the controller is already gone.
    finish();
    if (onSuccess) {
        onSuccess();
    }
}

QCoro::Task<> SecurityChangePasswordViewModel::signInBO(HttpUtils &http, SignInHelper &backOffice,
                                                        Session &session,
                                                        const PFXFileViewModel &certificates,
                                                        QPointer<SecurityChangePasswordViewModel> self,
                                                        std::function<void()> onSuccess)
{
    const QPointer<Session> state(&session);
    const UserInfo &user = session.userInfo();
    // The same login selects the certificate's encryptor and signs in. user.password is already
    // the new one, because reLogin stores it before calling here.
    const QString login = user.defaultAccount;
    QCoro::Task<SignInBOResult> call = backOffice.signInToBO(
        http, login, certificates.createEncryptor(login, user.wlHost), user.hostUrl, user.password);
    const SignInBOResult result = co_await std::move(call);
    // One call before the result is examined covers success and failure alike.
    if (self) {
        self->setLoading(false);
    }
    // A positive result alone is not enough: without a "token" entry it is handled as a failure.
    // The trading server's new login stays in the session, but onSuccess does not run.
    if (!result.value || result.data.isEmpty() || !result.data.contains(QStringLiteral("token"))) {
        Log::e(QStringLiteral("back-office sign-in with the new password failed: ") + result.msg);
        if (self) {
            Q_EMIT self->toast(result.msg.isEmpty() ? text("request_failed") : result.msg);
        }
        co_return;
    }
    if (!state) {
        co_return;
    }
    session.userInfo().boToken = result.data.value(QStringLiteral("token")).toString();
    session.saveUserInfo({.newBOTok = true});
    // Runs after the token is stored, so the callback finds the session fully renewed.
    if (onSuccess) {
        onSuccess();
    }
}

void SecurityChangePasswordViewModel::clear()
{
    if (m_loading) {
        // Sent already: the server may take it whatever the popup does.
        return;
    }
    if (m_cancelToken && !m_cancelToken->isCancelled()) {
        m_cancelToken->cancel();
    }
    m_events.off(listenerKey());
    // Lets the next gateway change subscribe again, now that the handler is off the bus.
    m_subscribed = false;
    stopMtTimer();
    m_mtOnSuccess = nullptr;
}
