#include "business/news/ui/news_registration.h"

#include "business/news/ui/news_page_views.h"
#include "business/shell/session_context.h"

void NewsRegistration::install(SessionContext &context)
{
    context.bookPages.setPageMaker(
        BookPanelTitleType::news, [&context](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new NewsPageView(context.globalData, context.business, context.serverEvents,
                                    *context.configs, parent, panel);
        });
    context.bookPages.setPageMaker(
        BookPanelTitleType::economic, [&context](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new EconomicCalendarPageView(context.globalData, context.business, parent, panel);
        });
}
