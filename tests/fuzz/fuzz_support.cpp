/*
 * Prepares the process once with an application object and a manual clock, and empties the event
 * queue on request.
 */
#include "fuzz_support.h"

#include "core/utils/app_clock.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace FuzzSupport {

void start()
{
    if (QCoreApplication::instance()) {
        return;
    }
    // Static, since QCoreApplication refers to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static ManualClock clock;
    AppClock::install(&clock);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

void settle()
{
    // Outside a running event loop, processEvents() alone leaves deleteLater() objects undeleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace FuzzSupport
