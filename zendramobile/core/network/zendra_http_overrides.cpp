#include "core/network/zendra_http_overrides.h"

#include "core/network/tls_policy.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCipher>
#include <QUrl>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>

namespace {

// Clients made without a parent: a one-off client is let go with
// deleteLater(), which never runs once the event loop has stopped at exit.
QList<QPointer<QNetworkAccessManager>> &unownedClients()
{
    static QList<QPointer<QNetworkAccessManager>> clients;
    return clients;
}

// The suites of the policy as Qt knows them: its TLS 1.2 suites as OpenSSL
// expands the rule, and the TLS 1.3 suites.
QList<QSslCipher> policyCiphers()
{
    QList<QSslCipher> ciphers;
    SSL_CTX *probe = SSL_CTX_new(TLS_client_method());
    if (probe && SSL_CTX_set_cipher_list(probe, TlsPolicy::kTls12Ciphers) == 1 &&
        SSL_CTX_set_ciphersuites(probe, TlsPolicy::kTls13Ciphers) == 1) {
        const STACK_OF(SSL_CIPHER) *all = SSL_CTX_get_ciphers(probe);
        for (int i = 0; i < sk_SSL_CIPHER_num(all); ++i) {
            const QSslCipher cipher(QString::fromLatin1(SSL_CIPHER_get_name(sk_SSL_CIPHER_value(all, i))));
            if (!cipher.isNull()) {
                ciphers.append(cipher);
            }
        }
    }
    SSL_CTX_free(probe);
    ERR_clear_error();
    return ciphers;
}

// Ends the request of a reply whose certificate does not name its host in
// its alternative names. The network stack waits for this (the signal is
// delivered blocking from its thread) before it writes the request, so
// nothing, the password above all, reaches such a server.
void checkPeerName(QNetworkReply *reply)
{
    const QString host = reply->url().host();
    const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
    if (ZendraHttpOverrides::namesHost(peer, host)) {
        return;
    }
    reply->setProperty(ZendraHttpOverrides::kPeerRefusedProperty,
                       QStringLiteral("The host name did not match any of the alternative names of the "
                                      "certificate: ") +
                           host);
    reply->abort();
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
    QObject::connect(manager, &QNetworkAccessManager::encrypted, manager, &checkPeerName);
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
    static const QList<QSslCipher> ciphers = policyCiphers();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setCiphers(ciphers);
    // What Qt has no setting for goes to OpenSSL's own configuration commands.
    config.setBackendConfigurationOption("MinProtocol", QByteArray("TLSv1.2"));
    config.setBackendConfigurationOption(
        "CipherString", QByteArray(TlsPolicy::kTls12Ciphers) +
                            ":@SECLEVEL=" + QByteArray::number(TlsPolicy::kMinSecurityLevel));
    config.setBackendConfigurationOption("Ciphersuites", QByteArray(TlsPolicy::kTls13Ciphers));
    config.setBackendConfigurationOption("Groups", QByteArray(TlsPolicy::kGroups));
    // Renegotiation: TLS 1.3 has none. Qt applies these commands without
    // OpenSSL's client flag, which every option switch needs, so TLS 1.2
    // keeps OpenSSL's default: secure renegotiation only, never the legacy kind.
    return config;
}

bool ZendraHttpOverrides::namesHost(const QSslCertificate &certificate, const QString &host)
{
    if (certificate.isNull() || host.isEmpty()) {
        return false;
    }
    const QByteArray der = certificate.toDer();
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    const std::unique_ptr<X509, decltype(&X509_free)> x509(d2i_X509(nullptr, &bytes, long(der.size())),
                                                           X509_free);
    if (!x509) {
        ERR_clear_error();
        return false;
    }
    const QHostAddress address(host);
    int matched = 0;
    if (!address.isNull()) {
        const QByteArray text = address.toString().toLatin1();
        matched = X509_check_ip_asc(x509.get(), text.constData(), 0);
    } else {
        const QByteArray name = QUrl::toAce(host);
        matched =
            name.isEmpty()
                ? 0
                : X509_check_host(x509.get(), name.constData(), size_t(name.size()),
                                  X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT,
                                  nullptr);
    }
    ERR_clear_error();
    return matched == 1;
}
