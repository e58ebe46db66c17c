#pragma once

#include <QSslConfiguration>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// The one place where the process makes its HTTP clients (the shared client,
// the one-off streamed clients, the images, the downloads) and their TLS
// settings. Every connection verifies the server's certificate and holds to
// the policy of tls_policy.h, as the trading WebSocket does: a certificate
// that fails verification, a host named only in the certificate's common
// name, or a server that offers nothing within the policy fails the
// connection before any request goes out. Nothing here, or anywhere else,
// ignores TLS errors.
class ZendraHttpOverrides
{
public:
    // Set on a reply that this factory's client ended after the handshake,
    // before the request went out, because the certificate does not name the
    // host in its alternative names; its value is the reason.
    static constexpr char kPeerRefusedProperty[] = "zendraPeerRefused";

    // Start-up: makes the factory the process-wide one (idempotent).
    static void install();
    // A client without a parent is listed until it goes, so that shut-down
    // can delete what the event loop no longer will (see deleteClients()).
    static QNetworkAccessManager *createHttpClient(QObject *parent = nullptr);
    // Shut-down, after every request has ended: deletes the clients made
    // without a parent that are still there. Each runs its connections on a
    // thread of its own, which must end before the application object does.
    static void deleteClients();
    // The TLS settings of every connection: the default configuration (with the
    // system's CA certificates), peer verification on, and the policy's
    // versions, suites, groups and security level.
    static QSslConfiguration sslConfiguration();
    // Whether the certificate names `host` (a name or an address) in its
    // subject alternative names.
    static bool namesHost(const QSslCertificate &certificate, const QString &host);
};
