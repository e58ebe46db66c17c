#include "core/network/http_utils_mds.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include "https_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

// Threads of this process whose name starts with the given text (Linux cuts
// thread names to 15 characters).
int threadsNamed(const QByteArray &prefix)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix)) {
            ++count;
        }
    }
    return count;
}

} // namespace

// A trading request's own HTTP client runs its connection on a thread of its
// own. The client is handed to the event loop for deletion when the request
// ends; at exit the loop no longer turns, so a client must still end with
// the application, or its thread outlives everything it uses.
int main(int argc, char **argv)
{
    const QByteArray managerThread("QNetworkAccess");
    {
        QCoreApplication app(argc, argv);
        IsolatedTestEnvironment env;
        TestCa::trustInDefaultConfiguration();
        HttpsTestServer server;
        int seenWhileAnswering = 0;
        server.setHandler([&](const HttpsTestServer::Request &request) {
            seenWhileAnswering = threadsNamed(managerThread);
            return HttpsTestServer::Reply::json(request.body);
        });
        HttpUtilsMds poster;
        const HttpResponse response =
            QCoro::waitFor(poster.post(server.url(QStringLiteral("/WEBTRADER/rest")), nullptr, {},
                                       QStringLiteral("{\"MT\":\"OrdReq\"}"), HttpResponseType::stream));
        if (response.statusCode != std::optional<int>(200)) {
            std::fprintf(stderr, "FAIL: the request was not answered\n");
            return 1;
        }
        if (seenWhileAnswering == 0) {
            std::fprintf(stderr, "FAIL: no client thread seen while the request was out\n");
            return 1;
        }
    }
    const int left = threadsNamed(managerThread);
    if (left != 0) {
        std::fprintf(stderr, "FAIL: %d HTTP client thread(s) outlived the application\n", left);
        return 1;
    }
    std::puts("PASS: no HTTP client thread outlives the application");
    return 0;
}
