#include "core/network/zendra_http_overrides.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>

#include <utility>

namespace {

// Clients made without a parent: a one-off client is let go with
// deleteLater(), which never runs once the event loop has stopped at exit.
QList<QPointer<QNetworkAccessManager>> &unownedClients()
{
    static QList<QPointer<QNetworkAccessManager>> clients;
    return clients;
}

// Whether the running application object deletes the clients as it goes.
bool &deletedWithTheApplication()
{
    static bool added = false;
    return added;
}

// Runs as the application object goes, before anything of it does: a program
// that never calls the shut-down (a test program, one that ends early) leaves
// no client thread running into the exit handlers. The routine is taken off
// the list as it runs; the next application object adds it again.
void deleteClientsWithTheApplication()
{
    deletedWithTheApplication() = false;
    ZendraHttpOverrides::deleteClients();
}

} // namespace

void ZendraHttpOverrides::install()
{
    // Verification is on by default for client connections; setting it on the
    // default configuration keeps anything made from it verifying as well.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(config);
}

QNetworkAccessManager *ZendraHttpOverrides::createHttpClient(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!parent) {
        QList<QPointer<QNetworkAccessManager>> &clients = unownedClients();
        clients.removeIf([](const QPointer<QNetworkAccessManager> &client) { return client.isNull(); });
        clients.append(manager);
        if (!deletedWithTheApplication() && QCoreApplication::instance()) {
            qAddPostRoutine(&deleteClientsWithTheApplication);
            deletedWithTheApplication() = true;
        }
    }
    return manager;
}

void ZendraHttpOverrides::deleteClients()
{
    const QList<QPointer<QNetworkAccessManager>> clients = std::exchange(unownedClients(), {});
    for (const QPointer<QNetworkAccessManager> &client : clients) {
        // Its destructor ends the client's thread.
        delete client.data();
    }
}

QSslConfiguration ZendraHttpOverrides::sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}
