#pragma once

#include "business/books/trade_message_manager.h"

struct SessionContext;

// What the trading books install at start-up (AppEntry::start): their hooks
// to the trader and the window as the session context's bookActions, the
// trade-message store, kept in the context for the bridge's message handlers
// and the order-result messages (so before order entry's registration), and
// its clearing as a log-out step; the makers of the orders, tickets and
// positions book managers that GlobalDataManager holds,
// which are handed the context's hooks when they are made.
class BooksRegistration
{
public:
    // Idempotent. Also installs the book panel as the main window's books
    // view. `messages` is the run's trade-message store.
    static void install(SessionContext &context, TradeMessageManagerPtr messages);
};
