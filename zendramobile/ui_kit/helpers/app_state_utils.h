#pragma once

#include "core/utils/keyed_listeners.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TradingClientLink;

// Follows whether the program is in the foreground. On every change it wakes
// the trading connection (through the TradingClientLink it is handed), then tells its
// listeners: active listeners on a return after a reported departure (with the
// whole minutes spent in the background), background listeners on a departure
// after a reported return. The first departure after start is not reported.
class AppStateUtils
{
public:
    // Start-up hands the terminal's to the application root and the chart
    // server; a test may make its own.
    AppStateUtils() = default;
    AppStateUtils(const AppStateUtils &) = delete;
    AppStateUtils &operator=(const AppStateUtils &) = delete;

    // The trading connection each change wakes (start-up's; none: no connection is woken).
    void setTradingClient(std::shared_ptr<TradingClientLink> client) { m_client = std::move(client); }

    void onAppForegroundChanged(bool foreground);

    void addOnActiveListener(std::function<void(int minutes)> listener, const QString &key);
    void removeOnActiveListener(const QString &key);
    void addOnBackgroundListener(std::function<void()> listener, const QString &key);
    void removeOnBackgroundListener(const QString &key);
    // Drops every listener of both kinds (back-office log-out).
    void clear();

    bool active() const { return m_active; }
    std::optional<QDateTime> backgroundTime() const { return m_backgroundTime; }
    int reconnectDelay() const { return m_reconnectDelay; }

private:
    void reportReturn();
    void reportDeparture();

    std::shared_ptr<TradingClientLink> m_client;
    bool m_active = false;
    std::optional<QDateTime> m_backgroundTime;
    int m_reconnectDelay = 4;
    KeyedListeners<std::function<void(int)>> m_activeListeners;
    KeyedListeners<std::function<void()>> m_backgroundListeners;
};
