#pragma once

#include <QString>

#include <memory>

// What the access-server prober asks of the trading-server client that the
// business manager holds. The main window's registration makes its
// implementation over the bridge and the prober is handed it; without one
// the prober sees no client: it sends no echo and a switch of host only
// records the choice.
class AccessServerClientLink
{
public:
    virtual ~AccessServerClientLink() = default;

    // A trading-server client object is held now.
    virtual bool hasClient() const = 0;
    // The client exists, its status is loginDone and the network is connected.
    virtual bool canExecuteCommands() const = 0;
    // The client's transport counts the application as in the background.
    virtual bool clientInBackground() const = 0;
    // Points the transport at "https://" + address + "/rest" and
    // "wss://" + address + "/ws" (address = host + "/WEBTRADER"); reconnects nothing.
    virtual void switchToServer(const QString &address) = 0;
    // Fires "kAccessPointUpdate" on the business event bus.
    virtual void notifyAccessPointUpdate() = 0;
};
