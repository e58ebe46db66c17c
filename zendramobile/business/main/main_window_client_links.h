#pragma once

#include <QString>

#include <memory>

class AccessServerClientLink;

// What the signed-in window lends the features from the trading-server
// client the business manager holds, read at every call (a held pointer would
// outlive the client of its sign-in): the connection views' access-server
// link and the main chart's symbol interest. The main window's registration
// installs them, so its views include none of the client's headers.
class MainWindowClientLinks
{
public:
    static std::shared_ptr<AccessServerClientLink> accessServerLink();

    // The chart's interest in a symbol's quotes; nothing while no client is held.
    static void addChartInterest(const QString &name);
    static void changeChartInterest(const QString &from, const QString &to);
    static void removeChartInterest(const QString &name);
};
