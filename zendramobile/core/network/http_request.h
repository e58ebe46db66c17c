#pragma once

#include "core/network/cancel_token.h"
#include "core/network/http_headers.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <functional>

enum class HttpResponseType {
    // The body is decoded (gzip, UTF-8) and read as JSON when it is JSON, else kept as text.
    json,
    plain,
    // The whole body is collected and handed over as text for the caller to parse.
    stream,
    // The body's bytes as they came (files such as workbooks).
    bytes,
};

// Per-request options a caller may pass. Without options the layer makes ones
// that carry only the method.
struct HttpOptions
{
    QString method;
    HttpHeaders headers;
    HttpResponseType responseType = HttpResponseType::json;
    // Content type of a body; "application/json; charset=utf-8" when empty.
    QString contentType;
};

// The description of one request, as the interceptors and the log see it.
struct HttpRequest
{
    QString address; // as the caller gave it
    QString method;
    HttpHeaders headers;
    // A map or list is sent as JSON, a text or bytes as they are; null sends no body.
    QVariant body;
    QVariantMap queryParameters;
    CancelTokenPtr cancelToken;
    HttpResponseType responseType = HttpResponseType::json;
    QString contentType;
    bool isBO = true;
    // Set on the replay after a re-sign-in, so a replay never signs in again.
    bool isReplay = false;

    QUrl url() const
    {
        QUrl url(address);
        if (!queryParameters.isEmpty()) {
            QUrlQuery query(url);
            for (auto it = queryParameters.cbegin(); it != queryParameters.cend(); ++it) {
                query.addQueryItem(it.key(), it.value().toString());
            }
            url.setQuery(query);
        }
        return url;
    }
    QString path() const { return QUrl(address).path(); }
    QString host() const { return QUrl(address).host(); }
    bool hasBody() const { return body.isValid() && !body.isNull(); }
};
