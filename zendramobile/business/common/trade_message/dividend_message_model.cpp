/*
 * Composes the dividend line from the server's texts when it is read, so it follows the current
 * lots switch. In units the quantity text goes in untouched; in lots it passes through tradeQty()
 * and is formatted anew.
 */
#include "business/common/trade_message/dividend_message_model.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/message_history_value_format.h"
#include "core/utils/number_format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

QString DividendMessageModel::message(const SettingsDataManager &accountSettings) const
{
    return message(accountSettings.isTradeByLots());
}

QString DividendMessageModel::message(bool tradeByLots) const
{
    QString quantity = qty;
    if (tradeByLots) {
        const int decimals = std::max(2, symbol ? symbol->dec : 2);
        // A missing symbol or a zero lot size counts as 1, which avoids a division by zero. A
        // quantity of 150000 with a lot size of 100000 gives "1.5"; an unreadable one counts as 0.
        const double lotSize = symbol && symbol->lotSize != 0 ? symbol->lotSize : 1;
        quantity =
            MessageHistoryValueDoubleFormat::formatQuantity(tradeQty().value_or(0) / lotSize, decimals);
    }
    const QString head =
        QStringList{dividendType, amount, ccy, exchangeRate, amount2, ccy2}.join(QLatin1Char(' '));
    const QString detail =
        QStringList{symbolNameText, side, quantity, amountPerUnit, ccy}.join(QLatin1Char(' '));
    return head + QStringLiteral(" [") + detail + QLatin1Char(']');
}

QString DividendMessageModel::time() const
{
    // QString::replace() edits in place, so it works on a copy and the stored text stays as
    // received.
    QString text = timeText;
    return text.replace(QLatin1Char('/'), QLatin1Char('.'));
}

std::optional<double> DividendMessageModel::tradeQty() const
{
    const std::optional<double> value = NumberFormat::parseDouble(qty);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}
