// The texts of trade messages built from execution reports: the event tables,
// the ticket action texts with their stop-loss/take-profit pairs, the side
// words, the one-line history text, and the records the messages page reads.
#include "business/books/execution_report_extend.h"
#include "business/books/message_event_define.h"
#include "business/common/trade_message/dividend_message_model.h"
#include "business/common/trade_message/message_history_value_format.h"
#include "business/common/trade_message/trade_message_model.h"
#include "business/common/trade_message/transact_message_model.h"

#include <QtTest>

#include <functional>
#include <memory>

using ReportSetup = std::function<void(ExecutionReport &)>;
// QTest keeps the cells of a data table as metatypes, so a type used as a column has to be
// declared. The macro has to stand at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(ReportSetup)
Q_DECLARE_METATYPE(TradeEventType)
Q_DECLARE_METATYPE(ExecutionMode)

namespace {

// Each call makes a new symbol. The decimals decide how prices are written, and the lot size turns
// a quantity into lots.
SymbolPtr symbol(const QString &name, int dec, double lotSize)
{
    auto s = std::make_shared<Symbol>();
    s->sym = name;
    s->dec = dec;
    s->lotSize = lotSize;
    return s;
}

// A report of EURUSD (5 decimals) acting on a ticket.
ExecutionReport ticketReport(const QString &code)
{
    // Both a ticket id and an order id are set, so a full id shows which of the two was chosen.
    // The order type is left to the test, since the action text depends on it.
    ExecutionReport r;
    r.sym = QStringLiteral("EURUSD");
    r.symbol = symbol(r.sym, 5, 100'000);
    r.actionType = ActionType::ticket;
    r.execTypeText = code;
    r.execType = execTypeFrom(code);
    r.side = OrderSide::buy;
    r.tktId = QStringLiteral("555");
    r.ordId = QStringLiteral("O7");
    return r;
}

// A threshold report whose old levels were 1.2 / 1.3 (held as the bounds of
// the ticket's threshold order) and whose new ones are `sl` / `tp`.
ReportSetup levelsChange(double sl, double tp)
{
    // The values are captured by copy because the returned function runs long after this call has
    // ended. Both order types are threshold, which marks a change of existing levels and not the
    // first ones of a ticket.
    return [sl, tp](ExecutionReport &r) {
        r.ordType = OrderType::threshold;
        r.origOrdType = OrderType::threshold;
        r.origPx = 1.2;
        r.origPx2 = 1.3;
        r.px = sl;
        r.px2 = tp;
    };
}

} // namespace

// Most checks are tables: a slot ending in _data fills the rows, and the slot of the same name
// runs once for each row. The class has no fields, so a test can't depend on what another one did.
class TestTradeMessageTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberTexts()
    {
        // formatValue() writes exactly the number of decimals it is given, filling up with zeros.
        QCOMPARE(MessageHistoryValueDoubleFormat::formatValue(1234.5, 5), QStringLiteral("1,234.50000"));
        QCOMPARE(MessageHistoryValueDoubleFormat::formatValue(-1234.5, 2), QStringLiteral("-1,234.50"));
        QCOMPARE(MessageHistoryValueDoubleFormat::formatValue(1000, 3), QStringLiteral("1,000.000"));
        // Rounding comes before the grouping: 999.999 becomes 1000.00 and only then gets its
        // comma.
        QCOMPARE(MessageHistoryValueDoubleFormat::formatValue(999.999, 2), QStringLiteral("1,000.00"));
        // A negative value that rounds to zero keeps its minus sign.
        QCOMPARE(MessageHistoryValueDoubleFormat::formatValue(-0.004, 2), QStringLiteral("-0.00"));
        QCOMPARE(MessageHistoryValueDoubleFormat::formatValue(0, 5), QStringLiteral("0.00000"));
        // Three digits after a minus sign get no comma, so the sign must not be counted as a digit
        // when grouping.
        QCOMPARE(MessageHistoryValueDoubleFormat::formatValue(-123, 2), QStringLiteral("-123.00"));
        // For quantities the second argument is an upper limit: trailing zeros are dropped, and
        // the point goes too when nothing follows it.
        QCOMPARE(MessageHistoryValueDoubleFormat::formatQuantity(100000.0, 2), QStringLiteral("100,000"));
        QCOMPARE(MessageHistoryValueDoubleFormat::formatQuantity(1.25, 4), QStringLiteral("1.25"));
        QCOMPARE(MessageHistoryValueDoubleFormat::formatQuantity(1.23456, 2), QStringLiteral("1.23"));
        QCOMPARE(MessageHistoryValueDoubleFormat::formatQuantity(1500.5, 2), QStringLiteral("1,500.5"));
        QCOMPARE(MessageHistoryValueIntFormat::formatValue(-999), QStringLiteral("-999"));
        QCOMPARE(MessageHistoryValueIntFormat::formatValue(12345), QStringLiteral("12,345"));
    }

