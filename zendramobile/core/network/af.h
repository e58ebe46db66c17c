#pragma once

#include "core/network/http_utils.h"

// Named arguments of the AF calls.
struct AFGetArgs
{
    CancelTokenPtr cancelToken;
    QVariantMap params; // query parameters
    bool showLoading = false;
};
struct AFPostArgs
{
    CancelTokenPtr cancelToken;
    bool isBO = true;
    std::optional<HttpOptions> options;
    QVariant params; // the body
    bool showLoading = false;
};
struct AFPutArgs
{
    CancelTokenPtr cancelToken;
    QVariant data; // the body
    std::optional<HttpOptions> options;
    bool showLoading = false;
};
struct AFRequestArgs
{
    QVariant data;
    bool isBO = true;
    QVariantMap params;
};

// The front of the HTTP layer used by every view model, on the client it was handed:
//   co_await AF::get(http, url, {.cancelToken = token, .showLoading = true});
//   co_await AF::post(http, url, {.params = QVariantMap{{"login", login}}});
//   co_await AF::put(http, url, {.data = record, .options = jsonOptions});
class AF
{
public:
    using GetArgs = AFGetArgs;
    using PostArgs = AFPostArgs;
    using PutArgs = AFPutArgs;
    using RequestArgs = AFRequestArgs;

    static QCoro::Task<HttpResponse> get(HttpUtils &http, QString address, GetArgs args = {})
    {
        return request(http, std::move(address), std::move(args.cancelToken), HttpMethod::get, std::nullopt,
                       args.showLoading, {.params = std::move(args.params)});
    }
    static QCoro::Task<HttpResponse> post(HttpUtils &http, QString address, PostArgs args = {})
    {
        return request(http, std::move(address), std::move(args.cancelToken), HttpMethod::post,
                       std::move(args.options), args.showLoading,
                       {.data = std::move(args.params), .isBO = args.isBO});
    }
    static QCoro::Task<HttpResponse> put(HttpUtils &http, QString address, PutArgs args = {})
    {
        return request(http, std::move(address), std::move(args.cancelToken), HttpMethod::put,
                       std::move(args.options), args.showLoading, {.data = std::move(args.data)});
    }
    static QCoro::Task<HttpResponse> request(HttpUtils &http, QString address, CancelTokenPtr cancelToken,
                                             HttpMethod method, std::optional<HttpOptions> options,
                                             bool showLoading, RequestArgs args = {})
    {
        return http.request(std::move(address), std::move(cancelToken), std::move(args.data), args.isBO,
                            method, std::move(options), std::move(args.params), showLoading);
    }
};
