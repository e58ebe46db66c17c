#include "business/news/ui/news_registration.h"

#include "business/books/ui/book_panel_page_makers.h"
#include "business/news/ui/news_page_views.h"

void NewsRegistration::install(SessionContext &)
{
    BookPanelPageMakers::set(BookPanelTitleType::news,
                             [](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
                                 return new NewsPageView(parent, panel);
                             });
    BookPanelPageMakers::set(BookPanelTitleType::economic,
                             [](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
                                 return new EconomicCalendarPageView(parent, panel);
                             });
}
