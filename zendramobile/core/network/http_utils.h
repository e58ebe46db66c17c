#pragma once

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "core/network/http_client.h"
#include "core/network/http_hooks.h"
#include "core/network/http_method.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class Session;

// The shared HTTP client of the back office and the web-trader endpoint.
// Every call answers a response and never raises: a failure of a back-office
// call has status -10000 (cancelled) or -10001 (anything else) with the kind
// and its translated text in extra; other calls keep the failed reply's status
// (none without a reply). Calls go through HttpInterceptor and
// HttpLogInterceptor, and every result through HttpErrorHandler. The
// back-office token, its host and the secrets the log masks come from the
// signed-in state the client is handed; a client without one sends no token.
class HttpUtils
{
public:
    // Results with these body codes are no errors.
    static inline const QList<qint64> nonErrorResultCodes{229};

    // Start-up makes the one the terminal uses, with the application
    // information its requests carry, the configuration whose edition its
    // error texts name and the signed-in state (start-up's, outliving it); a
    // test makes its own, whose requests carry the information of a program
    // that has loaded none and whose texts name the edition of `configs` (or
    // of a configuration that has loaded none).
    HttpUtils() = default;
    HttpUtils(const AppUtils &app, const AppConfigs &configs, Session &session);
    // A test's client, with the signed-in state it reads (see setSession()).
    explicit HttpUtils(Session &session);
    HttpUtils(const AppConfigs &configs, Session &session);
    // A test's client whose signed-in state is handed later (setSession()).
    explicit HttpUtils(const AppConfigs &configs)
        : m_configs(&configs)
    {}
    HttpUtils(const HttpUtils &) = delete;
    HttpUtils &operator=(const HttpUtils &) = delete;
    // Its connection manager goes on the event loop; the requests it still
    // has out are its owner's to cancel first.
    ~HttpUtils();

    QNetworkAccessManager *client();
    // What the client needs from the layers above it; start-up hands the
    // table to the code that fills it in.
    HttpHooks &hooks() { return m_hooks; }
    const HttpHooks &hooks() const { return m_hooks; }
    // The application information the interceptor stamps on every request.
    const AppUtils &app() const { return m_app ? *m_app : m_unloadedApp; }
    // The configuration whose company the back-office error texts name.
    const AppConfigs &configs() const { return m_configs ? *m_configs : m_unloadedConfigs; }
    // The signed-in state whose back-office token and host the requests
    // carry; none for a client handed none. Asked again after every wait.
    Session *session() const;
    // Tests: the signed-in state a test made for its next case.
    void setSession(Session &session);

    // Options without a method take the wire name of method.
    QCoro::Task<HttpResponse> request(QString address, CancelTokenPtr cancelToken, QVariant body, bool isBO,
                                      HttpMethod method, std::optional<HttpOptions> options,
                                      QVariantMap params, bool showLoading);

    // One request through both interceptors, without the final error handling.
    QCoro::Task<HttpOutcome> dispatch(HttpRequest request);

    // The response a client failure becomes.
    static HttpResponse failureResponse(const HttpException &failure, bool isBO);

    int loadingUsers() const { return m_loadingUsers; }

private:
    void beginLoading();
    void endLoading();

    // Deleted with the client, or by HttpClient::shutDown() at exit.
    QPointer<QNetworkAccessManager> m_client;
    HttpHooks m_hooks;
    int m_loadingUsers = 0;
    const AppUtils *m_app = nullptr;
    const AppConfigs *m_configs = nullptr;
    // Start-up's signed-in state, or a test's.
    QPointer<Session> m_session;
    // What a client made without the application information stamps.
    AppUtils m_unloadedApp;
    // Whose company a client made without a configuration names.
    AppConfigs m_unloadedConfigs;
};
