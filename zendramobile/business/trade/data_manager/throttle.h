#pragma once

#include <QObject>

#include <functional>

class AppTimer;

// Lets a call through at most once per `duration` ms. A call inside the
// interval is not lost: the latest one waits and runs when the interval
// ends, replacing any call that waited before it. One timer, armed only
// while a call waits; time comes from AppClock.
class Throttle : public QObject
{
    Q_OBJECT
public:
    explicit Throttle(int durationMs, QObject *parent = nullptr);
    ~Throttle() override;

    int duration() const { return m_duration; }
    void start(std::function<void()> callback);
    // Drops a waiting call.
    void cancel();
    bool hasPending() const { return static_cast<bool>(m_pending); }

private:
    void runPending();

    int m_duration;
    bool m_hasLastTime = false;
    qint64 m_lastTime = 0;
    std::function<void()> m_pending;
    AppTimer *m_timer;
};
