/*
 * Runs a login as a chain of coroutines: signInToBO() settles the cancel handle and picks the
 * signed or the plain request, and both hand their answer to signBoCompleted(), which decides
 * success. renewToken() repeats that login from the session's data and checks that the session
 * still matches. Two members track running logins: the current handle, which new logins share, and
 * a list of weak handles, which still finds logins whose handle is no longer current. Since
 * coroutines outlive the call that starts them, texts are passed by value, while the HttpUtils,
 * the session and this helper must live until the login ends.
 */
#include "business/common/back_office/sign_in_helper.h"

#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/af_url.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/encryption.h"
#include "zendra_mds/util/json_writer.h"

#include <utility>

namespace {

// Keeps the login's handle reachable by shutDown() while the login runs.
class UnderWay
{
public:
    UnderWay(QList<std::weak_ptr<CancelToken>> &underWay, const CancelTokenPtr &token)
        : m_underWay(underWay)
        , m_token(token)
    {
        m_underWay.append(token);
    }
    // Logins may share a handle: one entry goes per login.
    ~UnderWay()
    {
        // Still succeeds at the end of signInToBO(), because its strong copy of the handle is
        // declared before this guard and so destroyed after it.
        const CancelTokenPtr mine = m_token.lock();
        bool removed = false;
        m_underWay.removeIf([&](const std::weak_ptr<CancelToken> &held) {
            const CancelTokenPtr token = held.lock();
            // Entries whose handle has died are swept out along the way. With the list [h, h] for
            // two logins on one handle, the first to end leaves [h].
            if (!token) {
                return true;
            }
            if (!removed && token == mine) {
                removed = true;
                return true;
            }
            return false;
        });
    }
    UnderWay(const UnderWay &) = delete;
    UnderWay &operator=(const UnderWay &) = delete;

private:
    // A reference into the helper, so the helper must outlive every login that holds a guard.
    QList<std::weak_ptr<CancelToken>> &m_underWay;
    std::weak_ptr<CancelToken> m_token;
};

QString at(const QString &account, const QString &host)
{
    return account + QLatin1Char('@') + host;
}

std::optional<qint64> integerCode(const QVariant &value)
{
    // Decides by stored type, so a text such as "0" or a boolean is no code, although QVariant
    // could convert it.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double real = value.toDouble();
        // JSON numbers may arrive as doubles: 2.0 gives 2, while 2.5 gives none.
        if (real == double(qint64(real))) {
            return qint64(real);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QString SignInBOResult::token() const
{
    const QVariant token = data.value(QStringLiteral("token"));
    return token.typeId() == QMetaType::QString ? token.toString() : QString();
}

QByteArray SignInHelper::signedLoginMessage(const QString &account, const QString &password)
{
    JsonWriter writer;
    writer.beginObject();
    // The writer escapes quotes and backslashes, so a password containing them cannot break the
    // message apart.
    writer.key("uid").string(account);
    writer.key("pwd").string(password);
    writer.endObject();
    const JsonText message = writer.finish();
    return message.ok() ? message.text : QByteArray();
}

QCoro::Task<SignInBOResult> SignInHelper::signInToBO(HttpUtils &http, QString account,
                                                     std::shared_ptr<MsgEncryptor> signer, QString host,
                                                     QString password, CancelTokenPtr signCancelToken)
{
    if (signCancelToken) {
        // The caller's handle replaces the shared one. A login still running on the old handle is
        // then out of cancelRequest()'s reach, and only shutDown() finds it.
        m_currentCancelToken = signCancelToken;
    } else if (!m_currentCancelToken || m_currentCancelToken->isCancelled()) {
        // A cancelled handle would end this login before it is sent.
        m_currentCancelToken = CancelToken::create();
    }
    // The member may be reset or replaced while this login waits. This copy keeps the handle
    // alive, and with it the weak entry in the list.
    const CancelTokenPtr token = m_currentCancelToken;
    const UnderWay underWay(m_underWay, token);
    if (signer) {
        QCoro::Task<SignInBOResult> call = signedLogin(http, std::move(account), std::move(signer),
                                                       std::move(host), std::move(password), token);
        SignInBOResult result = co_await std::move(call);
        co_return result;
    }
    QCoro::Task<SignInBOResult> call =
        plainLogin(http, std::move(account), std::move(host), std::move(password), token);
    SignInBOResult result = co_await std::move(call);
    co_return result;
}

QCoro::Task<SignInBOResult> SignInHelper::signedLogin(HttpUtils &http, QString account,
                                                      std::shared_ptr<MsgEncryptor> signer, QString host,
                                                      QString password, CancelTokenPtr token)
{
    // The same text is signed and sent as "login", because the signature holds only for exactly
    // these characters.
    const QByteArray message = signedLoginMessage(account, password);
    // A failed signature still goes out (empty): the back office refuses it
    // and the trader sees its answer.
    QCoro::Task<MsgSignResult> signing = signer->sign(QString::fromUtf8(message));
    const MsgSignResult signature = co_await std::move(signing);
    AF::PostArgs args;
    args.cancelToken = std::move(token);
    args.params = QVariantMap{{QStringLiteral("login"), QString::fromUtf8(message)},
                              {QStringLiteral("Signature"), signature.signature}};
    const QString address = AFUrl::loginBySigned(host);
    if (address.isEmpty()) {
        Log::d(at(account, host) + QStringLiteral(" -- login to BO with sign fail: ") +
               Message::text(QStringLiteral("request_failed")));
        // Values follow the member order data, fixLtr, msg, value. Nothing is sent for a refused
        // host.
        co_return SignInBOResult{{}, false, Message::text(QStringLiteral("request_failed")), false};
    }
    QCoro::Task<HttpResponse> call = AF::post(http, address, std::move(args));
    const HttpResponse response = co_await std::move(call);
    co_return signBoCompleted(response, host, account);
}

QCoro::Task<SignInBOResult> SignInHelper::plainLogin(HttpUtils &http, QString account, QString host,
                                                     QString password, CancelTokenPtr token)
{
    AF::PostArgs args;
    args.cancelToken = std::move(token);
    // Account and password travel as separate parameters here, not as one JSON message, and no
    // signature goes along.
    args.params = QVariantMap{{QStringLiteral("login"), account}, {QStringLiteral("password"), password}};
    const QString address = AFUrl::loginBO(host);
    if (address.isEmpty()) {
        Log::d(at(account, host) + QStringLiteral(" -- login to BO without sign fail: ") +
               Message::text(QStringLiteral("request_failed")));
        co_return SignInBOResult{{}, false, Message::text(QStringLiteral("request_failed")), false};
    }
    QCoro::Task<HttpResponse> call = AF::post(http, address, std::move(args));
    const HttpResponse response = co_await std::move(call);
    co_return signBoCompleted(response, host, account);
}

SignInBOResult SignInHelper::signBoCompleted(const HttpResponse &response, const QString &host,
                                             const QString &account)
{
    SignInBOResult result;
    const bool isObject = response.data.typeId() == QMetaType::QVariantMap;
    // An answer that is not an object is read as an empty body: code 0, the default message and no
    // token, which ends in the last branch below as a failure.
    const QVariantMap body = isObject ? response.data.toMap() : QVariantMap();
    result.msg = Message::text(QStringLiteral("request_failed"));
    // A missing or non-integer code counts as 0, so success then rests on the token alone.
    // {"data":{"token":"t"}} succeeds, while {"code":5,"message":"x"} fails with the message "x".
    const qint64 code = integerCode(body.value(QStringLiteral("code"))).value_or(0);
    if (body.contains(QStringLiteral("message"))) {
        const QVariant message = body.value(QStringLiteral("message"));
        // An explicit null keeps the default message, so the trader does not get an empty one.
        if (!message.isNull()) {
            result.msg = message.toString();
        }
    }
    // Taken over before the code is judged, so a failed result can carry data as well.
    if (body.value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap) {
        result.data = body.value(QStringLiteral("data")).toMap();
    }
    const QString who = at(account, host);
    Log::d(who + QStringLiteral(" -- login to BO: ") +
           (code == 0 ? QStringLiteral("true") : QStringLiteral("false")));
    // Only a real boolean true counts. toBool() alone would also accept the number 1 or the text
    // "true".
    result.fixLtr = body.value(QStringLiteral("bo_api_error")).toBool() &&
                    body.value(QStringLiteral("bo_api_error")).typeId() == QMetaType::Bool;
    if (code != 0) {
        Log::d(who + QStringLiteral(" -- login to BO fail: ") + result.msg);
        result.value = false;
    } else if (!result.data.isEmpty() && result.data.contains(QStringLiteral("token"))) {
        // Later logins get a new handle. After a failure the handle stays and the next login uses
        // it again, unless it was cancelled.
        m_currentCancelToken.reset();
        Log::d(who + QStringLiteral(" -- login to BO Successfully"));
        result.value = true;
    } else {
        Log::d(who + QStringLiteral(" -- login to BO fail: ") +
               Message::text(QStringLiteral("request_error_data")));
        // Set even when the answer has no "bo_api_error". The log names the data error, but msg
        // keeps the server's message or the default.
        result.fixLtr = true;
        result.value = false;
    }
    return result;
}

void SignInHelper::cancelRequest()
{
    // The member is emptied before cancelling, so code that cancel() sets running no longer finds
    // the cancelled handle there.
    if (const CancelTokenPtr token = std::exchange(m_currentCancelToken, nullptr)) {
        token->cancel();
    }
}

void SignInHelper::clear()
{
    // Listeners go first, so a task ended by the cancelling has none left to notify.
    m_eventListeners.clear();
    cancelRequest();
}

void SignInHelper::shutDown()
{
    clear();
    // Cancelling runs the waiting tasks on to their end, which edits the list.
    const QList<std::weak_ptr<CancelToken>> underWay = std::exchange(m_underWay, {});
    for (const std::weak_ptr<CancelToken> &held : underWay) {
        // Handles whose logins have ended since no longer lock and are skipped.
        if (const CancelTokenPtr token = held.lock()) {
            token->cancel();
        }
    }
}

void SignInHelper::addEventListener(std::function<void()> listener, const std::function<void()> &immediate,
                                    const QString &key)
{
    // Stored before immediate runs, so immediate already finds the listener in place and may
    // notify or remove it.
    m_eventListeners.add(key, std::move(listener));
    if (immediate) {
        immediate();
    }
}

void SignInHelper::removeEventListener(const QString &key)
{
    m_eventListeners.remove(key);
}

void SignInHelper::noticeEventListener()
{
    // Neither signInToBO() nor signBoCompleted() calls this, so whoever runs the background login
    // has to do it once that login is done.
    m_eventListeners.notify();
}

QCoro::Task<std::optional<QString>> SignInHelper::renewToken(HttpUtils &http, Session &session,
                                                             const PFXFileViewModel &certificates)
{
    const UserInfo &user = session.userInfo();
    // Copied, not referenced, because the session may change during the wait and these values are
    // compared with it afterwards.
    const QString account = user.defaultAccount;
    const QString host = user.hostUrl;
    if (account.isEmpty() || host.isEmpty()) {
        co_return std::nullopt;
    }
    // The certificate is looked up by the white label's host, while the login goes to hostUrl.
    // With no signer, signInToBO() takes the plain way.
    std::shared_ptr<MsgEncryptor> signer = certificates.createEncryptor(account, user.wlHost);
    // No handle is passed, so the renewal joins the shared one and a log-out cancels it too.
    QCoro::Task<SignInBOResult> call = signInToBO(http, account, std::move(signer), host, user.password);
    const SignInBOResult result = co_await std::move(call);
    const UserInfo &now = session.userInfo();
    // The token is tested as well, because a successful result only proves that the key exists,
    // not that it holds text. The account counts like the host: if 1001 started the renewal and
    // 1002 is signed in by now, the token is dropped.
    if (!result.value || result.token().isEmpty() || now.hostUrl != host || now.defaultAccount != account) {
        co_return std::nullopt;
    }
    co_return result.token();
}
