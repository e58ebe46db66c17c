/*
 * Holds one set of hooks for the process, built on first use and reset in place.
 */
#include "business/shell/data/main_chart_hooks.h"

MainChartHooks &MainChartHooks::instance()
{
    static MainChartHooks hooks;
    return hooks;
}

void MainChartHooks::resetForTest()
{
    instance() = MainChartHooks();
}
