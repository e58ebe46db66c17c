#pragma once

#include <QString>

#include <memory>

// What the shell asks of the trading-server client that the business manager
// holds (heartbeat and reconnection on connectivity changes and on a return to
// the foreground). Start-up makes the bridge's implementation, keeps it in the
// session context and hands it to the foreground state and the application
// root; without one, and whenever no client object exists, the shell leaves
// the connection alone.
class TradingClientLink
{
public:
    virtual ~TradingClientLink() = default;

    // A trading-server client object is held now.
    virtual bool hasClient() const = 0;
    // The client's symbol dictionary holds at least one symbol.
    virtual bool hasSymbols() const = 0;
    // The transport's WebSocket was closed (it has a close code).
    virtual bool websocketClosed() const = 0;
    // A client is held, it is logged in and the connection the views show is up.
    virtual bool canExecuteCommands() const = 0;

    // Tells the transport of a focus change: foreground flag and the delay in
    // seconds before its heartbeat. Whether a sign-in is held is the link's
    // to tell the transport, from the signed-in state of the client's sign-in.
    virtual void onAppForegroundChanged(bool foreground, int reconnectDelaySeconds) = 0;
    virtual void onWebsocketDisconnected(const QString &reason) = 0;
    // Starts a reconnection; returns at once.
    virtual void reconnect() = 0;
    // Sends a heartbeat now; the pong countdown gives up after the limit.
    virtual void sendHeartPacket(int reconnectCountdownLimit) = 0;
};
