#include "business/market_watch/market_watch_registration.h"

#include "business/market_watch/market_watch_page.h"
#include "business/shell/chart_and_books_panel.h"

void MarketWatchRegistration::install()
{
    ChartAndBooksPanel::marketWatchViewMaker() = [](QWidget *parent) -> QWidget * {
        return new MarketWatchPage(parent);
    };
}
