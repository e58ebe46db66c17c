#pragma once

class BusinessManager;
class TradeManager;
struct SessionContext;

// What the market watch installs at start-up (AppEntry::start): the
// controller's factory for GlobalDataManager, the symbol-cache record
// adapter, the symbol map's lookups for the bridge and the title bar, the
// main chart's symbol model and default symbol, and the log-out step.
class TradeRegistration
{
public:
    // Idempotent. `business` is handed the symbol map's lookup; `trades`
    // (start-up's, outliving the context's views) holds the market watch's
    // tabs and symbol lists for the controller and the log-out.
    static void install(SessionContext &context, BusinessManager &business, TradeManager &trades);
};
