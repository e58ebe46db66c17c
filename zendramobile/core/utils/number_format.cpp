/*
 * Doubles become text in two ways: with a fixed number of decimals, or from the shortest digits
 * that read back to the same value. The fixed way corrects exact ties by hand; the shortest way
 * splits the number into digits and a point position, from which shortest and plainDecimal build
 * their own layouts. The remaining functions work on such texts, trimming or grouping them, or
 * read text back strictly, giving none unless the whole input is a number.
 */
#include "core/utils/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Room for the 309 integer digits of the largest double, a sign, a point and
// kMaxDecimals + 1 decimals.
using FixedBuffer = std::array<char, 360>;

QString nonFiniteText(double value)
{
    // NaN has to be tested first, since it compares false with 0 and would come out as
    // "-Infinity".
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

std::string toFixed(double value, int decimals)
{
    FixedBuffer buffer;
    // The error code is not looked at because the buffer holds the longest case: 1 sign, 309
    // digits, 1 point and 21 decimals make 332 characters. Raising kMaxDecimals means checking
    // this sum again.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

// Adds one unit in the last digit of a decimal text, carrying as far as needed.
void incrementLastDigit(std::string &text)
{
    // Works from the right: "99.9" turns to "00.0", passing over the point, and the carry left at
    // the end puts a "1" in front, giving "100.0". In "-9.9" the carry meets the sign and goes in
    // behind it, giving "-10.0".
    for (auto i = text.size(); i-- > 0;) {
        char &c = text[i];
        if (c == '.' || c == '-') {
            if (c == '-') {
                text.insert(i + 1, 1, '1');
                return;
            }
            continue;
        }
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    text.insert(0, 1, '1');
}

// The shortest round-trip digits of a finite, non-zero value and the position of
// the decimal point relative to them (digits "125", point 1 -> 1.25).
struct ShortestDigits
{
    bool negative = false;
    std::string digits;
    int point = 0;
};

// 125 is written as "1.25e+02", which gives digits "125", exponent 2 and point 3. The caller must
// have sorted out non-finite values, as their text has no exponent to find.
ShortestDigits shortestDigits(double value)
{
    std::array<char, 40> buffer;
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string text(buffer.data(), result.ptr);
    ShortestDigits out;
    std::size_t pos = 0;
    if (text[pos] == '-') {
        out.negative = true;
        ++pos;
    }
    const std::size_t exponentAt = text.find('e', pos);
    for (std::size_t i = pos; i < exponentAt; ++i) {
        if (text[i] != '.') {
            out.digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(text.data() + exponentAt + 1 + (text[exponentAt + 1] == '+' ? 1 : 0),
                    text.data() + text.size(), exponent);
    out.point = exponent + 1;
    return out;
}

} // namespace

QString NumberFormat::fixed(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // A value lies exactly halfway between two texts with n decimals only when
    // value * 2^(n+1) is an odd integer; to_chars breaks such ties to even,
    // so those are rounded away from zero here.
    const double scaled = std::ldexp(value, decimals + 1);
    // 0.125 with 2 decimals scales by 8 to 1, an odd integer and so a tie, while 0.375 scales to 3
    // and is one too. A scaled value with a fraction or an even one goes to to_chars as it is.
    const bool tie = std::isfinite(scaled) && scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0.0;
    if (!tie) {
        return QString::fromStdString(toFixed(value, decimals));
    }
    // With one more decimal the tie is written exactly and ends in "5".
    std::string text = toFixed(value, decimals + 1);
    // 0.125 is written as "0.125", cut to "0.12" and raised to "0.13". With 0 decimals 2.5 leaves
    // "2.", so the point goes too before "2" becomes "3".
    text.pop_back();
    if (text.back() == '.') {
        text.pop_back();
    }
    incrementLastDigit(text);
    return QString::fromStdString(text);
}

QString NumberFormat::shortest(double value)
{
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    if (value == 0) {
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    }
    const ShortestDigits d = shortestDigits(value);
    const int k = int(d.digits.size());
    const int n = d.point;
    std::string text = d.negative ? "-" : "";
    // k is the number of digits and n the place of the point. For 1000 the digits are "1" and n is
    // 4, so three zeros are filled in: "1000.0".
    if (k <= n && n <= 21) {
        text += d.digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        text += d.digits.substr(0, std::size_t(n)) + '.' + d.digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // 0.00025 has digits "25" and n = -3, giving "0." plus "000" plus "25".
        text += "0." + std::string(std::size_t(-n), '0') + d.digits;
    } else {
        text += d.digits.substr(0, 1);
        if (k > 1) {
            text += '.' + d.digits.substr(1);
        }
        // 1e-7 has n = -6, just outside the plain range, and is written with exponent n - 1 = -7.
        const int exponent = n - 1;
        text += exponent < 0 ? "e-" : "e+";
        text += std::to_string(std::abs(exponent));
    }
    return QString::fromStdString(text);
}

QString NumberFormat::plainDecimal(double value)
{
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    // Negative zero also lands here and loses its sign, unlike in shortest.
    if (value == 0) {
        return QStringLiteral("0");
    }
    const ShortestDigits d = shortestDigits(value);
    const int k = int(d.digits.size());
    const int n = d.point;
    std::string text = d.negative ? "-" : "";
    if (n >= k) {
        text += d.digits + std::string(std::size_t(n - k), '0');
    } else if (n > 0) {
        text += d.digits.substr(0, std::size_t(n)) + '.' + d.digits.substr(std::size_t(n));
    } else {
        text += "0." + std::string(std::size_t(-n), '0') + d.digits;
    }
    return QString::fromStdString(text);
}

QString NumberFormat::integer(qint64 value)
{
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString NumberFormat::stripTrailingZeros(const QString &fixedText)
{
    // Without this test the zeros of a whole number would be cut as well, making "100" into "1".
    if (!fixedText.contains(QLatin1Char('.'))) {
        return fixedText;
    }
    QString text = fixedText;
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    if (text == QLatin1String("-0")) {
        return QStringLiteral("0");
    }
    return text;
}

QString NumberFormat::groupThousands(QStringView integerText)
{
    QStringView digits = integerText;
    QString out;
    if (digits.startsWith(QLatin1Char('-'))) {
        out += QLatin1Char('-');
        digits = digits.mid(1);
    }
    const qsizetype count = digits.size();
    out.reserve(out.size() + count + count / 3);
    for (qsizetype i = 0; i < count; ++i) {
        // A comma goes in where the digits left are a multiple of three: "1234567" gets one before
        // the 2 and one before the 5. The test on i keeps "123456" from starting with a comma.
        if (i > 0 && (count - i) % 3 == 0) {
            out += QLatin1Char(',');
        }
        out += digits[i];
    }
    return out;
}

QString NumberFormat::groupIntegerPart(const QString &decimalText)
{
    const qsizetype point = decimalText.lastIndexOf(QLatin1Char('.'));
    if (point < 0) {
        return groupThousands(decimalText);
    }
    return groupThousands(QStringView(decimalText).left(point)) + decimalText.mid(point);
}

std::optional<double> NumberFormat::parseDouble(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool negative = false;
    QStringView body = text;
    if (body.startsWith(QLatin1Char('+')) || body.startsWith(QLatin1Char('-'))) {
        negative = body.startsWith(QLatin1Char('-'));
        body = body.mid(1);
    }
    // These two spellings are matched exactly, case included; others such as "inf" fail at the
    // character filter below.
    if (body == QLatin1String("NaN")) {
        return std::nan("");
    }
    if (body == QLatin1String("Infinity")) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    std::string latin;
    latin.reserve(std::size_t(body.size()));
    for (QChar c : body) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= '0' && u <= '9') || u == '.' || u == 'e' || u == 'E' || u == '+' || u == '-';
        if (!allowed) {
            return std::nullopt;
        }
        latin.push_back(char(u));
    }
    // from_chars takes no leading sign of its own beyond the one removed above.
    if (latin.empty() || latin.front() == '+' || latin.front() == '-') {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(latin.data(), latin.data() + latin.size(), value);
    // The whole text must be used up: "1.5e" stops after "1.5" and gives none.
    if (result.ec != std::errc() || result.ptr != latin.data() + latin.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<qint64> NumberFormat::parseInteger(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('+'))) {
        text = text.mid(1);
        // from_chars would read the minus itself, so "+-5" would pass as -5.
        if (text.startsWith(QLatin1Char('-'))) {
            return std::nullopt;
        }
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::string latin;
    latin.reserve(std::size_t(text.size()));
    for (QChar c : text) {
        // Narrowing to char would turn some other characters into digits: U+0131 would become "1".
        if (c.unicode() > 0x7f) {
            return std::nullopt;
        }
        latin.push_back(char(c.unicode()));
    }
    qint64 value = 0;
    const auto result = std::from_chars(latin.data(), latin.data() + latin.size(), value);
    if (result.ec != std::errc() || result.ptr != latin.data() + latin.size()) {
        return std::nullopt;
    }
    return value;
}
