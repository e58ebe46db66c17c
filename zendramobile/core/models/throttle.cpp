#include "core/models/throttle.h"

#include "core/utils/app_clock.h"

#include <algorithm>

RepaintThrottle::RepaintThrottle(std::function<void()> flush, QObject *parent, int intervalMs)
    : QObject(parent)
    , m_flush(std::move(flush))
    , m_timer(new AppTimer(this))
    , m_intervalMs(std::max(intervalMs, 0))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &AppTimer::timeout, this, &RepaintThrottle::run);
}

RepaintThrottle::~RepaintThrottle() = default;

void RepaintThrottle::request()
{
    if (m_pending) {
        return;
    }
    m_pending = true;
    const qint64 sinceLastRun = AppClock::current().monotonicMSecs() - m_lastRunMs;
    // A quiet throttle still waits for the event loop, so a burst that
    // arrives in one turn paints once.
    m_timer->start(int(std::clamp<qint64>(m_intervalMs - sinceLastRun, 0, m_intervalMs)));
}

void RepaintThrottle::flushNow()
{
    if (m_pending) {
        m_timer->stop();
        run();
    }
}

void RepaintThrottle::cancel()
{
    m_pending = false;
    m_timer->stop();
}

void RepaintThrottle::run()
{
    if (!m_pending) {
        return;
    }
    // Cleared first: a flush that changes data again asks for the next run.
    m_pending = false;
    m_lastRunMs = AppClock::current().monotonicMSecs();
    if (m_flush) {
        m_flush();
    }
}
