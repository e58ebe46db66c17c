/*
 * Prices and other values are turned into display text on top of NumberFormat, alongside checks on
 * text and a measurement of its size. The price functions round first and then read the rounded
 * text back, so that choices such as grouping follow what is shown and not the raw value.
 * Functions that share no state make up the whole, apart from regular expressions compiled once on
 * first use.
 */
#include "core/utils/string_utils.h"

#include "core/utils/number_format.h"
#include "core/utils/number_util.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace {

// A double read back from a text this module wrote itself always parses.
double readBack(const QString &text)
{
    return NumberFormat::parseDouble(text).value_or(0.0);
}

} // namespace

QString StringUtils::getDecimalPrice(std::optional<int> digits, double value, bool needShowThousand,
                                     int zeroDecimal)
{
    // Zero has its own number of decimals, whatever digits says; negative zero comes here too and
    // shows no minus.
    if (value == 0) {
        return NumberFormat::fixed(0.0, zeroDecimal);
    }
    if (!std::isfinite(value)) {
        return NumberFormat::fixed(value, 0);
    }
    QString text = NumberFormat::fixed(value, digits.value_or(6));
    // Without digits the text above has 6 decimals, while the tests below work with 2.
    const int d = std::clamp(digits.value_or(2), 0, NumberFormat::kMaxDecimals);
    if (value < 0) {
        // A negative value smaller in size than one unit of the last decimal shows as zero.
        const double unit = readBack(NumberFormat::fixed(std::pow(0.1, d), d));
        // With 2 decimals the unit is 0.01, so -0.004 shows as "0.00", and so does -0.006,
        // although rounding alone would give "-0.01".
        if (value > -unit) {
            text = NumberFormat::fixed(0.0, d);
        }
    }
    // The rounded value decides about grouping: 999.996 with 2 decimals becomes 1000 and is shown
    // as "1,000.00".
    const double rounded = readBack(NumberFormat::fixed(value, d));
    if (std::abs(rounded) < 1000 || !needShowThousand) {
        return text;
    }
    return NumberFormat::groupIntegerPart(text);
}

QString StringUtils::getDecimalPriceWithoutZeroNum(int digits, double value, bool needShowThousand)
{
    if (value == 0) {
        return QStringLiteral("0");
    }
    if (!std::isfinite(value)) {
        return NumberFormat::fixed(value, 0);
    }
    const QString text = NumberFormat::fixed(value, digits);
    const double shown = readBack(text);
    // A value too small for the decimals is not shown as zero: 0.001 with 2 digits comes back as
    // "0.001".
    if (shown == 0) {
        return NumberFormat::plainDecimal(value);
    }
    if (needShowThousand) {
        // Passes on the rounded number, so 1234.501 with 2 digits gives "1,234.5".
        return getThousandthStyle(shown, false);
    }
    return NumberFormat::stripTrailingZeros(text);
}

QString StringUtils::getThousandthStyle(double number, bool showRearZero)
{
    QString text = showRearZero ? NumberFormat::shortest(number) : NumberFormat::plainDecimal(number);
    if (std::isfinite(number) && std::abs(number) >= 1000) {
        // From 1e21 up the shortest text has an exponent, which cannot be grouped, so the plain
        // digits replace it.
        if (text.contains(QLatin1Char('e'))) {
            text = NumberFormat::plainDecimal(number);
        }
        text = NumberFormat::groupIntegerPart(text);
    }
    // A whole value loses its ".0" with either setting. One difference is the size of small
    // values: 1e-7 stays "1e-7" here but is "0.0000001" without showRearZero.
    if (showRearZero && text.endsWith(QLatin1String(".0"))) {
        text.chop(2);
    }
    return text;
}

QString StringUtils::getThousandthStyle(qint64 number, bool showRearZero)
{
    const QString text = NumberFormat::integer(number);
    if (number >= 1000 || number <= -1000) {
        return NumberFormat::groupThousands(text);
    }
    return text;
}

int StringUtils::calculateDecimalPlaces(double value)
{
    const QString text = NumberFormat::shortest(value);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Counts on the shortest text, so 0.25 gives 2, and 3 gives 1 because it is written "3.0".
    return point < 0 ? 0 : int(text.size() - point - 1);
}

QString StringUtils::formatZeroes(int count)
{
    return QStringLiteral("0.") + QString(std::max(count, 0), QLatin1Char('0'));
}

