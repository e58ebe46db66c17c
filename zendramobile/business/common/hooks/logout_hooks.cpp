/*
 * Holds one shared set of log-out callbacks, created on first use.
 */
#include "business/common/hooks/logout_hooks.h"

LogoutHooks &LogoutHooks::instance()
{
    static LogoutHooks hooks;
    return hooks;
}

void LogoutHooks::resetForTest()
{
    instance() = LogoutHooks();
}
