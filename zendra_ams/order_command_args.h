#pragma once

#include "zendra_mds/business/decimal.h"
#include "zendra_mds/business/order_draft.h"

#include <optional>

// The named arguments of the closing commands; an absent value is "not given".
struct CloseOptions
{
    // Units to close; the whole holding when absent.
    std::optional<Decimal> closeQuantity;
    // With a slippage the close becomes a limit order: at the current price
    // moved by this many price steps (0.1 ^ pip), or at limitPrice when given.
    std::optional<Decimal> slippage;
    std::optional<Decimal> limitPrice;
};
