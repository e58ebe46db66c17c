#pragma once

#include "core/models/refresh_intervals.h"

#include <QObject>

#include <functional>
#include <limits>

class AppTimer;

// Lets an action run at most once per interval, and once more after the last
// request (the trailing run), so the latest state always gets through without
// running the action for every change. The action reads the latest state
// itself, or the latest call's action replaces the one that waits.
//
// The first request after a quiet interval either waits for the event loop
// (FirstRun::deferred: a burst that arrives in one turn runs once, never
// inside the caller; for repaints) or runs inside the caller at once
// (FirstRun::atOnce: for requests to a server, where a lone change should not
// wait). One timer per throttle, armed only while a run waits; requests while
// one waits cost a flag test. Time comes from AppClock.
class Throttle : public QObject
{
    Q_OBJECT
public:
    enum class FirstRun { deferred, atOnce };
    Q_ENUM(FirstRun)

    // A throttle of a fixed action.
    explicit Throttle(std::function<void()> action, QObject *parent = nullptr,
                      int intervalMs = RefreshInterval::kFrameMs, FirstRun firstRun = FirstRun::deferred);
    // A throttle whose action each call() hands in.
    Throttle(int intervalMs, FirstRun firstRun, QObject *parent = nullptr);
    ~Throttle() override;

    // Something changed: the action runs within one interval.
    void request();
    // Replaces the action (a waiting run runs the new one) and requests a run.
    void call(std::function<void()> action);
    bool isPending() const { return m_pending; }
    // Runs a waiting action at once (a view about to be shown); nothing when none waits.
    void flushNow();
    // Drops a waiting run (the data it would show went away).
    void cancel();

    int intervalMs() const { return m_intervalMs; }

private:
    void run();

    std::function<void()> m_action;
    AppTimer *m_timer;
    int m_intervalMs;
    FirstRun m_firstRun;
    bool m_pending = false;
    // Monotonic time of the last run; long ago before the first.
    qint64 m_lastRunMs = std::numeric_limits<qint64>::min() / 2;
};
