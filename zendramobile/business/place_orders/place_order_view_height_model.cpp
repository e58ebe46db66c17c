/*
 * Adds up a tab's height from fixed parts: a native-server market tab with nothing unfolded or
 * entered is 35 + 35 + 254 = 324.
 */
#include "business/place_orders/place_order_view_height_model.h"

double PlaceOrderViewHeightModel::height(bool nativeServer) const
{
    double total = slTpOpen ? 147 : 35;
    if (nativeServer) {
        total += optionsOpen ? 185 : 35;
        if (lotsValid) {
            total += 20;
        }
    }
    // Entered values add no height while the section is folded.
    if (slTpOpen) {
        total += (stopLossEntered ? 20 : 0) + (takeProfitEntered ? 20 : 0);
    }
    switch (orderType) {
    case OrderType::market:
        total += nativeServer ? 254 : 204;
        break;
    case OrderType::threshold:
        total += 375;
        break;
    default:
        total += 320;
        break;
    }
    return total;
}
