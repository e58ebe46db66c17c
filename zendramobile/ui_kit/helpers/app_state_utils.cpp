/*
 * Turns foreground changes into a call to the trading client followed by at most one notice to the
 * listeners. m_active and m_backgroundTime decide whether a change is reported, so repeated
 * changes in the same direction do not notify twice. From a fresh start, a departure only records
 * the time, the next return notifies the active listeners, and the departure after that notifies
 * the background ones.
 */
#include "ui_kit/helpers/app_state_utils.h"

#include "core/utils/app_clock.h"
#include "core/utils/date_time_extension.h"
#include "ui_kit/helpers/trading_client_link.h"

#include <memory>

namespace {

// Heartbeat delay after a focus change; longer while the client has not got
// its symbols yet, so the login sequence is not disturbed.
constexpr int kReconnectDelaySeconds = 4;
constexpr int kReconnectDelayWithoutSymbolsSeconds = 10;

} // namespace

void AppStateUtils::onAppForegroundChanged(bool foreground)
{
    TradingClientLink *client = m_client.get();
    const bool hasClient = client && client->hasClient();
    m_reconnectDelay = kReconnectDelaySeconds;
    if (hasClient && !client->hasSymbols()) {
        m_reconnectDelay = kReconnectDelayWithoutSymbolsSeconds;
    }
    if (hasClient) {
        client->onAppForegroundChanged(foreground, m_reconnectDelay);
    }
    if (foreground) {
        reportReturn();
    } else {
        // Recorded even when the departure is not reported, since reportReturn() needs it to
        // report the next return.
        m_backgroundTime = AppClock::current().currentDateTime();
        reportDeparture();
    }
}

void AppStateUtils::reportReturn()
{
    // No departure came before, as with the first foreground event at start; m_active stays false.
    if (!m_backgroundTime) {
        return;
    }
    const qint64 minutes =
        DateTimeExtension::minutesDifference(AppClock::current().currentDateTime(), *m_backgroundTime);
    if (m_active) {
        return;
    }
    // State is updated before the listeners run, so one that asks active() already gets true.
    m_active = true;
    m_backgroundTime.reset();
    m_activeListeners.notify(int(minutes));
}

void AppStateUtils::reportDeparture()
{
    if (!m_active) {
        return;
    }
    m_active = false;
    m_backgroundListeners.notify();
}

void AppStateUtils::addOnActiveListener(std::function<void(int)> listener, const QString &key)
{
    m_activeListeners.add(key, std::move(listener));
}

void AppStateUtils::removeOnActiveListener(const QString &key)
{
    m_activeListeners.remove(key);
}

void AppStateUtils::addOnBackgroundListener(std::function<void()> listener, const QString &key)
{
    m_backgroundListeners.add(key, std::move(listener));
}

void AppStateUtils::removeOnBackgroundListener(const QString &key)
{
    m_backgroundListeners.remove(key);
}

// Leaves m_active and m_backgroundTime as they are, so listeners added later continue from the
// current state.
void AppStateUtils::clear()
{
    m_activeListeners.clear();
    m_backgroundListeners.clear();
}
