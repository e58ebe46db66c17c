#pragma once

struct SessionContext;

// Puts the market-watch panel into the main window (start-up).
class MarketWatchRegistration
{
public:
    static void install(SessionContext &context);
};
