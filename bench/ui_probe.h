#pragma once

// What the UI thread does, measured from inside the process, for the
// benchmark programs:
// - every event the application delivers at the top level is one task of the
//   UI thread; its duration is timed (the application's notify() is wrapped,
//   see ProbedApplication), so the longest task and how many took over 8 ms
//   are known, with what the longest one was;
// - a 2 ms timer tells how late the event loop serves it (the latency a
//   trader's input would see);
// - the thread's CPU time over the wall time is its busy fraction;
// - optionally a census of the timers that fire and the widgets that paint,
//   by class, to find what runs while nothing changes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace UiProbeClock {

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The machine's load average over the last minute, as /proc tells it.
inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return file.readAll().split(' ').value(0).toDouble();
}

// A "Name: value kB" line of /proc/self/status, in megabytes.
inline double statusMegabytes(const char *name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name) && line.size() > qsizetype(qstrlen(name)) &&
            line.at(qstrlen(name)) == ':') {
            return line.mid(qsizetype(qstrlen(name)) + 1).simplified().split(' ').value(0).toDouble() /
                   1024.0;
        }
    }
    return -1;
}

} // namespace UiProbeClock

class UiProbe
{
public:
    static constexpr qint64 kLongTaskNs = 8'000'000;
    static constexpr int kProbeMs = 2;

    static UiProbe &instance()
    {
        static UiProbe probe;
        return probe;
    }

    // Starts a measured span: the task times, the probe timer's lateness and the CPU time.
    void start(bool census = false)
    {
        m_census = census;
        m_timers.clear();
        m_paints.clear();
        m_longestNs = 0;
        m_longest.clear();
        m_longTasks = 0;
        // Each task over 8 ms on stderr, when looking for them.
        m_printLongTasks = qEnvironmentVariableIsSet("ZENDRA_PROBE_LONG_TASKS");
        m_tasks = 0;
        m_lates.clear();
        m_worstLateNs = 0;
        m_cpuStart = UiProbeClock::threadCpuNs();
        m_wallStart = UiProbeClock::monotonicNs();
        m_expected = m_wallStart + qint64(kProbeMs) * 1'000'000;
        m_running = true;
        if (!m_timer) {
            m_timer = new QTimer(QCoreApplication::instance());
            m_timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_timer, &QTimer::timeout, [this] { onProbe(); });
        }
        m_timer->start(kProbeMs);
    }
    // Ends the span; the figures stay readable.
    void stop()
    {
        if (!m_running) {
            return;
        }
        m_running = false;
        m_timer->stop();
        m_cpuNs = UiProbeClock::threadCpuNs() - m_cpuStart;
        m_wallNs = UiProbeClock::monotonicNs() - m_wallStart;
        std::sort(m_lates.begin(), m_lates.end());
    }
    // Only the task times and the census, without the probe timer (its own
    // events would be the busiest thing of an idle window).
    void startQuiet(bool census = false)
    {
        start(census);
        m_timer->stop();
    }

    double busyPercent() const { return m_wallNs > 0 ? 100.0 * double(m_cpuNs) / double(m_wallNs) : 0; }
    double cpuSeconds() const { return double(m_cpuNs) / 1e9; }
    double wallSeconds() const { return double(m_wallNs) / 1e9; }
    double worstLateMs() const { return double(m_worstLateNs) / 1e6; }
    double lateMs(double fraction) const
    {
        return m_lates.isEmpty() ? 0.0
                                 : double(m_lates.at(qsizetype(fraction * double(m_lates.size() - 1)))) / 1e6;
    }
    double longestTaskMs() const { return double(m_longestNs) / 1e6; }
    const QString &longestTask() const { return m_longest; }
    qint64 longTasks() const { return m_longTasks; }
    qint64 tasks() const { return m_tasks; }

    void printLatency(const char *indent = "") const
    {
        std::printf("%sUI thread busy: %.1f %% (CPU %.2f s of %.2f s)\n", indent, busyPercent(), cpuSeconds(),
                    wallSeconds());
        if (!m_lates.isEmpty()) {
            std::printf("%sevent-loop latency (2 ms probe): worst %.2f ms, p99 %.2f ms, median %.2f ms\n",
                        indent, worstLateMs(), lateMs(0.99), lateMs(0.5));
        }
        std::printf("%slongest UI-thread task: %.2f ms (%s); tasks over 8 ms: %lld of %lld\n", indent,
                    longestTaskMs(), qPrintable(m_longest), static_cast<long long>(m_longTasks),
                    static_cast<long long>(m_tasks));
    }

    // What fired and what painted during the span, most frequent first.
    void printCensus(const char *indent = "") const
    {
        const auto print = [indent](const char *title, const QHash<QString, qint64> &counts, double seconds) {
            QList<std::pair<qint64, QString>> sorted;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                sorted.append({it.value(), it.key()});
            }
            std::sort(sorted.begin(), sorted.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
            std::printf("%s%s:%s\n", indent, title, sorted.isEmpty() ? " none" : "");
            for (int i = 0; i < std::min<int>(12, int(sorted.size())); ++i) {
                std::printf("%s  %8.1f/s  %s\n", indent, double(sorted.at(i).first) / seconds,
                            qPrintable(sorted.at(i).second));
            }
        };
        const double seconds = std::max(1e-9, wallSeconds());
        print("timer events by receiver", m_timers, seconds);
        print("paint events by widget", m_paints, seconds);
    }

    // Called around each delivery (ProbedApplication). The event and its
    // receiver are described before the delivery: either may be gone after it.
    void enter(QObject *receiver, QEvent *event)
    {
        ++m_depth;
        if (m_running && m_census) {
            count(receiver, event);
        }
    }
    void leave(QEvent::Type type, const QMetaObject *receiverClass, qint64 startNs)
    {
        --m_depth;
        if (!m_running || m_depth != 0 || startNs == 0) {
            return;
        }
        const qint64 took = UiProbeClock::monotonicNs() - startNs;
        ++m_tasks;
        if (took > kLongTaskNs) {
            ++m_longTasks;
            if (m_printLongTasks) {
                std::fprintf(stderr, "long task: %.2f ms, %s\n", double(took) / 1e6,
                             qPrintable(describe(type, receiverClass)));
            }
        }
        if (took > m_longestNs) {
            m_longestNs = took;
            m_longest = describe(type, receiverClass);
        }
    }
    int depth() const { return m_depth; }
    bool running() const { return m_running; }

    static QString describe(QEvent::Type type, const QMetaObject *receiverClass)
    {
        const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        QString text = name ? QString::fromLatin1(name) : QString::number(int(type));
        if (receiverClass) {
            text += QStringLiteral(" to ") + QString::fromLatin1(receiverClass->className());
        }
        return text;
    }

