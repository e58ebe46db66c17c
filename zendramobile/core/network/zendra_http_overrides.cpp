#include "core/network/zendra_http_overrides.h"

#include <QNetworkAccessManager>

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
    return manager;
}

QSslConfiguration ZendraHttpOverrides::sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}
