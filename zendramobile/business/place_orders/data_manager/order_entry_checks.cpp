/*
 * Shows refusals to the trader and holds the small numeric rules that the order checks apply. With
 * no presenter on hand a refusal goes to the log, so a caller can refuse without testing for one.
 * Field checks start in numberOf, and where that gives no number, promptFor picks the text for the
 * message box.
 */
#include "business/place_orders/data_manager/order_entry_checks.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_notice_presenter.h"
#include "common/languages/input_tip_utils.h"
#include "common/utils/log_utils.h"
#include "common/utils/number_format.h"

#include <cmath>

namespace OrderEntryChecks {

void toast(const QString &text)
{
    if (TradeNoticePresenter *presenter = TradeNoticePresenter::current()) {
        presenter->showToast(text, kToastSeconds);
    } else {
        Log::d(QStringLiteral("Order refused: ") + text);
    }
}

void messageBox(const QString &text)
{
    if (TradeNoticePresenter *presenter = TradeNoticePresenter::current()) {
        presenter->showMessageBox(text);
    } else {
        Log::d(QStringLiteral("Order refused: ") + text);
    }
}

QString prompt(const QString &fieldKey)
{
    return InputTipUtils::errorTipText(fieldKey, false);
}

// Strips binary noise from an amount: 0.1 + 0.2 is held as 0.30000000000000004 and comes back as
// 0.3.
double round14(double value)
{
    return NumberFormat::parseDouble(NumberFormat::fixed(value, 14)).value_or(value);
}

// With a reference of 1.1000 a buy passes with sl 1.0950 and tp 1.1050 and fails with sl 1.1010;
// for a sell the first two levels both fail.
bool slTpOnTheRightSide(OrderSide side, double sl, double tp, double reference)
{
    if (side == OrderSide::buy) {
        return !(sl != 0 && sl > reference) && !(tp != 0 && tp < reference);
    }
    return !(sl != 0 && sl < reference) && !(tp != 0 && tp > reference);
}

std::optional<double> numberOf(const PlaceOrdersItemModel &item)
{
    if (!item.text || item.text->trimmed().isEmpty()) {
        return 0.0;
    }
    QString plain = *item.text;
    plain.remove(QLatin1Char(','));
    const std::optional<double> value = NumberFormat::parseDouble(plain);
    // Text such as "1,250.5" gives 1250.5. A NaN is refused even if the parser accepts it, because
    // it would pass every comparison in slTpOnTheRightSide.
    return value && std::isfinite(*value) ? value : std::nullopt;
}

QString promptFor(PlaceOrdersItemType type)
{
    switch (type) {
    case PlaceOrdersItemType::quantity:
        return prompt(SettingsDataManager::instance().isTradeByLots() ? QStringLiteral("lot_size")
                                                                      : QStringLiteral("trading_quantity"));
    case PlaceOrdersItemType::limitPrice:
        return prompt(QStringLiteral("limit_price"));
    case PlaceOrdersItemType::stopPrice:
        return prompt(QStringLiteral("stop_price"));
    case PlaceOrdersItemType::sl:
        return prompt(QStringLiteral("stop_loss"));
    case PlaceOrdersItemType::tp:
        return prompt(QStringLiteral("take_profit"));
    case PlaceOrdersItemType::slippage:
        return prompt(QStringLiteral("slippage"));
    case PlaceOrdersItemType::upperBound:
        return prompt(QStringLiteral("upper_bound"));
    case PlaceOrdersItemType::lowerBound:
        return prompt(QStringLiteral("lower_bound"));
    // Kinds without a wording of their own share this one.
    default:
        return prompt(QStringLiteral("sl_or_tp"));
    }
}

} // namespace OrderEntryChecks
