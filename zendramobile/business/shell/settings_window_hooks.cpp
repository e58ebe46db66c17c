/*
 * Holds the one process-wide set of settings-window openers, emptied in place for tests.
 */
#include "business/shell/settings_window_hooks.h"

SettingsWindowHooks &SettingsWindowHooks::instance()
{
    static SettingsWindowHooks hooks;
    return hooks;
}

void SettingsWindowHooks::resetForTest()
{
    instance() = SettingsWindowHooks();
}
