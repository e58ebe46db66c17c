// The three pools of the account-management facade on their own: working
// orders with fills and updates, account values and currency conversion,
// positions from net positions and tickets valued at quotes.
#include "ams_test_kit.h"

#include "zendra_ams/zendra_ams.h"

#include <QtTest>

using namespace AmsTestKit;

namespace {

const QString kAcct = QStringLiteral("10001");

using Fills = QList<QPair<double, double>>; // (quantity, price)

// A facade without a client: pools, dictionary and one USD account.
struct Desk
{
    // Declared before ams so that it outlives it: members are destroyed in reverse order, and the
    // constructor hands ams a pointer to this dictionary.
    SymbolDict dict;
    ZendraAMS ams{0};
    AccountInfoPtr account;

    // Attaches the dictionary first, then announces the account. The two null arguments leave the
    // facade without a client, so a test drives it only through its on... methods. Tests read
    // results from account->calculated, which works because the pool updates this same object and
    // not a copy.
    explicit Desk(const QString &currency = QStringLiteral("USD"), double balance = 0)
    {
        ams.attach(&dict, nullptr, nullptr);
        // The qualifier is needed: inside Desk the plain name account finds the member, which
        // hides the helper function of that name.
        account = AmsTestKit::account(kAcct, currency, balance);
        ams.onAccountInfo(account, true);
    }
    PositionPool &positions() { return ams.positionPool(); }
    // Sets the prices on the shared symbol before announcing them. A position can also depend on a
    // symbol other than the quoted one, such as its conversion pair, so the prices stored on the
    // symbols must agree with the announced ones.
    void quote(const SymbolPtr &symbol, double bid, double ask)
    {
        symbol->bid = bid;
        symbol->ask = ask;
        positions().onQuote(symbol, bid, ask);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. Each test body builds its own pool or Desk, once per row, so no state
// passes from one test or row to the next.
class TestAmsPools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderFills_data();
    void orderFills();
    void orderUpdates();
    void orderLookups();

    void accountValues_data();
    void accountValues();
    void marginRatio_data();
    void marginRatio();
    void netQtyByClassInLots();
    void conversionRates_data();
    void conversionRates();

    void positionFromNetPositions_data();
    void positionFromNetPositions();
    void unrealizedPL_data();
    void unrealizedPL();
    void openRefPxTakesFirstRate();
    void conversionSymbolQuoteRevalues();
    void positionFromTickets();
    void droppedTicketsLeaveThePosition_data();
    void droppedTicketsLeaveThePosition();
    void ticketReplyReplacesWhatPositionsCount_data();
    void ticketReplyReplacesWhatPositionsCount();
    void lookupsOfUnknownAccounts();
    void ticketChangeAndRestore();
};

// ---- order pool --------------------------------------------------------------------

void TestAmsPools::orderFills_data()
{
    // The values streamed into a row must follow the order of these columns, and QFETCH finds them
    // again by name and exact type.
    QTest::addColumn<double>("ordQty");
    QTest::addColumn<Fills>("fills"); // (qty, price)
    QTest::addColumn<bool>("stays");
    QTest::addColumn<double>("avgPx");
    QTest::addColumn<double>("filledQty");

    // The average is weighted by quantity: (1 * 1.10 + 1 * 1.20) / 2 = 1.15. The fills add up to
    // the ordered 2, so the order leaves the pool. The last two columns are compared only in rows
    // where the order stays, since a removed order can't be read back.
    QTest::addRow("two fills average and remove")
        << 2.0 << Fills{{1, 1.10}, {1, 1.20}} << false << 1.15 << 2.0;
    QTest::addRow("partial fill stays") << 5.0 << Fills{{2, 1.3}} << true << 1.3 << 2.0;
    // Quantities count in their decimal steps: in plain double arithmetic
    // each of these left a remainder near 0 and the order stayed.
    QTest::addRow("three fills of 0.1 remove an order of 0.3")
        << 0.3 << Fills{{0.1, 1}, {0.1, 1}, {0.1, 1}} << false << 1.0 << 0.3;
    // In doubles 0.7 + 0.7 + 0.7 falls just short of 2.1, while 0.1 + 0.1 + 0.1 in the row above
    // ends just over 0.3, so the two rows miss the target from opposite sides.
    QTest::addRow("three fills of 0.7 remove an order of 2.1")
        << 2.1 << Fills{{0.7, 1}, {0.7, 1}, {0.7, 1}} << false << 1.0 << 2.1;
    // Near 100000 neighbouring doubles lie about 1.5e-11 apart, so the rounding error is far
    // larger than in the small orders, and a tiny fixed tolerance would not cover it.
    QTest::addRow("large order filled in whole units and tenths")
        << 100000.3 << Fills{{100000, 1}, {0.1, 1}, {0.1, 1}, {0.1, 1}} << false << 1.0 << 100000.3;
    // The counterpart of the rows above: 0.3 - 0.2 leaves a real 0.1 open, which must not be
    // rounded away together with the noise.
    QTest::addRow("a tenth left after fills of 0.1 stays")
        << 0.3 << Fills{{0.1, 2}, {0.1, 2}} << true << 2.0 << 0.2;
    // The order has one decimal and its fills have two, so counting in the order's own tenths
    // would lose part of 0.25 and 0.05. Together the fills make 0.25 + 0.05 + 0.1 + 0.1 = 0.5.
    QTest::addRow("hundredths under tenths")
        << 0.5 << Fills{{0.25, 1}, {0.05, 1}, {0.1, 1}, {0.1, 1}} << false << 1.0 << 0.5;
}

void TestAmsPools::orderFills()
{
    QFETCH(double, ordQty);
    // The alias is needed here: QFETCH is a macro, and the comma inside the written-out pair type
    // would split it into two arguments.
    QFETCH(Fills, fills);
    QFETCH(bool, stays);
    QFETCH(double, avgPx);
    QFETCH(double, filledQty);

    OrderPool pool;
    // The order has no symbol; fills have to find it by account and clOrdId alone.
    QVERIFY(pool.onNewOrder(order(kAcct, QStringLiteral("A1"), nullptr, Method::NEW, ExecType::New, ordQty)));
    for (const auto &[qty, price] : fills) {
        Order fill = order(kAcct, QStringLiteral("A1"), nullptr, Method::NA);
        fill.lastQty = qty;
        fill.lastPx = price;
        // True is expected for every fill, including the one that completes the order and removes
        // it.
        QVERIFY(pool.onOrderExecution(fill));
    }
    const std::optional<Order> held = pool.getOrder(kAcct, QStringLiteral("A1"));
    QCOMPARE(held.has_value(), stays);
    if (held) {
        QVERIFY(qFuzzyCompare(held->avgPx, avgPx));
        // Exact: the filled and remaining quantities are decimals of the wire.
        QCOMPARE(held->filledQty, filledQty);
    }
    // A fill for a clOrdId the pool doesn't hold is refused with false and not stored as a new
    // order.
    Order stranger = order(kAcct, QStringLiteral("nobody"), nullptr, Method::NA);
    stranger.lastQty = 1;
    QVERIFY(!pool.onOrderExecution(stranger));
}

void TestAmsPools::orderUpdates()
{
    SymbolDict dict;
    const SymbolPtr eur = addSymbol(dict, QStringLiteral("EUR/USD"), SecurityType::FOR, "EUR", "USD");
    OrderPool pool;
    Order working = order(kAcct, QStringLiteral("A1"), eur, Method::NEW, ExecType::New, 1000);
    working.px = 1.05;
    QVERIFY(pool.onNewOrder(working));

    // The same order pushed again changes nothing.
    Order again = working;
    // Only the method differs from the stored order. That doesn't count as a change, so the push
    // returns false.
    again.method = Method::PUT;
    QVERIFY(!pool.onNewOrder(again));

    // Regression: an update with the same Symbol object used to be dropped,
    // so a modified price never reached the pool.
    Order modified = again;
    modified.px = 1.07;
    modified.ordQty = 2000;
    QVERIFY(pool.onNewOrder(modified));
    QCOMPARE(pool.getOrder(kAcct, QStringLiteral("A1"))->px, 1.07);
    QCOMPARE(pool.getOrder(kAcct, QStringLiteral("A1"))->ordQty, 2000.0);

    // Only new and cancel-replace messages are stored.
    Order cancel = order(kAcct, QStringLiteral("A2"), eur, Method::NEW);
    // The method is still NEW here, so it is the message type that gets the order refused.
    cancel.msgType = OrderMsgType::TypeCancel;
    QVERIFY(!pool.onNewOrder(cancel));

    // Readers get copies.
    std::optional<Order> copy = pool.getOrder(kAcct, QStringLiteral("A1"));
    copy->px = 9;
    QCOMPARE(pool.getOrder(kAcct, QStringLiteral("A1"))->px, 1.07);

    // The order passed in still has the old price 1.05 while the pool holds 1.07, so a
    // cancellation goes by the order's identity and not by its contents. The second call finds
    // nothing left and returns false.
    QVERIFY(pool.onOrderCancellation(working));
    QVERIFY(!pool.onOrderCancellation(working));
}

void TestAmsPools::orderLookups()
{
    // Account 123 starts with 12 and its order lies between the two of account 12. The lookup must
    // therefore compare whole account ids and go on past orders of other accounts.
    OrderPool pool;
    pool.onNewOrder(order(QStringLiteral("12"), QStringLiteral("a"), nullptr, Method::NEW));
    pool.onNewOrder(order(QStringLiteral("698"), QStringLiteral("b"), nullptr, Method::NEW));
    pool.onNewOrder(order(QStringLiteral("123"), QStringLiteral("c"), nullptr, Method::NEW));
    pool.onNewOrder(order(QStringLiteral("12"), QStringLiteral("d"), nullptr, Method::NEW));
    QStringList ids;
    for (const Order &o : pool.getAccountOrders(QStringLiteral("12"))) {
        ids << o.clOrdId;
    }
    QCOMPARE(ids, (QStringList{"a", "d"}));

    // Two orders close the same ticket T7; the lookup is expected to give the one stored first.
    for (const QString &id : {QStringLiteral("close1"), QStringLiteral("close2")}) {
        Order closing = order(kAcct, id, nullptr, Method::NEW);
        closing.tktType = TicketType::toClose;
        closing.tktId = QStringLiteral("T7");
        pool.onNewOrder(closing);
    }
    QCOMPARE(pool.getClosingOrder(kAcct, QStringLiteral("T7"))->clOrdId, QStringLiteral("close1"));
    // Both the ticket and the account have to match: T8 has no closing order, and T7 is being
    // closed in kAcct, not in account 12.
    QVERIFY(!pool.getClosingOrder(kAcct, QStringLiteral("T8")));
    QVERIFY(!pool.getClosingOrder(QStringLiteral("12"), QStringLiteral("T7")));
}

// ---- account pool ------------------------------------------------------------------

void TestAmsPools::accountValues_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("unrealized");
    QTest::addColumn<double>("required");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("equity");
    QTest::addColumn<double>("freeMargin");
    QTest::addColumn<double>("leverage");
    QTest::addColumn<double>("buyingPower");
    QTest::addColumn<double>("marginLevel");

