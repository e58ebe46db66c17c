/*
 * Prepares outgoing requests, judges the replies and reports failures to the trader. onRequest()
 * stamps headers and adds the token where mayCarryToken() allows it. onResponse() passes a reply
 * on, turns it into a failure, or renews the token through signInBO() and repeats the request
 * through reRequest(). The token lives in the client's session, so a renewed one must be stored
 * there before the repeat is dispatched. onError() shows the translated text of a failure through
 * the hooks.
 */
#include "core/network/http_interceptor.h"

#include "app/global/app_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/http_hooks.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QUrl>

#include <cmath>

namespace {

const QString kDataError = QStringLiteral("data error");

// The failure carries both the request and the whole response, so whoever receives it can still
// read the body.
HttpException reject(const HttpResponse &response, const QString &message)
{
    return HttpException{HttpExceptionType::badResponse, message, response.request, response};
}

// An integer member ("code", "EC"); none when absent or not an integer.
std::optional<qint64> integerMember(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    // A whole number held as a double counts as an integer: 401.0 gives 401, 401.5 gives none. The
    // bound stays below the qint64 maximum of about 9.22e18, because casting a double outside the
    // range is undefined.
    case QMetaType::Double: {
        const double real = value.toDouble();
        if (std::isfinite(real) && real == std::trunc(real) && std::abs(real) < 9.0e18) {
            return qint64(real);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The host (and port, when given) of the signed-in back-office host.
QUrl signedInHost(const Session &session)
{
    const QString hostUrl = session.userInfo().hostUrl.trimmed();
    if (hostUrl.isEmpty()) {
        return {};
    }
    return QUrl(hostUrl.contains(QStringLiteral("://")) ? hostUrl : QStringLiteral("https://") + hostUrl);
}

} // namespace

bool HttpInterceptor::onList(const QString &path)
{
    // A fragment matches anywhere in the path, with case respected, so prefixes and suffixes
    // around it do not matter.
    for (const QString &fragment : kAuthorizationExempt) {
        if (path.contains(fragment)) {
            return true;
        }
    }
    return false;
}

bool HttpInterceptor::mayCarryToken(const HttpRequest &request, const Session &session)
{
    const QUrl url(request.address);
    const QString path = url.path();
    if (session.userInfo().boToken.isEmpty() || onList(path) || path.endsWith(QLatin1String("/rest")) ||
        url.scheme() != QLatin1String("https")) {
        return false;
    }
    const QUrl issuer = signedInHost(session);
    return issuer.isValid() && !issuer.host().isEmpty() &&
           url.host().compare(issuer.host(), Qt::CaseInsensitive) == 0 && url.port(443) == issuer.port(443);
}

void HttpInterceptor::onRequest(HttpRequest &request, const AppUtils &app, const Session *session)
{
    HttpHeaders &headers = request.headers;
    // Percent-encoded as a URI component.
    headers.set(QStringLiteral("os"),
                QString::fromLatin1(QUrl::toPercentEncoding(app.getOSName(), QByteArrayLiteral("!~*'()"))));
    headers.set(QStringLiteral("ver"), app.appInfo.packageInfo.version);
    headers.set(QStringLiteral("app_sys"), AppUtils::getAppSys());
    // Bodies go out uncompressed, so no "content-encoding" is claimed for them.
    headers.set(QStringLiteral("accept-encoding"), QStringLiteral("gzip"));
    headers.set(QStringLiteral("Access-Point"), QStringLiteral("https://") + request.host());
    // set() overwrites, so a replay that arrives with the old authorization header leaves with the
    // session's current token instead of two entries.
    if (session && mayCarryToken(request, *session)) {
        headers.set(QStringLiteral("authorization"), session->userInfo().boToken);
    }
}

QCoro::Task<HttpInterceptor::ResponseDecision> HttpInterceptor::onResponse(HttpUtils &client,
                                                                           HttpResponse response)
{
    // Stricter than the client's 2xx rule: 201 is rejected too, and so is a response without a
    // status, since an empty optional differs from 200.
    if (response.statusCode != 200) {
        co_return ResponseDecision{reject(response, kDataError)};
    }
    if (response.data.typeId() != QMetaType::QVariantMap) {
        // Text, lists and empty bodies are the caller's to read.
        co_return ResponseDecision{response};
    }
    const QVariantMap body = response.data.toMap();
    // A missing or non-integer code becomes 0, which skips the sign-in below and goes straight to
    // the ErrInfo check.
    const qint64 code = integerMember(body, QStringLiteral("code")).value_or(0);
    const QString message = body.value(QStringLiteral("message")).toString();
    const QString path = response.request.path();

    const Session *session = client.session();
    // This looks at the code inside the body of a reply whose HTTP status is 200. The isReplay
    // test limits a request to one renewal: a replay answered with 401 again is not repeated.
    // Replies to the login paths are left out, so a refused login does not start another sign-in
    // from here.
    if ((code == 401 || code == 404) && session && session->signInCompleted && !response.request.isReplay &&
        !path.contains(QLatin1String("/rest")) && !path.endsWith(QLatin1String("/login")) &&
        !path.endsWith(QLatin1String("/loginsigned"))) {
        const QString token = co_await signInBO(client.hooks(), client.session());
        // The state as it is after the sign-in (a test may have made another).
        Session *current = client.session();
        // signInBO() falls back to the token it read beforehand when the sign-in yields none; with
        // the session otherwise unchanged the two are then equal and nothing is replayed.
        if (current && token != current->userInfo().boToken) {
            Log::e(QStringLiteral("====handler.BOTokenError, Code=") + NumberFormat::integer(code) +
                   QStringLiteral("==== BO-path:") + path);
            // Stored before the replay, because onRequest() reads the token from the session.
            current->userInfo().boToken = token;
            current->saveUserInfo({.newBOTok = true});
            HttpOutcome replayed = co_await reRequest(client, std::move(response));
            co_return ResponseDecision{std::move(replayed), true};
        }
        // No new token: the trader hears it, and the caller still gets the reply
        // (with its translated message) instead of waiting for ever.
        if (!message.isEmpty() && client.hooks().showToast) {
            client.hooks().showToast(message);
        }
        co_return ResponseDecision{response};
    }

    // A null ErrInfo is treated like an absent one, so the reply passes.
    if (body.contains(QStringLiteral("ErrInfo")) && !body.value(QStringLiteral("ErrInfo")).isNull()) {
        const QVariantMap errInfo = body.value(QStringLiteral("ErrInfo")).toMap();
        const QVariant desc = errInfo.value(QStringLiteral("desc"));
        const std::optional<qint64> errorCode = integerMember(errInfo, QStringLiteral("EC"));
        // Only an EC of exactly 0 passes. A missing or non-integer EC is an empty optional, which
        // differs from 0 and so rejects the reply; an ErrInfo that is not a map ends the same way,
        // with the "data error" text.
        if (errorCode != 0) {
            co_return ResponseDecision{
                reject(response, desc.typeId() == QMetaType::QString ? desc.toString() : kDataError)};
        }
    }
    co_return ResponseDecision{response};
}

void HttpInterceptor::onError(const HttpHooks &hooks, const HttpException &failure)
{
    // Cancelled and unknown failures and those on trading-server posts stay silent here; failures
    // built by reject() have type badResponse and can still be shown.
    if (failure.type == HttpExceptionType::cancel || failure.type == HttpExceptionType::unknown ||
        failure.request.path().endsWith(QLatin1String("/rest")) || !hooks.showToast) {
        return;
    }
    if (hooks.transportToastsEnabled && !hooks.transportToastsEnabled()) {
        return;
    }
    const QString text = getHttpExceptionMessage(failure);
    if (!text.isEmpty()) {
        hooks.showToast(text);
    }
}

QCoro::Task<QString> HttpInterceptor::signInBO(const HttpHooks &hooks, const Session *session)
{
    // Copied before the suspension, so session is not touched again after the sign-in, when it may
    // have changed. The hooks are held by reference and must outlive the wait.
    const QString current = session ? session->userInfo().boToken : QString();
    const auto &signIn = hooks.signInBO;
    if (!signIn) {
        co_return current;
    }
    const std::optional<QString> token = co_await signIn();
    // An empty token counts as a failed sign-in and never replaces the current one.
    if (token && !token->isEmpty()) {
        co_return *token;
    }
    co_return current;
}

QCoro::Task<HttpOutcome> HttpInterceptor::reRequest(HttpUtils &client, HttpResponse response)
{
    // The response is taken by value, so this reference stays valid in the coroutine frame while
    // the replay runs.
    const HttpRequest &first = response.request;
    HttpRequest replay;
    replay.address = first.address;
    replay.method = first.method;
    replay.headers = first.headers;
    replay.body = first.body;
    replay.queryParameters = first.queryParameters;
    // Sharing the token lets a cancel of the original request reach the replay as well.
    replay.cancelToken = first.cancelToken;
    replay.contentType = first.contentType;
    replay.isBO = first.isBO;
    // onResponse() checks this mark; without it a server that keeps answering 401 could cause
    // endless sign-ins and replays.
    replay.isReplay = true;
    HttpOutcome outcome = co_await client.dispatch(std::move(replay));
    co_return outcome;
}

QString HttpInterceptor::getHttpExceptionMessage(HttpExceptionType type, const QString &host)
{
    switch (type) {
    case HttpExceptionType::connectionTimeout:
        return Message::text(QStringLiteral("request_connect_timeout"));
    case HttpExceptionType::sendTimeout:
        return Message::text(QStringLiteral("request_request_timeout"));
    case HttpExceptionType::receiveTimeout:
        return Message::text(QStringLiteral("request_receive_timeout"));
    case HttpExceptionType::badCertificate:
        return Message::text(QStringLiteral("request_certificate_error"));
    case HttpExceptionType::protocolRefused:
        return Message::text(QStringLiteral("request_protocol_refused"));
    case HttpExceptionType::badResponse:
        return Message::text(QStringLiteral("request_response_error_new"), {host});
    case HttpExceptionType::cancel:
        return Message::text(QStringLiteral("request_request_cancel"));
    case HttpExceptionType::connectionError:
        return Message::text(QStringLiteral("request_connect_error"));
    case HttpExceptionType::unknown:
        return Message::text(QStringLiteral("request_unknown_error"));
    }
    // Reached only by a value outside the named kinds. The switch has no default, so compilers can
    // warn when a new kind lacks a text.
    return Message::text(QStringLiteral("request_unknown_error"));
}

QString HttpInterceptor::getHttpExceptionMessage(const HttpException &failure)
{
    return getHttpExceptionMessage(failure.type, failure.request.host());
}
