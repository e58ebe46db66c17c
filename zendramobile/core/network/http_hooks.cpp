/*
 * Holds one process-wide hook table, built empty on first use and reset in place.
 */
#include "core/network/http_hooks.h"

namespace {

HttpHooks &held()
{
    static HttpHooks hooks;
    return hooks;
}

} // namespace

HttpHooks &HttpHooks::instance()
{
    return held();
}

void HttpHooks::resetForTest()
{
    held() = HttpHooks();
}
