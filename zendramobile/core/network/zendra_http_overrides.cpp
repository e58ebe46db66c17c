#include "core/network/zendra_http_overrides.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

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
    // A client runs its connections on a thread of its own and is often let go
    // with deleteLater(); once the event loop has stopped at exit that never
    // runs, so a client without an owner ends with the application at the
    // latest, before the thread could outlive what it uses.
    QCoreApplication *app = QCoreApplication::instance();
    if (!parent && app && app->thread() == QThread::currentThread()) {
        parent = app;
    }
    auto *manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return manager;
}

QSslConfiguration ZendraHttpOverrides::sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}
