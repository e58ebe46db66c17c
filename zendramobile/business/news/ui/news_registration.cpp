/*
 * Registers two page makers with the book panel. No page is built here: each one is made when its
 * maker is called with a parent and the panel's view model.
 */
#include "business/news/ui/news_registration.h"

#include "app/global/app_utils.h"
#include "business/news/ui/news_page_views.h"
#include "business/shell/session_context.h"

namespace {

// The zone the program shows server times in, read when a time is shown.
std::function<int()> serverZone(const SessionContext &context)
{
    // Asks the app on every call instead of keeping a number, so a changed zone reaches pages
    // already open; the app must outlive the returned function.
    return [&app = context.app] {
        return app.timezone();
    };
}

} // namespace

void NewsRegistration::install(SessionContext &context)
{
    // Both makers hold the context by reference, so it must outlive their last call.
    context.bookPages.setPageMaker(
        BookPanelTitleType::news, [&context](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new NewsPageView(context.globalData, context.business, context.serverEvents,
                                    *context.configs, parent, panel, serverZone(context));
        });
    context.bookPages.setPageMaker(
        BookPanelTitleType::economic, [&context](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new EconomicCalendarPageView(context.globalData, context.business, parent, panel,
                                                serverZone(context));
        });
}
