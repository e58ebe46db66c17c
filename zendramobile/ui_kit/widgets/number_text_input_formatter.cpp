/*
 * Decides on each edit whether a number field takes the new text or keeps the old.
 * formatEditUpdate() treats a lone "." and "-" first, then asks strToFloat() whether the text
 * parses and getValueDigit() whether its decimals fit.
 */
#include "ui_kit/widgets/number_text_input_formatter.h"

#include <charconv>
#include <cmath>

TextEditingValue NumberTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                            const TextEditingValue &newValue) const
{
    if (newValue.text == QLatin1String(".")) {
        return TextEditingValue::caretAt(QStringLiteral("0."), newValue.selectionEnd() + 1);
    }
    // Let through by itself because strToFloat() refuses it, and no negative number could be typed
    // otherwise.
    if (newValue.text == QLatin1String("-")) {
        return TextEditingValue::caretAt(newValue.text, newValue.selectionEnd());
    }
    const bool acceptable = newValue.text.isEmpty() || strToFloat(newValue.text).has_value();
    // With two decimals allowed, "1.234" counts 3 and is refused. Text without a point counts -1,
    // so it passes even a limit of 0.
    if (acceptable && getValueDigit(newValue.text) <= m_maxDecimals) {
        return TextEditingValue::caretAt(newValue.text, newValue.selectionEnd());
    }
    return TextEditingValue::caretAt(oldValue.text, oldValue.selectionEnd());
}

int NumberTextInputFormatter::getValueDigit(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) {
        return -1;
    }
    qsizetype next = text.indexOf(QLatin1Char('.'), point + 1);
    if (next < 0) {
        next = text.size();
    }
    return int(next - point - 1);
}

std::optional<double> NumberTextInputFormatter::strToFloat(const QString &text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty() || latin.size() != text.trimmed().size()) {
        return std::nullopt;
    }
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    // from_chars takes no leading "+"; a number may carry one.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Parsing must reach the end: "12a" stops at the "a". from_chars also reads "inf" and "nan",
    // which isfinite() refuses.
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
