/*
 * Runs a callback at once when the interval since the last run is over, else keeps it for the
 * timer.
 */
#include "business/trade/data_manager/throttle.h"

#include "core/utils/app_clock.h"

#include <utility>

Throttle::Throttle(int durationMs, QObject *parent)
    : QObject(parent)
    , m_duration(durationMs)
    , m_timer(new AppTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &AppTimer::timeout, this, &Throttle::runPending);
}

Throttle::~Throttle() = default;

void Throttle::start(std::function<void()> callback)
{
    const qint64 now = AppClock::current().monotonicMSecs();
    if (!m_hasLastTime || now - m_lastTime >= m_duration) {
        m_hasLastTime = true;
        m_lastTime = now;
        m_pending = nullptr;
        m_timer->stop();
        callback();
        return;
    }
    m_pending = std::move(callback);
    if (!m_timer->isActive()) {
        // Waits only for the rest of the interval: with 100 ms and a run at 0, a call at 30 arms
        // 70 ms, and one at 60 just replaces the callback.
        m_timer->start(int(m_duration - (now - m_lastTime)));
    }
}

void Throttle::cancel()
{
    m_pending = nullptr;
    m_timer->stop();
}

void Throttle::runPending()
{
    if (!m_pending) {
        return;
    }
    m_hasLastTime = true;
    m_lastTime = AppClock::current().monotonicMSecs();
    // Moved out first, so the callback may call start() or cancel() itself.
    std::function<void()> callback = std::move(m_pending);
    m_pending = nullptr;
    callback();
}
