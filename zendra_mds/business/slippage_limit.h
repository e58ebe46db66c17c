#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/decimal.h"

// The limit price a slippage makes of an order at the market: a buy may pay
// at most the quote plus the slippage, anything else takes at least the quote
// less it. The slippage counts pips (steps of 10^-pipDecimals) and may have
// decimals of its own; the limit is written with `digits` decimals.
//
// This is the one place a slippage becomes a price, for new orders, orders
// moved to the market and the closes of tickets and positions. Where the
// limit cannot be written exactly it is rounded toward the quote (down for a
// buy, up for a sell), so it never allows more than the trader typed.
Decimal slippageLimitPrice(const Decimal &quote, const Decimal &slippage, int pipDecimals, int digits,
                           OrderSide side);
