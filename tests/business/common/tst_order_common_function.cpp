// Quantity texts in lots or units and the order-type and side words the
// books and panels show.
#include "business/common/order_common_function.h"
#include "core/languages/message_utils.h"

#include <QtTest>

#include <optional>

// Lets QTest::addColumn and QFETCH carry the lotSize column, whose type must be known to Qt's
// meta-type system before its first use below.
Q_DECLARE_METATYPE(std::optional<double>)

class TestOrderCommonFunction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row as well as each test function, so the expected words
    // don't hang on Message state left by an earlier one.
    void init() { Message::resetForTest(); }

    // Qt Test pairs this table with quantityTexts() by name; the values of a row must follow the
    // order and exact types of the columns.
    void quantityTexts_data()
    {
        QTest::addColumn<std::optional<double>>("lotSize");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("needShowLots");
        QTest::addColumn<bool>("byLots");
        QTest::addColumn<QString>("text");
        const std::optional<double> thousand(1000);
        QTest::addRow("lots, plural") << thousand << 1500.0 << true << true << "1.5 Lots";
        // -1000 / 1000 is -1: the sign is dropped, and a size of exactly 1 takes the singular.
        QTest::addRow("lots, a short position is one lot") << thousand << -1000.0 << true << true << "1 Lot";
        QTest::addRow("lots, below one is singular") << thousand << 500.0 << true << true << "0.5 Lot";
        QTest::addRow("lots without the word") << thousand << 1500.0 << false << true << "1.5";
        // A zero lot size must not become a divisor: 2 / 1 gives 2 lots.
        QTest::addRow("lot size 0 counts as 1")
            << std::optional<double>(0) << 2.0 << true << true << "2 Lots";
        // Asking for lots is not enough: with no lot size the quantity stays in units, grouped by
        // thousands and without a word.
        QTest::addRow("no lot size: units") << std::optional<double>() << 1500.0 << true << true << "1,500";
        QTest::addRow("units") << thousand << 1500.0 << true << false << "1,500";
        // The seventh decimal, 7, rounds the sixth up from 6 to 7.
        QTest::addRow("units at most 6 decimals") << thousand << 0.1234567 << true << false << "0.123457";
    }

    void quantityTexts()
    {
        QFETCH(std::optional<double>, lotSize);
        QFETCH(double, quantity);
        QFETCH(bool, needShowLots);
        QFETCH(bool, byLots);
        QFETCH(QString, text);
        QCOMPARE(OrderCommonFunction::setQuantityValueByTradeLotSet(lotSize, quantity, needShowLots, byLots),
                 text);
    }

    void words()
    {
        // A missing lot size becomes 1, which leaves a quantity unchanged when divided by it.
        QCOMPARE(OrderCommonFunction::handlingLotSize(std::nullopt), 1.0);
        QCOMPARE(OrderCommonFunction::handlingLotSize(100'000), 100'000.0);
        QCOMPARE(OrderCommonFunction::getOrderType(OrderType::stop), QStringLiteral("Stop"));
        QCOMPARE(OrderCommonFunction::getOrderType(OrderType::threshold), QStringLiteral("Threshold"));
        // The na values still give a word: an order type reads as a market order, a side as flat.
        QCOMPARE(OrderCommonFunction::getOrderType(OrderType::na), QStringLiteral("Market"));
        QCOMPARE(OrderCommonFunction::getTicketTag(OrderSide::sell), QStringLiteral("SELL"));
        QCOMPARE(OrderCommonFunction::getTicketTag(OrderSide::na), QStringLiteral("FLAT"));
        QCOMPARE(OrderCommonFunction::getTicketTagDesktop(OrderSide::buy), QStringLiteral("Buy"));
        QCOMPARE(OrderCommonFunction::getPositionTagDesktop(OrderSide::sell), QStringLiteral("Short"));
        QCOMPARE(OrderCommonFunction::getPositionTagDesktop(OrderSide::na), QStringLiteral("Flat"));
    }
};

// Only texts are compared, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestOrderCommonFunction)
#include "tst_order_common_function.moc"
