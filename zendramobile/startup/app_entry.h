#pragma once

#include "app/global.h"

class WindowManager;
struct SessionContext;

// The entry's start-up path, shared by main() and the start-up tests. The
// application object (ZendraApplication, whose notify() is the platform
// error hook) must exist first.
class AppEntry
{
public:
    // What must hold before the application object is made: as root the chart's
    // web engine runs without its sandbox (it refuses to start it as root).
    static void prepareProcess();
    // Installs the toolkit error hook, then starts the start-up task in the
    // guarded zone without waiting for it: Global::init, whose ready callback
    // starts the application root ZendraApp.
    static void start(StartupOptions options = {});
    // The same, handing the features the given context instead of the
    // process's own: a test that reaches what the features installed.
    static void start(SessionContext &context, StartupOptions options = {});
    // The same with the given window manager instead of the process's own: a
    // test that reaches the main window. It outlives the run.
    static void start(SessionContext &context, WindowManager &windows, StartupOptions options = {});
    // After the event loop has ended: the root goes, then Global::shutDown
    // with the process's window manager, or with the one the run was started with.
    static void shutDown();
    static void shutDown(WindowManager &windows);
};
