/*
 * Answers the main page's questions to the trading-server client by looking the client up through
 * the business manager at each call, and takes a missing manager as no client.
 */
#include "business/main/main_client_link.h"

#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_manager.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"

#include <qcoro/qcorotask.h>

std::shared_ptr<BusinessClientPort> BusinessManagerLink::port() const
{
    return BusinessClientPort::over(m_business);
}

bool BusinessManagerLink::symbolDictionaryEmpty() const
{
    // False also covers a missing manager or dictionary, so it does not prove that symbols are
    // loaded.
    const SymbolDict *dictionary = m_business ? m_business->symDict() : nullptr;
    return dictionary && dictionary->isEmpty();
}

void BusinessManagerLink::querySymbolList()
{
    KorrinClientAPI *api = m_business ? m_business->api() : nullptr;
    if (!api) {
        return;
    }
    // The api is the context object: once it is destroyed, the callback no longer runs. Only a
    // failure is handled here.
    QCoro::connect(api->querySymbolList(), api, [](const BizApiRet3 &result) {
        if (!result.success) {
            Log::e(QStringLiteral("MainState: symbol-list query failed: ") + result.message);
        }
    });
}
