#pragma once

struct MarketWatchPort;
class GlobalDataManager;
class TradeManager;

// Connects what the settings need of the market watch (the symbol choice,
// the account switch) to the running market watch through the session's
// MarketWatchPort. The market watch is the one the given manager holds, its
// symbol lists and symbol map are kept by `trades`; both outlive the port.
class MarketWatchLink
{
public:
    static void install(MarketWatchPort &port, GlobalDataManager &global, TradeManager &trades);
};
