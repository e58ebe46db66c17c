#include "business/place_orders/place_orders_registration.h"

#include "business/place_orders/data_manager/place_orders_msg_manager.h"

#include <memory>

void PlaceOrdersRegistration::install()
{
    if (!PlaceOrdersMsgManagerInterface::current()) {
        PlaceOrdersMsgManagerInterface::install(std::make_shared<PlaceOrdersMsgManager>());
    }
}
