/*
 * Holds the refusal notices and price rules as stateless helpers. The slippage price builds on the
 * side's quote, so both use the same digits.
 */
#include "business/place_orders/order_entry_checks.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_notice_presenter.h"
#include "business/trade/symbol_model.h"
#include "core/languages/input_tip_utils.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/slippage_limit.h"

#include <algorithm>

namespace OrderEntryChecks {

void toast(TradeNoticePresenter *notices, const QString &text)
{
    if (notices) {
        notices->showToast(text, kToastSeconds);
    } else {
        Log::d(QStringLiteral("Order refused: ") + text);
    }
}

void messageBox(TradeNoticePresenter *notices, const QString &text)
{
    if (notices) {
        notices->showMessageBox(text);
    } else {
        Log::d(QStringLiteral("Order refused: ") + text);
    }
}

QString prompt(const QString &fieldKey)
{
    return InputTipUtils::errorTipText(fieldKey, false);
}

// With a reference of 1.1000, a buy fails on a stop loss of 1.1050 or a take profit of 1.0950; a
// sell fails on the mirror image.
bool slTpOnTheRightSide(OrderSide side, double sl, double tp, double reference)
{
    if (side == OrderSide::buy) {
        return !(sl != 0 && sl > reference) && !(tp != 0 && tp < reference);
    }
    return !(sl != 0 && sl < reference) && !(tp != 0 && tp > reference);
}

// At 5 digits 1.1 becomes 1.10000, while 1.123456 is returned unchanged.
Decimal atDigits(const Decimal &price, int digits)
{
    return price.decimals() < digits ? price.atDecimals(digits) : price;
}

Decimal quoteOf(const SymbolModel &model, OrderSide side)
{
    const double quote = side == OrderSide::buy ? model.ask() : model.bid();
    // A quote that cannot be converted becomes a zero Decimal.
    return Decimal::fromDouble(quote, model.digits()).value_or(Decimal());
}

Decimal limitPriceBySlippage(const SymbolModel &model, const Decimal &slippage, OrderSide side)
{
    // For a 5-digit symbol, a buy at ask 1.10000 with 2 pips gives 1.10020.
    return slippageLimitPrice(quoteOf(model, side), slippage, model.pipDecimals(), model.digits(), side);
}

} // namespace OrderEntryChecks
