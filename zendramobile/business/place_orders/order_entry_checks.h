#pragma once

#include "business/place_orders/place_orders_item_model.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/decimal.h"

#include <QString>

#include <optional>

class SymbolModel;
class TradeNoticePresenter;

// What the order command and the modify operations share: how a refusal
// reaches the trader (through the notices of the order-request slot they are
// handed; without them it is only logged) and the rules both apply.
namespace OrderEntryChecks {

// How long the centred toast of a refusal stays.
inline constexpr int kToastSeconds = 3;
inline const QString kSymbolIsNull = QStringLiteral("symbol is null.");

// The centred toast (amount limits, unknown symbol).
void toast(TradeNoticePresenter *notices, const QString &text);
// The movable message box with one button (prices, zero amount).
void messageBox(TradeNoticePresenter *notices, const QString &text);
// "Please input limit price.": the short prompt of a field.
QString prompt(const QString &fieldKey);
// A buy's stop loss may not lie above the reference nor its take profit
// below, a sell's the other way round; 0 is "none" and equal passes.
bool slTpOnTheRightSide(OrderSide side, double sl, double tp, double reference);
// A price with at least the symbol's digits: fewer decimals are padded, more
// (which no field lets a trader type) are kept rather than rounded away.
Decimal atDigits(const Decimal &price, int digits);
// The current ask (buy) or bid (sell) at the symbol's digits.
Decimal quoteOf(const SymbolModel &model, OrderSide side);
// The limit price a slippage makes of a market order: the ask plus (buy) or
// the bid minus (sell) that many pips, at the symbol's digits, in exact
// decimal steps (0.05 pips of a 5-digit symbol are 0.000005), rounded toward
// the quote where the digits cannot hold it (slippageLimitPrice).
Decimal limitPriceBySlippage(const SymbolModel &model, const Decimal &slippage, OrderSide side);

} // namespace OrderEntryChecks
