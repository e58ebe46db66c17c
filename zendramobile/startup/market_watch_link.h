#pragma once

struct MarketWatchPort;

// Connects what the settings need of the market watch (the symbol choice,
// the account switch) to the running market watch through the session's
// MarketWatchPort.
class MarketWatchLink
{
public:
    static void install(MarketWatchPort &port);
};
