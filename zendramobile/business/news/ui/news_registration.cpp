#include "business/news/ui/news_registration.h"

#include "business/books/ui/book_panel_page_makers.h"
#include "business/news/ui/news_page_views.h"
#include "business/shell/session_context.h"

void NewsRegistration::install(SessionContext &context)
{
    BookPanelPageMakers::set(
        BookPanelTitleType::news, [&context](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new NewsPageView(context.globalData, context.business, *context.configs, parent, panel);
        });
    BookPanelPageMakers::set(
        BookPanelTitleType::economic, [&context](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new EconomicCalendarPageView(context.globalData, context.business, parent, panel);
        });
}
