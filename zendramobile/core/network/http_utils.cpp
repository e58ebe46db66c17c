/*
 * Sends requests and turns every outcome, including a thrown standard exception, into an
 * HttpResponse. request() fills an HttpRequest, awaits dispatch(), converts a failure with
 * failureResponse() and passes the result to HttpErrorHandler. dispatch() runs the interceptor and
 * the log around the actual send. Overlapping calls share one network manager and one counter for
 * the loading indicator. The coroutines use this object after their waits, so it must outlive the
 * requests it started.
 */
#include "core/network/http_utils.h"

#include "core/network/http_error_handler.h"
#include "core/network/http_interceptor.h"
#include "core/network/http_log_interceptor.h"
#include "core/network/zendra_http_overrides.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"

#include <QNetworkAccessManager>

#include <exception>

// Just the addresses of app and configs are kept, so both must outlive this client. The session
// sits in a QPointer, which reads null once the session is destroyed.
HttpUtils::HttpUtils(const AppUtils &app, const AppConfigs &configs, Session &session)
    : m_app(&app)
    , m_configs(&configs)
    , m_session(&session)
{}

HttpUtils::HttpUtils(Session &session)
    : m_session(&session)
{}

HttpUtils::HttpUtils(const AppConfigs &configs, Session &session)
    : m_configs(&configs)
    , m_session(&session)
{}

void HttpUtils::setSession(Session &session)
{
    m_session = &session;
}

Session *HttpUtils::session() const
{
    return m_session.data();
}

HttpUtils::~HttpUtils()
{
    // The QPointer is null when no manager was made or when it was already destroyed elsewhere, so
    // it is not deleted twice.
    if (m_client) {
        m_client->deleteLater();
    }
}

QNetworkAccessManager *HttpUtils::client()
{
    // Made on first use, and made anew if the earlier one has been destroyed in the meantime.
    if (!m_client) {
        m_client = ZendraHttpOverrides::createHttpClient();
    }
    return m_client;
}

void HttpUtils::beginLoading()
{
    // Tests the count before the increment: of two overlapping calls the first sees 0 and shows
    // the indicator, the second sees 1 and does nothing. The count moves even when no hook is set.
    if (m_loadingUsers++ == 0 && m_hooks.showLoading) {
        m_hooks.showLoading();
    }
}

void HttpUtils::endLoading()
{
    // Going from 2 to 1 stays silent, from 1 to 0 dismisses. An unmatched call stops at the first
    // test, so the count cannot drop below zero.
    if (m_loadingUsers > 0 && --m_loadingUsers == 0 && m_hooks.dismissLoading) {
        m_hooks.dismissLoading();
    }
}

QCoro::Task<HttpOutcome> HttpUtils::dispatch(HttpRequest request)
{
    // Must come before the log call, so that the entry shows the request with what the interceptor
    // stamped on it.
    HttpInterceptor::onRequest(request, app(), session());
    HttpLogInterceptor::onRequest(request, m_hooks, session());
    HttpOutcome outcome = co_await HttpClient::send(client(), request);
    if (auto *response = std::get_if<HttpResponse>(&outcome)) {
        HttpInterceptor::ResponseDecision decision =
            co_await HttpInterceptor::onResponse(*this, std::move(*response));
        // A replayed outcome leaves at once, so this pass neither reports nor logs it.
        if (decision.replayed) {
            co_return std::move(decision.outcome);
        }
        outcome = std::move(decision.outcome);
    }
    // Tested anew and not as an else, because the interceptor can hand back a failure for what
    // arrived as a response.
    if (const auto *failure = std::get_if<HttpException>(&outcome)) {
        HttpInterceptor::onError(m_hooks, *failure);
        HttpLogInterceptor::onError(*failure, m_hooks, session());
    } else {
        HttpLogInterceptor::onResponse(std::get<HttpResponse>(outcome), m_hooks, session());
    }
    co_return outcome;
}

HttpResponse HttpUtils::failureResponse(const HttpException &failure, bool isBO)
{
    HttpResponse response;
    response.request = failure.request;
    // Keeps data a map in both cases: a reply text "Bad gateway" becomes {"error": "Bad gateway"},
    // and a missing reply gives a null error.
    if (failure.response && failure.response->data.typeId() == QMetaType::QVariantMap) {
        response.data = failure.response->data;
    } else {
        response.data =
            QVariantMap{{QStringLiteral("error"),
                         failure.response ? failure.response->data : QVariant::fromValue(nullptr)}};
    }
    if (failure.response) {
        response.headers = failure.response->headers;
    }
    const QString text = HttpInterceptor::getHttpExceptionMessage(failure);
    response.statusMessage = text;
    // Both codes lie below -9999, so isClientFailure() holds for them. A reply with status 502
    // becomes -10001 here but stays 502 for other calls.
    if (isBO) {
        response.statusCode = failure.type == HttpExceptionType::cancel ? HttpResponse::kCancelledCode
                                                                        : HttpResponse::kFailedCode;
    } else if (failure.response) {
        response.statusCode = failure.response->statusCode;
    }
    // A cancelled call gets no kind, so exceptionType() returns nothing for it; its text is still
    // in statusMessage.
    if (failure.type != HttpExceptionType::cancel) {
        response.extra.insert(HttpResponse::kExceptionTypeKey, QVariant::fromValue(failure.type));
        response.extra.insert(HttpResponse::kExceptionMessageKey, text);
    }
    return response;
}

QCoro::Task<HttpResponse> HttpUtils::request(QString address, CancelTokenPtr cancelToken, QVariant body,
                                             bool isBO, HttpMethod method, std::optional<HttpOptions> options,
                                             QVariantMap params, bool showLoading)
{
    HttpOptions used = options.value_or(HttpOptions{});
    // A method set in the options wins over the argument.
    if (used.method.isEmpty()) {
        used.method = httpMethodWireName(method);
    }
    HttpRequest request;
    request.address = address;
    request.method = used.method.toUpper();
    request.headers = used.headers;
    request.body = body;
    request.queryParameters = params;
    request.cancelToken = cancelToken;
    request.responseType = used.responseType;
    request.contentType = used.contentType;
    request.isBO = isBO;

    if (showLoading) {
        beginLoading();
    }
    HttpResponse result;
    try {
        HttpOutcome outcome = co_await dispatch(request);
        if (auto *response = std::get_if<HttpResponse>(&outcome)) {
            result = std::move(*response);
        } else {
            result = failureResponse(std::get<HttpException>(outcome), isBO);
        }
    } catch (const std::exception &error) {
        // Not a failure of the client: every call still gets its answer.
        Log::e(QStringLiteral("http request failed: ") + address, QString::fromUtf8(error.what()));
        result = HttpResponse();
        result.statusCode = HttpResponse::kFailedCode;
        result.statusMessage = QString::fromUtf8(error.what());
        result.request.address = address;
    }
    // Standard exceptions end in the catch above, so this is still reached and balances
    // beginLoading().
    if (showLoading) {
        endLoading();
    }
    co_return HttpErrorHandler::handleError(std::move(result), configs());
}
