#pragma once

#include <QString>

#include <memory>

class AccessServerClientLink;
class BusinessManager;
class EventBus;

// What the signed-in window lends the features from the trading-server
// client the business manager holds, read at every call (a held pointer would
// outlive the client of its sign-in): the connection views' access-server
// link and the main chart's symbol interest. The main window's registration
// installs them, so its views include none of the client's headers.
class MainWindowClientLinks
{
public:
    // The link over the client `manager` holds; an updated access point is
    // announced on `events` (the session's trading-server bus). Both outlive
    // the link.
    static std::shared_ptr<AccessServerClientLink> accessServerLink(BusinessManager &manager,
                                                                    EventBus &events);

    // The chart's interest in a symbol's quotes; nothing while `manager` holds no client.
    static void addChartInterest(const BusinessManager &manager, const QString &name);
    static void changeChartInterest(const BusinessManager &manager, const QString &from, const QString &to);
    static void removeChartInterest(const BusinessManager &manager, const QString &name);
};
