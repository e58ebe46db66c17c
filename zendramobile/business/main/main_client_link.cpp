#include "business/main/main_client_link.h"

#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_manager.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"

#include <qcoro/qcorotask.h>

namespace {

// The business manager's client, read at every call: a held pointer would
// outlive the client of its sign-in.
class BusinessManagerLink final : public MainClientLink
{
public:
    std::shared_ptr<BusinessClientPort> port() const override { return BusinessClientPort::held(); }

    bool symbolDictionaryEmpty() const override
    {
        const BusinessManager *manager = BusinessManager::existing();
        const SymbolDict *dictionary = manager ? manager->symDict() : nullptr;
        return dictionary && dictionary->isEmpty();
    }

    void querySymbolList() override
    {
        const BusinessManager *manager = BusinessManager::existing();
        KorrinClientAPI *api = manager ? manager->api() : nullptr;
        if (!api) {
            return;
        }
        QCoro::connect(api->querySymbolList(), api, [](const BizApiRet3 &result) {
            if (!result.success) {
                Log::e(QStringLiteral("MainState: symbol-list query failed: ") + result.message);
            }
        });
    }
};

std::shared_ptr<MainClientLink> &installedLink()
{
    static std::shared_ptr<MainClientLink> link;
    return link;
}

} // namespace

MainClientLink &MainClientLink::current()
{
    static BusinessManagerLink businessManagerLink;
    const std::shared_ptr<MainClientLink> &link = installedLink();
    return link ? *link : businessManagerLink;
}

void MainClientLink::install(std::shared_ptr<MainClientLink> link)
{
    installedLink() = std::move(link);
}
