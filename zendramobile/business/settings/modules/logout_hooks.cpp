/*
 * Keeps one LogoutHooks per process and resets it in place, so references stay valid.
 */
#include "business/settings/modules/logout_hooks.h"

LogoutHooks &LogoutHooks::instance()
{
    static LogoutHooks hooks;
    return hooks;
}

void LogoutHooks::resetForTest()
{
    instance() = LogoutHooks();
}
