#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

// What the security page asks of the trading-server client held now about
// the trader's certificate, so the page includes none of the client's
// headers.
class CertificateTransferLink
{
public:
    // Later requests go out unsigned (the certificate was removed).
    static void stopSigning();
    // Sends the sealed certificate to the server: whether the server took
    // it, or none while no client is held.
    static QCoro::Task<std::optional<bool>> transfer(QString sealedBox, QString verifier);
};
