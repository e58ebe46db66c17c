/*
 * Posts a body to a REST endpoint by one of two routes and returns an HttpResponse from either.
 * post() picks the route by response type: JSON goes to AF::post on the shared client, anything
 * else to nonJsonHttpRequest(), which makes a client for that single call, then logs and parses
 * the body itself. The second route turns a client failure or an unreadable body into a response
 * with "FixLtr" set, so its callers look at the status and extra values. Both of its log
 * directions pass through protectedLog(), which needs the shared client's hooks and session even
 * though that client sends nothing here.
 */
#include "core/network/http_utils_mds.h"

#include "core/network/af.h"
#include "core/network/http_client.h"
#include "core/network/http_interceptor.h"
#include "core/network/http_log_interceptor.h"
#include "core/network/json_variant.h"
#include "core/network/zendra_http_overrides.h"
#include "core/utils/log_utils.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopeGuard>

QString HttpUtilsMds::protectedLog(const QString &text) const
{
    return HttpLogInterceptor::getProtectedLog(text, m_http.hooks(), m_http.session());
}

QCoro::Task<HttpResponse> HttpUtilsMds::post(QString address, CancelTokenPtr cancelToken, HttpHeaders headers,
                                             QString body, HttpResponseType responseType)
{
    HttpOptions options;
    options.method = QStringLiteral("POST");
    options.headers = std::move(headers);
    options.responseType = responseType;
    if (responseType == HttpResponseType::json) {
        AF::PostArgs args;
        // This branch returns before the other route is reached, so no argument is used after it
        // has been moved from.
        args.cancelToken = std::move(cancelToken);
        args.isBO = false;
        args.options = std::move(options);
        args.params = std::move(body);
        HttpResponse response = co_await AF::post(m_http, std::move(address), std::move(args));
        co_return response;
    }
    HttpResponse response = co_await nonJsonHttpRequest(std::move(address), std::move(cancelToken),
                                                        std::move(body), std::move(options));
    co_return response;
}

QCoro::Task<HttpResponse> HttpUtilsMds::nonJsonHttpRequest(QString address, CancelTokenPtr cancelToken,
                                                           QString body, HttpOptions options)
{
    Log::d(QStringLiteral("korrin rest api request: ") + protectedLog(body));

    HttpRequest request;
    request.address = address;
    request.method = options.method.isEmpty() ? QStringLiteral("POST") : options.method;
    request.headers = options.headers;
    request.body = body;
    request.cancelToken = cancelToken;
    // Fixed here: the response type inside options is not read on this route.
    request.responseType = HttpResponseType::stream;
    request.contentType = options.contentType;
    request.isBO = false;

    // Its own client: no shared connections, no interceptors, only the caller's headers.
    // Shut-down deletes a client the event loop has not deleted yet.
    const QPointer<QNetworkAccessManager> client(ZendraHttpOverrides::createHttpClient());
    // Runs on every way out, also when the coroutine is destroyed while waiting. The guard is
    // declared after the pointer it refers to, so it goes first and the pointer is still valid.
    const auto release = qScopeGuard([&client] {
        if (client) {
            client->deleteLater();
        }
    });
    const HttpOutcome outcome = co_await HttpClient::send(client.data(), request);

    if (const auto *failure = std::get_if<HttpException>(&outcome)) {
        Log::e(QStringLiteral("korrin rest api error: ") + httpExceptionTypeName(failure->type) +
               QStringLiteral(", ") + protectedLog(failure->message));
        HttpResponse response;
        response.request = failure->request;
        // A failure before any reply leaves status, data and headers at their defaults.
        if (failure->response) {
            response.statusCode = failure->response->statusCode;
            response.data = failure->response->data;
            response.headers = failure->response->headers;
        }
        response.statusMessage = HttpInterceptor::getHttpExceptionMessage(*failure);
        response.extra = {{HttpResponse::kExceptionTypeKey, QVariant::fromValue(failure->type)},
                          {HttpResponse::kFixLtrKey, false}};
        co_return response;
    }

    HttpResponse response = std::get<HttpResponse>(outcome);
    const QString text = response.data.toString();
    QString error;
    const std::optional<QVariant> parsed = JsonVariant::parse(text, &error);
    // An empty body fails to parse and lands here, while the text null parses to a null value and
    // counts as a success.
    if (!parsed) {
        const QString message = QStringLiteral("not a JSON reply: ") + error;
        Log::e(QStringLiteral("korrin rest api exception: ") + protectedLog(message));
        // Starts from an empty response, so the server's own status and headers are not passed on:
        // an HTML page sent with status 200 reaches the caller as status 4.
        HttpResponse failed;
        failed.request.address = address;
        failed.statusCode = kNotJsonStatus;
        failed.statusMessage = message;
        failed.extra = {{HttpResponse::kFixLtrKey, true}};
        co_return failed;
    }
    Log::d(QStringLiteral("korrin rest api response: ") +
           protectedLog(QString::fromUtf8(JsonVariant::write(*parsed))));
    // Only the data changes, from text to parsed value; the status and headers stay the server's.
    response.data = *parsed;
    co_return response;
}
