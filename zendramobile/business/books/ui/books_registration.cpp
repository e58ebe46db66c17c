/*
 * Wires the trading books into a session context: builds the action hooks at once, shares the
 * message store, and leaves closures that make the page managers and the panel view on demand. The
 * context's HTTP client, configuration, account settings and session are dereferenced here, so
 * they must be set before the call. The closures keep references into the context and must not run
 * after it is gone.
 */
#include "business/books/ui/books_registration.h"

#include "business/books/order_page_data_manager.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/desktop_book_action_hooks.h"
#include "business/shell/chart_and_books_panel.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"

void BooksRegistration::install(SessionContext &context, TradeMessageManagerPtr messages)
{
    // The presenter goes in by address, so the hooks can see one that is put into the context
    // later.
    context.bookActions = std::make_shared<DesktopBookActionHooks>(
        context.orderRequests, context.quotes, *context.http, context.backOffice, *context.configs,
        *context.accountSettings, *context.session, &context.settingsWindow, &context.placeOrdersPresenter);
    context.tradeMessages = messages;
    context.tradeMessageSink = messages;
    // The closure holds its own copy of the pointer, so it clears this store even if
    // context.tradeMessages is set to another.
    context.logout.clearTradeMessages = [messages] {
        messages->clearAll();
    };
    GlobalDataManager &global = context.globalData;
    OrderRequestSlot &requests = context.orderRequests;
    QuoteHub &quotes = context.quotes;
    // The context's members are read when the maker runs, so a manager made after bookActions is
    // replaced gets the new hooks.
    global.setFactory(GlobalDataManager::Item::orderManager, [&global, &requests, &quotes, &context] {
        return std::make_shared<OrderPageDataManager>(
            global, requests, quotes, context.serverEvents, *context.configs, *context.accountSettings,
            *context.session, context.bookActions, context.chartPanelLines);
    });
    global.setFactory(GlobalDataManager::Item::ticketManager, [&global, &requests, &quotes, &context] {
        return std::make_shared<TicketPageDataManager>(
            global, requests, quotes, context.serverEvents, *context.configs, *context.accountSettings,
            *context.session, context.bookActions, context.chartPanelLines);
    });
    global.setFactory(GlobalDataManager::Item::positionManager, [&global, &requests, &quotes, &context] {
        return std::make_shared<PositionPageDataManager>(global, requests, quotes, context.serverEvents,
                                                         *context.configs, *context.accountSettings,
                                                         *context.session, context.bookActions);
    });
    context.panels.books = [&context](QWidget *parent) -> QWidget * {
        return new BookPanelMainView(context, parent);
    };
}
