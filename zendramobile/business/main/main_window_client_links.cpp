#include "business/main/main_window_client_links.h"

#include "bridge/mds/access_server_client_link.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/communication/korrin_client_comm.h"

namespace {

EssentialSymbolSubscribe *heldSubscriptions()
{
    const BusinessManager *manager = BusinessManager::existing();
    return manager ? manager->symbolSubscribe() : nullptr;
}

class BusinessManagerAccessServerLink final : public AccessServerClientLink
{
public:
    bool hasClient() const override { return BusinessManager::heldClient() != nullptr; }
    bool canExecuteCommands() const override
    {
        const BusinessManager *manager = BusinessManager::existing();
        return manager && manager->canExecuteCommands();
    }
    bool clientInBackground() const override
    {
        ZendraClientBiz *client = BusinessManager::heldClient();
        return client && !client->comm()->atForeground;
    }
    void switchToServer(const QString &address) override
    {
        if (ZendraClientBiz *client = BusinessManager::heldClient()) {
            client->comm()->switchToServer(address);
        }
    }
    void notifyAccessPointUpdate() override
    {
        businessEventBus().fire(BusinessEventText::kAccessPointUpdate);
    }
};

} // namespace

std::shared_ptr<AccessServerClientLink> MainWindowClientLinks::accessServerLink()
{
    return std::make_shared<BusinessManagerAccessServerLink>();
}

void MainWindowClientLinks::addChartInterest(const QString &name)
{
    if (EssentialSymbolSubscribe *subscriptions = heldSubscriptions()) {
        subscriptions->addSymName(name, EssentialSymbolType::chart);
    }
}

void MainWindowClientLinks::changeChartInterest(const QString &from, const QString &to)
{
    if (EssentialSymbolSubscribe *subscriptions = heldSubscriptions()) {
        subscriptions->change(from, to, EssentialSymbolType::chart);
    }
}

void MainWindowClientLinks::removeChartInterest(const QString &name)
{
    if (EssentialSymbolSubscribe *subscriptions = heldSubscriptions()) {
        subscriptions->removeSymName(name, EssentialSymbolType::chart);
    }
}
