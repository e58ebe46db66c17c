#pragma once

#include <QTest>

// For a check that something did NOT happen. Call it after an awaited
// condition that shows the last thing that could cause it is on its way (an
// answer the simulated broker logged as sent, a queued bus event): it lets
// the event loop run briefly so that an answer on the loopback connection
// reaches the code under test. Never a stand-in for awaiting what must happen.
inline void letAnswersArrive()
{
    // An answer on loopback is read within a few milliseconds.
    QTest::qWait(50);
}
