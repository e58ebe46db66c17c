/*
 * Computes a limit price by moving the quote by a slippage scaled from pips.
 */
#include "zendra_mds/business/slippage_limit.h"

#include <algorithm>

Decimal slippageLimitPrice(const Decimal &quote, const Decimal &slippage, int pipDecimals, int digits,
                           OrderSide side)
{
    // A slippage of 1.5, held as 15 units with 1 decimal, becomes 0.00015 with 4 pip decimals. A
    // negative pipDecimals counts as 0.
    const Decimal move = Decimal::fromUnits(slippage.units(), slippage.decimals() + std::max(pipDecimals, 0));
    if (side == OrderSide::buy) {
        return (quote + move).atDecimals(digits, Decimal::Rounding::down);
    }
    return (quote - move).atDecimals(digits, Decimal::Rounding::up);
}