    // Equity is 10000 - 500 = 9500, free margin 9500 - 2000 = 7500, leverage 1 / 0.01 = 100,
    // buying power 7500 * 100 = 750000 and margin level 9500 / 2000 = 4.75.
    QTest::addRow("worked example") << 10000.0 << -500.0 << 2000.0 << 0.01 //
                                    << 9500.0 << 7500.0 << 100.0 << 750000.0 << 4.75;
    // With nothing required the margin level would be a division by zero; it is expected to be 0
    // instead.
    QTest::addRow("no required margin") << 10000.0 << 0.0 << 0.0 << 0.02 //
                                        << 10000.0 << 10000.0 << 50.0 << 500000.0 << 0.0;
    // 1000 - 3000 would be negative, so the free margin stops at 0 and the buying power with it.
    // The margin level is not limited in this way and shows the shortfall as a third.
    QTest::addRow("margin above equity") << 1000.0 << 0.0 << 3000.0 << 0.01 //
                                         << 1000.0 << 0.0 << 100.0 << 0.0 << 1000.0 / 3000.0;
    // A rate of 0 can't be inverted, so the leverage keeps the value it had, here the 0 of a fresh
    // record, and the buying power becomes 900 * 0 = 0.
    QTest::addRow("no margin rate keeps leverage") << 1000.0 << 0.0 << 100.0 << 0.0 //
                                                   << 1000.0 << 900.0 << 0.0 << 0.0 << 10.0;
}

void TestAmsPools::accountValues()
{
    QFETCH(double, balance);
    QFETCH(double, unrealized);
    QFETCH(double, required);
    QFETCH(double, rate);

    AccountPool pool;
    const AccountInfoPtr info = account(kAcct, QStringLiteral("USD"), balance, required, rate);
    // Closed P/L and commission count in totalPL but not in equity. In the worked example totalPL
    // is 20 - 500 - 5 = -485, while equity stays at 9500.
    info->value.clsPL = 20;
    info->value.commission = -5;
    // This is an input although it sits among the calculated values: the pool derives equity from
    // it, so it must be set before onAccount.
    info->calculated.unrealizedPL = unrealized;
    pool.onAccount(info);

    const AcctValueCalculated &c = info->calculated;
    QTEST(c.equity, "equity");
    QTEST(c.freeMargin, "freeMargin");
    QTEST(c.leverage, "leverage");
    QTEST(c.buyingPower, "buyingPower");
    QFETCH(double, marginLevel);
    // qFuzzyCompare is relative and therefore unsuited to values near 0, which one row expects;
    // adding 1 to both sides makes the tolerance an absolute one.
    QVERIFY(qFuzzyCompare(1 + c.marginLevel, 1 + marginLevel));
    QCOMPARE(c.totalPL, 20 + unrealized - 5);
    // Compares pointers: the pool keeps the caller's object, which is why the results could be
    // read through info above.
    QCOMPARE(pool.getAccount(kAcct), info);
}

void TestAmsPools::marginRatio_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("marginRatio");
    // 5000 against a position value of 20000 gives 0.25. In the next row 30000 / 20000 = 1.5 is
    // cut to 1.
    QTest::addRow("quarter") << 5000.0 << 0.25;
    QTest::addRow("capped at one") << 30000.0 << 1.0;
}

