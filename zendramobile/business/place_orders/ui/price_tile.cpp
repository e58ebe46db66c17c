/*
 * Splits a price text into the parts a tile draws in different sizes, measures the tile width from
 * those parts, and works out which side a stop-loss and a take-profit fit. The functions keep no
 * state between calls. The usable flags that infer returns have the form buttonState takes to
 * choose the tiles to disable.
 */
#include "business/place_orders/ui/price_tile.h"

#include <QFontMetricsF>

#include <algorithm>

PriceTextParts PriceTile::priceItems(const QString &price)
{
    PriceTextParts parts;
    const QStringList pieces = price.split(u'.');
    // Only a text with exactly one dot is split at it; any other text is cut by its length further
    // down. With no digit after the dot, as in "1.", only `first` is set.
    if (pieces.size() == 2) {
        parts.first = pieces.at(0) + u'.';
        const QString &d = pieces.at(1);
        const qsizetype n = d.size();
        if (n == 1) {
            parts.big = d;
        } else if (n == 2) {
            parts.big = d.left(1);
            parts.pip = d.mid(1, 1);
        } else if (n == 3) {
            parts.big = d.left(2);
            parts.pip = d.mid(2, 1);
        } else if (n == 4) {
            parts.second = d.left(1);
            parts.big = d.mid(1, 2);
            parts.pip = d.mid(3, 1);
        } else if (n >= 5) {
            // Extra decimals go to the small part: "123456" gives "123", "45" and "6".
            parts.second = d.left(n - 3);
            parts.big = d.mid(n - 3, 2);
            parts.pip = d.right(1);
        }
        return parts;
    }
    // The placeholder "--" comes through here as a small "-" and a big "-"; an empty text leaves
    // all four parts unset.
    const qsizetype n = price.size();
    if (n == 1) {
        parts.big = price;
    } else if (n == 2) {
        parts.first = price.left(1);
        parts.big = price.mid(1, 1);
    } else if (n == 3) {
        parts.first = price.left(1);
        parts.big = price.mid(1, 1);
        parts.pip = price.mid(2, 1);
    } else if (n == 4) {
        parts.first = price.left(1);
        parts.big = price.mid(1, 2);
        parts.pip = price.mid(3, 1);
    } else if (n >= 5) {
        parts.first = price.left(n - 3);
        parts.big = price.mid(n - 3, 2);
        parts.pip = price.right(1);
    }
    return parts;
}

double PriceTile::priceTextWidth(const QString &price, const QFont &small, const QFont &big)
{
    const PriceTextParts parts = priceItems(price);
    const QFontMetricsF smallMetrics(small);
    const QFontMetricsF bigMetrics(big);
    double width = 8 + 30 + 14;
    for (const std::optional<QString> &part : {parts.first, parts.second, parts.pip}) {
        if (part) {
            width += smallMetrics.horizontalAdvance(*part);
        }
    }
    if (parts.big) {
        width += bigMetrics.horizontalAdvance(*parts.big);
    }
    // Unset parts add nothing, so an empty text measures 52 and is raised to the minimum.
    return std::max(width, kMinTileWidth);
}

SlTpSideResult SlTpSideRules::infer(double sl, double tp, double ask, double bid)
{
    SlTpSideResult result;
    if (sl == 0 && tp == 0) {
        // The defaults of the result keep both tiles usable here.
        result.side = OrderSide::na;
        return result;
    }
    if (sl != 0 && tp != 0) {
        if (sl < bid && tp > ask) {
            result = {false, true, OrderSide::buy};
        } else if (sl > ask && tp < bid) {
            result = {true, false, OrderSide::sell};
        } else {
            // The two prices fit no common side, so neither tile stays usable and the side is left
            // unset, unlike the single-price cases below, which answer na.
            result = {false, false, std::nullopt};
        }
        return result;
    }
    if (sl != 0) {
        if (sl > ask) {
            return {true, false, OrderSide::sell};
        }
        if (sl < bid) {
            return {false, true, OrderSide::buy};
        }
        // A price on or between the reference prices fits no side: with bid 1.1000 and ask 1.1010,
        // a stop-loss of 1.1005 blocks both tiles.
        return {false, false, OrderSide::na};
    }
    if (tp > ask) {
        return {false, true, OrderSide::buy};
    }
    if (tp < bid) {
        return {true, false, OrderSide::sell};
    }
    return {false, false, OrderSide::na};
}

PlaceOrderButtonDisableType SlTpSideRules::buttonState(bool sellUsable, bool buyUsable,
                                                       std::optional<OrderSide> fixedSide)
{
    if (fixedSide) {
        if (*fixedSide == OrderSide::buy) {
            // A fixed side only takes usability away: fixed to buy while just sell is usable ends
            // in `all`.
            sellUsable = false;
        } else {
            buyUsable = false;
        }
    }
    if (sellUsable && buyUsable) {
        return PlaceOrderButtonDisableType::na;
    }
    if (sellUsable) {
        // The value names the tile to disable, not the usable one. SELL sits on the left, so a
        // usable SELL alone gives right.
        return PlaceOrderButtonDisableType::right;
    }
    if (buyUsable) {
        return PlaceOrderButtonDisableType::left;
    }
    return PlaceOrderButtonDisableType::all;
}
