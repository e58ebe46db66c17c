#pragma once

#include <functional>

// What the books' developer menu runs in the features beside the books, held
// by the session context. Each feature fills in its own member at start-up; a
// member left empty makes its command do nothing.
struct DeveloperMenuHooks
{
    // Charts: reloads the bars of the main window's chart.
    std::function<void()> reloadChartBars;
    // Charts: stops the local chart web server.
    std::function<void()> closeWebServer;
};