void TestAmsPools::marginRatio()
{
    QFETCH(double, balance);
    Desk desk(QStringLiteral("USD"), balance);
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.0, 1.0);
    // A short position worth -20000 at a flat price.
    desk.ams.onNetPosition({netPosition(kAcct, eur, NetPositionType::OpenSell, 20000, 1.0)}, true);
    const AcctValueCalculated &c = desk.account->calculated;
    // A short position has a negative value, yet the ratio below comes out positive, so it is
    // taken from the magnitude.
    QCOMPARE(c.positionValue, -20000.0);
    QTEST(c.marginRatio, "marginRatio");
    QCOMPARE(c.positionValueBySecType.value(QStringLiteral("FOR")), -20000.0);
    // Without the lot display the net quantity is in plain units; the next test switches it to
    // lots.
    QCOMPARE(c.netQtyBySecType.value(QStringLiteral("FOR")), -20000.0);
}

void TestAmsPools::netQtyByClassInLots()
{
    Desk desk;
    // Has to be set before the positions arrive, since the quantities per class are computed as
    // they come in.
    desk.ams.setShowByLot(true);
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.1, 1.1);
    const SymbolPtr gbp = addSymbol(desk.dict, "GBP/USD", SecurityType::FOR, "GBP", "USD", 1.3, 1.3);
    const SymbolPtr gold =
        addSymbol(desk.dict, "XAUUSD", SecurityType::Metals, "XAU", "USD", 2000, 2000, 100);
    desk.ams.onNetPosition({netPosition(kAcct, eur, NetPositionType::OpenBuy, 150000, 1.1)}, true);
    // The reference stays good for the whole test because later pushes update this same account
    // object in place.
    const AcctValueCalculated &c = desk.account->calculated;
    // 150000 units show as 1.5, so a currency lot is 100000 units here.
    QCOMPARE(c.netQtyBySecType.value(QStringLiteral("FOR")), 1.5);
    // With false the push adds to what is held, where a first load passes true. The sale of 50000
    // takes half a lot from the class: 1.5 - 0.5 = 1.0.
    desk.ams.onNetPosition({netPosition(kAcct, gbp, NetPositionType::OpenSell, 50000, 1.3)}, false);
    desk.ams.onNetPosition({netPosition(kAcct, gold, NetPositionType::OpenBuy, 50, 2000)}, false);
    QCOMPARE(c.netQtyBySecType.value(QStringLiteral("FOR")), 1.0);
    // Gold was added with 100 as its last argument, so 50 units make 0.5 lots.
    QCOMPARE(c.netQtyBySecType.value(QStringLiteral("Metals")), 0.5);

    // Another account's position in the same pool counts only for that account.
    desk.ams.onAccountInfo(account(QStringLiteral("10002"), QStringLiteral("USD")), true);
    desk.ams.onNetPosition({netPosition(QStringLiteral("10002"), eur, NetPositionType::OpenBuy, 900000, 1.1)},
                           false);
    // If the 900000 of the other account were counted here, this would read 10.0.
    QCOMPARE(c.netQtyBySecType.value(QStringLiteral("FOR")), 1.0);
    // The value ignores the lot display: 165000 - 65000 + 100000 = 200000.
    QCOMPARE(c.positionValue, 150000 * 1.1 - 50000 * 1.3 + 50 * 2000.0);
}

