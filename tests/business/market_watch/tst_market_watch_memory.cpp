#include "startup/heap_release.h"

#include "core/utils/app_clock.h"

#include <QTest>

// What the terminal gives back after building the market watch of a large
// dictionary.
class TstMarketWatchMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { AppClock::install(&m_clock); }
    void cleanup() { AppClock::install(nullptr); }

    void heapIsReleasedOnceAfterEachBurst();

private:
    ManualClock m_clock;
};

void TstMarketWatchMemory::heapIsReleasedOnceAfterEachBurst()
{
    int releases = 0;
    HeapRelease release([&releases] { ++releases; });
    QVERIFY(!release.isPending());

    // A dictionary arrives in many changes: the release waits for the last one.
    for (int change = 0; change < 1000; ++change) {
        release.burst();
    }
    m_clock.advance(HeapRelease::kQuietMs - 1);
    release.burst();
    m_clock.advance(HeapRelease::kQuietMs - 1);
    QCOMPARE(releases, 0);
    QVERIFY(release.isPending());
    m_clock.advance(1);
    QCOMPARE(releases, 1);
    QVERIFY(!release.isPending());

    // Quiet time after it releases nothing more; the next burst (an account
    // switch) releases once again.
    m_clock.advance(10 * HeapRelease::kQuietMs);
    QCOMPARE(releases, 1);
    release.burst();
    m_clock.advance(HeapRelease::kQuietMs);
    QCOMPARE(releases, 2);

    // The program's release runs on the real heap without harm.
    HeapRelease::systemRelease();
}

QTEST_GUILESS_MAIN(TstMarketWatchMemory)
#include "tst_market_watch_memory.moc"
