#pragma once

#include "business/books/trade_message_manager.h"

struct SessionContext;

// Installs the History and Messages pages of the book panel, the factory of
// the trade-history request model, the record adapters of the history and
// its presenter (the report's save dialog, the HTTP layer's failure toasts).
class HistoryRegistration
{
public:
    // `messages` is the run's trade-message store, which the messages page shows.
    static void install(SessionContext &context, TradeMessageManagerPtr messages);
};