void TestAmsPools::conversionRates_data()
{
    QTest::addColumn<QString>("pair");
    QTest::addColumn<double>("ask");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("inUsd");

    // The rate is the amount of the currency per dollar, so amounts are divided by it: 15000 / 150
    // = 100.
    QTest::addRow("through USD/JPY") << "USD/JPY" << 150.0 << "JPY" << 15000.0 << 100.0;
    // Here the currency is the base of the pair, so the price has to be inverted: the rate is 1 /
    // 1.08, and dividing 100 by it gives 108.
    QTest::addRow("through EUR/USD") << "EUR/USD" << 1.08 << "EUR" << 100.0 << 108.0;
    QTest::addRow("without separator") << "USDCHF" << 0.9 << "CHF" << 90.0 << 100.0;
    // Regression: an unquoted pair gave the rate 0 and infinite values.
    QTest::addRow("unquoted pair counts as missing") << "USD/JPY" << 0.0 << "JPY" << 500.0 << 500.0;
    QTest::addRow("negative price counts as missing") << "USD/JPY" << -3.0 << "JPY" << 500.0 << 500.0;
    // The pair has a price but doesn't contain SEK, so the rate falls back to 1 and the amount
    // stays as it is.
    QTest::addRow("no pair at all") << "GBP/USD" << 1.3 << "SEK" << 70.0 << 70.0;
}

void TestAmsPools::conversionRates()
{
    QFETCH(QString, pair);
    QFETCH(double, ask);
    QFETCH(QString, currency);
    QFETCH(double, amount);
    QFETCH(double, inUsd);

    Desk desk;
    // Taking three letters from each end gives the two currencies with or without a separator: USD
    // and JPY from USD/JPY, USD and CHF from USDCHF.
    addSymbol(desk.dict, pair, SecurityType::FOR, pair.left(3), pair.right(3), ask, ask);
    const double rate = desk.ams.accountPool().getAssetToCCYRate(currency, QStringLiteral("USD"));
    // Checked first because the next line divides by the rate.
    QVERIFY(rate > 0);
    QVERIFY(qFuzzyCompare(amount / rate, inUsd));

    // This symbol is not in the dictionary and has nothing but a term currency, which together
    // with the account's currency is enough to find the rate.
    auto instrument = std::make_shared<Symbol>();
    instrument->termCCY = currency;
    QCOMPARE(desk.ams.accountPool().getSymToAccountCCYRate(instrument, kAcct), rate);
    // An unknown account has no currency to convert into, so the rate is 1.
    QCOMPARE(desk.ams.accountPool().getSymToAccountCCYRate(instrument, QStringLiteral("unknown")), 1.0);
}