std::optional<QString> StringUtils::parseToString(const QVariant &value)
{
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        const double number = value.toDouble();
        // Whole values are written as integers ("3", not "3.0") while they fit one.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.2e18) {
            return NumberFormat::integer(qint64(number));
        }
        return NumberFormat::shortest(number);
    }
    if ((typeId == QMetaType::ULongLong || typeId == QMetaType::ULong) &&
        value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
        // Beyond the signed range the value is shown as the double it is nearest to.
        return NumberFormat::shortest(double(value.toULongLong()));
    }
    if (NumberUtil::isNumber(value)) {
        // Unsigned values too large for a signed 64-bit integer were dealt with above; otherwise
        // they would turn negative here.
        return NumberFormat::integer(value.toLongLong());
    }
    if (typeId == QMetaType::QString) {
        const QString trimmed = value.toString().trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    // Reached by blank text and by types that are neither number nor string, such as a bool.
    return std::nullopt;
}

QString StringUtils::generateMD5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool StringUtils::isFirstCharEnglish(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    const char16_t first = text.front().unicode();
    return first >= 0x41 && first <= 0x7A;
}

bool StringUtils::isOnlyChineseAndSpaces(const QString &text)
{
    // The star lets an empty text pass, while isOnlyEnglishAndSpaces needs at least one character.
    // Both accept "/" as well.
    static const QRegularExpression pattern(QStringLiteral("^[\\x{4e00}-\\x{9fa5}\\s/]*$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

bool StringUtils::isOnlyEnglishAndSpaces(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z\\s/]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

QString StringUtils::firstLetterCapitalize(const QString &text)
{
    if (text.size() < 2) {
        return text.toUpper();
    }
    // The rest stays as written, so "aBC" becomes "ABC".
    return text.left(1).toUpper() + text.mid(1);
}

bool StringUtils::isEmptyOrNull(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("null");
}

bool StringUtils::isValidPwd(const QString &text)
{
    if (text.size() < 8) {
        return false;
    }
    // Each pattern is searched from every start position; its classes are
    // looked for after the word character at which the match starts.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("(?=.*[0-9])(?=.*[A-Z])(?=.*[$@!%*#?&^~])\\w+")),
        QRegularExpression(QStringLiteral("(?=.*[0-9])(?=.*[a-z])(?=.*[$@!%*#?&^$~])\\w+")),
        QRegularExpression(QStringLiteral("(?=.*[a-z])(?=.*[A-Z])(?=.*[$@!%*#?&^$~])\\w+")),
        QRegularExpression(QStringLiteral("(?=.*[0-9])(?=.*[a-z])(?=.*[A-Z])\\w+")),
    };
    // One match is enough, and each pattern asks for three of the four kinds: digit, upper case,
    // lower case and symbol. "Abcdefg1" passes by the last pattern without a symbol.
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(text).hasMatch()) {
            return true;
        }
    }
    return false;
}

QSizeF StringUtils::getSizeWithTextStyle(const QFont &style, const QString &text, qreal maxWidth)
{
    if (text.isEmpty()) {
        return {0, 0};
    }
    constexpr int kMaxLines = 29;
    // QTextLayout's fixed-point widths overflow near 2^25; this stands for "no limit".
    constexpr qreal kUnbounded = 1.0e6;
    // An infinite or NaN width means no limit, and a negative one counts as 0.
    const qreal lineWidth = std::isfinite(maxWidth) ? std::clamp(maxWidth, 0.0, kUnbounded) : kUnbounded;

    QString laidOut = text;
    // QTextLayout breaks lines at the line separator and not at "\n", so without this the text
    // would be measured as one paragraph line.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, style);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal width = 0;
    qreal height = 0;
    // Text beyond the 29th line adds nothing to the width or height.
    for (int lines = 0; lines < kMaxLines; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(lineWidth);
        width = std::max(width, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    // The natural width of a line can exceed the width it was given, so the result is capped.
    return {std::min(width, lineWidth), height};
}

QString StringUtils::curDirectionText(const QString &ltrText, const QString &rtlText,
                                      Qt::LayoutDirection direction)
{
    // Anything but RightToLeft, the automatic direction included, takes the left-to-right text.
    return direction == Qt::RightToLeft ? rtlText : ltrText;
}
