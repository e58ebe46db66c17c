#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class BusinessManager;

// What the security page asks of the trading-server client `business` holds
// now about the trader's certificate, so the page includes none of the
// client's headers. `business` may be null (no trading sign-in): nothing is
// asked.
class CertificateTransferLink
{
public:
    // Later requests go out unsigned (the certificate was removed).
    static void stopSigning(BusinessManager *business);
    // Sends the sealed certificate to the server: whether the server took
    // it, or none while no client is held.
    static QCoro::Task<std::optional<bool>> transfer(BusinessManager *business, QString sealedBox,
                                                     QString verifier);
};
