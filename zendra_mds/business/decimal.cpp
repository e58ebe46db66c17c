/*
 * Does exact decimal arithmetic on a 64-bit count of steps plus a number of decimals. Doubles
 * become decimal text first and enter through parse, so one routine checks digits and range for
 * both. Operations on two values bring them to a common step with rescale, work in 128 bits, and
 * only then narrow to 64. A result past 18 digits gives none in parse and withDecimals, but is
 * clamped to the limit in sums and products.
 */
#include "zendra_mds/business/decimal.h"

#include "core/utils/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

// Any count within this limit fits a qint64, and a product of two such counts, below 10^36, still
// fits the 128-bit Wide.
constexpr qint64 kMaxUnits = 999'999'999'999'999'999; // 18 digits

// Indexed by the exponent, 0 to 18. Rescaling shifts by at most 12 places, because a product of
// two values has at most 24 decimals and keeps 12.
constexpr std::array<qint64, 19> kPowers = {1,
                                            10,
                                            100,
                                            1'000,
                                            10'000,
                                            100'000,
                                            1'000'000,
                                            10'000'000,
                                            100'000'000,
                                            1'000'000'000,
                                            10'000'000'000,
                                            100'000'000'000,
                                            1'000'000'000'000,
                                            10'000'000'000'000,
                                            100'000'000'000'000,
                                            1'000'000'000'000'000,
                                            10'000'000'000'000'000,
                                            100'000'000'000'000'000,
                                            1'000'000'000'000'000'000};

int clampDecimals(int decimals)
{
    return std::clamp(decimals, 0, Decimal::kMaxDecimals);
}

bool fits(Wide units)
{
    return units >= -Wide(kMaxUnits) && units <= Wide(kMaxUnits);
}

// units x 10^(to - from), rounding as asked when steps are dropped.
Wide rescale(Wide units, int from, int to, Decimal::Rounding rounding = Decimal::Rounding::halfAwayFromZero)
{
    if (to >= from) {
        return units * kPowers[std::size_t(to - from)];
    }
    const Wide divisor = kPowers[std::size_t(from - to)];
    // Division truncates toward zero and the remainder takes the sign of units, so each mode
    // corrects the quotient only on its own side. Going from -1.25 to one decimal, -125 / 10 gives
    // -12 remainder -5: down yields -13, up yields -12 and halfAwayFromZero yields -13.
    const Wide quotient = units / divisor;
    const Wide remainder = units % divisor;
    switch (rounding) {
    case Decimal::Rounding::down:
        return remainder < 0 ? quotient - 1 : quotient;
    case Decimal::Rounding::up:
        return remainder > 0 ? quotient + 1 : quotient;
    case Decimal::Rounding::halfAwayFromZero:
        break;
    }
    const Wide twice = remainder < 0 ? -remainder * 2 : remainder * 2;
    if (twice >= divisor) {
        // The sign comes from units because the quotient may be 0: -0.5 at no decimals is -5 / 10,
        // quotient 0, and must become -1.
        return units < 0 ? quotient - 1 : quotient + 1;
    }
    return quotient;
}

} // namespace

Decimal Decimal::fromUnits(qint64 units, int decimals)
{
    return Decimal(units, clampDecimals(decimals));
}

std::optional<Decimal> Decimal::fromDouble(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return parse(NumberFormat::fixed(value, clampDecimals(decimals)));
}

// Tries the shortest text first, so 1.05 becomes 105 at two decimals, and rounds only when that
// text has too many decimals or digits.
std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const QString plain = NumberFormat::plainDecimal(value);
    const qsizetype point = plain.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(plain.size() - point - 1);
    if (decimals <= kMaxDecimals) {
        if (std::optional<Decimal> exact = parse(plain)) {
            return exact;
        }
    }
    // Too many digits for one count: as many decimals as still fit.
    for (int fewer = std::min(decimals, kMaxDecimals); fewer >= 0; --fewer) {
        // For 1e-13, which needs 13 decimals, the first pass rounds at 12 and gives zero. A value
        // with more than 18 whole digits fails on every pass and ends as none.
        if (std::optional<Decimal> rounded = fromDouble(value, fewer)) {
            return rounded;
        }
    }
    return std::nullopt;
}

