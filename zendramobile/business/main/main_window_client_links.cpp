/*
 * Reaches the trading-server client for the window's features through the business manager instead
 * of keeping the client itself. The access-server link turns questions and commands into calls on
 * the client held at that moment, while the chart functions pass symbol names to the manager's
 * subscriptions under the chart type. Where the client or the subscriptions are missing, a server
 * switch or a chart change does nothing.
 */
#include "business/main/main_window_client_links.h"

#include "bridge/mds/access_server_client_link.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/communication/korrin_client_comm.h"

namespace {

class BusinessManagerAccessServerLink final : public AccessServerClientLink
{
public:
    BusinessManagerAccessServerLink(BusinessManager &manager, EventBus &events)
        : m_manager(manager)
        , m_events(events)
    {}

    bool hasClient() const override { return m_manager.client() != nullptr; }
    bool canExecuteCommands() const override { return m_manager.canExecuteCommands(); }
    bool clientInBackground() const override
    {
        // False means either a client in the foreground or no client at all; hasClient tells the
        // two apart.
        ZendraClientBiz *client = m_manager.client();
        return client && !client->comm()->atForeground;
    }
    void switchToServer(const QString &address) override
    {
        if (ZendraClientBiz *client = m_manager.client()) {
            client->comm()->switchToServer(address);
        }
    }
    // Fires without looking at the client, so listeners on the bus hear it even while none is
    // held.
    void notifyAccessPointUpdate() override { m_events.fire(BusinessEventText::kAccessPointUpdate); }

private:
    BusinessManager &m_manager;
    EventBus &m_events;
};

} // namespace

std::shared_ptr<AccessServerClientLink> MainWindowClientLinks::accessServerLink(BusinessManager &manager,
                                                                                EventBus &events)
{
    return std::make_shared<BusinessManagerAccessServerLink>(manager, events);
}

void MainWindowClientLinks::addChartInterest(const BusinessManager &manager, const QString &name)
{
    // An interest added while there are no subscriptions is not kept here for later; the caller
    // has to add it again.
    if (EssentialSymbolSubscribe *subscriptions = manager.symbolSubscribe()) {
        subscriptions->addSymName(name, EssentialSymbolType::chart);
    }
}

void MainWindowClientLinks::changeChartInterest(const BusinessManager &manager, const QString &from,
                                                const QString &to)
{
    if (EssentialSymbolSubscribe *subscriptions = manager.symbolSubscribe()) {
        subscriptions->change(from, to, EssentialSymbolType::chart);
    }
}

void MainWindowClientLinks::removeChartInterest(const BusinessManager &manager, const QString &name)
{
    if (EssentialSymbolSubscribe *subscriptions = manager.symbolSubscribe()) {
        subscriptions->removeSymName(name, EssentialSymbolType::chart);
    }
}
