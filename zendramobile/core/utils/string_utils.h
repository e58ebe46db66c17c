#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

// Texts shown for prices, amounts, lots and quantities, and the small text
// tests used across the program. The number texts are built on NumberFormat.
class StringUtils
{
public:
    // Price or amount with `digits` decimals (6 when none); tiny negatives show
    // as zero, thousands are grouped with "," from 1,000 on; zero itself is
    // written with `zeroDecimal` decimals.
    static QString getDecimalPrice(std::optional<int> digits, double value, bool needShowThousand = true,
                                   int zeroDecimal = 2);
    // As getDecimalPrice but without trailing zeros; a value too small for
    // `digits` is shown with the digits it needs instead of as zero.
    static QString getDecimalPriceWithoutZeroNum(int digits, double value, bool needShowThousand = true);
    static QString getThousandthStyle(double number, bool showRearZero = true);
    static QString getThousandthStyle(qint64 number, bool showRearZero = true);
    // Characters after the point of the value's shortest text ("1e-7" has none).
    static int calculateDecimalPlaces(double value);
    // "0." followed by count zeros.
    static QString formatZeroes(int count);
    // Numbers give their shortest text (whole doubles without ".0"), texts are
    // trimmed; empty texts and every other kind give none.
    static std::optional<QString> parseToString(const QVariant &value);

    // Lower-case hexadecimal MD5 of the UTF-8 bytes.
    static QString generateMD5(const QString &text);
    static bool isFirstCharEnglish(const QString &text);
    static bool isOnlyChineseAndSpaces(const QString &text);
    static bool isOnlyEnglishAndSpaces(const QString &text);
    static QString firstLetterCapitalize(const QString &text);
    // True for a null text, the empty text and the text "null".
    static bool isEmptyOrNull(const QString &text);
    // At least 8 characters holding three of: digit, lower case, upper case, special.
    static bool isValidPwd(const QString &text);

    // Size of the text laid out left to right in the font, wrapped at maxWidth,
    // at most 29 lines; the empty text measures 0 x 0.
    static QSizeF getSizeWithTextStyle(const QFont &style, const QString &text,
                                       qreal maxWidth = std::numeric_limits<qreal>::infinity());
    // The right-to-left text for a right-to-left layout, else the other one.
    static QString curDirectionText(const QString &ltrText, const QString &rtlText,
                                    Qt::LayoutDirection direction);
};
