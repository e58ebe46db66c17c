// The field tables of the order panels in both server kinds, the reading of
// the field texts, and the lots-or-quantity model with its limits, steps,
// decimals, units and refusal texts.
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/place_orders_item_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/preference_keys.h"

#include <QtTest>

#include <optional>

// Qt Test stores data columns and fetches them back by meta type, so the optional types used as
// columns are declared to Qt here. The macro specialises a template and has to stand at global
// scope, which is why the Decimal one further down comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(std::optional<BehaviorType>)
Q_DECLARE_METATYPE(std::optional<OrderType>)
Q_DECLARE_METATYPE(std::optional<QString>)

using Kind = PlaceOrdersItemType;
using Kinds = QList<PlaceOrdersItemType>;

namespace {

// Reduces a lookup result to its item kinds in list order, duplicates included, so one comparison
// checks which fields a panel has and the order they stand in.
Kinds kinds(const PlaceOrdersItems &items)
{
    Kinds list;
    for (const PlaceOrdersItemPtr &item : items) {
        list << item->itemType;
    }
    return list;
}

// The base symbol of the lots and quantity tests, with limits that agree in both units: 1,000 /
// 100,000 is 0.01 lots, and 10,000,000 / 100,000 is 100 lots. Tests that need another limit change
// their own copy, so changing a number here shifts the expected values of several tests at once.
Symbol forex()
{
    Symbol s;
    s.sym = QStringLiteral("EUR/USD");
    s.secType = SecurityType::FOR;
    s.lotSize = 100'000;
    s.minQty = 1'000;
    s.maxQty = 10'000'000;
    s.minimumLot = 0.01;
    return s;
}

using Context = LotsQtyEditorDataModel::Context;
// The first member chooses lots (true) or quantity (false). The second is the account's minimum
// quantity, and 0 leaves the symbol's own limits in charge.
const Context kLots{true, 0};
const Context kQuantity{false, 0};

} // namespace

Q_DECLARE_METATYPE(std::optional<Decimal>)

class TestPlaceOrdersFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so Message
    // state left by one row does not reach the next. The refusal texts below are compared word for
    // word.
    void init() { Message::resetForTest(); }

    // Server version 0 gets the long tables. The rows with versions 1, 4 and 5 expect the same
    // kind of panel without slippage, time in force and partial fills. The expected lists are
    // ordered, so moving a field within a table fails a row just as dropping it does.
    void tables_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<std::optional<BehaviorType>>("behavior");
        QTest::addColumn<std::optional<OrderType>>("type");
        QTest::addColumn<Kinds>("expected");
        using B = BehaviorType;
        // A streamed value must have exactly the type of its column. A bare enum value or
        // std::nullopt would not match std::optional<...>, so these helpers and the typed empty
        // value below do the wrapping.
        const auto b = [](B v) {
            return std::optional<BehaviorType>(v);
        };
        const auto t = [](OrderType v) {
            return std::optional<OrderType>(v);
        };
        const std::optional<OrderType> none;
        QTest::addRow("own market") << 0 << b(B::marketEnter) << none
                                    << Kinds{Kind::quantity, Kind::slippage, Kind::sl,
                                             Kind::tp,       Kind::tif,      Kind::partialFills};
        QTest::addRow("own limit") << 0 << b(B::limitEnter) << none
                                   << Kinds{Kind::quantity, Kind::limitPrice, Kind::sl,
                                            Kind::tp,       Kind::tif,        Kind::partialFills};
        QTest::addRow("own threshold") << 0 << b(B::threshold) << t(OrderType::market)
                                       << Kinds{Kind::quantity, Kind::upperBound, Kind::lowerBound,  Kind::sl,
                                                Kind::tp,       Kind::tif,        Kind::partialFills};
        // For a modify, the order type picks the price fields: stop gives one stop price,
        // threshold gives an upper and a lower bound. Modify tables also start with the order
        // side, which the enter tables do not have.
        QTest::addRow("own modify stop")
            << 0 << b(B::orderModify) << t(OrderType::stop)
            << Kinds{Kind::orderSide, Kind::quantity, Kind::stopPrice,   Kind::sl,
                     Kind::tp,        Kind::tif,      Kind::partialFills};
        QTest::addRow("own modify threshold")
            << 0 << b(B::orderModify) << t(OrderType::threshold)
            << Kinds{Kind::orderSide, Kind::quantity, Kind::upperBound, Kind::lowerBound,
                     Kind::sl,        Kind::tp,       Kind::tif,        Kind::partialFills};
        // Without an order type there is nothing to pick the price fields by, and the lookup
        // returns no fields at all. A missing behavior is treated differently: it falls back to
        // side and quantity, as the rows further down show.
        QTest::addRow("modify of an unknown order type is empty")
            << 0 << b(B::orderModify) << none << Kinds{};
        QTest::addRow("ticket modify")
            << 0 << b(B::ticketModify) << none
            << Kinds{Kind::orderSide, Kind::quantity, Kind::openPrice, Kind::sl, Kind::tp};
        QTest::addRow("position close")
            << 0 << b(B::positionClose) << none << Kinds{Kind::orderSide, Kind::quantity};
        QTest::addRow("purpose never set gets the ticket-close fields")
            << 0 << std::optional<BehaviorType>() << none << Kinds{Kind::orderSide, Kind::quantity};
        QTest::addRow("market depth gets the ticket-close fields")
            << 0 << b(B::marketDepth) << none << Kinds{Kind::orderSide, Kind::quantity};
        // From here the server version is not 0. Versions 1, 4 and 5 are spread over the rows
        // rather than each being tried with every behavior.
        QTest::addRow("MT market: no slippage, tif or fills")
            << 1 << b(B::marketEnter) << none << Kinds{Kind::quantity, Kind::sl, Kind::tp};
        QTest::addRow("MT stop") << 5 << b(B::stopEnter) << none
                                 << Kinds{Kind::quantity, Kind::stopPrice, Kind::sl, Kind::tp};
        QTest::addRow("MT modify market") << 4 << b(B::orderModify) << t(OrderType::market)
                                          << Kinds{Kind::orderSide, Kind::quantity, Kind::sl, Kind::tp};
        QTest::addRow("MT threshold")
            << 5 << b(B::threshold) << none
            << Kinds{Kind::quantity, Kind::upperBound, Kind::lowerBound, Kind::sl, Kind::tp};
    }

    void tables()
    {
        QFETCH(int, serverVersion);
        QFETCH(std::optional<BehaviorType>, behavior);
        QFETCH(std::optional<OrderType>, type);
        QFETCH(Kinds, expected);
        // The version is given once, at construction, and the later lookups pass behavior and
        // order type alone. Each row builds its own model, so the defaults checked below are those
        // of untouched items.
        const PlaceOrdersDataModel model(serverVersion);
        const PlaceOrdersItems items = model.getItemsByBehaviorAndOrderType(behavior, type);
        QCOMPARE(kinds(items), expected);
        for (const PlaceOrdersItemPtr &item : items) {
            QCOMPARE(item->tradingType, TradingType::buy);
            QVERIFY(item->enable);
            QVERIFY(!item->number);
            QVERIFY(!item->callback);
        }
        // The same live objects on every lookup, so a view's edits reach the command.
        QCOMPARE(model.getItemsByBehaviorAndOrderType(behavior, type), items);
    }

    // Guards against items shared between models or between keys, where a quantity typed in one
    // panel would turn up in another.
    void panelsHoldTheirOwnItems()
    {
        const PlaceOrdersDataModel first(0);
        const PlaceOrdersDataModel second(0);
        const auto one = first.getItemsByBehaviorAndOrderType(BehaviorType::marketEnter, std::nullopt);
        const auto two = second.getItemsByBehaviorAndOrderType(BehaviorType::marketEnter, std::nullopt);
        // The lists are const but the items they point to are not, so this writes into the first
        // model's own item. The first field is the quantity in both the market and the limit
        // table, so the checks below compare like with like.
        one.first()->number = Decimal::fromUnits(2, 0);
        QVERIFY(!two.first()->number);
        // No item is shared between keys of one table either.
        const auto limit = first.getItemsByBehaviorAndOrderType(BehaviorType::limitEnter, std::nullopt);
        QVERIFY(!limit.first()->number);
    }

    void clearEmptiesEveryKey()
    {
        PlaceOrdersDataModel model(0);
        model.clear();
        // An order type is passed because a modify lookup without one is empty even in a full
        // model and would prove nothing. Ticket close is included since its fields also serve as
        // the fallback for other purposes, and after clear() that has to be gone too.
        for (const BehaviorType b : {BehaviorType::marketEnter, BehaviorType::threshold,
                                     BehaviorType::ticketClose, BehaviorType::orderModify}) {
            QVERIFY(model.getItemsByBehaviorAndOrderType(b, OrderType::limit).isEmpty());
        }
    }

    // The values a field holds and the texts shown for them: a number keeps
    // the decimals it was entered with; an untouched field reads as the
    // order entry's "nothing given" (0, no slippage, sell, na, all or none).
    void fieldValues_data()
    {
        // The kind travels as an int, and fieldValues() casts it back when it builds the item.
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<Decimal>>("number");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("slippage");
        QTest::addColumn<std::optional<QString>>("text");
        const auto t = [](const char *s) {
            return std::optional<QString>(QString::fromLatin1(s));
        };
        // An empty number and a zero must stay distinguishable. Empty gives slippage -1 and no
        // text, while the zero in the last row gives slippage 0 and the text "0". Both have the
        // double value 0, so that value alone cannot tell them apart.
        QTest::addRow("nothing entered")
            << int(Kind::limitPrice) << std::optional<Decimal>() << 0.0 << -1.0 << std::optional<QString>();
        // fromUnits(190010, 2) is 190010 hundredths, or 1900.10. The double drops the trailing
        // zero, but the text keeps both decimals. The slippage value is read from the same number
        // even though this is a price field.
        QTest::addRow("a price with its digits")
            << int(Kind::limitPrice) << std::optional<Decimal>(Decimal::fromUnits(190010, 2)) << 1900.1
            << 1900.1 << t("1900.10");
        QTest::addRow("slippage of hundredths")
            << int(Kind::slippage) << std::optional<Decimal>(Decimal::fromUnits(5, 2)) << 0.05 << 0.05
            << t("0.05");
        QTest::addRow("zero slippage is at the quote")
            << int(Kind::slippage) << std::optional<Decimal>(Decimal()) << 0.0 << 0.0 << t("0");
    }

    void fieldValues()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<Decimal>, number);
        QFETCH(double, value);
        QFETCH(double, slippage);
        QFETCH(std::optional<QString>, text);
        PlaceOrdersItemModel item{Kind(kind)};
        item.number = number;
        QCOMPARE(item.doubleValue(), value);
        QCOMPARE(item.slippageValue(), slippage);
        QCOMPARE(item.text(), text);
    }

    // Choice fields give a numeric code as their text, even when untouched: sell is "2" and buy is
    // "1", for example. The second round changes the same items and reads them again, so a text
    // fixed at construction would fail.
    void choiceFieldsAndTheirTexts()
    {
        PlaceOrdersItemModel side(Kind::orderSide);
        PlaceOrdersItemModel tif(Kind::tif);
        PlaceOrdersItemModel fills(Kind::partialFills);
        QCOMPARE(side.side, OrderSide::sell);
        QCOMPARE(tif.tif, TimeInForce::na);
        QCOMPARE(fills.execInst, ExecInst::AllOrNone);
        QCOMPARE(side.text(), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(tif.text(), std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(fills.text(), std::optional<QString>(QStringLiteral("0")));
        side.side = OrderSide::buy;
        tif.tif = TimeInForce::IOC;
        fills.execInst = ExecInst::PartialFill;
        QCOMPARE(side.text(), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(tif.text(), std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(fills.text(), std::optional<QString>(QStringLiteral("1")));
    }

    // The main order panel's cached symbol list lives under "tradeCacheSymbol"
    // + login; a "/" in a login must not open a settings group of its own.
    void tradeCacheKeyEscapesTheLogin()
    {
        // A plain login is appended unchanged.
        QCOMPARE(PreferenceKeys::tradeCacheSymbol(QStringLiteral("10001")),
                 QStringLiteral("tradeCacheSymbol10001"));
        // The literal holds one backslash, since C++ needs it doubled. Both kinds of slash are
        // percent-encoded: "/" becomes %2F and "\" becomes %5C.
        QCOMPARE(PreferenceKeys::tradeCacheSymbol(QStringLiteral("a/b\\c")),
                 QStringLiteral("tradeCacheSymbola%2Fb%5Cc"));
    }

    // ---- lots and quantity ----------------------------------------------------------

    void quantityModeForexDefault()
    {
        auto editor = LotsQtyEditorDataModel::fromSym(forex(), kQuantity);
        QVERIFY(!editor->isLots);
        // The input is the number as shown, and the unit carries the multiplier. 100 with K is 100
        // x 1,000 = 100,000 units, and divided by the lot size of 100,000 that is 1 lot. Code that
        // needs the real amount must go through inputRealVolume() or inputRealLots() rather than
        // read the input.
        QCOMPARE(editor->input, std::optional<double>(100));
        QCOMPARE(editor->unit, QStringLiteral("K"));
        QCOMPARE(editor->inputRealVolume(), 100'000.0);
        QCOMPARE(editor->inputRealLots(), 1.0);
        QCOMPARE(editor->minQty, 1'000.0);
        QCOMPARE(editor->decimals, 0);
        QCOMPARE(editor->unitLabel(), QStringLiteral("K"));
        QCOMPARE(editor->selectorList.first().first, QStringLiteral("10K"));
        QCOMPARE(editor->selectorList.last().second, (UnitSelector{10, QStringLiteral("M")}));
    }

    void lotsModeDefaults()
    {
        auto editor = LotsQtyEditorDataModel::fromSym(forex(), kLots);
        // The lots minimum of 0.01 sets the two decimals. The maximum is derived from the
        // quantity: 10,000,000 / 100,000 = 100 lots.
        QCOMPARE(editor->minLots, 0.01);
        QCOMPARE(editor->decimals, 2);
        QCOMPARE(editor->maxLength, 10);
        QCOMPARE(editor->input, std::optional<double>(1));
        QCOMPARE(editor->inputUnit(), QStringLiteral("Lot"));
        QCOMPARE(editor->unitLabel(), QStringLiteral("Lot"));
        QCOMPARE(editor->maxLots, 100.0);
        // The input is assigned directly, with no update call, and the unit word and volume still
        // follow. 1.5 takes the plural, and 1.5 x 100,000 is 150,000 units.
        editor->input = 1.5;
        QCOMPARE(editor->inputUnit(), QStringLiteral("Lots"));
        QCOMPARE(editor->inputRealVolume(), 150'000.0);
        QCOMPARE(editor->selectorList.size(), 9);
        QCOMPARE(editor->selectorList.at(2).first, QStringLiteral("0.1"));
    }

    void lotsDecimalsFromLotSize_data()
    {
        QTest::addColumn<double>("lotSize");
        QTest::addColumn<int>("qtyDec");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("maxLength");
        // With no minimum to go by, the decimals are the integer digits of the lot size less one,
        // plus the quantity decimals. 100,000 has six digits, giving 5 + 0 = 5; 100 has three,
        // giving 2 + 2 = 4. The allowed text length grows with them, from 10 at no decimals to 11
        // at four and 12 at five.
        QTest::addRow("100,000 per lot") << 100'000.0 << 0 << 5 << 12;
        QTest::addRow("100 per lot, 2 quantity decimals") << 100.0 << 2 << 4 << 11;
        QTest::addRow("1 per lot") << 1.0 << 0 << 0 << 10;
        // A lot below one unit has no integer part to count.
        QTest::addRow("half a unit per lot") << 0.5 << 0 << 0 << 10;
    }

    void lotsDecimalsFromLotSize()
    {
        QFETCH(double, lotSize);
        QFETCH(int, qtyDec);
        QFETCH(int, decimals);
        QFETCH(int, maxLength);
        Symbol s;
        s.sym = QStringLiteral("X");
        s.lotSize = lotSize;
        s.qtyDec = qtyDec;
        // No minimum anywhere, so the lots minimum stays 0 (the step of the
        // quantity decimals counts only from qtyDec 1).
        auto editor = LotsQtyEditorDataModel::fromSym(s, kLots);
        if (qtyDec == 0) {
            QCOMPARE(editor->minLots, 0.0);
        }
        QCOMPARE(editor->decimals, decimals);
        QCOMPARE(editor->maxLength, maxLength);
    }

    void updateInputScalesQuantities_data()
    {
        QTest::addColumn<bool>("lots");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("unit");
        // The unit changes at exactly 1,000: that value becomes 1 K, while 999 stays as it is with
        // an empty unit. In lots mode 2,000 is left alone and the unit is emptied.
        QTest::addRow("2,500,000") << false << 2'500'000.0 << 2.5 << "M";
        QTest::addRow("1,000") << false << 1'000.0 << 1.0 << "K";
        QTest::addRow("999") << false << 999.0 << 999.0 << "";
        QTest::addRow("lots never scale") << true << 2'000.0 << 2'000.0 << "";
    }

    void updateInputScalesQuantities()
    {
        QFETCH(bool, lots);
        QFETCH(double, value);
        QFETCH(double, shown);
        QFETCH(QString, unit);
        auto editor = LotsQtyEditorDataModel::fromSym(forex(), lots ? kLots : kQuantity);
        editor->input = value;
        // The unit is preset to K to show that updateInput() takes the input as a plain amount and
        // replaces the old unit. 999 ends as 999 with no unit, not as 999,000.
        editor->unit = QStringLiteral("K");
        editor->updateInput();
        QCOMPARE(editor->input, std::optional<double>(shown));
        QCOMPARE(editor->unit, unit);
        // An empty field becomes 0 rather than staying empty, in both modes.
        editor->input.reset();
        editor->updateInput();
        QCOMPARE(editor->input, std::optional<double>(0));
    }

    // Runs one editor through both modes. The changed symbol is handed to updateLotsQtyEditor()
    // each time before the new limits are checked.
    void limits()
    {
        Symbol s = forex();
        auto editor = LotsQtyEditorDataModel::fromSym(s, kLots);
        editor->input = 0.001;
        QCOMPARE(editor->lessThanMinInputTip(),
                 std::optional<QString>(QStringLiteral(
                     "The order lots must be larger than or equal to 0.01. Please try again.")));
        // 101 lots breaks the upper limit of 100 and not the lower one, so one tip is empty while
        // the other has text.
        editor->input = 101;
        QVERIFY(!editor->lessThanMinInputTip());
        QCOMPARE(editor->moreThanMaxInputTip(),
                 std::optional<QString>(
                     QStringLiteral("The order lots must be less than or equal to 100. Please try again.")));

        // A maximum of 0 means none.
        s.maxQty = 0;
        editor->updateLotsQtyEditor(s, kLots);
        editor->input = 1'000'000;
        QVERIFY(!editor->inputMoreThanMax());
        // No input is set after the switch to quantity. With no maximum, whatever number the field
        // holds has to pass.
        editor->updateLotsQtyEditor(s, kQuantity);
        QVERIFY(!editor->inputMoreThanMax());

        s.maxQty = 10'000'000;
        editor->updateLotsQtyEditor(s, kQuantity);
        editor->input = 500;
        // Without a unit, 500 means 500 units, below the minimum of 1,000. Left at K it would mean
        // 500,000 and pass.
        editor->unit.clear();
        QCOMPARE(editor->lessThanMinInputTip(),
                 std::optional<QString>(QStringLiteral(
                     "The order quantity must be larger than or equal to 1,000. Please try again.")));
        // 20 M is 20,000,000, twice the maximum. The tip writes the limit as a full number with
        // thousands separators, not in K or M.
        editor->input = 20;
        editor->unit = QStringLiteral("M");
        QCOMPARE(editor->moreThanMaxInputTip(),
                 std::optional<QString>(QStringLiteral(
                     "The order quantity must be less than or equal to 10,000,000. Please try again.")));
    }

    // The minimum quantity is the largest of several floors: the symbol's, the account's, the lots
    // minimum times the lot size, and the step of the quantity decimals. The lots minimum follows
    // from the result, here 5,000 / 100,000 = 0.05.
    void minimumFromAccountAndSteps()
    {
        Symbol s = forex();
        s.minimumLot = 0;
        // The account's minimum quantity above the symbol's.
        auto editor = LotsQtyEditorDataModel::fromSym(s, Context{true, 5'000});
        QCOMPARE(editor->minQty, 5'000.0);
        QCOMPARE(editor->minLots, 0.05);
        // The symbol's lots minimum above the quantity's lifts the quantity.
        s.minimumLot = 0.1;
        // This context has no account minimum, so the earlier 5,000 no longer counts. 0.1 lots x
        // 100,000 = 10,000 exceeds the symbol's 1,000, and a minimum of 0.1 needs one decimal
        // instead of two.
        editor->updateLotsQtyEditor(s, kLots);
        QCOMPARE(editor->minQty, 10'000.0);
        QCOMPARE(editor->decimals, 1);
        // Quantity mode: the lots minimum lifts the quantity minimum.
        editor->updateLotsQtyEditor(s, kQuantity);
        QCOMPARE(editor->minQty, 10'000.0);
        QCOMPARE(editor->minLots, 0.1);
        // The quantity step of qtyDec is a floor of the minimum quantity.
        Symbol crypto;
        crypto.sym = QStringLiteral("BTC/USD");
        crypto.secType = SecurityType::Crypto;
        crypto.lotSize = 1;
        crypto.qtyDec = 2;
        // No minimum is set on this symbol, so two quantity decimals give a step, and thereby a
        // minimum, of 0.01. The selector list depends on the symbol as well: it ends at 1K here,
        // but at 10M for the forex pair.
        editor->updateLotsQtyEditor(crypto, kQuantity);
        QCOMPARE(editor->minQty, 0.01);
        QCOMPARE(editor->decimals, 2);
        QCOMPARE(editor->selectorList.last().first, QStringLiteral("1K"));
    }

    void multiples_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<bool>("multiple");
        // Dividing the doubles directly is unreliable, as neither 1.15 nor 0.05 is exact in
        // binary. Scaled by the two decimals and rounded they become 115 and 5, which divide
        // evenly, while 112 leaves a remainder of 2.
        QTest::addRow("1.15 of 0.05") << 1.15 << true;
        QTest::addRow("1.12 of 0.05") << 1.12 << false;
        QTest::addRow("0.05 itself") << 0.05 << true;
    }

    void multiples()
    {
        QFETCH(double, input);
        QFETCH(bool, multiple);
        Symbol s;
        s.sym = QStringLiteral("US30");
        s.secType = SecurityType::CFD;
        s.lotSize = 1;
        s.minQty = 0.05;
        auto editor = LotsQtyEditorDataModel::fromSym(s, kQuantity);
        QCOMPARE(editor->decimals, 2);
        editor->input = input;
        // With the unit emptied, the input counts as the quantity itself and is compared with the
        // minimum unscaled.
        editor->unit.clear();
        QCOMPARE(editor->inputNotMultipleOf(), !multiple);
        if (multiple) {
            QVERIFY(!editor->inputNotMultipleOfTip());
        } else {
            // The text has 1.12 written into it because one row fails the check. Another failing
            // row would need its expected text in the data table.
            QCOMPARE(
                editor->inputNotMultipleOfTip(),
                std::optional<QString>(QStringLiteral("The entered order quantity (1.12) must be a multiple "
                                                      "of the minimum quantity (0.05). Please try again.")));
        }
    }

    void stepsThatVanishAtTheDecimalsAreNoSteps()
    {
        auto editor = LotsQtyEditorDataModel::fromSym(forex(), kLots);
        QCOMPARE(editor->decimals, 2);
        // 0.001 scaled by 100 rounds to 0: no division by zero, every value passes.
        QVERIFY(editor->isMultipleOf(1.237, 0.001));
        QVERIFY(editor->isMultipleOf(5, 0));
        QVERIFY(editor->isMultipleOf(5, -1));
        // Shows that a real step still refuses: at two decimals, 150 leaves 50 when divided by
        // 100. Zero and negative steps above count as no step and let the value through.
        QVERIFY(!editor->isMultipleOf(1.5, 1));
    }

    // Lot sizes used when the symbol brings none. Within the metals type the base currency
    // decides, so silver, the two oils and gold each need a row of their own.
    void fallbackLotSizes_data()
    {
        QTest::addColumn<SecurityType>("type");
        QTest::addColumn<QString>("base");
        QTest::addColumn<double>("lotSize");
        QTest::addRow("forex") << SecurityType::FOR << "EUR" << 100'000.0;
        QTest::addRow("silver") << SecurityType::Metals << "XAG" << 5'000.0;
        QTest::addRow("WTI") << SecurityType::Metals << "XTI" << 1'000.0;
        QTest::addRow("Brent") << SecurityType::Metals << "XBR" << 1'000.0;
        QTest::addRow("gold") << SecurityType::Metals << "XAU" << 100.0;
        QTest::addRow("index") << SecurityType::CFD << "US30" << 1.0;
    }

    void fallbackLotSizes()
    {
        QFETCH(SecurityType, type);
        QFETCH(QString, base);
        QFETCH(double, lotSize);
        QCOMPARE(LotsQtyEditorDataModel::getLotSizeByAssetType(type, base), lotSize);
        Symbol s;
        s.sym = QStringLiteral("M");
        s.secType = type;
        s.baseCCY = base;
        // A lot size of 0 counts as not given and brings in the fallback. The table is checked
        // twice, by the direct call and through fromSym(), so a fallback that is right but not
        // applied to the editor also fails.
        s.lotSize = 0;
        QCOMPARE(LotsQtyEditorDataModel::fromSym(s, kLots)->lotSize, lotSize);
    }
};

// Runs the tests with a core application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestPlaceOrdersFields)
#include "tst_place_orders_fields.moc"
