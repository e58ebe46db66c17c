#pragma once

// Puts the market-watch panel into the main window (start-up).
class MarketWatchRegistration
{
public:
    static void install();
};
