#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The one place where numbers become text and text becomes numbers. Digits come
// from std::to_chars, so every text is exact for the binary value it shows;
// nothing here depends on the system locale.
class NumberFormat
{
public:
    // Largest number of decimals any view or request asks for; more is clamped.
    static constexpr int kMaxDecimals = 20;

    // The value with exactly `decimals` digits after the point (no point for 0):
    // the exact binary value rounded to nearest, halves away from zero.
    // "-0.00" stays as written; non-finite values give "NaN", "Infinity", "-Infinity".
    static QString fixed(double value, int decimals);

    // Shortest text that reads back to the same double: "1.0", "0.25", "1e-7",
    // "1.5e+21" (plain notation from 1e-6 up to 1e21, ".0" on whole values).
    static QString shortest(double value);

    // The shortest digits written as a plain decimal: no exponent, no trailing
    // zeros, no point on whole values ("1000", "0.0000001", "-2.5").
    static QString plainDecimal(double value);

    static QString integer(qint64 value);

    // "12.3400" -> "12.34", "5.000" -> "5", "-0.00" -> "0"; texts without a point stay.
    static QString stripTrailingZeros(const QString &fixedText);

    // Groups the digits of an integer text in threes with ",": "-1234567" -> "-1,234,567".
    static QString groupThousands(QStringView integerText);
    // Groups the integer part of a decimal text and keeps the fraction: "1234.50" -> "1,234.50".
    static QString groupIntegerPart(const QString &decimalText);

    // Reads a decimal number written in C-locale form, blanks around it allowed;
    // "NaN" and "Infinity" are read too. Anything else (or an overflow) gives none.
    static std::optional<double> parseDouble(QStringView text);
    // Reads an optionally signed decimal integer, blanks around it allowed.
    static std::optional<qint64> parseInteger(QStringView text);
};
