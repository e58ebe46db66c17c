// The exact decimal of prices and amounts: what a typed text reads as, how a
// double becomes one, its texts, and that its double is the one the wire
// writes for the same text.
#include "zendra_mds/business/decimal.h"
#include "zendra_mds/business/wire_decimal.h"
#include "zendra_mds/util/wire_number.h"

#include <QtTest>

#include <limits>

// Qt Test calls each private slot and runs a slot once per row of the table filled by the slot of
// the same name with _data added. QFETCH finds a column by its name and type, so renaming or
// retyping a column must be done in both slots.
class TestDecimal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // units is the number read with its point taken out, and decimals says where the point stood:
    // "1900.10" is 190010 units with 2 decimals, so its value is 190010 / 100.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxDecimals");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addRow("whole") << "1900" << 2 << true << qint64(1900) << 0;
        QTest::addRow("decimals kept as written") << "1900.10" << 2 << true << qint64(190010) << 2;
        // The comma vanishes and the one written decimal stays one: maxDecimals is a limit and not
        // a target, hence 19001 with 1 decimal and not 190010 with 2.
        QTest::addRow("grouping ignored") << "1,900.1" << 2 << true << qint64(19001) << 1;
        QTest::addRow("trailing point") << "12." << 0 << true << qint64(12) << 0;
        QTest::addRow("leading point") << ".5" << 1 << true << qint64(5) << 1;
        QTest::addRow("negative") << "-0.25" << 2 << true << qint64(-25) << 2;
        QTest::addRow("blanks around") << " 3 " << 0 << true << qint64(3) << 0;
        // A digit beyond the limit makes the whole text invalid. It is not rounded to 1900.13, as
        // fromDouble does with the same number.
        QTest::addRow("one decimal too many") << "1900.125" << 2 << false << qint64(0) << 0;
        QTest::addRow("a point where none is allowed") << "12.5" << 0 << false << qint64(0) << 0;
        QTest::addRow("empty") << "" << 2 << false << qint64(0) << 0;
        QTest::addRow("lone point") << "." << 2 << false << qint64(0) << 0;
        QTest::addRow("letters") << "1.0x" << 2 << false << qint64(0) << 0;
        QTest::addRow("exponent") << "1e5" << 2 << false << qint64(0) << 0;
        QTest::addRow("two points") << "1.2.3" << 3 << false << qint64(0) << 0;
        // The largest qint64 is 9223372036854775807, so this 20-digit number must be refused and
        // not wrapped round.
        QTest::addRow("more digits than a count holds")
            << "12345678901234567890" << 0 << false << qint64(0) << 0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, maxDecimals);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        const std::optional<Decimal> read = Decimal::parse(text, maxDecimals);
        QCOMPARE(read.has_value(), valid);
        // Only a valid row has units and decimals to compare. In the other rows the zeros merely
        // fill the columns, and reading through the empty optional would be undefined.
        if (valid) {
            QCOMPARE(read->units(), units);
            QCOMPARE(read->decimals(), decimals);
        }
    }

    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addRow("padded to the digits") << 1.08 << 5 << "1.08000";
        // 1900.125 is exact in binary, as are 0.125 and 151.5 below, so these rows test a true
        // tie. A value such as 1.005 would already lie to one side of it.
        QTest::addRow("rounded half away from zero") << 1900.125 << 2 << "1900.13";
        QTest::addRow("negative half away from zero") << -0.125 << 2 << "-0.13";
        QTest::addRow("no digits") << 151.5 << 0 << "152";
        QTest::addRow("six digits") << 0.123456 << 6 << "0.123456";
        // -1 asks for the shortest form.
        QTest::addRow("shortest of a price") << 1.05 << -1 << "1.05";
        QTest::addRow("shortest of a whole amount") << 100000.0 << -1 << "100000";
        // The sum is 0.30000000000000004 as a double. Its shortest text has more than twelve
        // decimals, so it is rounded at the twelfth, and the zeros this leaves are kept in the
        // text.
        QTest::addRow("shortest of binary noise") << 0.1 + 0.2 << -1 << "0.300000000000";
    }

    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // A negative count is only this table's mark for the overload without digits; it is not
        // passed on to fromDouble.
        const std::optional<Decimal> made =
            decimals < 0 ? Decimal::fromDouble(value) : Decimal::fromDouble(value, decimals);
        QVERIFY(made);
        QCOMPARE(made->text(), text);
    }

    // Values with no decimal form give an empty optional. 1e30 is finite, but at 2 decimals it
    // would need 1e32 units, far more than a qint64 holds.
    void noNumberIsNoDecimal()
    {
        QVERIFY(!Decimal::fromDouble(qQNaN()));
        QVERIFY(!Decimal::fromDouble(std::numeric_limits<double>::infinity(), 2));
        QVERIFY(!Decimal::fromDouble(1e30, 2));
    }

    void texts()
    {
        const Decimal price = *Decimal::parse(QStringLiteral("1234567.5"), 2);
        // atDecimals(2) pads 1234567.5 to 1234567.50, and the true argument adds the commas. The
        // next line shows that price itself keeps its single decimal.
        QCOMPARE(price.atDecimals(2).text(true), QStringLiteral("1,234,567.50"));
        QCOMPARE(price.text(), QStringLiteral("1234567.5"));
        // The count -5 has fewer digits than the three decimals ask for, so the text needs leading
        // zeros and a sign in front of a whole part of 0.
        QCOMPARE(Decimal::fromUnits(-5, 3).text(), QStringLiteral("-0.005"));
        QCOMPARE(Decimal().text(), QStringLiteral("0"));
    }

    // The double of a decimal is the double its text reads as, so the wire
    // writes the same text for a typed price as it always wrote for the number.
    void doubleIsTheOneOfItsText_data()
    {
        // The wire text drops trailing zeros yet keeps one decimal for a whole number: "1.08520"
        // becomes "1.0852" and "39000" becomes "39000.0".
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wire");
        QTest::addRow("5 digits") << "1.08520"
                                  << "1.0852";
        QTest::addRow("2 digits") << "1900.10"
                                  << "1900.1";
        QTest::addRow("whole") << "39000"
                               << "39000.0";
        QTest::addRow("6 digits") << "0.123456"
                                  << "0.123456";
        QTest::addRow("slippage") << "0.05"
                                  << "0.05";
    }

    void doubleIsTheOneOfItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, wire);
        const Decimal value = *Decimal::parse(text);
        // QCOMPARE lets doubles differ by a tiny relative amount, so the text comparison on the
        // next line is the stricter of the two checks.
        QCOMPARE(value.toDouble(), text.toDouble());
        QCOMPARE(WireNumber::doubleText(value.toDouble()), wire);
    }

    void arithmeticAndOrderAcrossDecimals()
    {
        const Decimal ask = *Decimal::parse(QStringLiteral("1.10020"));
        const Decimal move = Decimal::fromUnits(5, 6); // 0.05 pips of a 4-pip symbol
        // The sum takes the finer of the two scales: 1.10020 at 5 decimals plus 5 units at 6
        // decimals gives 1100205 units at 6.
        QCOMPARE((ask + move).text(), QStringLiteral("1.100205"));
        QCOMPARE((ask + move).atDecimals(5).text(), QStringLiteral("1.10021"));
        // The difference is 1.100195, a tie at 5 decimals, which goes away from zero to 1.10020.
        // The sum above is a tie as well and goes up to 1.10021.
        QCOMPARE((ask - move).atDecimals(5).text(), QStringLiteral("1.10020"));
        // Comparison goes by value and not by the stored pair: 15 units at 1 decimal equal 150
        // units at 2.
        QVERIFY(*Decimal::parse(QStringLiteral("1.5")) == *Decimal::parse(QStringLiteral("1.50")));
        QVERIFY(*Decimal::parse(QStringLiteral("1.49")) < *Decimal::parse(QStringLiteral("1.5")));
        QVERIFY(-Decimal::fromUnits(1, 0) < Decimal());
        QVERIFY(Decimal::fromUnits(1, 0).withDecimals(12));
        // Twelve decimals would turn this into about 1e24 units, past the range of a qint64, so
        // the result is empty. The 1 above needs only 1e12 and fits.
        QVERIFY(!Decimal::parse(QStringLiteral("999999999999"))->withDecimals(12));
    }

    // Dropping digits down (toward minus infinity) or up, for limits that
    // must not allow more than asked; an exact value stays as it is.
    void directedRounding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("half");
        QTest::addRow("half step") << "151.5975" << 3 << "151.597"
                                   << "151.598"
                                   << "151.598";
        QTest::addRow("below half") << "1.099994" << 5 << "1.09999"
                                    << "1.10000"
                                    << "1.09999";
        // The sign separates the modes: down goes to the smaller number -0.13, up to the larger
        // -0.12, and the default sends the tie away from zero to -0.13.
        QTest::addRow("negative") << "-0.125" << 2 << "-0.13"
                                  << "-0.12"
                                  << "-0.13";
        QTest::addRow("exact") << "2350.050" << 2 << "2350.05"
                               << "2350.05"
                               << "2350.05";
        QTest::addRow("to a whole number") << "497.5" << 0 << "497"
                                           << "498"
                                           << "498";
        QTest::addRow("more digits") << "1.5" << 3 << "1.500"
                                     << "1.500"
                                     << "1.500";
    }

    void directedRounding()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, down);
        QFETCH(QString, up);
        QFETCH(QString, half);
        const Decimal value = *Decimal::parse(text);
        QCOMPARE(value.atDecimals(decimals, Decimal::Rounding::down).text(), down);
        QCOMPARE(value.atDecimals(decimals, Decimal::Rounding::up).text(), up);
        QCOMPARE(value.atDecimals(decimals).text(), half);
    }

    // The wire's form of a decimal: the text the shortest double gives for
    // values a double holds, and every digit of those it cannot.
    void wireText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wire");
        QTest::addRow("trailing zeros") << "1.10020"
                                        << "1.1002";
        QTest::addRow("whole") << "2000"
                               << "2000.0";
        QTest::addRow("whole with decimals") << "2000.000"
                                             << "2000.0";
        QTest::addRow("negative whole") << "-3"
                                        << "-3.0";
        QTest::addRow("zero") << "0.00"
                              << "0.0";
        QTest::addRow("negative half") << "-0.50"
                                       << "-0.5";
        // A double holds about 15 to 17 significant digits, so 18 digits can only come out whole
        // if the text is made from the units and not by way of a double.
        QTest::addRow("18 digits") << "123456.789012345678"
                                   << "123456.789012345678";
    }

    void wireText()
    {
        QFETCH(QString, text);
        QFETCH(QString, wire);
        const Decimal value = *Decimal::parse(text);
        QCOMPARE(wireDecimalText(value), wire);
        // A text of at most 15 characters has at most 15 digits, which a double gives back
        // unchanged, so both writers must agree. The 18-digit row is left out of this check.
        if (text.size() < 16) {
            QCOMPARE(wireDecimalText(value), WireNumber::doubleText(value.toDouble()));
        }
    }

    // Lots times a lot size is exact: 0.07 lots of 100,000 are 7,000 units,
    // where doubles give 7000.000000000001.
    void productIsExact()
    {
        const Decimal lots = *Decimal::parse(QStringLiteral("0.07"));
        // Units multiply and decimals add up: 7 units at 2 decimals times 100000 at 0 decimals is
        // 700000 units at 2 decimals, which explains the two zeros in the text.
        QCOMPARE((lots * Decimal::fromUnits(100'000, 0)).text(), QStringLiteral("7000.00"));
        QCOMPARE((*Decimal::parse(QStringLiteral("-1.5")) * *Decimal::parse(QStringLiteral("0.25"))).text(),
                 QStringLiteral("-0.375"));
        // Past twelve decimals the product rounds.
        QCOMPARE((Decimal::fromUnits(5, 7) * Decimal::fromUnits(5, 6)).text(),
                 QStringLiteral("0.000000000003"));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
