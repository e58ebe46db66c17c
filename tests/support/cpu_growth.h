#pragma once

#include <QString>

#include <algorithm>
#include <ctime>
#include <functional>

// How the cost of a step grows with the size of its input, for a test that
// must tell a linear path from a quadratic one on any machine. It measures
// the CPU time of the whole process rather than the wall clock: a busy
// machine makes a step wait for a core, not spend more of one. A test runs
// the step at a size and at ten times that size and compares the ratio:
// near 10 for linear work, near 100 for a search per item.
namespace CpuGrowth {

// CPU time the process has used so far (every thread), in nanoseconds.
inline qint64 processNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// CPU time one run of the step took, the least of `runs` runs: a run that
// shared its time with a stray collection or a cold cache does not count.
inline qint64 leastNs(const std::function<void()> &step, int runs = 3)
{
    qint64 least = -1;
    for (int i = 0; i < runs; ++i) {
        const qint64 start = processNs();
        step();
        const qint64 spent = processNs() - start;
        least = least < 0 ? spent : std::min(least, spent);
    }
    return std::max<qint64>(least, 1);
}

struct Growth
{
    qint64 smallNs = 0;
    qint64 largeNs = 0;
    double ratio() const { return double(largeNs) / double(smallNs); }
    QString describe() const
    {
        return QStringLiteral("%1 ms, then %2 ms (x%3)")
            .arg(double(smallNs) / 1e6, 0, 'f', 2)
            .arg(double(largeNs) / 1e6, 0, 'f', 2)
            .arg(ratio(), 0, 'f', 1);
    }
};

// The step at two sizes; the step takes the size.
inline Growth measure(const std::function<void(int)> &step, int small, int large, int runs = 3)
{
    Growth growth;
    growth.smallNs = leastNs([&] { step(small); }, runs);
    growth.largeNs = leastNs([&] { step(large); }, runs);
    return growth;
}

} // namespace CpuGrowth
