/*
 * Tests timers, pauses and clock readings that go through a replaceable clock. Most tests install
 * a ManualClock, on which time moves only when the test calls advance(), so due times are checked
 * to the millisecond without real waiting. The last test runs on the system clock instead.
 */
#include "core/utils/app_clock.h"

#include <QtTest>

#include <qcoro/qcorotask.h>

class TestAppClock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each ManualClock is a local of its test and already gone when this runs, also after a failed
    // check, so the installed pointer must be dropped before the next test.
    void cleanup() { AppClock::install(nullptr); }

    void manualTimersFireInDueOrder()
    {
        ManualClock clock;
        AppClock::install(&clock);
        QStringList fired;
        AppTimer a, b, repeating;
        a.setSingleShot(true);
        b.setSingleShot(true);
        connect(&a, &AppTimer::timeout, this,
                [&] { fired << QStringLiteral("a@%1").arg(clock.monotonicMSecs()); });
        connect(&b, &AppTimer::timeout, this,
                [&] { fired << QStringLiteral("b@%1").arg(clock.monotonicMSecs()); });
        connect(&repeating, &AppTimer::timeout, this,
                [&] { fired << QStringLiteral("r@%1").arg(clock.monotonicMSecs()); });
        a.start(3000);
        b.start(1000);
        repeating.start(2000);
        clock.advance(999);
        QVERIFY(fired.isEmpty());
        // Moves from 999 to 6000 in one step. Timers fire in order of due time, and each handler
        // reads its own due time from the clock, not 6000.
        clock.advance(5001);
        QCOMPARE(fired, QStringList({"b@1000", "r@2000", "a@3000", "r@4000", "r@6000"}));
        QVERIFY(!a.isActive());
        QVERIFY(repeating.isActive());
        repeating.stop();
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void restartingATimerReplacesItsDueTime()
    {
        ManualClock clock;
        AppClock::install(&clock);
        int count = 0;
        AppTimer t;
        t.setSingleShot(true);
        connect(&t, &AppTimer::timeout, this, [&] { ++count; });
        t.start(1000);
        clock.advance(900);
        // Restarted at 900, the timer is now due at 1900. The old due time of 1000 passes silently
        // during the next step, which ends at 1800.
        t.start(1000);
        clock.advance(900);
        QCOMPARE(count, 0);
        clock.advance(100);
        QCOMPARE(count, 1);
    }

    void singleShotSkipsADeadContext()
    {
        ManualClock clock;
        AppClock::install(&clock);
        int count = 0;
        auto *context = new QObject;
        AppClock::singleShot(500, context, [&] { ++count; });
        AppClock::singleShot(500, this, [&] { ++count; });
        // Both calls are due at 500, but only the one whose context is still alive may run, so the
        // count is 1 and not 2.
        delete context;
        clock.advance(500);
        QCOMPARE(count, 1);
    }

    void delayResumesWhenTimeAdvances()
    {
        ManualClock clock;
        AppClock::install(&clock);
        bool done = false;
        // The flag goes in as an argument: the frame keeps its arguments, not
        // the captures of a lambda that is gone once the call returns.
        auto task = [](bool *finished) -> QCoro::Task<> {
            co_await AppClock::delay(30000);
            *finished = true;
        }(&done);
        // One millisecond short of the pause nothing happens. The last one resumes the coroutine
        // inside advance() itself, with no event loop turn needed.
        clock.advance(29999);
        QVERIFY(!done);
        clock.advance(1);
        QVERIFY(done);
    }

    // A pause bound to an object ends when the object goes: a coroutine of a
    // closed connection is not left waiting (and kept) until the pause is over.
    void delayEndsWhenItsContextGoes()
    {
        ManualClock clock;
        AppClock::install(&clock);
        bool done = false;
        auto *context = new QObject;
        auto task = [](QObject *owner, bool *finished) -> QCoro::Task<> {
            co_await AppClock::delay(30000, owner);
            *finished = true;
        }(context, &done);
        // Shows that the coroutine has already run up to its pause, so deleting the context below
        // really interrupts a wait.
        QCOMPARE(clock.pendingTimers(), 1);
        delete context;
        // The awaiting coroutine resumes on the next event-loop turn.
        QCoreApplication::processEvents();
        // The code after co_await still runs when the pause is cut short. Its owner pointer
        // dangles by then, so a coroutine written this way must not use it unchecked.
        QVERIFY(done);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void wallClockFollowsAdvanceAndJumps()
    {
        ManualClock clock(1'000'000);
        QCOMPARE(clock.currentMSecsSinceEpoch(), 1'000'000);
        clock.advance(250);
        QCOMPARE(clock.currentMSecsSinceEpoch(), 1'000'250);
        // Setting the wall clock leaves monotonic time alone: it still shows only the 250 that
        // were advanced.
        clock.setCurrentMSecsSinceEpoch(5'000'000);
        QCOMPARE(clock.monotonicMSecs(), 250);
        QCOMPARE(clock.currentDateTimeUtc().toMSecsSinceEpoch(), 5'000'000);
    }

    // No ManualClock is installed here, so real time passes. wait() runs the event loop and
    // returns at the first signal; 2000 ms is only the upper limit for a 1 ms timer.
    void systemClockTimerFires()
    {
        AppTimer t;
        t.setSingleShot(true);
        QSignalSpy spy(&t, &AppTimer::timeout);
        t.start(1);
        QVERIFY(spy.wait(2000));
    }
};

QTEST_GUILESS_MAIN(TestAppClock)
#include "tst_app_clock.moc"
