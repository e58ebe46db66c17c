#pragma once

#include "app/global.h"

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
    // After the event loop has ended: the root goes, then Global::shutDown.
    static void shutDown();
};
