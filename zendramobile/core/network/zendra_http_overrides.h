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
    static QNetworkAccessManager *createHttpClient(QObject *parent = nullptr);
    // The TLS settings of every connection: the default configuration (with the
    // system's CA certificates) and peer verification on.
    static QSslConfiguration sslConfiguration();
};
