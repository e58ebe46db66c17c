/*
 * Pins down how numbers become text and text becomes numbers: fixed and shortest output, price
 * texts with thousands separators, strict parsing, and the rounding helpers for doubles. Most
 * tests come in pairs in which the _data slot fills a table and the slot of the same name runs
 * once per row, fetching the columns by name. Row values must match the column types and their
 * order. Empty optionals stand for "no digits given" on the way in and "not a number" or "no text"
 * on the way out.
 */
#include "core/utils/double_fit.h"
#include "core/utils/number_format.h"
#include "core/utils/number_util.h"
#include "core/utils/string_utils.h"

#include <QtTest>

#include <cmath>
#include <limits>

using OptionalInt = std::optional<int>;
using OptionalString = std::optional<QString>;
using OptionalDouble = std::optional<double>;
// A test column keeps its values through the Qt meta-type system, so the optionals are declared to
// it. The aliases give the macro, addColumn and QFETCH one common name.
Q_DECLARE_METATYPE(OptionalInt)
Q_DECLARE_METATYPE(OptionalString)
Q_DECLARE_METATYPE(OptionalDouble)

namespace {
// Has the column's own type. A bare std::nullopt in a row would be of type std::nullopt_t and
// would not match an OptionalInt column.
const OptionalInt kNoDigits = std::nullopt;
}

class TestNumberFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixedRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // Exact binary halves: the standard library would round these to even.
        QTest::addRow("2.5 -> 3") << 2.5 << 0 << QStringLiteral("3");
        // Away from zero means that the size grows for negative values too: -2.5 becomes -3, not
        // -2.
        QTest::addRow("-2.5 -> -3") << -2.5 << 0 << QStringLiteral("-3");
        QTest::addRow("0.5 -> 1") << 0.5 << 0 << QStringLiteral("1");
        // 0.125 is 1/8 and exact in binary, so it is a true half at two decimals; rounding to even
        // would give 0.12.
        QTest::addRow("0.125 -> 0.13") << 0.125 << 2 << QStringLiteral("0.13");
        QTest::addRow("0.25 -> 0.3") << 0.25 << 1 << QStringLiteral("0.3");
        QTest::addRow("-0.25 -> -0.3") << -0.25 << 1 << QStringLiteral("-0.3");
        // The carry adds a digit, so the text is longer before the point than that of the input.
        QTest::addRow("9.5 carries") << 9.5 << 0 << QStringLiteral("10");
        QTest::addRow("-99.875 -> -99.88") << -99.875 << 2 << QStringLiteral("-99.88");
        // Not halves in binary: the exact value decides.
        QTest::addRow("1.005 is below half") << 1.005 << 2 << QStringLiteral("1.00");
        // The nearest double to 2.675 is about 2.6749999999999998, so rounding down is correct.
        // Scaling by 100 first could hide this, because the product is rounded as well.
        QTest::addRow("2.675 is below half") << 2.675 << 2 << QStringLiteral("2.67");
        // The double lies slightly above the half, and the carry runs through all the nines into a
        // new digit.
        QTest::addRow("999.995 is above half") << 999.995 << 2 << QStringLiteral("1000.00");
        QTest::addRow("1.5 needs no rounding") << 1.5 << 1 << QStringLiteral("1.5");
        // The sign stays although the digits are all zero. StringUtils::getDecimalPrice shows such
        // values without it.
        QTest::addRow("negative tiny keeps sign") << -0.001 << 2 << QStringLiteral("-0.00");
        // The count of 99 is cut to the twenty decimals seen in the expected text.
        QTest::addRow("decimals clamped") << 1.0 << 99 << QStringLiteral("1.00000000000000000000");
        // A negative count acts as 0, and 12.5 is then an exact half that goes up to 13.
        QTest::addRow("negative decimals clamped") << 12.5 << -3 << QStringLiteral("13");
        // The exact integer value is written out, with neither an exponent nor zeros filled in
        // after the first 17 digits.
        QTest::addRow("largest double") << std::numeric_limits<double>::max() << 0
                                        << QStringLiteral("17976931348623157081452742373170435679807056752584"
                                                          "4996598917476803157260780028538760589558"
                                                          "63276687817154045895351438246423432132688946418276"
                                                          "8467546703537516986049910576551282076245"
                                                          "49009038932894407586850845513394230458323690322294"
                                                          "8165808559332123348274797826204144723168"
                                                          "738177180919299881250404026184124858368");
        // NaN and the infinities have no digits to round, so they give their names whatever the
        // number of decimals.
        QTest::addRow("NaN") << std::nan("") << 2 << QStringLiteral("NaN");
        QTest::addRow("-Infinity") << -HUGE_VAL << 2 << QStringLiteral("-Infinity");
    }

    void fixedRoundsHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(NumberFormat::fixed(value, decimals), expected);
    }

    void shortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("whole keeps .0") << 1.0 << QStringLiteral("1.0");
        // Shortest means the fewest digits that read back to the same double. The sum differs from
        // 0.3 by one last bit, so the long text is needed.
        QTest::addRow("binary noise kept") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        // Plain notation starts at 0.000001; a tenth of that, in the next row, already takes an
        // exponent.
        QTest::addRow("smallest plain") << 0.000001 << QStringLiteral("0.000001");
        QTest::addRow("below 1e-6 exponent") << 1e-7 << QStringLiteral("1e-7");
        QTest::addRow("exponent with fraction") << 1.5e-7 << QStringLiteral("1.5e-7");
        // The upper end of the plain range: values below 1e21 are written out, with ".0" for whole
        // ones, and 1e21 itself takes an exponent.
        QTest::addRow("largest plain")
            << 123456789012345680000.0 << QStringLiteral("123456789012345680000.0");
        QTest::addRow("1e21 exponent") << 1e21 << QStringLiteral("1e+21");
        QTest::addRow("negative zero") << -0.0 << QStringLiteral("-0.0");
        // The smallest positive double; one digit is enough, since no other double lies closer to
        // 5e-324.
        QTest::addRow("subnormal") << 5e-324 << QStringLiteral("5e-324");
        QTest::addRow("negative") << -1234.5 << QStringLiteral("-1234.5");
    }

    void shortest()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(NumberFormat::shortest(value), expected);
    }

    void shortestAndPlainTextsReadBackExactly()
    {
        // Spread over many magnitudes, with awkward mantissas.
        double value = 1.0 / 3.0;
        for (int i = 0; i < 2000; ++i) {
            // The factor flips the sign and makes the value about seven times larger, so a few
            // hundred steps run through some 250 powers of ten before the value starts again near
            // 1/i.
            value = value * -7.123456789 + 1e-3 * i;
            if (std::abs(value) > 1e250 || std::abs(value) < 1e-250) {
                value = 1.0 / (i + 3);
            }
            const std::optional<double> fromShortest =
                NumberFormat::parseDouble(NumberFormat::shortest(value));
            const std::optional<double> fromPlain =
                NumberFormat::parseDouble(NumberFormat::plainDecimal(value));
            // Compared with == because QCOMPARE on doubles accepts small differences, and the
            // texts must give back the very same double.
            QVERIFY2(fromShortest && *fromShortest == value, qPrintable(NumberFormat::shortest(value)));
            QVERIFY2(fromPlain && *fromPlain == value, qPrintable(NumberFormat::plainDecimal(value)));
            // Must hold for the large magnitudes as well, where the shortest form does use an
            // exponent.
            QVERIFY(!NumberFormat::plainDecimal(value).contains(QLatin1Char('e')));
        }
    }

    void parseDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalDouble>("expected");
        QTest::addRow("blanks around") << QStringLiteral(" 2.5 ") << OptionalDouble(2.5);
        QTest::addRow("plus sign") << QStringLiteral("+3") << OptionalDouble(3.0);
        QTest::addRow("exponent") << QStringLiteral("1e-7") << OptionalDouble(1e-7);
        QTest::addRow("leading point") << QStringLiteral(".5") << OptionalDouble(0.5);
        // The decimal point is fixed and the locale plays no part, so "1,5" is refused and not
        // read as 1.5 or 15.
        QTest::addRow("comma decimal") << QStringLiteral("1,5") << OptionalDouble();
        // The whole text has to be a number; a valid beginning such as "12" does not count.
        QTest::addRow("trailing junk") << QStringLiteral("12abc") << OptionalDouble();
        QTest::addRow("double sign") << QStringLiteral("--1") << OptionalDouble();
        QTest::addRow("lower-case inf") << QStringLiteral("inf") << OptionalDouble();
        QTest::addRow("hex") << QStringLiteral("0x10") << OptionalDouble();
        // A number too large for a double gives no value, whereas the word "Infinity" is accepted.
        // An infinite result can thus come from the word but not from this overflow.
        QTest::addRow("overflow") << QStringLiteral("1e999") << OptionalDouble();
        QTest::addRow("empty") << QString() << OptionalDouble();
        QTest::addRow("Infinity") << QStringLiteral("-Infinity") << OptionalDouble(-HUGE_VAL);
    }

    void parseDouble()
    {
        QFETCH(QString, text);
        QFETCH(OptionalDouble, expected);
        QCOMPARE(NumberFormat::parseDouble(text), expected);
    }

    void getDecimalPrice_data()
    {
        QTest::addColumn<OptionalInt>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("needShowThousand");
        QTest::addColumn<int>("zeroDecimal");
        QTest::addColumn<QString>("expected");
        // An exact zero takes its decimals from zeroDecimal, so 5 digits with zeroDecimal 2 gives
        // "0.00" and not "0.00000".
        QTest::addRow("zero uses zeroDecimal")
            << OptionalInt(5) << 0.0 << true << 2 << QStringLiteral("0.00");
        QTest::addRow("zero with zeroDecimal 0") << OptionalInt(5) << 0.0 << true << 0 << QStringLiteral("0");
        QTest::addRow("negative zero") << OptionalInt(2) << -0.0 << true << 2 << QStringLiteral("0.00");
        QTest::addRow("tiny negative shows zero")
            << OptionalInt(2) << -0.009 << true << 2 << QStringLiteral("0.00");
        // A negative value smaller than one unit of the last digit shows as zero without a sign.
        // Here the unit is 0.01, so even -0.005, which rounding away from zero could turn into
        // -0.01, gives "0.00".
        QTest::addRow("tiny negative that would round to a unit")
            << OptionalInt(2) << -0.005 << true << 2 << QStringLiteral("0.00");
        QTest::addRow("one negative unit") << OptionalInt(2) << -0.01 << true << 2 << QStringLiteral("-0.01");
        // With 0 digits the unit is 1, so -0.7 shows "0" and not "-1". The decimals follow digits
        // here and not zeroDecimal, which would give "0.00".
        QTest::addRow("tiny negative, 0 digits")
            << OptionalInt(0) << -0.7 << true << 2 << QStringLiteral("0");
        QTest::addRow("grouped") << OptionalInt(2) << 1234.567 << true << 2 << QStringLiteral("1,234.57");
        QTest::addRow("not grouped") << OptionalInt(2) << 1234.567 << false << 2 << QStringLiteral("1234.57");
        // Without digits the text gets six decimals.
        QTest::addRow("no digits given") << kNoDigits << 0.5 << true << 2 << QStringLiteral("0.500000");
        QTest::addRow("0 digits grouped (123456.7)")
            << OptionalInt(0) << 123456.7 << true << 2 << QStringLiteral("123,457");
        QTest::addRow("half away from zero") << OptionalInt(0) << 2.5 << true << 2 << QStringLiteral("3");
        QTest::addRow("below 1000 not grouped")
            << OptionalInt(2) << 999.99 << true << 2 << QStringLiteral("999.99");
        // Rounding comes before grouping: 999.995 becomes 1000.00 and so gets its separator, while
        // 999.99 in the row above stays below 1000.
        QTest::addRow("rounds up to 1,000")
            << OptionalInt(2) << 999.995 << true << 2 << QStringLiteral("1,000.00");
        QTest::addRow("negative grouped")
            << OptionalInt(2) << -1234567.891 << true << 2 << QStringLiteral("-1,234,567.89");
        QTest::addRow("large") << OptionalInt(2) << 1e15 << true << 2
                               << QStringLiteral("1,000,000,000,000,000.00");
        QTest::addRow("no digits, grouped with 6 decimals")
            << kNoDigits << 1234.5 << true << 2 << QStringLiteral("1,234.500000");
        // On two decimals 999.999 counts as 1000.00, but the text has six decimals and still
        // begins with 999, so there is no place for a separator.
        QTest::addRow("no digits, grouping decided on 2 decimals")
            << kNoDigits << 999.999 << true << 2 << QStringLiteral("999.999000");
        // The limit for tiny negatives is also taken at two decimals when no digits are given;
        // with six decimals -0.001 would have been visible.
        QTest::addRow("no digits, tiny negative")
            << kNoDigits << -0.001 << true << 2 << QStringLiteral("0.00");
        QTest::addRow("NaN") << OptionalInt(2) << std::nan("") << true << 2 << QStringLiteral("NaN");
    }

    void getDecimalPrice()
    {
        QFETCH(OptionalInt, digits);
        QFETCH(double, value);
        QFETCH(bool, needShowThousand);
        QFETCH(int, zeroDecimal);
        QFETCH(QString, expected);
        QCOMPARE(StringUtils::getDecimalPrice(digits, value, needShowThousand, zeroDecimal), expected);
    }

    void getDecimalPriceWithoutZeroNum_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("needShowThousand");
        QTest::addColumn<QString>("expected");
        QTest::addRow("trailing zero removed") << 2 << 1.50 << true << QStringLiteral("1.5");
        QTest::addRow("whole") << 3 << 2.0 << true << QStringLiteral("2");
        // At two digits this would round to zero and hide the price, so the value is shown in full
        // instead.
        QTest::addRow("too small for digits") << 2 << 0.0001 << true << QStringLiteral("0.0001");
        // The full value is written without an exponent, unlike the shortest form, which gives
        // "1e-7".
        QTest::addRow("too small, exponent-free") << 2 << 1e-7 << true << QStringLiteral("0.0000001");
        QTest::addRow("too small, negative") << 2 << -0.0001 << true << QStringLiteral("-0.0001");
        QTest::addRow("grouped") << 2 << 1234.5 << true << QStringLiteral("1,234.5");
        QTest::addRow("not grouped") << 2 << 1234.5 << false << QStringLiteral("1234.5");
        // 1234.999 rounds to 1235.00, loses its zeros and is then grouped, which gives "1,235".
        QTest::addRow("rounded before grouping") << 2 << 1234.999 << true << QStringLiteral("1,235");
        QTest::addRow("zero") << 2 << 0.0 << true << QStringLiteral("0");
    }

    void getDecimalPriceWithoutZeroNum()
    {
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(bool, needShowThousand);
        QFETCH(QString, expected);
        QCOMPARE(StringUtils::getDecimalPriceWithoutZeroNum(digits, value, needShowThousand), expected);
    }

    void getThousandthStyle_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("showRearZero");
        QTest::addColumn<QString>("expected");
        // The ".0" of a whole number is dropped even though showRearZero is true.
        QTest::addRow("1000.0") << 1000.0 << true << QStringLiteral("1,000");
        QTest::addRow("999.0") << 999.0 << true << QStringLiteral("999");
        QTest::addRow("fraction kept") << 12345.678 << true << QStringLiteral("12,345.678");
        QTest::addRow("without rear zero") << 12345.678 << false << QStringLiteral("12,345.678");
        QTest::addRow("negative") << -1234.0 << true << QStringLiteral("-1,234");
        QTest::addRow("shortest text of noise") << 0.1 + 0.2 << true << QStringLiteral("0.30000000000000004");
        // The shortest text is "1e+21", which has no digits to group, so the number must be
        // written out before the separators go in.
        QTest::addRow("exponent range grouped")
            << 1e21 << true << QStringLiteral("1,000,000,000,000,000,000,000");
        // For very small values the flag decides the notation: true keeps the exponent, false
        // gives the plain decimal text.
        QTest::addRow("small keeps exponent") << 1e-7 << true << QStringLiteral("1e-7");
        QTest::addRow("small without rear zero") << 1e-7 << false << QStringLiteral("0.0000001");
    }

    void getThousandthStyle()
    {
        QFETCH(double, number);
        QFETCH(bool, showRearZero);
        QFETCH(QString, expected);
        QCOMPARE(StringUtils::getThousandthStyle(number, showRearZero), expected);
    }

    void getThousandthStyleOfWholeNumbers()
    {
        QCOMPARE(StringUtils::getThousandthStyle(qint64(1234567)), QStringLiteral("1,234,567"));
        QCOMPARE(StringUtils::getThousandthStyle(qint64(-999)), QStringLiteral("-999"));
        // The smallest qint64 has no positive counterpart in its type, so negating it to get at
        // the digits would overflow.
        QCOMPARE(StringUtils::getThousandthStyle(std::numeric_limits<qint64>::min()),
                 QStringLiteral("-9,223,372,036,854,775,808"));
    }

    void smallTextHelpers()
    {
        QCOMPARE(StringUtils::calculateDecimalPlaces(1.25), 2);
        // The counts match the digits after the point in the shortest text: "100.0" gives 1, and
        // "1e-7" has no point and gives 0.
        QCOMPARE(StringUtils::calculateDecimalPlaces(100.0), 1);
        QCOMPARE(StringUtils::calculateDecimalPlaces(0.001), 3);
        QCOMPARE(StringUtils::calculateDecimalPlaces(1e-7), 0);
        // With no zeros asked for, the point still stays.
        QCOMPARE(StringUtils::formatZeroes(0), QStringLiteral("0."));
        QCOMPARE(StringUtils::formatZeroes(3), QStringLiteral("0.000"));
    }

    void parseToString_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<OptionalString>("expected");
        // A whole double loses its ".0" here, so 3.0 and an integer 3 give the same text.
        QTest::addRow("whole double") << QVariant(3.0) << OptionalString(QStringLiteral("3"));
        QTest::addRow("fraction") << QVariant(2.5) << OptionalString(QStringLiteral("2.5"));
        // Far outside the range of a 64-bit integer, so it keeps the shortest form and is not
        // converted to a whole number first.
        QTest::addRow("huge whole double") << QVariant(1e300) << OptionalString(QStringLiteral("1e+300"));
        QTest::addRow("integer") << QVariant(qint64(-7)) << OptionalString(QStringLiteral("-7"));
        QTest::addRow("NaN") << QVariant(std::nan("")) << OptionalString(QStringLiteral("NaN"));
        QTest::addRow("trimmed text")
            << QVariant(QStringLiteral("  ab ")) << OptionalString(QStringLiteral("ab"));
        // Text that is blank after trimming counts as no text, so the result is an empty optional
        // and not an empty string.
        QTest::addRow("blank text") << QVariant(QStringLiteral("  ")) << OptionalString();
        // QVariant itself could turn true into "true", so a bool has to be refused explicitly.
        QTest::addRow("bool") << QVariant(true) << OptionalString();
        QTest::addRow("none") << QVariant() << OptionalString();
    }

    void parseToString()
    {
        QFETCH(QVariant, value);
        QFETCH(OptionalString, expected);
        QCOMPARE(StringUtils::parseToString(value), expected);
    }

    void parseToDouble_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<OptionalDouble>("expected");
        QTest::addRow("integer") << QVariant(qint64(5)) << OptionalDouble(5.0);
        // Text follows the same strict rules as parseDouble: blanks around it are accepted, a
        // comma is not.
        QTest::addRow("text") << QVariant(QStringLiteral(" 1.5 ")) << OptionalDouble(1.5);
        QTest::addRow("not a number") << QVariant(QStringLiteral("abc")) << OptionalDouble();
        QTest::addRow("locale comma") << QVariant(QStringLiteral("1,5")) << OptionalDouble();
        // Without its own check a bool would convert to 1.0.
        QTest::addRow("bool") << QVariant(true) << OptionalDouble();
        QTest::addRow("none") << QVariant() << OptionalDouble();
    }

    void parseToDouble()
    {
        QFETCH(QVariant, value);
        QFETCH(OptionalDouble, expected);
        QCOMPARE(NumberUtil::parseToDouble(value), expected);
    }

    void precision_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<OptionalInt>("decimals");
        QTest::addColumn<double>("expected");
        // Values below one unit of the last decimal become 0 without rounding: 0.05 at one decimal
        // is under 0.1 and gives 0.0, not 0.1.
        QTest::addRow("below 0.1 with 1 decimal") << 0.05 << OptionalInt(1) << 0.0;
        QTest::addRow("rounds") << 0.26 << OptionalInt(1) << 0.3;
        QTest::addRow("half away") << 0.125 << OptionalInt(2) << 0.13;
        // With 0 decimals the unit is 1, so 0.5 gives 0 where rounding the half would give 1.
        QTest::addRow("below 1 with 0 decimals") << 0.5 << OptionalInt(0) << 0.0;
        QTest::addRow("tiny with 6 decimals") << 1e-7 << OptionalInt(6) << 0.0;
        // Six decimals apply when none are given, and 1.0000004 differs from 1 only in the
        // seventh.
        QTest::addRow("default 6 decimals") << 1.0000004 << kNoDigits << 1.0;
        QTest::addRow("negative gives 0") << -3.5 << OptionalInt(2) << 0.0;
    }

    void precision()
    {
        QFETCH(double, value);
        QFETCH(OptionalInt, decimals);
        QFETCH(double, expected);
        const double result = DoubleFit::precision(value, decimals);
        QCOMPARE(result, expected);
        // QCOMPARE treats -0.0 and 0.0 as equal, so the sign bit is tested separately; a result of
        // -0.0 could otherwise show up as "-0.0" in a text.
        QVERIFY(!std::signbit(result));
    }

    void deBurringAndIsZero()
    {
        QCOMPARE(DoubleFit::deBurring(0.1 + 0.2), 0.3);
        QCOMPARE(DoubleFit::deBurring(1.0000000000000002), 1.0);
        // With a number of decimals given, deBurring rounds to it and keeps negative values,
        // unlike precision(), which turns them into 0.
        QCOMPARE(DoubleFit::deBurring(-1234.5678, 2), -1234.57);
        QVERIFY(DoubleFit::isZero(0.0));
        QVERIFY(DoubleFit::isZero(-0.0));
        // There is no tolerance: the smallest positive double is not zero, while both signs of
        // zero are.
        QVERIFY(!DoubleFit::isZero(5e-324));
        QVERIFY(!DoubleFit::isZero(std::nan("")));
    }

    void swingStaysInRangeOnTwoDecimals()
    {
        // Repeated because one result within 5 percent of the input would say little if the
        // results differ from call to call.
        for (int i = 0; i < 200; ++i) {
            const double moved = DoubleFit::swing(1.0);
            QVERIFY2(moved >= 0.95 && moved <= 1.05, qPrintable(NumberFormat::shortest(moved)));
            // Rounding to two decimals must change nothing, which shows that the moved value
            // already lies on them.
            QCOMPARE(DoubleFit::precision(moved, 2), moved);
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_number_format.moc"
