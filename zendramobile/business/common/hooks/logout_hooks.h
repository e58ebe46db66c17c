#pragma once

#include <functional>

// The log-out steps that belong to subsystems built after the settings, held
// by the session context. Each subsystem fills in its own member at start-up;
// a member left empty is skipped (nothing of that subsystem is held yet).
struct LogoutHooks
{
    // Market watch: TradeManager.clear (depth controllers, tab lists, symbol
    // data and favourites go).
    std::function<void()> clearTradeManager;
    // Trading books: TradeMessageManager.clearAll (subscription, messages and
    // observers go).
    std::function<void()> clearTradeMessages;
    // Charts: LocalWebServerManager.stopServer (stops the local chart web
    // server when one runs).
    std::function<void()> stopLocalWebServer;
};