    void eventWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TradeEventType>("event");
        // The text must be trimmed before it is looked up.
        QTest::addRow("blanks around, any case")
            << QStringLiteral("  Reject Enter ") << TradeEventType::rejectEnter;
        QTest::addRow("Modify SL/TP") << QStringLiteral("Modify SL/TP") << TradeEventType::modify;
        QTest::addRow("X") << QStringLiteral("X") << TradeEventType::x;
        QTest::addRow("All Events") << QStringLiteral("All Events") << TradeEventType::allEvent;
        QTest::addRow("Modify Confirmed")
            << QStringLiteral("Modify Confirmed") << TradeEventType::modifyConfirmed;
        QTest::addRow("empty") << QString() << TradeEventType::na;
        // Words are matched whole: this one shares its beginning with Reject Enter and is still no
        // event.
        QTest::addRow("unknown") << QStringLiteral("Rejected") << TradeEventType::na;
    }

    void eventWords()
    {
        // QFETCH finds a column by the variable's name and needs the very type it was declared
        // with, so the names here and in the data slot must change together.
        QFETCH(QString, text);
        QFETCH(TradeEventType, event);
        QCOMPARE(tradeEventTypeFrom(text), event);
    }

    // The six readings differ only where the codes mean something else for
    // a ticket; the comment decides the marked cells.
    void eventTables()
    {
        namespace D = MessageEventDefine;
        using E = TradeEventType;
        // For an order, code 5 is a replace only if the comment says so. The same code without a
        // comment is read as x.
        QCOMPARE(D::getOrderEventStrByExecType(QStringLiteral("5"), QStringLiteral("Replace")), E::replace);
        QCOMPARE(D::getOrderEventStrByExecType(QStringLiteral("5"), QString()), E::x);
        // The comment also splits code 8: it tells whether the cancel or the new order was
        // refused.
        QCOMPARE(D::getOrderEventStrByExecType(QStringLiteral("8"), QStringLiteral("Reject Cancel")),
                 E::rejectCancel);
        QCOMPARE(D::getOrderEventStrByExecType(QStringLiteral("8"), QStringLiteral("Reject Enter")),
                 E::rejectEnter);
        QCOMPARE(D::getOrderEventStrByExecType(QStringLiteral("RE"), QString()), E::rejectEnter);
        QCOMPARE(D::getOrderEventStrByExecType(QStringLiteral("e"), QString()), E::na);
        // RE is a refused entry in the order table above but no event for a ticket close, so the
        // two tables can't stand in for each other.
        QCOMPARE(D::closeTicketInitialNoSLAndTPEventStrByExecType(QStringLiteral("RE")), E::na);
        // Code 6 has three readings in this test: enter when closing a ticket that has levels,
        // modifyConfirmed when changing them, and modify when setting them to zero.
        QCOMPARE(D::closeTicketInitialExitSLAndTPEventStrByExecType(QStringLiteral("6")), E::enter);
        QCOMPARE(D::modifyTicketInitialExitSLAndTPEventStrByExecType(QStringLiteral("F")), E::na);
        QCOMPARE(D::modifyTicketInitialExitSLAndTPEventStrByExecType(QStringLiteral("6")),
                 E::modifyConfirmed);
        QCOMPARE(D::modifyTicketZeroSettingSLAndTPEventStrByExecType(QStringLiteral("6")), E::modify);
        QCOMPARE(D::modifyTicketZeroSettingSLAndTPEventStrByExecType(QStringLiteral("E")), E::replace);
        // This is the table's reading alone. The ticket actions test has a report with the same
        // code and comment that comes out as enter and not shown, because the report's order types
        // are looked at too.
        QCOMPARE(D::modifyTicketInitialNoSLAndTPEventStrByExecType(QStringLiteral("4"), QStringLiteral("X")),
                 E::modifyConfirmed);
        QCOMPARE(D::modifyTicketInitialNoSLAndTPEventStrByExecType(QStringLiteral("5"), QString()),
                 E::modifyRejected);
        QCOMPARE(D::modifyTicketInitialNoSLAndTPEventStrByExecType(QStringLiteral("J"), QString()),
                 E::allocated);
    }

    void ticketActions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ReportSetup>("setup");
        QTest::addColumn<TradeEventType>("event");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        using E = TradeEventType;

        // The plain literals fit the QString columns because QTest converts them when a row is
        // filled.
        QTest::addRow("close at market without levels")
            << "0" << ReportSetup([](ExecutionReport &r) { r.ordType = OrderType::market; }) << E::enter
            << "at Market" << true;
        // The price 1.2345 is padded to the symbol's five decimals.
        QTest::addRow("limit close entered at its price") << "0" << ReportSetup([](ExecutionReport &r) {
            r.ordType = OrderType::limit;
            r.px = 1.2345;
            r.refEvent = QStringLiteral("Enter");
        }) << E::enter << "at 1.23450 Limit" << true;
        // The same report as the row before except for refEvent. Cancel makes the text ignore the
        // limit price and say at Market.
        QTest::addRow("limit close answering a cancel is at market")
            << "0" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::limit;
                   r.px = 1.2345;
                   r.refEvent = QStringLiteral("Cancel");
               })
            << E::enter << "at Market" << true;
        // With no stop price, the last price 1.15 is preferred to the order's own 1.1.
        QTest::addRow("stop close without a stop price shows the last price")
            << "0" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::stop;
                   r.px = 1.1;
                   r.lastPx = 1.15;
                   r.refEvent = QStringLiteral("replace");
               })
            << E::enter << "at 1.15000 Stop" << true;
        // The last step of that fallback: no stop price and no last price leave px.
        QTest::addRow("stop close without stop or last price shows its price")
            << "0" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::stop;
                   r.px = 1.1;
                   r.refEvent = QStringLiteral("Enter");
               })
            << E::enter << "at 1.10000 Stop" << true;
        // A confirmation shows the new pair alone. The unchanged stop-loss is still written, since
        // the text always gives the levels as a pair.
        QTest::addRow("take-profit change confirmed")
            << "4" << levelsChange(1.2, 1.29) << E::modifyConfirmed << "-> SL: 1.20000 TP: 1.29000" << true;
        // The same change under code 5 is a request still to be confirmed, so the old pair stands
        // before the arrow and the new one after it.
        QTest::addRow("take-profit change entered")
            << "5" << levelsChange(1.2, 1.29) << E::modify
            << "SL: 1.20000 TP: 1.30000 -> SL: 1.20000 TP: 1.29000" << true;
        // A comment on the confirmation turns the pair after the arrow back to the old levels: the
        // take-profit reads 1.3 from origPx2 and not 1.29 from px2.
        QTest::addRow("confirmed with a comment shows the old pair")
            << "4" << ReportSetup([](ExecutionReport &r) {
                   levelsChange(1.2, 1.29)(r);
                   r.comment = QStringLiteral("Modify");
               })
            << E::modifyConfirmed << "-> SL: 1.20000 TP: 1.30000" << true;
        // When the confirmation answers a cancel, the levels are gone. Zeros are shown although px
        // and px2 still hold 1.2 and 1.29.
        QTest::addRow("levels cancelled as answer to a cancel") << "4" << ReportSetup([](ExecutionReport &r) {
            levelsChange(1.2, 1.29)(r);
            r.refEvent = QStringLiteral("Cancel");
        }) << E::modifyConfirmed << "-> SL: 0.00000 TP: 0.00000" << true;
        QTest::addRow("both levels removed")
            << "4" << levelsChange(0, 0) << E::modifyConfirmed << "-> SL: 0.00000 TP: 0.00000" << true;
        // The event and the text are worked out separately: code F gives no event here, yet both
        // pairs are written and the message stays shown.
        QTest::addRow("F on a levels change is no event")
            << "F" << levelsChange(1.2, 1.29) << E::na << "SL: 1.20000 TP: 1.30000 -> SL: 1.20000 TP: 1.29000"
            << true;
        // The original type is market, so the ticket had no levels that could have been removed.
        // This is the one row that expects shown to be false.
        QTest::addRow("levels of a ticket that had none, confirmed X, not kept")
            << "4" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::threshold;
                   r.origOrdType = OrderType::market;
                   r.comment = QStringLiteral("X");
               })
            << E::enter << "at Market" << false;
        // The original order was a limit and not a threshold, so there is no old pair to put
        // before the arrow.
        QTest::addRow("first levels of a ticket") << "0" << ReportSetup([](ExecutionReport &r) {
            r.ordType = OrderType::threshold;
            r.origOrdType = OrderType::limit;
            r.px = 1.05;
            r.px2 = 1.35;
        }) << E::enter << "-> SL: 1.05000 TP: 1.35000"
                                                  << true;
        // One level is enough to bring the pair into the text, and the missing take-profit is
        // written as zero. The price is the last price of the fill.
        QTest::addRow("filled close of an order with an old stop-loss")
            << "2" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::market;
                   r.refMsgType = QStringLiteral("order");
                   r.origSl = 1.1;
                   r.lastPx = 1.0866;
               })
            << E::filled << "at 1.08660 SL: 1.10000 TP: 0.00000" << true;
        // Fills show at least two decimals, so a symbol with none doesn't cut the price to a whole
        // number. There is no last price either, so px is used.
        QTest::addRow("fill on a symbol with no decimals shows two")
            << "2" << ReportSetup([](ExecutionReport &r) {
                   r.symbol = symbol(QStringLiteral("US30"), 0, 1);
                   r.ordType = OrderType::market;
                   r.px = 12345;
               })
            << E::filled << "at 12,345.00" << true;
        // Without a symbol the decimals fall back to two, which rounds 1.08665 to 1.09.
        QTest::addRow("fill without a symbol shows two decimals")
            << "1" << ReportSetup([](ExecutionReport &r) {
                   r.symbol = nullptr;
                   r.ordType = OrderType::market;
                   r.lastPx = 1.08665;
               })
            << E::filled << "at 1.09" << true;
        // The refused levels are read from origSl and origTp, since this report sets neither px
        // nor px2.
        QTest::addRow("refused first levels of a threshold order")
            << "8" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::threshold;
                   r.comment = QStringLiteral("Reject Enter");
                   r.refEvent = QStringLiteral("Enter");
                   r.origSl = 1.1;
                   r.origTp = 1.3;
               })
            << E::modifyRejected << "-> SL: 1.10000 TP: 1.30000" << true;
        // For a refused replace the text describes the replacement. The order itself is a limit,
        // but the type comes from replaceOrderRef, which says market.
        QTest::addRow("refused close replaced by a market order")
            << "8" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::limit;
                   r.comment = QStringLiteral("Reject Cancel");
                   r.refEvent = QStringLiteral("Replace");
                   r.replaceOrderRef = ExecReportOrder{.ordType = OrderType::market};
               })
            << E::rejectEnter << "at Market" << true;
        // The old pair comes from the orig fields and the wanted one from px and px2 of
        // replaceOrderRef. The report's own px and px2 equal the old levels, so using them would
        // hide the change.
        QTest::addRow("refused levels change") << "8" << ReportSetup([](ExecutionReport &r) {
            levelsChange(1.2, 1.3)(r);
            r.comment = QStringLiteral("Reject Cancel");
            r.refEvent = QStringLiteral("Replace");
            r.replaceOrderRef = ExecReportOrder{.px = 1.25, .px2 = 1.35, .ordType = OrderType::threshold};
        }) << E::modifyRejected << "SL: 1.20000 TP: 1.30000 -> SL: 1.25000 TP: 1.35000"
                                               << true;
        // The reverse of the market case above: here both the price and the word Limit can only
        // come from the replacement.
        QTest::addRow("refused close replaced by a limit order")
            << "8" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::market;
                   r.comment = QStringLiteral("Reject Cancel");
                   r.refEvent = QStringLiteral("Replace");
                   r.replaceOrderRef = ExecReportOrder{.px = 1.07, .ordType = OrderType::limit};
               })
            << E::rejectEnter << "at 1.07000 Limit" << true;
        QTest::addRow("refused market close") << "8" << ReportSetup([](ExecutionReport &r) {
            r.ordType = OrderType::market;
            r.comment = QStringLiteral("Reject Enter");
            r.refEvent = QStringLiteral("Enter");
        }) << E::rejectEnter << "at Market" << true;
        // Neither comment nor refEvent is set, so the report doesn't say which levels were
        // refused. Zeros follow the arrow even though px and px2 hold 1.25 and 1.35.
        QTest::addRow("any other refusal zeroes the levels")
            << "8" << levelsChange(1.25, 1.35) << E::modifyRejected
            << "SL: 1.20000 TP: 1.30000 -> SL: 0.00000 TP: 0.00000" << true;
    }

    void ticketActions()
    {
        QFETCH(QString, code);
        QFETCH(ReportSetup, setup);
        QFETCH(TradeEventType, event);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        ExecutionReport r = ticketReport(code);
        // The row's setup runs last, so it can override anything ticketReport() has filled in, the
        // symbol included.
        setup(r);
        const TradeInfoTuple tuple = ExecutionReportExtend::tradeInfoTuple(r);
        QCOMPARE(tuple.event, event);
        QCOMPARE(tuple.actionText, text);
        QCOMPARE(tuple.shown, shown);
        // The text can also be had without the tuple, and both ways must give the same words.
        QCOMPARE(ExecutionReportExtend::ticketActionMessage(r), text);
    }

    void orderReportsHaveNoActionText()
    {
        // The report still has a ticket id. The action type alone decides that no ticket text is
        // made, while the event is read from the order table.
        ExecutionReport r = ticketReport(QStringLiteral("5"));
        r.actionType = ActionType::order;
        r.comment = QStringLiteral("Replace");
        const TradeInfoTuple tuple = ExecutionReportExtend::tradeInfoTuple(r);
        QCOMPARE(tuple.event, TradeEventType::replace);
        QVERIFY(tuple.actionText.isEmpty());
        QVERIFY(tuple.shown);
    }

    void sideWords_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ReportSetup>("setup");
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<QString>("side");
        // Leaves the report as sideWords() prepares it: a market order on the buy side.
        const ReportSetup none = [](ExecutionReport &) {
        };
        const ReportSetup sell = [](ExecutionReport &r) {
            r.side = OrderSide::sell;
        };
        // The action type is switched to order as well, so these rows are about threshold orders
        // and not about a change of a ticket's levels.
        const ReportSetup threshold = [](ExecutionReport &r) {
            r.actionType = ActionType::order;
            r.ordType = OrderType::threshold;
        };
        // Fills use the past form of the word, for code 1 as well as for code 2.
        QTest::addRow("fill buy") << "2" << none << ExecutionMode::ticket << "Bought";
        QTest::addRow("fill sell") << "1" << sell << ExecutionMode::ticket << "Sold";
        // The report says buy and the word is Sell. The next row has the same report in position
        // mode, where the side is not turned round.
        QTest::addRow("threshold in ticket mode is the other side")
            << "0" << threshold << ExecutionMode::ticket << "Sell";
        QTest::addRow("threshold in position mode keeps its side")
            << "0" << threshold << ExecutionMode::position << "Buy";
        QTest::addRow("allocation") << "J" << sell << ExecutionMode::ticket << "Sold";
        // Only a buy gives the buying word, so a report without a side falls to the selling one.
        QTest::addRow("no side counts as sell")
            << "0" << ReportSetup([](ExecutionReport &r) { r.side = OrderSide::na; }) << ExecutionMode::ticket
            << "Sell";
        // The report itself is a buy, so Sell can only have been read from replaceOrderRef.
        QTest::addRow("refused close replaced at market names the replacement's side")
            << "8" << ReportSetup([](ExecutionReport &r) {
                   r.comment = QStringLiteral("Reject Cancel");
                   r.refEvent = QStringLiteral("Replace");
                   r.replaceOrderRef = ExecReportOrder{.side = OrderSide::sell, .ordType = OrderType::market};
               })
            << ExecutionMode::ticket << "Sell";
    }

    void sideWords()
    {
        QFETCH(QString, code);
        QFETCH(ReportSetup, setup);
        QFETCH(ExecutionMode, mode);
        QFETCH(QString, side);
        ExecutionReport r = ticketReport(code);
        // Set before the row's setup, which may replace the market type, as the threshold rows do.
        r.ordType = OrderType::market;
        setup(r);
        QCOMPARE(ExecutionReportExtend::sideStr(r, mode), side);
    }

    void historyLines_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ReportSetup>("setup");
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<QString>("fullId");
        QTest::addColumn<QString>("line");
        // Shared start of several rows. Those rows capture it by copy, because their setups run
        // after this slot has returned and its locals are gone.
        const ReportSetup limitOrder = [](ExecutionReport &r) {
            r.actionType = ActionType::order;
            r.ordType = OrderType::limit;
            r.px = 1.085;
            r.tif = TimeInForce::GTC;
        };
        // The line is put together in order: symbol, price and type, destination, time in force.
        // DUZO stands as the destination when execDst is empty.
        QTest::addRow("limit order entered") << "0" << limitOrder << ExecutionMode::ticket << "Order#O7"
                                             << "EURUSD at 1.08500 Limit on DUZO GTC";
        // A single level adds both SL and TP, with zero for the one not set. A filled execDst
        // takes the place of DUZO.
        QTest::addRow("with levels and a destination")
            << "0" << ReportSetup([limitOrder](ExecutionReport &r) {
                   limitOrder(r);
                   r.sl = 1.08;
                   r.execDst = QStringLiteral("LP1");
               })
            << ExecutionMode::ticket << "Order#O7"
            << "EURUSD at 1.08500 Limit SL: 1.08000 TP: 0.00000 on LP1 GTC";
        // A fill in ticket mode is named by its ticket. Its line shows the last price 1.0849 and
        // not the limit 1.085, leaves out the type and the time in force, and ends with mmid.
        QTest::addRow("fill of an order is a ticket outside position mode")
            << "2" << ReportSetup([limitOrder](ExecutionReport &r) {
                   limitOrder(r);
                   r.lastPx = 1.0849;
                   r.mmid = QStringLiteral("MM1");
               })
            << ExecutionMode::ticket << "Ticket#555"
            << "EURUSD at 1.08490 on DUZO MM1";
        // The ticket id is set here too, but position mode keeps the order's id. With no last
        // price the line falls back to px.
        QTest::addRow("fill in position mode stays an order")
            << "2" << limitOrder << ExecutionMode::position << "Order#O7"
            << "EURUSD at 1.08500 on DUZO";
        // The client order id stands in when the order id is empty, so the message still has a
        // number to be known by.
        QTest::addRow("no order id names the client order id")
            << "0" << ReportSetup([limitOrder](ExecutionReport &r) {
                   limitOrder(r);
                   r.ordId.clear();
                   r.clOrdId = QStringLiteral("C1");
               })
            << ExecutionMode::position << "Order#C1"
            << "EURUSD at 1.08500 Limit on DUZO GTC";
        // tif is not set, so the line ends in the original order's time in force. The price is
        // stopPx.
        QTest::addRow("stop order at its stop price, time in force of the original")
            << "0" << ReportSetup([](ExecutionReport &r) {
                   r.actionType = ActionType::order;
                   r.ordType = OrderType::stop;
                   r.stopPx = 1.09;
                   r.origTif = TimeInForce::IOC;
               })
            << ExecutionMode::ticket << "Order#O7"
            << "EURUSD at 1.09000 Stop on DUZO IOC";
        // The two bounds stand on either side of the type word, px first and px2 after it.
        QTest::addRow("threshold in position mode shows both bounds")
            << "0" << ReportSetup([](ExecutionReport &r) {
                   r.actionType = ActionType::order;
                   r.ordType = OrderType::threshold;
                   r.px = 1.1;
                   r.px2 = 1.05;
               })
            << ExecutionMode::position << "Order#O7"
            << "EURUSD at 1.10000 Threshold 1.05000 on DUZO";
        // With both bounds unset the type word is left out along with the price, so no zeros
        // appear.
        QTest::addRow("threshold in position mode without bounds has no price")
            << "0" << ReportSetup([](ExecutionReport &r) {
                   r.actionType = ActionType::order;
                   r.ordType = OrderType::threshold;
               })
            << ExecutionMode::position << "Order#O7"
            << "EURUSD on DUZO";
        // Both error texts are set and the hint wins. The last row of this table has only the
        // description and shows that.
        QTest::addRow("refused order ends in the error hint") << "8" << ReportSetup([](ExecutionReport &r) {
            r.actionType = ActionType::order;
            r.ordType = OrderType::market;
            r.comment = QStringLiteral("Reject Enter");
            r.errInfo.hint = QStringLiteral("Not enough margin");
            r.errInfo.desc = QStringLiteral("Rejected");
        }) << ExecutionMode::ticket << "Order#O7"
                                                              << "EURUSD at Market on DUZO Not enough margin";
        QTest::addRow("ticket close")
            << "0" << ReportSetup([](ExecutionReport &r) { r.ordType = OrderType::market; })
            << ExecutionMode::ticket << "Ticket#555"
            << "EURUSD at Market on DUZO";
        // GTC on the report and IOC on the replacement show which one is used: a refused replace
        // describes the order that was wanted.
        QTest::addRow("refused replacement takes its time in force")
            << "8" << ReportSetup([](ExecutionReport &r) {
                   r.ordType = OrderType::market;
                   r.tif = TimeInForce::GTC;
                   r.comment = QStringLiteral("Reject Cancel");
                   r.refEvent = QStringLiteral("Replace");
                   r.replaceOrderRef = ExecReportOrder{.tif = TimeInForce::IOC, .ordType = OrderType::market};
                   r.errInfo.desc = QStringLiteral("Market closed");
               })
            << ExecutionMode::ticket << "Ticket#555"
            << "EURUSD at Market on DUZO IOC Market closed";
    }

    void historyLines()
    {
        QFETCH(QString, code);
        QFETCH(ReportSetup, setup);
        QFETCH(ExecutionMode, mode);
        QFETCH(QString, fullId);
        QFETCH(QString, line);
        ExecutionReport r = ticketReport(code);
        setup(r);
        // The id and the line are both worked out for a given mode, so they are checked with the
        // same one. A fill gets a different id in each.
        QCOMPARE(ExecutionReportExtend::fullId(r, mode), fullId);
        QCOMPARE(ExecutionReportExtend::lastMsg(r, mode), line);
    }

    // What the messages page shows of a trade message: side word, lots,
    // quantity and the line.
    void tradeMessageLines()
    {
        TradeMessageModel m;
        m.sideStr = QStringLiteral("Buy");
        m.symbol = symbol(QStringLiteral("EURUSD"), 5, 100'000);
        m.lastMsg = QStringLiteral("EURUSD at Market on DUZO");
        // 150,000 over a lot size of 100,000 is 1.5 lots. The flag passed to message() decides
        // only whether the lots stand before the quantity.
        m.tradeQuantity = 150'000;
        QCOMPARE(m.message(true), QStringLiteral("Buy 1.5 lots 150,000 EURUSD at Market on DUZO"));
        QCOMPARE(m.message(false), QStringLiteral("Buy 150,000 EURUSD at Market on DUZO"));
        // The plural is used above one lot only: exactly 1 and the 0.5 below both read lot.
        m.tradeQuantity = 100'000;
        QCOMPARE(m.message(true), QStringLiteral("Buy 1 lot 100,000 EURUSD at Market on DUZO"));
        m.tradeQuantity = 50'000;
        QCOMPARE(m.message(true), QStringLiteral("Buy 0.5 lot 50,000 EURUSD at Market on DUZO"));
        // The quantity keeps all four of its decimals here. In lots it is 0.012345678, which the
        // check below expects rounded to five decimals as 0.01235.
        m.tradeQuantity = 1234.5678;
        QCOMPARE(m.message(false), QStringLiteral("Buy 1,234.5678 EURUSD at Market on DUZO"));

        m.event = TradeEventType::rejectCancel;
        QCOMPARE(m.message(true), QStringLiteral("Buy 0.01235 lot 1,234.5678 EURUSD at Market on DUZO"));
        // A refused cancel can concern an order that isn't known, and then there is no symbol to
        // build a line from. The fixed text stands in until errorMsg is set, which then replaces
        // it whole.
        m.symbol = nullptr;
        QCOMPARE(m.message(true), QStringLiteral("Order Not Found"));
        m.errorMsg = QStringLiteral("Too late to cancel");
        QCOMPARE(m.message(true), QStringLiteral("Too late to cancel"));
    }

    void tradeMessageActions()
    {
        TradeMessageModel m;
        m.orderType = OrderType::market;
        m.action = ActionType::ticket;
        // The tag stays the same for the next checks while the action type changes, so the
        // differing results come from the action type and the mode.
        m.tag = OrderTagType::vz7;
        QCOMPARE(m.actionType(ExecutionMode::ticket), TicketActionType::close);
        // Position mode gives no ticket action for the same message.
        QCOMPARE(m.actionType(ExecutionMode::position), TicketActionType::na);
        m.action = ActionType::order;
        QCOMPARE(m.actionType(ExecutionMode::ticket), TicketActionType::open);
        m.action = ActionType::neutral;
        QCOMPARE(m.actionType(ExecutionMode::ticket), TicketActionType::aggregation);
        m.action = ActionType::ticket;
        // On a ticket, the liquidation tag changes the result from close to liquidation.
        m.tag = OrderTagType::liquidation;
        QCOMPARE(m.actionType(ExecutionMode::ticket), TicketActionType::liquidation);
        QCOMPARE(ticketActionText(TicketActionType::liquidation), QStringLiteral("Liquidation"));

        // A working limit order has no action, unless it changes a ticket's levels.
        m.orderType = OrderType::limit;
        QCOMPARE(m.actionType(ExecutionMode::ticket), TicketActionType::na);
        // The type is still limit. The event and a line that shows a pair of levels are enough to
        // bring the action back, so the wording of lastMsg matters to this result.
        m.event = TradeEventType::enter;
        m.lastMsg = QStringLiteral("EURUSD -> SL: 1.10000 TP: 1.30000 on DUZO");
        QCOMPARE(m.actionType(ExecutionMode::ticket), TicketActionType::liquidation);
        // A filled limit order has acted, so the action is given even with the line empty.
        m.event = TradeEventType::filled;
        m.lastMsg.clear();
        QCOMPARE(m.actionType(ExecutionMode::ticket), TicketActionType::liquidation);
    }

    void dividendAndTransactMessages()
    {
        DividendMessageModel d;
        d.dividendType = QStringLiteral("Cash");
        d.amount = QStringLiteral("12.5");
        d.ccy = QStringLiteral("USD");
        d.exchangeRate = QStringLiteral("1");
        d.amount2 = QStringLiteral("12.5");
        d.ccy2 = QStringLiteral("USD");
        d.symbolNameText = QStringLiteral("AAPL");
        d.side = QStringLiteral("Buy");
        // The quantity is text. The lot size of 100 set on the symbol below turns 250 into the 2.5
        // of the lots reading.
        d.qty = QStringLiteral("250");
        d.amountPerUnit = QStringLiteral("0.05");
        d.timeText = QStringLiteral("2024/03/01 10:00:00");
        d.ticketNumber = QStringLiteral("901");
        d.symbol = symbol(QStringLiteral("AAPL"), 2, 100);
        QCOMPARE(d.message(false), QStringLiteral("Cash 12.5 USD 1 12.5 USD [AAPL Buy 250 0.05 USD]"));
        QCOMPARE(d.message(true), QStringLiteral("Cash 12.5 USD 1 12.5 USD [AAPL Buy 2.5 0.05 USD]"));
        QCOMPARE(d.time(), QStringLiteral("2024.03.01 10:00:00"));
        QCOMPARE(d.fullId(), QStringLiteral("Ticket#901"));
        QCOMPARE(d.tradeQty(), std::optional<double>(250));
        QCOMPARE(d.tradeEventType(), TradeEventType::dividend);

        // A quantity that is no number gives no tradeQty(). The plain line repeats the text as it
        // came, while the lots line needs a number and shows 0.
        d.qty = QStringLiteral("n/a");
        QCOMPARE(d.tradeQty(), std::nullopt);
        QCOMPARE(d.message(false), QStringLiteral("Cash 12.5 USD 1 12.5 USD [AAPL Buy n/a 0.05 USD]"));
        QCOMPARE(d.message(true), QStringLiteral("Cash 12.5 USD 1 12.5 USD [AAPL Buy 0 0.05 USD]"));

        // The arguments are the text, the time and the title, all of them ready for display.
        const TransactMessageModel t(QStringLiteral("USD 1,234.50"), QStringLiteral("2024.03.01 10:00:00"),
                                     QStringLiteral("Deposit"));
        QCOMPARE(t.tradeEventType(), TradeEventType::deposit);
        QCOMPARE(t.type(), TradeMsgType::transact);
        // The title alone decides the event: with the text and the time empty it is still a
        // withdrawal.
        QCOMPARE(TransactMessageModel(QString(), QString(), QStringLiteral("Withdrawal")).tradeEventType(),
                 TradeEventType::withdrawal);
    }
};

// A QCoreApplication is enough, since these tests only compare values and texts and open no
// window.
QTEST_GUILESS_MAIN(TestTradeMessageTexts)
#include "tst_trade_message_texts.moc"
