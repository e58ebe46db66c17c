/*
 * Hands out one shared hooks object; a reset empties its members.
 */
#include "business/shell/developer_menu_hooks.h"

DeveloperMenuHooks &DeveloperMenuHooks::instance()
{
    static DeveloperMenuHooks hooks;
    return hooks;
}

void DeveloperMenuHooks::resetForTest()
{
    instance() = DeveloperMenuHooks();
}
