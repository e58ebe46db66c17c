#include "business/place_orders/data_manager/order_entry_checks.h"

#include "business/common/trade_notice_presenter.h"
#include "common/languages/input_tip_utils.h"
#include "common/utils/log_utils.h"
#include "common/utils/number_format.h"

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

double round14(double value)
{
    return NumberFormat::parseDouble(NumberFormat::fixed(value, 14)).value_or(value);
}

bool slTpOnTheRightSide(OrderSide side, double sl, double tp, double reference)
{
    if (side == OrderSide::buy) {
        return !(sl != 0 && sl > reference) && !(tp != 0 && tp < reference);
    }
    return !(sl != 0 && sl < reference) && !(tp != 0 && tp > reference);
}

} // namespace OrderEntryChecks
