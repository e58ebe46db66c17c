#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/order_draft.h"
#include "zendra_mds/business/symbol.h"

#include <QString>

// The working order to cancel, as the server knows it.
struct CancelOrderRequest
{
    QString acct;
    QString origOrdUser;
    QString origClOrdId;
    OrderType ordType = OrderType::na;
    OrderSide side = OrderSide::na;
    double ordQty = 0;
    SymbolPtr symbol;
    QString execDst;
    QString orgTag;
    TimeInForce tif = TimeInForce::GTC;
};