private:
    void onProbe()
    {
        const qint64 now = UiProbeClock::monotonicNs();
        const qint64 late = std::max<qint64>(0, now - m_expected);
        m_worstLateNs = std::max(m_worstLateNs, late);
        m_lates.append(late);
        m_expected = now + qint64(kProbeMs) * 1'000'000;
    }

    void count(QObject *receiver, QEvent *event)
    {
        if (!receiver || receiver == m_timer) {
            return;
        }
        if (event->type() == QEvent::Timer) {
            QString name = QString::fromLatin1(receiver->metaObject()->className());
            if (receiver->parent()) {
                name += QStringLiteral(" in ") +
                        QString::fromLatin1(receiver->parent()->metaObject()->className());
            }
            ++m_timers[name];
        } else if (event->type() == QEvent::Paint) {
            QString name = QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty()) {
                name += QStringLiteral(" \"") + receiver->objectName() + QLatin1Char('"');
            }
            ++m_paints[name];
        }
    }

    QTimer *m_timer = nullptr;
    bool m_running = false;
    bool m_census = false;
    int m_depth = 0;
    qint64 m_cpuStart = 0;
    qint64 m_wallStart = 0;
    qint64 m_cpuNs = 0;
    qint64 m_wallNs = 0;
    qint64 m_expected = 0;
    qint64 m_worstLateNs = 0;
    QList<qint64> m_lates;
    qint64 m_longestNs = 0;
    QString m_longest;
    qint64 m_longTasks = 0;
    bool m_printLongTasks = false;
    qint64 m_tasks = 0;
    QHash<QString, qint64> m_timers;
    QHash<QString, qint64> m_paints;
};

// The application class of a benchmark with every delivery timed.
template<class Application>
class ProbedApplication : public Application
{
public:
    using Application::Application;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Other threads (a feeding server, the log writer) deliver through here too.
        if (QThread::currentThread() != this->thread()) {
            return Application::notify(receiver, event);
        }
        UiProbe &probe = UiProbe::instance();
        const bool timed = probe.running() && probe.depth() == 0;
        // The event's type and the receiver's class are kept before the
        // delivery: either may be gone after it.
        const QEvent::Type type = event->type();
        const QMetaObject *receiverClass = receiver ? receiver->metaObject() : nullptr;
        const qint64 start = timed ? UiProbeClock::monotonicNs() : 0;
        probe.enter(receiver, event);
        const bool handled = Application::notify(receiver, event);
        probe.leave(type, receiverClass, start);
        return handled;
    }
};