// ---- positions ---------------------------------------------------------------------

void TestAmsPools::positionFromNetPositions_data()
{
    QTest::addColumn<double>("buyQty");
    QTest::addColumn<double>("sellQty");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("signedQty");
    QTest::addColumn<double>("avgPx");

    // Net quantity is 5 - 2 = 3 on the side of the larger leg. The average price is that leg's own
    // 1.10; the smaller leg's 1.20 is not mixed in.
    QTest::addRow("buy larger") << 5.0 << 2.0 << int(OrderSide::buy) << 3.0 << 3.0 << 1.10;
    QTest::addRow("sell larger") << 2.0 << 5.0 << int(OrderSide::sell) << 3.0 << -3.0 << 1.20;
    QTest::addRow("equal sides count as buy") << 2.0 << 2.0 << int(OrderSide::buy) << 0.0 << 0.0 << 1.10;
}

void TestAmsPools::positionFromNetPositions()
{
    QFETCH(double, buyQty);
    QFETCH(double, sellQty);
    QFETCH(int, side);
    Desk desk;
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.15, 1.16);
    // Closed P/L, commission and traded quantity are set on this leg alone, so the position must
    // take them from a closing leg even though its quantity is 0.
    NetPosition closed = netPosition(kAcct, eur, NetPositionType::CloseBuy, 0, 0);
    closed.clsPL = 40;
    closed.commission = -3;
    closed.qtyTraded = 7;
    desk.ams.onNetPosition({netPosition(kAcct, eur, NetPositionType::OpenBuy, buyQty, 1.10),
                            netPosition(kAcct, eur, NetPositionType::OpenSell, sellQty, 1.20), closed},
                           true);
    const PositionPtr p = desk.positions().getPosition(kAcct, QStringLiteral("EUR/USD"));
    QVERIFY(p);
    QCOMPARE(int(p->side), side);
    QTEST(p->qty, "qty");
    QTEST(p->signedQty, "signedQty");
    QTEST(p->avgPx, "avgPx");
    // Holds for equal sides too: the net quantity is 0, but both legs are still open.
    QVERIFY(p->hasOpenQty);
    QCOMPARE(p->closedPL, 40.0);
    QCOMPARE(p->commission, -3.0);
    QCOMPARE(p->qtyTraded, 7.0);
    // Unrealized P/L follows the net quantity, so two equal legs give 0 whatever their prices.
    if (p->signedQty == 0) {
        QCOMPARE(p->unrealizedPL, 0.0);
    }

    // A net position of no known type changes no slot but still recomputes.
    const double before = p->unrealizedPL;
    // Changed on the symbol without a quote, so only the recompute in the next call can bring the
    // new bid into the position.
    eur->bid = 1.5;
    desk.positions().onNetPosition(netPosition(kAcct, eur, NetPositionType::na, 999, 9), false);
    const PositionPtr again = desk.positions().getPosition(kAcct, QStringLiteral("EUR/USD"));
    QTEST(again->qty, "qty");
    // Only a long position is valued at the bid. For 5 against 2 the P/L goes from 3 * 0.05 = 0.15
    // to 3 * 0.40 = 1.20; a short one depends on the unchanged ask, and a flat one stays at 0.
    QVERIFY(again->signedQty <= 0 || again->unrealizedPL != before);
}

void TestAmsPools::unrealizedPL_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("bid");
    QTest::addColumn<double>("ask");
    // (1.1010 - 1.1000) * 100000 = 100, while the ask would give 120. The sell row mirrors this,
    // so using the wrong side of the quote fails in both.
    QTest::addRow("buy at the bid") << int(NetPositionType::OpenBuy) << 1.1010 << 1.1012;
    QTest::addRow("sell at the ask") << int(NetPositionType::OpenSell) << 1.0988 << 1.0990;
}

void TestAmsPools::unrealizedPL()
{
    QFETCH(int, type);
    QFETCH(double, bid);
    QFETCH(double, ask);
    Desk desk(QStringLiteral("USD"), 10000);
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.1, 1.1);
    desk.ams.onNetPosition({netPosition(kAcct, eur, NetPositionType(type), 100000, 1.1000)}, true);
    desk.quote(eur, bid, ask);
    const PositionPtr p = desk.positions().getPosition(kAcct, QStringLiteral("EUR/USD"));
    // Subtracting two close prices and scaling by 100000 enlarges the rounding error, hence a
    // fixed tolerance.
    QVERIFY(qAbs(p->unrealizedPL - 100) < 1e-6);
    QVERIFY(qAbs(desk.account->calculated.unrealizedPL - 100) < 1e-6);
    QVERIFY(qAbs(desk.account->calculated.equity - 10100) < 1e-6);

    // The account's record read anew comes without the open P/L: it takes the
    // held position's at once, and its equity with it, before any new quote.
    auto reread = std::make_shared<AccountInfo>(*desk.account);
    // Clears only the derived values; the balance of 10000 stays, so the equity can be rebuilt as
    // 10000 + 100.
    reread->calculated = AcctValueCalculated();
    desk.ams.onAccountInfo(reread, true);
    // The pool now holds the new object in place of the one in desk.account.
    QCOMPARE(desk.ams.getAccountInfo(kAcct), reread);
    QVERIFY(qAbs(reread->calculated.unrealizedPL - 100) < 1e-6);
    QVERIFY(qAbs(reread->calculated.equity - 10100) < 1e-6);
}

