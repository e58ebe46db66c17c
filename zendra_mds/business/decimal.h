#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

// A decimal number held exactly: a whole count of steps of 10^-decimals, so
// 1900.10 at two decimals is 190010. Prices keep their symbol's digits and
// amounts their step, and the text a trader sees, the number the checks
// compare and the number a request carries are one value: nothing is read
// back from a text that was rounded for the eye.
class Decimal
{
public:
    // Up to 18 significant digits fit; more decimals than this are never asked for.
    static constexpr int kMaxDecimals = 12;

    constexpr Decimal() = default;
    // `units` steps of 10^-decimals; decimals are clamped to 0 .. kMaxDecimals.
    static Decimal fromUnits(qint64 units, int decimals);
    // The value rounded to `decimals` (halves away from zero, from its exact
    // binary value); none for NaN, the infinities and values beyond 18 digits.
    static std::optional<Decimal> fromDouble(double value, int decimals);
    // The shortest decimal that reads back to the value (1.05 is 1.05 at two
    // decimals), rounded to kMaxDecimals where it needs more; none as above.
    static std::optional<Decimal> fromDouble(double value);
    // A plain decimal text: an optional "-", digits with an optional point
    // and at most `maxDecimals` digits after it ("," grouping is allowed and
    // ignored, blanks around it too). "12." and ".5" read as 12 and 0.5; an
    // empty text, a lone point, letters, an exponent or more decimals than
    // allowed give none. The value keeps the decimals it was written with.
    static std::optional<Decimal> parse(QStringView text, int maxDecimals = kMaxDecimals);

    qint64 units() const { return m_units; }
    int decimals() const { return m_decimals; }
    // The nearest double (the correctly rounded quotient of two exact doubles).
    double toDouble() const;
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Which way a value goes when it loses digits: halves away from zero
    // for what is shown, down (toward minus infinity) or up where a limit
    // must not allow more than was asked.
    enum class Rounding { halfAwayFromZero, down, up };

    // The same value at `decimals` digits: more digits append zeros, fewer
    // round as asked. None when the result does not fit.
    std::optional<Decimal> withDecimals(int decimals, Rounding rounding = Rounding::halfAwayFromZero) const;
    // withDecimals for callers that know the value fits (prices and amounts
    // of a symbol): an overflow keeps the value as it is.
    Decimal atDecimals(int decimals, Rounding rounding = Rounding::halfAwayFromZero) const;

    // Every decimal it holds: "1900.10", "-0.5", "12"; grouped: "1,900.10".
    QString text(bool grouped = false) const;

    Decimal operator-() const;
    // The sum or difference at the finer of the two steps (saturating).
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    // The exact product (lots x lot size); past kMaxDecimals it rounds halves
    // away from zero, past 18 digits it saturates.
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    // By value: 1.5 at one decimal equals 1.50 at two.
    friend bool operator==(const Decimal &a, const Decimal &b);
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

private:
    constexpr Decimal(qint64 units, int decimals)
        : m_units(units)
        , m_decimals(decimals)
    {}

    qint64 m_units = 0;
    int m_decimals = 0;
};
