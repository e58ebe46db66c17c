#include "core/models/throttle.h"

#include "core/utils/app_clock.h"

#include <algorithm>
#include <utility>

Throttle::Throttle(std::function<void()> action, QObject *parent, int intervalMs, FirstRun firstRun)
    : QObject(parent)
    , m_action(std::move(action))
    , m_timer(new AppTimer(this))
    , m_intervalMs(std::max(intervalMs, 0))
    , m_firstRun(firstRun)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &AppTimer::timeout, this, &Throttle::run);
}

Throttle::Throttle(int intervalMs, FirstRun firstRun, QObject *parent)
    : Throttle(std::function<void()>(), parent, intervalMs, firstRun)
{}

Throttle::~Throttle() = default;

void Throttle::request()
{
    const qint64 sinceLastRun = AppClock::current().monotonicMSecs() - m_lastRunMs;
    if (m_firstRun == FirstRun::atOnce && sinceLastRun >= m_intervalMs) {
        // The interval is over, even when its timer has not fired yet.
        m_timer->stop();
        m_pending = true;
        run();
        return;
    }
    if (m_pending) {
        return;
    }
    m_pending = true;
    // A quiet deferred throttle still waits for the event loop, so a burst
    // that arrives in one turn runs once.
    m_timer->start(int(std::clamp<qint64>(m_intervalMs - sinceLastRun, 0, m_intervalMs)));
}

void Throttle::call(std::function<void()> action)
{
    m_action = std::move(action);
    request();
}

void Throttle::flushNow()
{
    if (m_pending) {
        m_timer->stop();
        run();
    }
}

void Throttle::cancel()
{
    m_pending = false;
    m_timer->stop();
}

void Throttle::run()
{
    if (!m_pending) {
        return;
    }
    // Cleared first: an action that changes data again asks for the next run.
    m_pending = false;
    m_lastRunMs = AppClock::current().monotonicMSecs();
    if (m_action) {
        m_action();
    }
}