void TestAmsPools::openRefPxTakesFirstRate()
{
    Desk desk;
    const SymbolPtr usdJpy = addSymbol(desk.dict, "USD/JPY", SecurityType::FOR, "USD", "JPY", 150, 150);
    const SymbolPtr eurJpy = addSymbol(desk.dict, "EUR/JPY", SecurityType::FOR, "EUR", "JPY", 160, 160);
    // The last argument is the reference rate of the opening. With 0 the position has none and
    // must take the first one it can get, USD/JPY at 150.
    desk.ams.onNetPosition({netPosition(kAcct, eurJpy, NetPositionType::OpenBuy, 1000, 160, 0)}, true);
    const PositionPtr p = desk.positions().getPosition(kAcct, QStringLiteral("EUR/JPY"));
    QCOMPARE(p->openRefPx, 150.0);
    QCOMPARE(p->convSymbol, usdJpy);
    desk.quote(usdJpy, 100, 100);
    QCOMPARE(p->openRefPx, 150.0);
    // The opening value stays at the first rate, 160000 / 150 = 1066.67; converted at the new 100
    // it would be 1600.
    QVERIFY(qFuzzyCompare(p->openValue, 160 * 1000 / 150.0));
}

void TestAmsPools::conversionSymbolQuoteRevalues()
{
    Desk desk(QStringLiteral("USD"), 1000);
    const SymbolPtr usdJpy = addSymbol(desk.dict, "USD/JPY", SecurityType::FOR, "USD", "JPY", 149.9, 150);
    const SymbolPtr eurJpy = addSymbol(desk.dict, "EUR/JPY", SecurityType::FOR, "EUR", "JPY", 160, 160.1);
    desk.ams.onNetPosition({netPosition(kAcct, eurJpy, NetPositionType::OpenBuy, 100000, 160, 150)}, true);
    desk.quote(eurJpy, 161, 161.1);
    const PositionPtr p = desk.positions().getPosition(kAcct, QStringLiteral("EUR/JPY"));
    // The bid rose from 160 to 161, a gain of 100000 JPY, or 666.67 USD at 150.
    QVERIFY(qAbs(p->unrealizedPL - 100000 / 150.0) < 1e-6);

    // Only the conversion pair moves: the position is revalued at its own prices.
    usdJpy->ask = 100;
    desk.positions().onQuote(usdJpy, usdJpy->bid, usdJpy->ask);
    // The same 100000 JPY divided by the new ask of 100 gives 1000. The pair's bid is still 149.9,
    // so this also shows that the ask is the price used.
    QVERIFY(qAbs(p->unrealizedPL - 1000) < 1e-6);
    QVERIFY(qAbs(desk.account->calculated.equity - 2000) < 1e-6);
}

void TestAmsPools::positionFromTickets()
{
    Desk desk(QStringLiteral("USD"), 5000);
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.2, 1.2002);
    Ticket first = ticket(kAcct, QStringLiteral("T1"), eur, OrderSide::buy, 10000, 1.19);
    // The summary is optional and has to exist before its fields can be set. The second ticket has
    // none, so the position must cope with both kinds.
    first.ticketSummary = TicketSummary{};
    first.ticketSummary->commission = -2;
    first.ticketSummary->swap = -0.5;
    first.clsPL = 3;
    Ticket second = ticket(kAcct, QStringLiteral("T2"), eur, OrderSide::sell, 5000, 1.21);
    desk.ams.onTicket({first, second}, true);

    const PositionPtr p = desk.positions().getPosition(kAcct, QStringLiteral("EUR/USD"));
    QCOMPARE(p->tickets.size(), 2);
    // A new ticket is valued at once.
    QVERIFY(qAbs(desk.positions().getTicket(kAcct, "T1")->pl - 100) < 1e-6);
    desk.quote(eur, 1.21, 1.2102);
    // T1 gains (1.21 - 1.19) * 10000 = 200 at the bid, and T2 loses (1.2102 - 1.21) * 5000 = 1 at
    // the ask. Tickets are valued one by one, not netted first.
    QVERIFY(qAbs(p->unrealizedPL - (200 - 1)) < 1e-6);
    QCOMPARE(p->commission, -2.0);
    QCOMPARE(p->swap, -0.5);
    QCOMPARE(p->closedPL, 3.0);
    // The ticket's commission, swap and closed P/L are not added to the equity, which is the
    // balance and the open P/L only.
    QVERIFY(qAbs(desk.account->calculated.equity - (5000 + 199)) < 1e-6);
}

