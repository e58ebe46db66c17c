#pragma once

#include "core/network/http_client.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

class AppUtils;
class HttpUtils;
class Session;
struct HttpHooks;

// The first interceptor of the shared client: stamps the identification
// headers and the back-office token on every request, signs in to the back
// office again when an accepted reply says the token has expired (and replays
// the request once with the new token), turns a trading-server error object
// into a failure, and shows a toast for transport failures.
class HttpInterceptor
{
public:
    // Paths that never carry the back-office token.
    static inline const QStringList kAuthorizationExempt{QStringLiteral("BOAPI/loginsigned")};

    // The identification headers come from app, the sending client's, the
    // back-office token from its signed-in state `session` (none: no token).
    static void onRequest(HttpRequest &request, const AppUtils &app, const Session *session);

    struct ResponseDecision
    {
        HttpOutcome outcome;
        // The outcome is that of a replay, which went through the whole chain itself.
        bool replayed = false;
    };
    // client is the one that sent the request: its hooks renew the token of
    // its signed-in state and show the toast, and a replay goes back through it.
    static QCoro::Task<ResponseDecision> onResponse(HttpUtils &client, HttpResponse response);
    static void onError(const HttpHooks &hooks, const HttpException &failure);

    // A new back-office token from a fresh sign-in through the hooks, or the
    // current one of `session` (the sending client's; none: no token), read
    // before the sign-in starts.
    static QCoro::Task<QString> signInBO(const HttpHooks &hooks, const Session *session);
    // Sends the request of the response again through client with the current token.
    static QCoro::Task<HttpOutcome> reRequest(HttpUtils &client, HttpResponse response);

    static bool onList(const QString &path);
    // The token of `session` goes only over TLS to the back-office host that
    // issued it, and never on trading-server REST posts.
    static bool mayCarryToken(const HttpRequest &request, const Session &session);

    // The translated text of a failure kind; bad response names the host.
    static QString getHttpExceptionMessage(HttpExceptionType type, const QString &host);
    static QString getHttpExceptionMessage(const HttpException &failure);
};
