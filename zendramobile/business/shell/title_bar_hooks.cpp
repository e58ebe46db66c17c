/*
 * Holds the one process-wide set of title-bar callbacks, emptied in place for tests.
 */
#include "business/shell/title_bar_hooks.h"

TitleBarHooks &TitleBarHooks::instance()
{
    static TitleBarHooks hooks;
    return hooks;
}

void TitleBarHooks::resetForTest()
{
    instance() = TitleBarHooks();
}
