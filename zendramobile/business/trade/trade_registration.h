#pragma once

class BusinessManager;
struct SessionContext;

// What the market watch installs at start-up (AppEntry::start): the
// controller's factory for GlobalDataManager, the symbol-cache record
// adapter, the symbol map's lookups for the bridge and the title bar, the
// main chart's symbol model and default symbol, and the log-out step.
class TradeRegistration
{
public:
    // Idempotent. `business` is handed the symbol map's lookup.
    static void install(SessionContext &context, BusinessManager &business);
};
