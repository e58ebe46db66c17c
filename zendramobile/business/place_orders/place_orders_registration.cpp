/*
 * Gives the session context's title bar a factory for order-entry widgets; the factory holds the
 * context by reference, so the context must still exist whenever a widget is made.
 */
#include "business/place_orders/place_orders_registration.h"

#include "business/place_orders/data_manager/place_orders_msg_manager.h"
#include "business/place_orders/desktop/place_order_entry_widget.h"
#include "business/shell/session_context.h"

#include <memory>

void PlaceOrdersRegistration::install(SessionContext &context)
{
    if (!PlaceOrdersMsgManagerInterface::current()) {
        PlaceOrdersMsgManagerInterface::install(std::make_shared<PlaceOrdersMsgManager>());
    }
    context.titleBar.makePlaceOrderEntry = [&context](const QString &symbol) -> QWidget * {
        return new PlaceOrderEntryWidget(symbol, context);
    };
}
