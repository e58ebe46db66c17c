#include "business/market_watch/market_watch_registration.h"

#include "business/main/desktop/chart_and_books_panel.h"
#include "business/market_watch/market_watch_page.h"

void MarketWatchRegistration::install()
{
    ChartAndBooksPanel::marketWatchViewMaker() = [](QWidget *parent) -> QWidget * {
        return new MarketWatchPage(parent);
    };
}
