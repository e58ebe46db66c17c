#include "app/zendra_application.h"

#include "core/utils/app_error_hooks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Keeps the C library's allocator from holding freed memory for the whole run.
// The chart's web engine runs many threads in this process, and each would
// get an arena of its own that keeps what it once used; two arenas serve them
// all. A block of 128 KiB or more always gets a mapping of its own, returned to
// the system when freed (by default the limit rises to the largest such block
// freed, so the buffers of one large message would stay in the heap).
void tuneAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace

ZendraApplication::ZendraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Before the threads of the web engine and the log writer start.
    tuneAllocator();
    setApplicationName(QStringLiteral("zendra"));
    setApplicationVersion(QStringLiteral(ZENDRA_VERSION));
    setOrganizationDomain(QStringLiteral("zendra.app"));
    // The main window's close ends the run through WindowsEventManager; the
    // trading dialogs being the last windows must not end it on their own.
    setQuitOnLastWindowClosed(false);
}

bool ZendraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        AppErrorHooks::reportException(AppErrorHooks::dispatcherSource, std::current_exception());
    }
    return true;
}
