/*
 * Passes the certificate import on to whichever trading client the business manager holds at the
 * moment of the call, and turns a missing client into a failed answer the dialogs can read like
 * any other.
 */
#include "business/sign/certificate_import_link.h"

#include "bridge/mds/business_manager.h"
#include "zendra_mds/business/korrin_client_api.h"

QCoro::Task<BizApiRet3> CertificateImportLink::importFromServer(BusinessManager &business,
                                                                QString transferPasswordDigest)
{
    KorrinClientAPI *api = business.api();
    if (!api) {
        co_return BizApiRet3{false, QStringLiteral("no trading-server client"), {}};
    }
    QCoro::Task<BizApiRet3> call = api->importCertificate(std::move(transferPasswordDigest));
    co_return co_await std::move(call);
}
