/*
 * Registers the factory for the market-watch panel; it captures the context by reference, so the
 * context must outlive it.
 */
#include "business/market_watch/market_watch_registration.h"

#include "business/market_watch/market_watch_page.h"
#include "business/shell/session_context.h"

void MarketWatchRegistration::install(SessionContext &context)
{
    context.panels.marketWatch = [&context](QWidget *parent) -> QWidget * {
        return new MarketWatchPage(context, parent);
    };
}
