/*
 * Connects the books to the rest of the application: it installs the trade message manager in its
 * two roles, hands over the logout cleanup, and registers factories for the data managers and the
 * books panel. The factories only run when called, so no data manager or panel is built here.
 */
#include "business/books/books_registration.h"

#include "business/books/data_manager/order_page_data_manager.h"
#include "business/books/data_manager/position_page_data_manager.h"
#include "business/books/data_manager/ticket_page_data_manager.h"
#include "business/books/desktop/book_panel_main_view.h"
#include "business/books/modules/trade_message_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"

void BooksRegistration::install(SessionContext &context)
{
    TradeMessageManagerInterface::install(TradeMessageManager::instance());
    TradeMessageSink::install(TradeMessageManager::instance());
    context.logout.clearTradeMessages = [] {
        TradeMessageManager::instance()->clearAll();
    };
    // The page views downcast the managers they fetch to these concrete classes; a factory
    // returning an unrelated type would make that cast yield null.
    GlobalDataManager::setFactory(GlobalDataManager::Item::orderManager,
                                  [] { return std::make_shared<OrderPageDataManager>(); });
    GlobalDataManager::setFactory(GlobalDataManager::Item::ticketManager,
                                  [] { return std::make_shared<TicketPageDataManager>(); });
    GlobalDataManager::setFactory(GlobalDataManager::Item::positionManager,
                                  [] { return std::make_shared<PositionPageDataManager>(); });
    // The context is captured by reference and must outlive this callback.
    context.panels.books = [&context](QWidget *parent) -> QWidget * {
        return new BookPanelMainView(context, parent);
    };
}
