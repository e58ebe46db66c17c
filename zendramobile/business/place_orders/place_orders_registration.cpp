#include "business/place_orders/place_orders_registration.h"

#include "business/place_orders/data_manager/place_orders_msg_manager.h"
#include "business/place_orders/desktop/place_order_entry_widget.h"
#include "business/shell/title_bar_hooks.h"

#include <memory>

void PlaceOrdersRegistration::install()
{
    if (!PlaceOrdersMsgManagerInterface::current()) {
        PlaceOrdersMsgManagerInterface::install(std::make_shared<PlaceOrdersMsgManager>());
    }
    TitleBarHooks::instance().makePlaceOrderEntry = [](const QString &symbol) -> QWidget * {
        return new PlaceOrderEntryWidget(symbol);
    };
}
