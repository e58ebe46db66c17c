#pragma once

#include "zendra_mds/business/biz_obj_def.h"

// The height of one order-panel tab (the books' order panel and the main
// window's order entry), from its order type and what is unfolded or entered.
struct PlaceOrderViewHeightModel
{
    OrderType orderType = OrderType::market;
    // The lots or quantity entered is valid (its line shows on the own server).
    bool lotsValid = false;
    // A stop-loss / take-profit other than 0 is entered (its estimate line shows).
    bool stopLossEntered = false;
    bool takeProfitEntered = false;
    bool slTpOpen = false;
    // Time in force and partial fills (own server only).
    bool optionsOpen = false;

    // Logical pixels; nativeServer: server version 0.
    double height(bool nativeServer) const;
};