void TestAmsPools::droppedTicketsLeaveThePosition_data()
{
    // Tickets T1 and T2 of 1,000 and T3 of 2,000 bought at 1.1, the bid at
    // 1.2: each unit is 0.1 in profit. A push drops some and adds others
    // (as a merge or a close does) with no net-position update after it.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<double>("mergedQty"); // 0: no merged ticket
    QTest::addColumn<QStringList>("left");
    QTest::addRow("merge of all tickets") << QStringList{"T1", "T2", "T3"} << 4000.0 << QStringList{"M"};
    // The order of the names matters, as they are compared with the keys of the position's
    // tickets: the survivor T2 comes first and the merged M after it, though M sorts before T.
    QTest::addRow("merge of some tickets") << QStringList{"T1", "T3"} << 3000.0 << QStringList{"T2", "M"};
    QTest::addRow("close of one ticket") << QStringList{"T2"} << 0.0 << QStringList{"T1", "T3"};
    QTest::addRow("close of every ticket") << QStringList{"T1", "T2", "T3"} << 0.0 << QStringList{};
}

void TestAmsPools::droppedTicketsLeaveThePosition()
{
    QFETCH(QStringList, dropped);
    QFETCH(double, mergedQty);
    QFETCH(QStringList, left);
    Desk desk(QStringLiteral("USD"), 5000);
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.2, 1.2002);
    const QHash<QString, double> opened{{"T1", 1000}, {"T2", 1000}, {"T3", 2000}};
    desk.ams.onTicket({ticket(kAcct, "T1", eur, OrderSide::buy, 1000, 1.1),
                       ticket(kAcct, "T2", eur, OrderSide::buy, 1000, 1.1),
                       ticket(kAcct, "T3", eur, OrderSide::buy, 2000, 1.1)},
                      true);
    desk.quote(eur, 1.2, 1.2002);
    const PositionPtr position = desk.positions().getPosition(kAcct, "EUR/USD");
    QVERIFY(qAbs(desk.account->calculated.unrealizedPL - 400) < 1e-6);

    QList<Ticket> push;
    for (const QString &id : dropped) {
        // The method DEL marks a ticket as gone. Tickets the push doesn't mention stay, because
        // the push is sent with false below.
        push.append(ticket(kAcct, id, eur, OrderSide::buy, opened.value(id), 1.1, Method::DEL));
    }
    if (mergedQty > 0) {
        push.append(ticket(kAcct, "M", eur, OrderSide::buy, mergedQty, 1.1));
    }
    desk.ams.onTicket(push, false);

    double heldQty = 0;
    for (const QString &id : left) {
        // The merged ticket is not in opened, so its size comes from the row. Merging T1 and T3
        // leaves 1000 + 3000 = 4000, and closing T2 leaves 3000.
        heldQty += id == QLatin1String("M") ? mergedQty : opened.value(id);
    }
    // Without a quote in between: the position and the account already count
    // only the tickets the server still holds.
    QCOMPARE(desk.positions().getPosition(kAcct, "EUR/USD"), position);
    QCOMPARE(position->tickets.keys(), left);
    QVERIFY2(qAbs(position->unrealizedPL - heldQty * 0.1) < 1e-6,
             qPrintable(QString::number(position->unrealizedPL)));
    // The opening value shrinks with the tickets too: with T2 closed it is 3000 * 1.1 = 3300.
    QVERIFY(qAbs(position->openValue - heldQty * 1.1) < 1e-6);
    QVERIFY(qAbs(desk.account->calculated.unrealizedPL - heldQty * 0.1) < 1e-6);
    QVERIFY(qAbs(desk.account->calculated.equity - (5000 + heldQty * 0.1)) < 1e-6);
    // And so at the next quote.
    desk.quote(eur, 1.3, 1.3002);
    // At a bid of 1.3 each unit earns 1.3 - 1.1 = 0.2; a dropped ticket still being valued would
    // show up here as extra profit.
    QVERIFY(qAbs(desk.account->calculated.unrealizedPL - heldQty * 0.2) < 1e-6);

    // A net-position push rebuilds the position from the same tickets.
    desk.ams.onNetPosition({netPosition(kAcct, eur, NetPositionType::OpenBuy, heldQty, 1.1)}, false);
    // Looked up anew, since the net-position push may have put another object in place of the one
    // held above.
    QCOMPARE(desk.positions().getPosition(kAcct, "EUR/USD")->tickets.keys(), left);
    QVERIFY(qAbs(desk.account->calculated.unrealizedPL - heldQty * 0.2) < 1e-6);
}

void TestAmsPools::ticketReplyReplacesWhatPositionsCount_data()
{
    // EUR/USD T1 and GBP/USD T2 of 1,000 each, both 100 in profit; then a
    // reply of the account's tickets.
    QTest::addColumn<QStringList>("replied");
    QTest::addColumn<double>("unrealized");
    // The reply doesn't mention GBP/USD at all, yet that position must lose its 100 as well;
    // updating only the symbols in the reply would leave it standing.
    QTest::addRow("one symbol's tickets all gone") << QStringList{"T1"} << 100.0;
    // An empty list names neither account nor symbol and must still clear what was counted.
    QTest::addRow("no tickets left") << QStringList{} << 0.0;
    QTest::addRow("both still held") << QStringList{"T1", "T2"} << 200.0;
}

