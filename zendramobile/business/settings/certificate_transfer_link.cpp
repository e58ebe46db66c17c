/*
 * Reaches the trading client through the business manager on each call and keeps no pointer
 * between calls, so a replaced client is picked up next time.
 */
#include "business/settings/certificate_transfer_link.h"

#include "bridge/mds/business_manager.h"
#include "zendra_mds/business/korrin_client_api.h"

void CertificateTransferLink::stopSigning(BusinessManager *business)
{
    if (business) {
        if (KorrinClientAPI *api = business->api()) {
            api->setEncryptor(nullptr);
        }
    }
}

QCoro::Task<std::optional<bool>> CertificateTransferLink::transfer(BusinessManager *business,
                                                                   QString sealedBox, QString verifier)
{
    KorrinClientAPI *api = business ? business->api() : nullptr;
    if (!api) {
        // None means nothing was sent; false means the request ran without success.
        co_return std::nullopt;
    }
    QCoro::Task<BizApiRet3> sending = api->transferCertificate(sealedBox, verifier);
    const BizApiRet3 result = co_await std::move(sending);
    co_return result.success;
}
