/*
 * Turns raw depth entries into display rows and holds the current order book. setMarket() swaps in
 * a whole book and signals it, so a listener finds the new one already in place. clear() empties
 * the sides silently.
 */
#include "business/trade/market_controller.h"

#include "business/trade/symbol_model.h"
#include "core/utils/number_format.h"

#include <array>
#include <cmath>
#include <utility>

DepthModel DepthModel::fromSym(const MDEntry &entry, std::optional<int> priceDecimals,
                               std::optional<int> quantityDecimals)
{
    // The last field keeps the unrounded size beside its formatted text.
    return {SymbolModel::getPrice(priceDecimals.value_or(2), entry.p),
            formatter(quantityDecimals.value_or(2), entry.s), entry.m, entry.s};
}

QString DepthModel::formatter(int decimals, double value)
{
    struct Unit
    {
        char letter;
        double size;
    };
    static constexpr std::array<Unit, 6> kUnits{{
        {'E', 1e18},
        {'P', 1e15},
        {'T', 1e12},
        {'G', 1e9},
        {'M', 1e6},
        {'K', 1e3},
    }};
    // The sign is ignored when choosing the unit, so -1500 gives "-1.5K".
    const double magnitude = std::abs(value);
    // Units run from largest to smallest, so the first match is the right one. With two decimals
    // 999999 stays in K and reads "1000K".
    for (const Unit &unit : kUnits) {
        if (magnitude >= unit.size) {
            return NumberFormat::stripTrailingZeros(NumberFormat::fixed(value / unit.size, decimals)) +
                   QLatin1Char(unit.letter);
        }
    }
    return NumberFormat::stripTrailingZeros(NumberFormat::fixed(value, decimals));
}

QString DepthModel::toString() const
{
    return price + size + maker + NumberFormat::shortest(amount);
}

void MarketController::setMarket(Market market)
{
    m_market = std::move(market);
    Q_EMIT marketChanged();
}

void MarketController::clear()
{
    m_market.asks.clear();
    m_market.bids.clear();
}
