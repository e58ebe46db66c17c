#pragma once

#include "core/network/http_response.h"

#include <qcoro/qcorotask.h>

#include <variant>

class QNetworkAccessManager;

// The outcome of one exchange on the wire: a response with a 2xx status, or a
// failure of the client.
using HttpOutcome = std::variant<HttpResponse, HttpException>;

// Sends one request on a network manager and reads the whole reply. The
// connect time-out runs until the request has gone out on an established
// connection; the receive time-out runs from then on and starts again with
// every piece of the reply. Both run on AppClock, so tests drive them. Bodies
// (and their inflated form) above GzipDecoder::kDefaultLimit fail the call.
class HttpClient
{
public:
    static constexpr int kConnectTimeoutMs = 30000;
    static constexpr int kReceiveTimeoutMs = 30000;

    static QCoro::Task<HttpOutcome> send(QNetworkAccessManager *manager, HttpRequest request,
                                         int connectTimeoutMs = kConnectTimeoutMs,
                                         int receiveTimeoutMs = kReceiveTimeoutMs);

    // The body bytes of a request: maps and lists as JSON, texts as UTF-8.
    static QByteArray bodyBytes(const QVariant &body);

    // Cancels every request still waiting for its reply, on any manager: each
    // send() ends with the cancel failure, as for a cancel token, and its
    // caller has resumed when this returns (posted events are delivered for
    // that); a request a caller starts meanwhile is cancelled as well.
    // Shut-down calls it, so that no request is left waiting when the
    // program ends.
    static void cancelAll();

    // Exit, while the application object still lives: cancels every request
    // (cancelAll()), deletes what the ended requests left to the event loop
    // and then every HTTP client without a parent, so that no client, and
    // none of their threads, outlives the application object.
    static void shutDown();
};
