#pragma once

// Connects what the settings need of the market watch (the symbol choice,
// the account switch) to the running market watch through MarketWatchPort.
class MarketWatchLink
{
public:
    static void install();
};