void TestAmsPools::ticketReplyReplacesWhatPositionsCount()
{
    QFETCH(QStringList, replied);
    QFETCH(double, unrealized);
    Desk desk(QStringLiteral("USD"), 5000);
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.2, 1.2002);
    const SymbolPtr gbp = addSymbol(desk.dict, "GBP/USD", SecurityType::FOR, "GBP", "USD", 1.4, 1.4002);
    const QHash<QString, Ticket> all{{"T1", ticket(kAcct, "T1", eur, OrderSide::buy, 1000, 1.1)},
                                     {"T2", ticket(kAcct, "T2", gbp, OrderSide::buy, 1000, 1.3)}};
    desk.ams.onTicket({all.value("T1"), all.value("T2")}, true);
    desk.quote(eur, 1.2, 1.2002);
    desk.quote(gbp, 1.4, 1.4002);
    QVERIFY(qAbs(desk.account->calculated.unrealizedPL - 200) < 1e-6);

    QList<Ticket> reply;
    for (const QString &id : replied) {
        reply.append(all.value(id));
    }
    // With true the list is the account's complete set, so a ticket is dropped by its absence and
    // needs no DEL entry.
    desk.ams.onTicket(reply, true);
    QVERIFY2(qAbs(desk.account->calculated.unrealizedPL - unrealized) < 1e-6,
             qPrintable(QString::number(desk.account->calculated.unrealizedPL)));
    QVERIFY(qAbs(desk.account->calculated.equity - (5000 + unrealized)) < 1e-6);
}

void TestAmsPools::lookupsOfUnknownAccounts()
{
    Desk desk;
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.2, 1.2);
    desk.ams.onNetPosition({netPosition(kAcct, eur, NetPositionType::OpenBuy, 1000, 1.1)}, true);
    // This account was never announced, but its position is kept all the same and counts in the
    // total below.
    desk.ams.onNetPosition({netPosition("10002", eur, NetPositionType::OpenBuy, 1000, 1.1)}, false);
    // The account has a position but no tickets, which gives an empty optional. Without an account
    // the call returns a list, here one with no entries.
    QVERIFY(!desk.positions().getAllTickets(kAcct).has_value());
    QCOMPARE(desk.positions().getAllTickets()->size(), 0);
    // An unknown account doesn't give an empty result here but the positions of all accounts;
    // callers must not read the size as that account's own.
    QCOMPARE(desk.positions().getAllPositions(QStringLiteral("none")).size(), 2);
    QCOMPARE(desk.positions().getAllPositions(kAcct).size(), 1);
    QVERIFY(!desk.positions().getPosition(QStringLiteral("none"), "EUR/USD"));
    QVERIFY(!desk.ams.getAllTickets(QStringLiteral("none")).has_value());
}

void TestAmsPools::ticketChangeAndRestore()
{
    Desk desk;
    const SymbolPtr eur = addSymbol(desk.dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.2, 1.2);
    Ticket held = ticket(kAcct, "T1", eur, OrderSide::buy, 1000, 1.1);
    held.ticketSummary = TicketSummary{};
    // The stop and the limit exist twice, in the summary and on the ticket itself. Both are filled
    // so that the checks below can see either copy change and come back.
    held.ticketSummary->SL = 1.0;
    held.ticketSummary->TP = 1.3;
    held.sl = 1.0;
    held.tp = 1.3;
    desk.ams.onTicket({held}, true);

    // The order carries the change to the ticket: px becomes the stop, px2 the limit. Its quantity
    // has to equal the ticket's 1000 for it to count as such.
    Order change = order(kAcct, "C9", eur, Method::NEW, ExecType::PendingReplace, 1000);
    change.tktId = QStringLiteral("T1");
    change.px = 1.05;
    change.px2 = 1.25;
    QVERIFY(desk.positions().onTicketExecution(change));
    TicketPtr stored = desk.positions().getTicket(kAcct, "T1");
    QCOMPARE(stored->sl, 1.05);
    QCOMPARE(stored->ticketSummary->TP, 1.25);
    // The ticket remembers the order that changed it, and the restore below finds the ticket by
    // this id.
    QCOMPARE(stored->closeOrdId, QStringLiteral("C9"));

    QVERIFY(!desk.positions().onTicketRestore(QStringLiteral("other")));
    QVERIFY(desk.positions().onTicketRestore(QStringLiteral("C9")));
    // Read through the pointer fetched before the restore, so the pool must put the old values
    // back into the same ticket object.
    QCOMPARE(stored->sl, 1.0);
    QCOMPARE(stored->tp, 1.3);
    QCOMPARE(stored->ticketSummary->SL, 1.0);

    // A quantity that differs from the ticket's is no change of this ticket.
    change.ordQty = 500;
    QVERIFY(!desk.positions().onTicketExecution(change));
}

// Provides a main function without a GUI application. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAmsPools)
#include "tst_ams_pools.moc"
