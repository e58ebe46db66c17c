#pragma once

#include "business/books/trade_message_manager.h"

struct SessionContext;

// What the trading books install at start-up (AppEntry::start): the
// trade-message store, kept in the context for the bridge's message handlers
// and the order-result messages (so before order entry's registration), and
// its clearing as a log-out step; the makers of the orders, tickets and
// positions book managers that GlobalDataManager holds.
class BooksRegistration
{
public:
    // Idempotent. Also installs the book panel as the main window's books
    // view. `messages` is the run's trade-message store.
    static void install(SessionContext &context, TradeMessageManagerPtr messages);
};
