#pragma once

#include "business/place_orders/data/place_orders_item_model.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QString>

#include <optional>

// What the order command and the modify operations share: how a refusal
// reaches the trader and the rules both apply.
namespace OrderEntryChecks {

// How long the centred toast of a refusal stays.
inline constexpr int kToastSeconds = 3;
inline const QString kSymbolIsNull = QStringLiteral("symbol is null.");

// The centred toast (amount limits, unknown symbol).
void toast(const QString &text);
// The movable message box with one button (prices, zero amount).
void messageBox(const QString &text);
// "Please input limit price.": the short prompt of a field.
QString prompt(const QString &fieldKey);
// The value rounded to 14 decimals through its fixed text; kept when that fails.
double round14(double value);
// A buy's stop loss may not lie above the reference nor its take profit
// below, a sell's the other way round; 0 is "none" and equal passes.
bool slTpOnTheRightSide(OrderSide side, double sl, double tp, double reference);
// A field's number ("," removed): 0 when it holds no text, none when its
// text is no finite number; the trader is then asked with promptFor.
std::optional<double> numberOf(const PlaceOrdersItemModel &item);
QString promptFor(PlaceOrdersItemType type);

} // namespace OrderEntryChecks
