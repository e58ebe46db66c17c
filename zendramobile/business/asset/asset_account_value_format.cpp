#include "business/asset/asset_account_value_format.h"

#include "core/utils/number_format.h"

namespace {

// The digits of an integer text without its sign, or empty when it is not one.
QStringView unsignedDigits(QStringView text)
{
    const QStringView digits = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    if (digits.isEmpty()) {
        return {};
    }
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return {};
        }
    }
    return digits;
}

// The integer text in the "0,000" pattern: leading zeros dropped, groups of
// three digits, the sign kept. Empty when the text is no whole number.
QString grouped(QStringView integerText)
{
    const QStringView digits = unsignedDigits(integerText);
    if (digits.isEmpty()) {
        return {};
    }
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0')) {
        ++first;
    }
    const QStringView significant = digits.mid(first);
    const bool negative = integerText.startsWith(QLatin1Char('-')) && significant != QLatin1String("0");
    return NumberFormat::groupThousands(negative ? QString(QLatin1Char('-') + significant.toString())
                                                 : significant.toString());
}

// Characters of a number text not counting a leading "-".
qsizetype unsignedLength(QStringView text)
{
    return text.startsWith(QLatin1Char('-')) ? text.size() - 1 : text.size();
}

} // namespace

QString AssetAccountValueFormat::formatValue(const QString &text)
{
    if (text == QLatin1String("Infinity")) {
        return QStringLiteral("0");
    }
    const std::optional<double> value = NumberFormat::parseDouble(text);
    if (value && *value == 0 && text.startsWith(QLatin1Char('-'))) {
        return text.mid(1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const QStringView integerPart = QStringView(text).left(point);
        if (unsignedLength(integerPart) <= 3) {
            return text;
        }
        const QString integerText = grouped(integerPart);
        return integerText.isEmpty() ? text : integerText + text.mid(point);
    }
    if (unsignedLength(text) <= 3) {
        return text;
    }
    const QString integerText = grouped(text);
    return integerText.isEmpty() ? text : integerText;
}
