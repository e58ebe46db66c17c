#include "zendra_mds/util/wire_number.h"

#include "core/utils/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace WireNumber {

bool isWritable(double value)
{
    return std::isfinite(value);
}

QByteArray formatDouble(double value)
{
    if (!std::isfinite(value)) {
        return QByteArrayLiteral("null");
    }
    return NumberFormat::shortest(value).toLatin1();
}

QString doubleText(double value)
{
    return std::isfinite(value) ? NumberFormat::shortest(value) : QStringLiteral("null");
}

QByteArray formatInteger(qint64 value)
{
    return NumberFormat::integer(value).toLatin1();
}

QString integerText(qint64 value)
{
    return NumberFormat::integer(value);
}

int decimalPlaces(double value)
{
    if (!std::isfinite(value) || value == 0) {
        return 0;
    }
    // Shortest scientific form: d.ddde[+-]x, so the decimals are the mantissa
    // digits after the point minus the exponent.
    std::array<char, 40> buffer;
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view text(buffer.data(), std::size_t(written.ptr - buffer.data()));
    const std::size_t exponentAt = text.find('e');
    const std::size_t pointAt = text.find('.');
    const int mantissaDecimals =
        pointAt == std::string_view::npos || pointAt > exponentAt ? 0 : int(exponentAt - pointAt - 1);
    int exponent = 0;
    const std::size_t exponentDigits = exponentAt + (text[exponentAt + 1] == '+' ? 2 : 1);
    std::from_chars(text.data() + exponentDigits, text.data() + text.size(), exponent);
    return std::max(0, mantissaDecimals - exponent);
}

double sumInSteps(double a, double b)
{
    const double sum = a + b;
    if (!std::isfinite(sum)) {
        return sum;
    }
    const int decimals = std::max(decimalPlaces(a), decimalPlaces(b));
    // Beyond the formatting module's decimals there is no step left to round to.
    if (decimals > NumberFormat::kMaxDecimals) {
        return sum;
    }
    // The binary sum lies within half a step of the exact decimal sum, so
    // rounding it to the step gives that decimal, read back as its double.
    return NumberFormat::parseDouble(NumberFormat::fixed(sum, decimals)).value_or(sum);
}

bool isJsonInteger(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    if (text[i] == u'0') {
        return i + 1 == text.size();
    }
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace WireNumber
