#pragma once

// The trading server's answer the certificate import reads, as the trading
// client gives it; the import dialogs name it through this header.
#include "zendra_mds/business/biz_api_ret3.h"

#include <QString>

#include <qcoro/qcorotask.h>

class BusinessManager;

// What the certificate import asks of the trading-server client held now, so
// the import dialogs include none of the client's headers.
class CertificateImportLink
{
public:
    // Asks the server, through the client `business` holds now, for its copy
    // of the certificate under the transfer password's digest; a failed
    // answer while no client is held.
    static QCoro::Task<BizApiRet3> importFromServer(BusinessManager &business,
                                                    QString transferPasswordDigest);
};
