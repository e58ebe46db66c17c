/*
 * Installs the toolkit error hook before guarded start-up begins, and removes it last, after the
 * application and the global services have closed.
 */
#include "app/app_entry.h"

#include "app/app_error_hooks.h"
#include "app/zendra_app.h"

void AppEntry::start(StartupOptions options)
{
    AppErrorHooks::installToolkitHook();
    AppErrorHooks::runGuarded(Global::init([] { ZendraApp::start(); }, std::move(options)));
}

void AppEntry::shutDown()
{
    ZendraApp::dispose();
    Global::shutDown();
    AppErrorHooks::uninstallToolkitHook();
}
