/*
 * Supplies the current time and timers through a replaceable clock. Code asks AppClock::current(),
 * which is the installed clock or else the system one. An AppTimer runs on a QTimer, unless the
 * current clock drives timers itself; then the timer is armed on that clock. ManualClock keeps
 * such timers in order of due time and fires them from advance(). m_armedOn and the clock's list
 * must agree, which is why both sides update them together.
 */
#include "core/utils/app_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorosignal.h>

namespace {

SystemClock &systemClock()
{
    static SystemClock clock;
    return clock;
}

AppClock *g_installed = nullptr;

} // namespace

AppClock &AppClock::current()
{
    return g_installed ? *g_installed : systemClock();
}

// The pointer is only borrowed: the clock must outlive its installation, and null brings back the
// system clock.
void AppClock::install(AppClock *clock)
{
    g_installed = clock;
}

QDateTime AppClock::currentDateTimeUtc() const
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::UTC);
}

QDateTime AppClock::currentDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::LocalTime);
}

void AppClock::singleShot(int msec, const QObject *context, std::function<void()> fn)
{
    // Owned by the context (or the application), so a pending one goes with
    // it instead of being left behind at exit.
    QObject *owner = context ? const_cast<QObject *>(context) : QCoreApplication::instance();
    auto *timer = new AppTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &AppTimer::timeout, timer, [timer, fn = std::move(fn)]() {
        fn();
        timer->deleteLater();
    });
    timer->start(msec);
}

QCoro::Task<> AppClock::delay(int msec, const QObject *context)
{
    AppTimer timer;
    timer.setSingleShot(true);
    if (context) {
        // If the context goes first, the wait ends early instead of running its full time. The
        // timer is the receiver, so the connection ends with it.
        QObject::connect(context, &QObject::destroyed, &timer, [&timer]() {
            timer.stop();
            Q_EMIT timer.timeout();
        });
    }
    timer.start(msec);
    co_await qCoro(&timer, &AppTimer::timeout);
}

AppTimer::AppTimer(QObject *parent)
    : QObject(parent)
{
    m_qtimer.setTimerType(Qt::PreciseTimer);
    connect(&m_qtimer, &QTimer::timeout, this, &AppTimer::fire);
}

AppTimer::~AppTimer()
{
    stop();
}

void AppTimer::start(int msec)
{
    m_interval = msec;
    start();
}

void AppTimer::start()
{
    // Drops any earlier arming first, so a restart does not leave two entries for one timer.
    stop();
    m_active = true;
    AppClock &clock = AppClock::current();
    if (clock.drivesTimers()) {
        m_armedOn = &clock;
        clock.arm(this, clock.monotonicMSecs() + std::max(0, m_interval));
    } else {
        m_qtimer.setSingleShot(m_singleShot);
        m_qtimer.start(std::max(0, m_interval));
    }
}

void AppTimer::stop()
{
    m_active = false;
    m_qtimer.stop();
    // Disarms on the clock the timer was armed on, which need not be the current one any more.
    if (m_armedOn) {
        m_armedOn->disarm(this);
        m_armedOn = nullptr;
    }
}

void AppTimer::fire()
{
    if (m_singleShot) {
        m_active = false;
        m_qtimer.stop();
    }
    Q_EMIT timeout();
}

qint64 SystemClock::currentMSecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 SystemClock::monotonicMSecs() const
{
    // Counting begins at the first call, so only differences between readings have a meaning.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

ManualClock::ManualClock(qint64 startMSecsSinceEpoch)
    : m_epoch(startMSecsSinceEpoch)
{}

ManualClock::~ManualClock()
{
    // Timers still armed here would point at a dead clock.
    while (!m_due.empty()) {
        AppTimer *timer = m_due.begin()->second;
        m_due.erase(m_due.begin());
        timer->m_armedOn = nullptr;
        timer->m_active = false;
    }
    // Without this, current() would keep returning the destroyed clock.
    if (&AppClock::current() == this) {
        AppClock::install(nullptr);
    }
}

void ManualClock::arm(AppTimer *timer, qint64 dueMonotonic)
{
    // The sequence number keeps timers with the same due time apart and fires them in the order
    // they were armed.
    m_due.emplace(std::make_pair(dueMonotonic, m_sequence++), timer);
}

void ManualClock::disarm(AppTimer *timer)
{
    for (auto it = m_due.begin(); it != m_due.end();) {
        it = it->second == timer ? m_due.erase(it) : std::next(it);
    }
}

// Steps through the due times one by one, so each slot sees the clock at its own moment. From 0,
// advance(250) fires a repeating 100 ms timer at 100 and 200 and leaves it armed for 300. A
// negative step counts as 0.
void ManualClock::advance(qint64 msec)
{
    const qint64 target = m_monotonic + std::max<qint64>(0, msec);
    QCoreApplication::processEvents();
    while (!m_due.empty() && m_due.begin()->first.first <= target) {
        auto it = m_due.begin();
        AppTimer *timer = it->second;
        m_monotonic = std::max(m_monotonic, it->first.first);
        // The entry goes and the timer's state is settled before the signal, so a slot may stop or
        // restart the timer.
        m_due.erase(it);
        timer->m_armedOn = nullptr;
        if (!timer->isSingleShot()) {
            timer->m_armedOn = this;
            // At least 1 ms ahead, or a repeating timer with interval 0 would stay due and the
            // loop would not end.
            arm(timer, m_monotonic + std::max(1, timer->interval()));
        } else {
            timer->m_active = false;
        }
        Q_EMIT timer->timeout();
        QCoreApplication::processEvents();
    }
    m_monotonic = target;
}
