#pragma once

struct SessionContext;

// Puts the charts into the program at start-up: the chart data model of the
// main window's chart, the local chart web server (the shell's chart-server
// link and the log-out stop), what a chart tells the main window's chart
// model, and the Escape key of the native window.
class ChartRegistration
{
public:
    static void install(SessionContext &context);
    // Tests: takes everything out again.
    static void uninstall(SessionContext &context);
};
