/*
 * Builds one process-wide port on first use; resetting empties it in place.
 */
#include "business/shell/market_watch_port.h"

MarketWatchPort &MarketWatchPort::instance()
{
    static MarketWatchPort port;
    return port;
}

void MarketWatchPort::resetForTest()
{
    instance() = MarketWatchPort();
}
