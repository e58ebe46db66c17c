#include "business/place_orders/ui/place_orders_registration.h"

#include "business/place_orders/place_orders_msg_manager.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/shell/session_context.h"

#include <memory>

void PlaceOrdersRegistration::install(SessionContext &context)
{
    if (!PlaceOrdersMsgManagerInterface::current()) {
        PlaceOrdersMsgManagerInterface::install(std::make_shared<PlaceOrdersMsgManager>());
    }
    context.titleBar.makePlaceOrderEntry = [](const QString &symbol) -> QWidget * {
        return new PlaceOrderEntryWidget(symbol);
    };
}
