#include "app/zendra_application.h"

#include "app/app_error_hooks.h"

ZendraApplication::ZendraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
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
