/*
 * Registers the factory that builds the market-watch page under a given parent; it captures the
 * context by reference, so the context must outlive it.
 */
#include "business/market_watch/ui/market_watch_registration.h"

#include "business/market_watch/ui/market_watch_page.h"
#include "business/shell/chart_and_books_panel.h"
#include "business/shell/session_context.h"

void MarketWatchRegistration::install(SessionContext &context)
{
    context.panels.marketWatch = [&context](QWidget *parent) -> QWidget * {
        return new MarketWatchPage(context, parent);
    };
}
