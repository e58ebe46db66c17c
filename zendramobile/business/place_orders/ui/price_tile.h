#pragma once

#include "business/place_orders/place_order_button_disable_type.h"
#include "business/place_orders/place_orders_item_model.h"

#include <QString>

#include <optional>

class QFont;

// A price text split for drawing: the leading digits small, the pip digits
// big and the last digit small and raised.
struct PriceTextParts
{
    std::optional<QString> first;
    std::optional<QString> second;
    std::optional<QString> big;
    std::optional<QString> pip;

    bool operator==(const PriceTextParts &other) const = default;
};

// The price text of the SELL/BUY tiles, as the tiles call it.
namespace PriceTile {

inline constexpr double kMinTileWidth = 118;

// "1.23456" gives "1." / "23" / "45" / "6"; "12345" gives "12" / - / "34" / "5".
PriceTextParts priceItems(const QString &price);
// The width a tile needs for the text: the small parts in `small`, the big
// part in `big`, plus 52 of padding and arrow; at least 118.
double priceTextWidth(const QString &price, const QFont &small, const QFont &big);

} // namespace PriceTile

// What the stop-loss and take-profit section works out from its two prices:
// the side they fit and which tiles stay usable.
struct SlTpSideResult
{
    bool sellUsable = true;
    bool buyUsable = true;
    // The side the prices imply; none when the side stays as it was.
    std::optional<OrderSide> side;
};

class SlTpSideRules
{
public:
    // sl, tp: 0 when not set; ask and bid: the reference prices.
    static SlTpSideResult infer(double sl, double tp, double ask, double bid);
    // The disable value of the usable flags; a fixed side clears the other side.
    static PlaceOrderButtonDisableType buttonState(bool sellUsable, bool buyUsable,
                                                   std::optional<OrderSide> fixedSide);
};
