/*
 * Reaches the alert interface from the item's other base; the caller borrows the result.
 */
#include "business/shell/price_alert_setup_interface.h"

#include "business/shell/global_data_manager_item.h"

PriceAlertSetupInterface *PriceAlertSetupInterface::of(const std::shared_ptr<GlobalDataManagerItem> &item)
{
    return dynamic_cast<PriceAlertSetupInterface *>(item.get());
}