// Builds the count digit by digit: "-1,900.10" gives -190010 at two decimals. Trailing zeros count
// as decimals, and a leading "+" is refused.
std::optional<Decimal> Decimal::parse(QStringView text, int maxDecimals)
{
    const QStringView trimmed = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < trimmed.size() && trimmed.at(at) == u'-') {
        negative = true;
        ++at;
    }
    Wide units = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed.at(at);
        // Commas are skipped wherever they stand before the point, without checking groups of
        // three; after the point they make the text unreadable.
        if (c == u',' && !point) {
            continue;
        }
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        units = units * 10 + (c.unicode() - u'0');
        ++digits;
        if (point) {
            ++decimals;
        }
        // Checked after each digit so that units cannot overflow on a long text. Leading zeros do
        // not use up the range.
        if (!fits(units)) {
            return std::nullopt;
        }
    }
    if (digits == 0 || decimals > std::min(clampDecimals(maxDecimals), kMaxDecimals)) {
        return std::nullopt;
    }
    return Decimal(qint64(negative ? -units : units), decimals);
}

double Decimal::toDouble() const
{
    return double(m_units) / double(kPowers[std::size_t(m_decimals)]);
}

// Adding decimals can fail although the value itself is small: 1000000 at 12 decimals would need
// 19 digits.
std::optional<Decimal> Decimal::withDecimals(int decimals, Rounding rounding) const
{
    const int to = clampDecimals(decimals);
    const Wide units = rescale(m_units, m_decimals, to, rounding);
    if (!fits(units)) {
        return std::nullopt;
    }
    return Decimal(qint64(units), to);
}

Decimal Decimal::atDecimals(int decimals, Rounding rounding) const
{
    return withDecimals(decimals, rounding).value_or(*this);
}

QString Decimal::text(bool grouped) const
{
    const Wide magnitude = m_units < 0 ? -Wide(m_units) : Wide(m_units);
    const qint64 scale = kPowers[std::size_t(m_decimals)];
    QString whole = NumberFormat::integer(qint64(magnitude / scale));
    if (grouped) {
        whole = NumberFormat::groupThousands(whole);
    }
    // The sign comes from the count, not from the whole part, which is 0 for -0.5 and would lose
    // it.
    QString out = m_units < 0 ? QStringLiteral("-") + whole : whole;
    if (m_decimals > 0) {
        QString fraction = NumberFormat::integer(qint64(magnitude % scale));
        // Restores the zeros an integer drops: 190005 at two decimals has the fraction 5, written
        // as "05".
        out += u'.' + QString(m_decimals - fraction.size(), u'0') + fraction;
    }
    return out;
}

Decimal Decimal::operator-() const
{
    return Decimal(-m_units, m_decimals);
}

namespace {

// Aligns both values to the finer step before adding: 1.5 + 0.25 becomes 150 + 25, which is 1.75.
// The clamp must come before the cast, since the aligned sum can exceed 64 bits.
Decimal combine(const Decimal &a, const Decimal &b, int sign)
{
    const int decimals = std::max(a.decimals(), b.decimals());
    Wide units =
        rescale(a.units(), a.decimals(), decimals) + sign * rescale(b.units(), b.decimals(), decimals);
    units = std::clamp(units, -Wide(kMaxUnits), Wide(kMaxUnits));
    return Decimal::fromUnits(qint64(units), decimals);
}

} // namespace

Decimal operator+(const Decimal &a, const Decimal &b)
{
    return combine(a, b, 1);
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    return combine(a, b, -1);
}

// Counts multiply and decimals add: 1.5 * 0.25 is 15 * 25 = 375 at three decimals, or 0.375.
// Rounding happens once, on the full product.
Decimal operator*(const Decimal &a, const Decimal &b)
{
    const int decimals = a.decimals() + b.decimals();
    const int kept = std::min(decimals, Decimal::kMaxDecimals);
    Wide units = rescale(Wide(a.units()) * Wide(b.units()), decimals, kept);
    units = std::clamp(units, -Wide(kMaxUnits), Wide(kMaxUnits));
    return Decimal::fromUnits(qint64(units), kept);
}

bool operator==(const Decimal &a, const Decimal &b)
{
    return (a <=> b) == std::strong_ordering::equal;
}

// Compares at the finer step in 128 bits, so scaling up cannot overflow and no digit is rounded
// away.
std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    const int decimals = std::max(a.decimals(), b.decimals());
    const Wide left = rescale(a.units(), a.decimals(), decimals);
    const Wide right = rescale(b.units(), b.decimals(), decimals);
    return left < right ? std::strong_ordering::less
                        : (left > right ? std::strong_ordering::greater : std::strong_ordering::equal);
}
