#pragma once

#include "core/network/http_response.h"

#include <qcoro/qcorotask.h>

class HttpUtils;

// The trading-server client's poster for its REST endpoint. JSON replies go
// through the shared client (as calls that are not back-office calls); replies
// read as a stream (the login) go through a one-off client that carries only
// the caller's headers, reads the whole body and parses it. Either way the
// caller gets a response: a client failure keeps the reply's status (none
// without one) with "FixLtr" false, a reply that is not JSON answers status 4
// with "FixLtr" true.
class HttpUtilsMds
{
public:
    static constexpr int kNotJsonStatus = 4;

    // JSON replies go through http, which outlives the poster.
    explicit HttpUtilsMds(HttpUtils &http)
        : m_http(http)
    {}

    QCoro::Task<HttpResponse> post(QString address, CancelTokenPtr cancelToken, HttpHeaders headers,
                                   QString body, HttpResponseType responseType = HttpResponseType::json);

    QCoro::Task<HttpResponse> nonJsonHttpRequest(QString address, CancelTokenPtr cancelToken, QString body,
                                                 HttpOptions options);

    // The text masked as the shared client's logs mask it.
    QString protectedLog(const QString &text) const;

private:
    HttpUtils &m_http;
};
