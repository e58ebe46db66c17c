#include "business/books/books_registration.h"

#include "business/books/modules/trade_message_manager.h"
#include "business/settings/modules/logout_hooks.h"

void BooksRegistration::install()
{
    TradeMessageManagerInterface::install(TradeMessageManager::instance());
    TradeMessageSink::install(TradeMessageManager::instance());
    LogoutHooks::instance().clearTradeMessages = [] {
        TradeMessageManager::instance()->clearAll();
    };
}
