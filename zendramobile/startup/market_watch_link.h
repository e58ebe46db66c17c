#pragma once

struct MarketWatchPort;
class GlobalDataManager;

// Connects what the settings need of the market watch (the symbol choice,
// the account switch) to the running market watch through the session's
// MarketWatchPort. The market watch is the one the given manager holds; it
// outlives the port.
class MarketWatchLink
{
public:
    static void install(MarketWatchPort &port, GlobalDataManager &global);
};
