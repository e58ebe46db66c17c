#pragma once

#include "core/models/refresh_intervals.h"

#include <QObject>

#include <functional>
#include <limits>

class AppTimer;

// Merges requests to repaint into runs of one flush: the flush runs at most
// once per interval, and once more after the last request (the trailing run),
// so a view always ends on the latest value without painting every quote.
//
// A request never runs the flush inside the caller; it runs on the event
// loop, at the earliest one interval after the previous run. One timer per
// throttle, armed only while a run is pending; requests while one is pending
// cost a flag test. The flush reads the latest state itself, so the throttle
// holds no values.
class RepaintThrottle : public QObject
{
    Q_OBJECT
public:
    explicit RepaintThrottle(std::function<void()> flush, QObject *parent = nullptr,
                             int intervalMs = RefreshInterval::kFrameMs);
    ~RepaintThrottle() override;

    // Something changed: a run follows within one interval.
    void request();
    bool isPending() const { return m_pending; }
    // Runs a pending flush at once (a view about to be shown); nothing when none is pending.
    void flushNow();
    // Drops a pending run (the data it would show went away).
    void cancel();

    int intervalMs() const { return m_intervalMs; }

private:
    void run();

    std::function<void()> m_flush;
    AppTimer *m_timer;
    int m_intervalMs;
    bool m_pending = false;
    // Monotonic time of the last run; long ago before the first.
    qint64 m_lastRunMs = std::numeric_limits<qint64>::min() / 2;
};
