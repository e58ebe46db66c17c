// What the program's exit leaves of its HTTP clients. It runs as a program of
// its own, not as a QtTest class: what it checks comes after the application
// object is gone. Exit code 0 when the check holds.
//
// At exit the event loop has stopped, so a client let go with deleteLater()
// is never deleted, and each client runs its connections on a thread of its
// own: a thread that outlives the application object ends in the exit
// handlers, where the program may abort. Shut-down must end every request
// (so no caller is left waiting) and delete the clients before the
// application object goes. The image cache's client, made on first use and
// kept for the run, goes as the application object goes.

#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "support/threads_named.h"
#include "ui_kit/widgets/network_image_cache.h"

#include "https_test_server.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    const QString clientThread = QStringLiteral("QNetworkAccess");
    IsolatedTestEnvironment env;
    int failures = 0;
    bool imageReported = false;
    {
        QCoreApplication app(argc, argv);
        TestCa::trustInDefaultConfiguration();
        HttpsTestServer server;
        server.setHandler([](const HttpsTestServer::Request &request) {
            if (request.path.endsWith(QLatin1String("answered"))) {
                return HttpsTestServer::Reply::json("{}");
            }
            return HttpsTestServer::Reply{.hold = true};
        });

        // One streamed request answered: its client is let go to the event loop.
        SpUtils store;
        Session session(store);
        HttpUtils http{session};
        HttpUtilsMds poster(http);
        auto answered = poster.post(server.url(QStringLiteral("/WEBTRADER/answered")), nullptr, {},
                                    QStringLiteral("{}"), HttpResponseType::stream);
        if (!QTest::qWaitFor([&] { return answered.isReady(); })) {
            err << "the answered request never ended\n";
            return 1;
        }
        // Two still waiting: one on a streamed request's own client, one on
        // the shared client.
        auto streamed = poster.post(server.url(QStringLiteral("/WEBTRADER/held")), nullptr, {},
                                    QStringLiteral("{}"), HttpResponseType::stream);
        HttpRequest request;
        request.address = server.url(QStringLiteral("/BOAPI/v1/held"));
        request.method = QStringLiteral("GET");
        auto shared = HttpClient::send(http.client(), request);
        // And an image on the way: nothing is reported once the program ends.
        NetworkImageCache::instance().loadImage(QUrl(server.url(QStringLiteral("/held/logo.png"))), &app,
                                                [&imageReported](const QImage &) { imageReported = true; });
        if (!QTest::qWaitFor([&] { return server.requests().size() == 4; })) {
            err << "the held requests never reached the server\n";
            return 1;
        }
        if (threadsNamed(clientThread).isEmpty()) {
            err << "no client thread while requests run: the check below would prove nothing\n";
            return 1;
        }

        // The event loop has stopped, as after exec() returns: shut-down.
        HttpClient::shutDown();
        if (!streamed.isReady() || !shared.isReady()) {
            err << "a request's caller is still waiting after shut-down\n";
            return 1;
        }
        if (QCoro::waitFor(std::move(streamed)).exceptionType() !=
            std::optional<HttpExceptionType>(HttpExceptionType::cancel)) {
            err << "the streamed request did not end as cancelled\n";
            ++failures;
        }
        const HttpOutcome outcome = QCoro::waitFor(std::move(shared));
        const auto *failure = std::get_if<HttpException>(&outcome);
        if (!failure || failure->type != HttpExceptionType::cancel) {
            err << "the shared client's request did not end as cancelled\n";
            ++failures;
        }
    }
    if (imageReported) {
        err << "the image cache reported a download as the program ended\n";
        ++failures;
    }

    // A joined thread may stay listed for a moment; a thread still running
    // would be listed for good.
    const QStringList left = threadsNamedAfterWaiting(clientThread);
    if (!left.isEmpty()) {
        err << "client threads left after the application object: " << left.join(QStringLiteral(", "))
            << "\n";
        ++failures;
    }

    // A program that never calls the shut-down (a test program: its test
    // object goes, then its application object): a client let go to the
    // event loop, which has stopped, still goes with the application object.
    {
        QCoreApplication app(argc, argv);
        HttpsTestServer server;
        server.setHandler(
            [](const HttpsTestServer::Request &) { return HttpsTestServer::Reply::json("{}"); });
        SpUtils store;
        Session session(store);
        {
            HttpUtils http{session};
            HttpRequest request;
            request.address = server.url(QStringLiteral("/BOAPI/v1/answered"));
            request.method = QStringLiteral("GET");
            const HttpOutcome outcome = QCoro::waitFor(HttpClient::send(http.client(), request));
            if (!std::holds_alternative<HttpResponse>(outcome)) {
                err << "the request of the program without a shut-down failed\n";
                return 1;
            }
            if (threadsNamed(clientThread).isEmpty()) {
                err << "no client thread after a request: the check below would prove nothing\n";
                return 1;
            }
        }
    }
    const QStringList leftWithoutShutDown = threadsNamedAfterWaiting(clientThread);
    if (!leftWithoutShutDown.isEmpty()) {
        err << "client threads left after the application object of a program without a shut-down: "
            << leftWithoutShutDown.join(QStringLiteral(", ")) << "\n";
        ++failures;
    }
    if (failures == 0) {
        QTextStream(stdout) << "PASS: no HTTP client outlives the application object\n";
    }
    return failures == 0 ? 0 : 1;
}
