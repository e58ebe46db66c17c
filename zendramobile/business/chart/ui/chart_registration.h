#pragma once

#include "business/wrapper/local_web_server_manager.h"

class AppStateUtils;
struct SessionContext;

// Puts the charts into the program at start-up: the chart data model of the
// main window's chart, the local chart web server (the shell's chart-server
// link and the log-out stop), what a chart tells the main window's chart
// model, and the Escape key of the native window. The server is the one start-up
// (or a test) makes and hands in; the registration keeps it while installed.
// The chart panels it makes listen to `appState` (start-up's, or a test's,
// outliving them) for a return from the background.
class ChartRegistration
{
public:
    static void install(SessionContext &context, LocalWebServerManagerPtr server, AppStateUtils &appState);
    // Tests: takes everything out again.
    static void uninstall(SessionContext &context);
};
