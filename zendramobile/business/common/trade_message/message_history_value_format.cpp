/*
 * Turns numbers into grouped display texts, with formatQuantity() choosing between the integer and
 * the fixed-decimals form.
 */
#include "business/common/trade_message/message_history_value_format.h"

#include "core/utils/number_format.h"

#include <algorithm>

QString MessageHistoryValueDoubleFormat::formatValue(double value, int decimal)
{
    // Grouping starts at four integer digits, which is where groupIntegerPart starts too.
    return NumberFormat::groupIntegerPart(NumberFormat::fixed(value, decimal));
}

QString MessageHistoryValueDoubleFormat::formatQuantity(double value, int maxDecimals)
{
    const QString text = NumberFormat::shortest(value);
    const QString fraction = text.mid(text.lastIndexOf(QLatin1Char('.')) + 1);
    const std::optional<qint64> fractionDigits = NumberFormat::parseInteger(fraction);
    // The digits after the point decide: "100000.0" gives 0 and is whole, while "1.05" gives 5 and
    // is not.
    if (fractionDigits && *fractionDigits < 1) {
        return MessageHistoryValueIntFormat::formatValue(qint64(value));
    }
    // Taking the smaller count avoids padding: 1.25 with 4 allowed keeps two decimals.
    return formatValue(value, std::min<int>(maxDecimals, int(fraction.size())));
}

QString MessageHistoryValueIntFormat::formatValue(qint64 value)
{
    return NumberFormat::groupThousands(NumberFormat::integer(value));
}
