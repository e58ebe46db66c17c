#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

class AppTimer;

// The one source of "now" and of timers for everything whose timing matters
// (trading-server client, sign-in, prober, books, chart watchdog). The program
// runs on the system clock; tests install a ManualClock and move time forward
// themselves instead of waiting.
class AppClock
{
public:
    virtual ~AppClock() = default;

    static AppClock &current();
    // Tests only: installs a clock (nullptr restores the system clock).
    static void install(AppClock *clock);

    virtual qint64 currentMSecsSinceEpoch() const = 0;
    // Milliseconds on a clock that never jumps; only differences mean anything.
    virtual qint64 monotonicMSecs() const = 0;

    QDateTime currentDateTimeUtc() const;
    QDateTime currentDateTime() const;

    // Runs fn after msec milliseconds unless context is gone by then. The
    // timer is the context's child (the application's without one), so it
    // never outlives what it runs for.
    static void singleShot(int msec, const QObject *context, std::function<void()> fn);
    // Awaitable pause of msec milliseconds on the current clock. With a
    // context, the pause ends early when the context is destroyed, so a
    // coroutine of an object that goes away is not left waiting (the caller
    // checks its guard after the pause, as after every await).
    static QCoro::Task<> delay(int msec, const QObject *context = nullptr);

protected:
    friend class AppTimer;
    // A clock that drives timers itself answers true and takes over arm/disarm.
    virtual bool drivesTimers() const { return false; }
    virtual void arm(AppTimer *, qint64 dueMonotonic) {}
    virtual void disarm(AppTimer *) {}
};

// Drop-in for the QTimer members used across the program: on the system clock
// it is a QTimer; under a ManualClock it fires when the test advances time.
class AppTimer : public QObject
{
    Q_OBJECT
public:
    explicit AppTimer(QObject *parent = nullptr);
    ~AppTimer() override;

    void setInterval(int msec) { m_interval = msec; }
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_active; }

    void start(int msec);
    void start();
    void stop();

Q_SIGNALS:
    void timeout();

private:
    friend class ManualClock;
    void fire();

    QTimer m_qtimer;
    AppClock *m_armedOn = nullptr;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
};

class SystemClock final : public AppClock
{
public:
    qint64 currentMSecsSinceEpoch() const override;
    qint64 monotonicMSecs() const override;
};

// A clock that stands still until advance() is called; due timers fire in
// order of their due time (ties in order of arming) while time moves.
class ManualClock final : public AppClock
{
public:
    explicit ManualClock(qint64 startMSecsSinceEpoch = 1'700'000'000'000);
    ~ManualClock() override;

    qint64 currentMSecsSinceEpoch() const override { return m_epoch + m_monotonic; }
    qint64 monotonicMSecs() const override { return m_monotonic; }

    // Moves time forward by msec, firing every timer that falls due on the way
    // and letting queued events run after each firing.
    void advance(qint64 msec);
    // Sets the wall-clock time without moving the monotonic clock (a clock jump).
    void setCurrentMSecsSinceEpoch(qint64 msecsSinceEpoch) { m_epoch = msecsSinceEpoch - m_monotonic; }
    int pendingTimers() const { return int(m_due.size()); }

protected:
    bool drivesTimers() const override { return true; }
    void arm(AppTimer *timer, qint64 dueMonotonic) override;
    void disarm(AppTimer *timer) override;

private:
    qint64 m_epoch;
    qint64 m_monotonic = 0;
    quint64 m_sequence = 0;
    // (due time, arming sequence) -> timer
    std::map<std::pair<qint64, quint64>, AppTimer *> m_due;
};
