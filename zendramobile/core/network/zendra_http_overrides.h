#pragma once

#include <QSslConfiguration>

class QNetworkAccessManager;
class QObject;

// The one place where the process makes its HTTP clients (the shared client,
// the one-off streamed clients, the WebSocket's TLS settings). Every client
// verifies server certificates with the platform's standard verification; a
// certificate that fails it fails the connection. Nothing here, or anywhere
// else, ignores TLS errors.
class ZendraHttpOverrides
{
public:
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
    // system's CA certificates) and peer verification on.
    static QSslConfiguration sslConfiguration();
};
