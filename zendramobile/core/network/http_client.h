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
// connection; the receive time-out is one deadline from then on for the
// whole answer, which a server trickling its bytes does not move. Both run on
// AppClock, so tests drive them. Bodies (and their inflated form) above
// GzipDecoder::kDefaultLimit fail the call. A server refused by the TLS
// policy fails it before the request goes out: a certificate that fails
// verification or does not name the host in its alternative names as
// badCertificate, a server that offers no protocol version or suite of the
// policy as protocolRefused.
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
