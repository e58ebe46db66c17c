/*
 * Checks how trading records are read from native and MT JSON and written back as request text:
 * orders, tickets, net positions, execution reports, rejects, history requests, events and chart
 * data. Two symbol dictionaries and a hand-set clock are prepared once before the first test, and
 * the test slots then share them. A typical test parses inline JSON or a fixture, hands the object
 * to a reader and compares single fields; the writing tests compare exact bytes, so member order
 * and number format count too. Malformed input is mostly expected to end in a WireFormatError,
 * while chosen gaps must yield a fallback value instead.
 */
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/event.h"
#include "zendra_mds/business/execution_all_data.h"
#include "zendra_mds/business/korrin_ord_rej_info.h"
#include "zendra_mds/business/mt_trade_record.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/req_confirm_info.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/business/trade_history_request.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"

#include "core/utils/app_clock.h"

#include "mds_fixtures.h"

#include <QTest>

#include <cmath>

namespace {

// Splits a flat JSON object text into its members for a member-by-member comparison.
QStringList members(const QByteArray &json)
{
    // The result holds one "key=value" entry per member, in the order the document hands them out,
    // so a comparison of lists also checks the member order. Values are compared after unescaping:
    // an escaped quote in the JSON shows up as a plain quote in the entry.
    QStringList result;
    JsonDocument doc(json);
    doc.object().forEachMember([&result](std::string_view key, JsonValue value) {
        // A string_view is not zero-terminated, so the key's length has to be passed along with
        // its pointer.
        result.append(QString::fromUtf8(key.data(), qsizetype(key.size())) + QLatin1Char('=') +
                      value.textForm());
    });
    return result;
}

} // namespace

// Qt Test runs the private slots as separate tests, with initTestCase() before the first and
// cleanupTestCase() after the last. The tests build their own records and share only the three
// fixture members below, so they do not depend on each other's order, but each may rely on
// initTestCase() having run.
class TstTradingRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void orderWireDefault();
    void orderWireMemberByMember();
    void orderWireRefusesNonFinite();
    void orderNativeParse();
    // Qt Test pairs a slot with its "_data" slot by name alone. The data slot runs first, then the
    // test runs once per row, so renaming one of the two means renaming the other.
    void orderNativeFailures_data();
    void orderNativeFailures();
    void orderMT();
    void orderCloneIsIndependent();

    void ticketsNative();
    void ticketsMT();
    void mtVolumeUnits();
    void ticketValuation();
    void ticketValuationWithoutRate();
    void ticketCloneSharesNothing();
    void netPositions();

    void executionBundle();
    void executionReportRules();
    void executionReportFailures_data();
    void executionReportFailures();
    void tradeAndConfirmation();
    void rejects();

    void tradeHistoryRequestText();
    void tradeHistoryRequestEcho();
    void mtTradeRecords();
    void events();

    void chartRequestTexts_data();
    void chartRequestTexts();
    void chartRequestEcho();
    void chartBarsAndEndMark();

private:
    // 1'700'000'000'000 ms is 2023-11-14 22:13:20 UTC. In the test time zone that reads 2023-11-15
    // 07:13:20, the "txTime" that orderWireDefault() expects, so a new start value changes that
    // expected text too.
    ManualClock m_clock{1'700'000'000'000};
    // Native and MT symbols stay in separate dictionaries because the two sides name and size them
    // differently: the native tests look up "EUR/USD", the MT tests "EURUSD".
    SymbolDict m_native;
    SymbolDict m_mt;
};

// Sets up what the tests share. The fixed time zone matters as much as the clock: several tests
// compare with Qt::LocalTime values, and one expects a local time as literal text, which would
// differ from machine to machine otherwise.
void TstTradingRecords::initTestCase()
{
    MdsFixtures::useTestTimeZone();
    // Only the address is handed over, so m_clock must outlive its installation; cleanupTestCase()
    // takes it back.
    AppClock::install(&m_clock);
    // XAUUSD is listed twice on purpose, under two security types and with two contract sizes, so
    // a lookup by name alone is ambiguous and the tests must name the type as well. AAPL has no
    // "contractSz", and its security type is the one written as "Unknown" in
    // orderWireMemberByMember().
    JsonDocument native(R"({"CfgSymAry":[
        {"sym":"EUR/USD","secType":3,"contractSz":"100000"},
        {"sym":"XAUUSD","secType":5,"contractSz":"100"},
        {"sym":"XAUUSD","secType":7,"contractSz":"10"},
        {"sym":"AAPL","secType":2}]})");
    MdsFixtures::loadNativeSymbols(native.object(), m_native);
    JsonDocument mt(MdsFixtures::read("symbol_list_mt.json"));
    MdsFixtures::loadMtSymbols(mt.object(), m_mt, 4);
}

// Withdraws the clock's address while the test object, and with it m_clock, still exists.
void TstTradingRecords::cleanupTestCase()
{
    AppClock::install(nullptr);
}

// Pins the complete text of an untouched order byte by byte, which fixes the member order and the
// defaults. Without a symbol "secType" is the text "null", whole amounts keep one decimal as in
// "0.0", and the time comes from the test clock.
void TstTradingRecords::orderWireDefault()
{
    const JsonText text = Order().toString();
    QVERIFY(text.ok());
    QCOMPARE(
        text.text,
        QByteArray(
            R"({"user":"","acct":"","orgUser":"","orgClOrdId":"","clOrdId":"","sym":"","secType":"null",)"
            R"("side":"0","cumQty":"0.0","orgOrdTag":"","qty":"0.0","px":"0.0","type":"","tif":"0",)"
            R"("sl":"0.0","tp":"0.0","execDst":"","minQty":"0.0","stopPx":"0.0","qtyRsrv":"0.0",)"
            R"("maxShow":"0.0","execBrk":"","execInst":"G","px2":"0.0","txTime":"20231115-07:13:20.000",)"
            R"("handInst":"1","handlInst":"1","prnAgc":"false","slpg":"0.0","tktType":"-1","tktNo":"",)"
            R"("refTktNo":""})"));
}

// Gives the fields values that differ from the defaults, so that a member fed from the wrong field
// or left out becomes visible. The comparison goes through members() and therefore sees unescaped
// values.
void TstTradingRecords::orderWireMemberByMember()
{
    Order order;
    order.ordUser = QStringLiteral("trader \"one\"");
    order.acct = QStringLiteral("70012");
    order.origOrdUser = QStringLiteral("u0");
    order.origClOrdId = QStringLiteral("A1");
    // A null QString is written as an empty string, the same as an empty one, and not as JSON
    // null.
    order.clOrdId = QString();
    // The symbol set on the next line wins over this text: the expected list has "sym=XAUUSD".
    order.sym = QStringLiteral("ignored");
    // The full name "Metals.XAUUSD" picks one of the two XAUUSD entries; the bare name would not
    // tell them apart.
    order.symbol = m_native.findSymByFullName(QStringLiteral("Metals.XAUUSD"));
    order.side = OrderSide::sell;
    order.cumQty = 2000;
    order.orgTag = QStringLiteral("T");
    order.ordQty = 7000;
    order.px = 2011.25;
    order.ordType = OrderType::threshold;
    order.tif = TimeInForce::IOC;
    order.sl = 2020.5;
    order.tp = 1999.75;
    order.execDst = QStringLiteral("DUZO");
    order.execInst = ExecInst::Netting;
    order.px2 = 2011.3;
    // The time is written with its own clock fields and is not converted: this UTC value appears
    // as 07:08:09.004, although the default order's time is written in local time.
    order.txTime = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 4), Qt::UTC);
    order.handInst = HandInst::manual;
    order.prnAgc = true;
    order.slpg = 0.5;
    order.tktType = TicketType::toClose;
    order.tktId = QStringLiteral("T9");
    order.refTktId = QStringLiteral("T9");
    const JsonText text = order.toString();
    QVERIFY(text.ok());
    // The extra parentheses around the list are needed because QCOMPARE is a macro: braces do not
    // keep the preprocessor from splitting at the commas inside them. Note that handInst is
    // written twice, as "handInst" and as "handlInst", with the same code.
    QCOMPARE(members(text.text), (QStringList{"user=trader \"one\"",
                                              "acct=70012",
                                              "orgUser=u0",
                                              "orgClOrdId=A1",
                                              "clOrdId=",
                                              "sym=XAUUSD",
                                              "secType=FOR",
                                              "side=2",
                                              "cumQty=2000.0",
                                              "orgOrdTag=T",
                                              "qty=7000.0",
                                              "px=2011.25",
                                              "type=U",
                                              "tif=3",
                                              "sl=2020.5",
                                              "tp=1999.75",
                                              "execDst=DUZO",
                                              "minQty=0.0",
                                              "stopPx=0.0",
                                              "qtyRsrv=0.0",
                                              "maxShow=0.0",
                                              "execBrk=",
                                              "execInst=v",
                                              "px2=2011.3",
                                              "txTime=20240305-07:08:09.004",
                                              "handInst=3",
                                              "handlInst=3",
                                              "prnAgc=true",
                                              "slpg=0.5",
                                              "tktType=1",
                                              "tktNo=T9",
                                              "refTktNo=T9"}));
    // Every member is a JSON string, numbers and codes included.
    JsonDocument doc(text.text);
    // QVERIFY returns only from the lambda here, so after a failing member the walk continues and
    // the test is still marked as failed.
    doc.object().forEachMember([](std::string_view, JsonValue value) { QVERIFY(value.isText()); });

    order.symbol = m_native.findSymByName(QStringLiteral("AAPL"));
    QVERIFY(members(order.toString().text).contains(QStringLiteral("secType=Unknown")));
}

// JSON has no notation for NaN. The writer must report this through ok() instead of sending text
// that the other side cannot parse.
void TstTradingRecords::orderWireRefusesNonFinite()
{
    Order order;
    order.px = std::nan("");
    QVERIFY(!order.toString().ok());
}

// Reads four orders that cover a full limit order, a deletion, an order with gaps and odd values,
// and one with an unknown symbol. The rule behind the checks: unknown codes and absent members
// become a neutral value, they do not stop the list.
void TstTradingRecords::orderNativeParse()
{
    JsonDocument doc(MdsFixtures::read("open_orders_native.json"));
    const QList<Order> orders = Order::fromList(doc.object(), m_native);
    QCOMPARE(orders.size(), 4);

    const Order &limit = orders.at(0);
    QCOMPARE(limit.method, Method::NEW);
    QCOMPARE(limit.symbol, m_native.findSymByName(QStringLiteral("EUR/USD")));
    QCOMPARE(limit.side, OrderSide::buy);
    QCOMPARE(limit.ordType, OrderType::limit);
    QCOMPARE(limit.ordStatus, OrderStatus::PendingNew);
    QCOMPARE(limit.tif, TimeInForce::IOC); // given as the number 3
    QCOMPARE(limit.tktType, TicketType::toOpen);
    QCOMPARE(limit.execType, ExecType::New);
    QCOMPARE(limit.handInst, HandInst::manual);
    QCOMPARE(limit.tagType, OrderTagType::vz7);
    QCOMPARE(limit.px, 1.085);
    QCOMPARE(limit.ordQty, 10000.0);
    QCOMPARE(limit.cumQty, 2000.0);
    QCOMPARE(limit.sl, 1.08);
    QCOMPARE(limit.tp, 0.0);
    QCOMPARE(limit.prnAgc, true);
    // Native times are read as local time, here with milliseconds; the MT times in orderMT() are
    // UTC.
    QCOMPARE(limit.txTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 500), Qt::LocalTime));

    // A deletion carries only method, account and client order id.
    const Order &deleted = orders.at(1);
    QCOMPARE(deleted.method, Method::DEL);
    QCOMPARE(deleted.clOrdId, QStringLiteral("A2"));
    QCOMPARE(deleted.sym, QString());
    QCOMPARE(deleted.zdxClOrdId, QString());
    QCOMPARE(deleted.side, OrderSide::na);
    QCOMPARE(deleted.px, 0.0);
    // A deletion does not pass through the reader's fallbacks. Its execInst is AllOrNone, while
    // the next order, read in full but without this member, gets NA.
    QCOMPARE(deleted.execInst, ExecInst::AllOrNone);

    const Order &threshold = orders.at(2);
    QCOMPARE(threshold.symbol->secType, SecurityType::Metals); // found by "secType" text and name
    QCOMPARE(threshold.side, OrderSide::na);
    QCOMPARE(threshold.ordType, OrderType::threshold);
    QCOMPARE(threshold.ordStatus, OrderStatus::PendingReplace);
    QCOMPARE(threshold.tif, TimeInForce::na2);
    QCOMPARE(threshold.px, 0.0); // "abc" is no number
    QCOMPARE(threshold.px2, 2000.5);
    QCOMPARE(threshold.stopPx, 1000.0);
    QCOMPARE(threshold.execInst, ExecInst::NA); // absent: the reader's fallback
    QCOMPARE(threshold.handInst, HandInst::autoPrivate);
    // A missing time becomes a year 0 mark, not the current time, so callers can tell it from a
    // real one with Util::isYearZero().
    QVERIFY(Util::isYearZero(threshold.txTime));

    const Order &unknown = orders.at(3);
    QCOMPARE(unknown.ordType, OrderType::na);
    QCOMPARE(unknown.ordStatus, OrderStatus::NA);
    // An unknown name leaves the symbol pointer null but keeps the text in sym. Code that uses an
    // order's symbol has to check the pointer first.
    QCOMPARE(unknown.symbol, nullptr);
    QCOMPARE(unknown.sym, QStringLiteral("GBP/JPY"));

    // An envelope without the order list is an empty result and no error.
    JsonDocument none(R"({"MT":"OpenOrdReq"})");
    QVERIFY(Order::fromList(none.object(), m_native).isEmpty());
}

// The rows other than the first carry "zdxClOrdId", because an order without it is refused anyway
// and the row would then not test its own member.
void TstTradingRecords::orderNativeFailures_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::addRow("no zdxClOrdId") << QByteArray(R"({"acct":"1","clOrdId":"A"})");
    // The type of the value is strict, its content is not: a native price must be text, so the
    // number 1.1 is refused, whereas the text "abc" in orderNativeParse() reads as 0.
    QTest::addRow("price as number") << QByteArray(R"({"zdxClOrdId":"Z","px":1.1})");
    QTest::addRow("side as number") << QByteArray(R"({"zdxClOrdId":"Z","side":1})");
    QTest::addRow("acct as number") << QByteArray(R"({"zdxClOrdId":"Z","acct":70012})");
    // The text has the full length but letters in place of the month. Such a time throws, unlike
    // an absent one, which becomes year 0.
    QTest::addRow("bad time") << QByteArray(R"({"zdxClOrdId":"Z","txTime":"2024xx02-03:04:05"})");
}

void TstTradingRecords::orderNativeFailures()
{
    QFETCH(QByteArray, order);
    JsonDocument doc(order);
    QVERIFY_THROWS_EXCEPTION(WireFormatError, Order::from(doc.object(), m_native));
}

// Builds orders from single MT trade records. One ticket number feeds clOrdId, tktId and
// zdxClOrdId, and the login feeds both acct and ordUser, since the expected values are equal in
// each group.
void TstTradingRecords::orderMT()
{
    JsonDocument doc(MdsFixtures::read("trade_record_mt.json"));
    // The tests pick records by index: 0 and 1 are pending orders, 2 is a position, 3 and 5 are
    // deals. ticketsMT() and mtTradeRecords() read the same fixture, so inserting a record in the
    // middle breaks all three tests.
    const JsonArray records = doc.object().array("TradeRecordAry");
    const Order sellLimit = Order::fromMT(records.objectAt(0), Method::NEW, m_mt);
    QCOMPARE(sellLimit.acct, QStringLiteral("88001234"));
    QCOMPARE(sellLimit.ordUser, QStringLiteral("88001234"));
    QCOMPARE(sellLimit.clOrdId, QStringLiteral("5001"));
    QCOMPARE(sellLimit.tktId, QStringLiteral("5001"));
    QCOMPARE(sellLimit.zdxClOrdId, QStringLiteral("5001"));
    QCOMPARE(sellLimit.side, OrderSide::sell);
    QCOMPARE(sellLimit.ordType, OrderType::limit);
    QCOMPARE(sellLimit.ordStatus, OrderStatus::New);
    QCOMPARE(sellLimit.tif, TimeInForce::GTC);
    QCOMPARE(sellLimit.px, 1.25); // close price 0: the open price
    QCOMPARE(sellLimit.avgPx, 1.25);
    QCOMPARE(sellLimit.px2, 1.0);        // no conversion rate
    QCOMPARE(sellLimit.ordQty, 10000.0); // 10 volumes of 1000 (MT4)
    QCOMPARE(sellLimit.stopPx, 0.0);
    QCOMPARE(sellLimit.txTime, QDateTime::fromSecsSinceEpoch(1704164645, Qt::UTC));

    const Order buyStop = Order::fromMT(records.objectAt(1), Method::NEW, m_mt);
    QCOMPARE(buyStop.side, OrderSide::buy);
    QCOMPARE(buyStop.ordType, OrderType::stop);
    QCOMPARE(buyStop.px, 1.12);
    // Only the stop order repeats its price in stopPx; the limit order above leaves it at 0.
    QCOMPARE(buyStop.stopPx, 1.12);
    QCOMPARE(buyStop.px2, 1.01);
    QCOMPARE(buyStop.tif, TimeInForce::na);

    // cmd 6 is neither a buy nor a sell, so side and type stay na. The missing login turns into
    // the account text "0". An "open_time" of 0 is a valid time here, while the record below,
    // which has none, throws.
    JsonDocument other(R"({"cmd":6,"open_time":0,"volume":3,"symbol":"NOPE"})");
    const Order odd = Order::fromMT(other.object(), Method::PUT, m_mt);
    QCOMPARE(odd.side, OrderSide::na);
    QCOMPARE(odd.ordType, OrderType::na);
    QCOMPARE(odd.acct, QStringLiteral("0"));
    QCOMPARE(odd.ordQty, 3.0); // no symbol: volume as it is

    JsonDocument noTime(R"({"cmd":0})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, Order::fromMT(noTime.object(), Method::NEW, m_mt));
}

// Changes to the copy must not reach the source. The symbol is the exception: both orders point to
// the same symbol object.
void TstTradingRecords::orderCloneIsIndependent()
{
    Order order;
    order.symbol = m_native.findSymByName(QStringLiteral("EUR/USD"));
    order.clOrdId = QStringLiteral("A1");
    Order copy = order.getClone();
    copy.clOrdId = QStringLiteral("B2");
    copy.px = 9;
    QCOMPARE(order.clOrdId, QStringLiteral("A1"));
    QCOMPARE(order.px, 0.0);
    QCOMPARE(copy.symbol.get(), order.symbol.get());
}

// Native tickets differ from native orders in their number format: prices and amounts come as JSON
// numbers, and text such as "opPx":"1.1" is refused, just the reverse of an order's "px".
void TstTradingRecords::ticketsNative()
{
    JsonDocument doc(MdsFixtures::read("tickets_native.json"));
    // Both lists present: the tickets come from "NetTicketAry".
    const QList<Ticket> tickets = Ticket::fromList(doc.object(), m_native);
    QCOMPARE(tickets.size(), 3);
    const Ticket &t1 = tickets.at(0);
    QCOMPARE(t1.tktId, QStringLiteral("T1"));
    QCOMPARE(t1.method, Method::NEW);
    QCOMPARE(t1.side, OrderSide::sell);
    QCOMPARE(t1.status, TicketStatus::partiallyClosed);
    QCOMPARE(t1.opQty, 100000.0);
    QCOMPARE(t1.clsPL, 12.5);
    QCOMPARE(t1.opCmsn, -2.0);
    QCOMPARE(t1.ticketSummary->swap, -0.5);
    QCOMPARE(t1.ticketSummary->SL, 1.0);
    QCOMPARE(t1.mtVer, 0);
    QCOMPARE(tickets.at(1).side, OrderSide::buy);
    QCOMPARE(tickets.at(1).status, TicketStatus::na);
    // A ticket without a summary has an empty ticketSummary, so it must be tested before it is
    // dereferenced as done for the first ticket.
    QVERIFY(!tickets.at(1).ticketSummary);
    QCOMPARE(tickets.at(2).side, OrderSide::na);
    QCOMPARE(tickets.at(2).symbol, nullptr);

    JsonDocument onlyTickets(R"({"TicketAry":[{"sym":"EUR/USD","tktId":"X"}]})");
    QCOMPARE(Ticket::fromList(onlyTickets.object(), m_native).at(0).tktId, QStringLiteral("X"));
    // Presence decides, not content: a "NetTicketAry" of null still hides "TicketAry", and the
    // result is empty.
    JsonDocument nullNet(R"({"NetTicketAry":null,"TicketAry":[{"sym":"EUR/USD"}]})");
    QVERIFY(Ticket::fromList(nullNet.object(), m_native).isEmpty());

    // The four texts lack "sym", give the status as text, give the price as text, and put a string
    // where a ticket object belongs. One bad ticket fails the whole list. A failing check leaves
    // the test at once, so the texts after it are not tried.
    for (const char *bad :
         {R"({"TicketAry":[{"tktId":"no sym"}]})", R"({"TicketAry":[{"sym":"A","status":"1"}]})",
          R"({"TicketAry":[{"sym":"A","opPx":"1.1"}]})", R"({"TicketAry":["A"]})"}) {
        JsonDocument badDoc(bad);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, Ticket::fromList(badDoc.object(), m_native));
    }
}

// Checks that one kind of MT record becomes two kinds of ticket, depending on the record type
// passed in. A position shows its running profit in pl and leaves clsPL at 0; a deal shows its
// realised profit in clsPL.
void TstTradingRecords::ticketsMT()
{
    JsonDocument doc(MdsFixtures::read("trade_record_mt.json"));
    const JsonObject envelope = doc.object();
    const JsonArray records = envelope.array("TradeRecordAry");
    const Ticket position =
        Ticket::fromMT(records.objectAt(2), Method::NEW, 4, m_mt, MtTradeRecordType::position);
    QCOMPARE(position.tktId, QStringLiteral("77"));
    QCOMPARE(position.side, OrderSide::sell); // cmd 5
    QCOMPARE(position.acct, QStringLiteral("88001234"));
    QCOMPARE(position.user, position.acct);
    // An "open_time" of 0 is written as the start of the epoch in UTC; the test time zone does not
    // shift it.
    QCOMPARE(position.opTm, QStringLiteral("19700101-00:00:00"));
    QCOMPARE(position.opQty, 2500.0); // 0.5 lot of contract size 5000
    QCOMPARE(position.pl, -12.5);
    QCOMPARE(position.clsPL, 0.0);
    QCOMPARE(position.storage, -0.25);
    QCOMPARE(position.comment, QStringLiteral("hedge"));
    QCOMPARE(position.status, TicketStatus::open);
    QCOMPARE(position.mtVer, 4);
    QCOMPARE(position.posCommission, 0.0);

    // The commission table stands beside the records in the envelope, so the caller has to pass it
    // in. Calls without this last argument are allowed, as for the position above.
    const Ticket deal = Ticket::fromMT(records.objectAt(3), Method::NEW, 4, m_mt, MtTradeRecordType::deal,
                                       envelope.object("PositionsCommission"));
    QCOMPARE(deal.dealAction, MtDealAction::sell);
    QCOMPARE(deal.tktId, QStringLiteral("77.0")); // a trade deal names its position
    QCOMPARE(deal.posCommission, -3.5);           // looked up under "77"
    QCOMPARE(deal.clsPL, 8.5);
    QCOMPARE(deal.side, OrderSide::sell);
    QCOMPARE(deal.clsTm, QStringLiteral("20240102-03:05:00"));

    // A balance deal moves money and belongs to no position, so it takes its own deal number as
    // ticket id and has neither side nor quantity.
    const Ticket balance = Ticket::fromMT(records.objectAt(5), Method::NEW, 4, m_mt, MtTradeRecordType::deal);
    QCOMPARE(balance.dealAction, MtDealAction::balance);
    QCOMPARE(balance.tktId, QStringLiteral("9003")); // from "deal"
    QCOMPARE(balance.side, OrderSide::na);
    QCOMPARE(balance.opQty, 0.0);

    // For positions cmd 4 counts as a buy and cmd 5, checked above, as a sell; cmd 6 below gives
    // no side.
    JsonDocument buy(R"({"cmd":4,"open_time":0,"close_time":0})");
    QCOMPARE(Ticket::fromMT(buy.object(), Method::NEW, 5, m_mt, MtTradeRecordType::position).side,
             OrderSide::buy);
    JsonDocument six(R"({"cmd":6,"open_time":0,"close_time":0})");
    QCOMPARE(Ticket::fromMT(six.object(), Method::NEW, 5, m_mt, MtTradeRecordType::position).side,
             OrderSide::na);
    // "close_time" must be present even if it is 0; only its absence is refused.
    JsonDocument noClose(R"({"cmd":0,"open_time":0})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError,
                             Ticket::fromMT(noClose.object(), Method::NEW, 5, m_mt, MtTradeRecordType::deal));
}

void TstTradingRecords::mtVolumeUnits()
{
    // One MT4 symbol, three units: requests count qtyPerVolume units, order
    // records MT volumes, ticket records lots.
    const SymbolPtr eur = m_mt.findSymByName(QStringLiteral("EURUSD"));
    QCOMPARE(eur->qtyPerVolume, 1000.0);
    // 12345 / 1000 = 12.345, and the fraction is dropped, leaving 12 volumes.
    QCOMPARE(eur->toMtVolume(12345), 12);

    // 10 volumes * 1000 = 10000 units.
    JsonDocument order(R"({"symbol":"EURUSD","cmd":0,"volume":10,"open_time":0})");
    QCOMPARE(Order::fromMT(order.object(), Method::NEW, m_mt).ordQty, 10000.0);

    // The same member "volume" means lots here: 0.5 lot * 100000 units = 50000. Reading a ticket
    // with the order's factor would give 500.
    JsonDocument ticket(R"({"symbol":"EURUSD","cmd":0,"volume":0.5,"open_time":0,"close_time":0})");
    QCOMPARE(Ticket::fromMT(ticket.object(), Method::NEW, 4, m_mt, MtTradeRecordType::position).opQty,
             50000.0);

    // Without a symbol there is no contract size to multiply with, so the volume passes through
    // unscaled.
    JsonDocument unknown(R"({"symbol":"NOPE","cmd":0,"volume":0.5,"open_time":0,"close_time":0})");
    QCOMPARE(Ticket::fromMT(unknown.object(), Method::NEW, 4, m_mt, MtTradeRecordType::position).opQty, 0.5);
}

// Values tickets against quotes given as bid, ask and conversion rate. Amounts are divided by the
// rate, and the total adds the realised profit and the summary's costs to the running profit.
void TstTradingRecords::ticketValuation()
{
    Ticket buy;
    buy.side = OrderSide::buy;
    buy.opPx = 1.1;
    buy.opQty = 100;
    buy.opCnvRt = 1;
    // A buy is closed at the bid: (1.105 - 1.1) * 100 / 1 = 0.5. The opening value is 1.1 * 100 =
    // 110 and the current one 1.105 * 100 = 110.5.
    buy.onQuote(1.105, 1.1052, 1);
    QCOMPARE(buy.price, 1.105);
    QVERIFY(qFuzzyCompare(buy.pl, 0.5));
    QVERIFY(qFuzzyCompare(buy.totalPL, 0.5));
    QVERIFY(qFuzzyCompare(buy.openValue, 110.0));
    QVERIFY(qFuzzyCompare(buy.value, 110.5));

    Ticket sell = buy;
    sell.side = OrderSide::sell;
    // A sell is closed at the ask: (1.1 - 1.1052) * 100 = -0.52. Its opening and current values
    // carry a negative sign, so their difference, -110.52 - (-110), again gives the profit.
    sell.onQuote(1.105, 1.1052, 1);
    QCOMPARE(sell.price, 1.1052);
    QVERIFY(qFuzzyCompare(sell.pl, -0.52));
    QVERIFY(qFuzzyCompare(sell.openValue, -110.0));
    QVERIFY(qFuzzyCompare(sell.value, -110.52));

    // The summary's commission and swap count in the total.
    Ticket withSummary = buy;
    withSummary.clsPL = 2;
    // 0.5 running profit + 2 realised - 1 - 0.25 from the summary = 1.25.
    withSummary.ticketSummary = TicketSummary{0, -1, 0, -0.25, 0, 0};
    withSummary.onQuote(1.105, 1.1052, 1);
    QVERIFY(qFuzzyCompare(withSummary.totalPL, 1.25));

    // A ticket without opening rate takes the first quote's rate and keeps it.
    Ticket fresh = buy;
    fresh.opCnvRt = 0;
    // With a rate of 2 the profit is 0.5 / 2 = 0.25.
    fresh.onQuote(1.105, 1.1052, 2);
    QCOMPARE(fresh.opCnvRt, 2.0);
    QVERIFY(qFuzzyCompare(fresh.pl, 0.25));
    // The later rate of 4 must not touch the opening side: 110 / 2 stays 55, where dividing by 4
    // would give 27.5.
    fresh.onQuote(1.105, 1.1052, 4);
    QCOMPARE(fresh.opCnvRt, 2.0);
    QVERIFY(qFuzzyCompare(fresh.openValue, 55.0));
}

void TstTradingRecords::ticketValuationWithoutRate()
{
    // Regression: a conversion rate of 0 gave infinite profit.
    Ticket ticket;
    ticket.side = OrderSide::buy;
    ticket.opPx = 1.1;
    ticket.opQty = 100;
    // Neither the ticket nor the quote has a rate, so 0.5 would be divided by 0. The amounts must
    // be 0 instead, since an infinite value would spread into every sum built from them. The
    // comparisons with 0.0 are exact in effect, because the fuzzy comparison is relative.
    ticket.onQuote(1.105, 1.1052, 0);
    QCOMPARE(ticket.pl, 0.0);
    QCOMPARE(ticket.totalPL, 0.0);
    QCOMPARE(ticket.openValue, 0.0);
    QCOMPARE(ticket.value, 0.0);
    QVERIFY(std::isfinite(ticket.value));
}

// closeOrder is a shared_ptr, so a plain member-wise copy would point to the same order and the
// "C2" set on the clone would show in the source. getClone() has to copy the order itself. The
// symbol stays shared, as the pointer comparison below shows.
void TstTradingRecords::ticketCloneSharesNothing()
{
    Ticket source;
    source.opCmsn = -3;
    source.sl = 1.05;
    source.ticketSummary = TicketSummary{1, 2, 3, 4, 5, 6};
    source.closeOrder = std::make_shared<Order>();
    source.closeOrder->clOrdId = QStringLiteral("C1");
    source.symbol = m_native.findSymByName(QStringLiteral("EUR/USD"));

    Ticket clone = source.getClone();
    clone.ticketSummary->SL = 99;
    clone.closeOrder->clOrdId = QStringLiteral("C2");
    QCOMPARE(source.ticketSummary->SL, 6.0);
    QCOMPARE(source.closeOrder->clOrdId, QStringLiteral("C1"));
    QCOMPARE(clone.opCmsn, -3.0);
    QCOMPARE(clone.sl, 1.05);
    QCOMPARE(clone.symbol.get(), source.symbol.get());
    // A ticket without a close order must clone as well, without creating one or following the
    // null pointer.
    QVERIFY(!Ticket().getClone().closeOrder);
}

// The type decides which members are looked at. Text in "clsAvgPx" goes unnoticed for type 5,
// which maps to na, but throws for type 4.
void TstTradingRecords::netPositions()
{
    JsonDocument doc(R"({"PositionAry":[
        {"acct":"1","sym":"EUR/USD","type":3,"openAvgPx":1.1,"qty":5,"clsAvgPx":1.2,"clsRefPx":1,"clsPL":2.5,"commission":-1,"qtyTraded":7,"dealCcy":"USD"},
        {"acct":"1","sym":"NOPE","type":5,"clsAvgPx":"text is not read on an open type"}]})");
    const QList<NetPosition> positions = NetPosition::fromList(doc.object(), m_native);
    QCOMPARE(positions.size(), 2);
    QCOMPARE(positions.at(0).type, NetPositionType::CloseBuy);
    QCOMPARE(positions.at(0).qty, 5.0); // an integer reads as the real
    QCOMPARE(positions.at(0).qtyTraded, 7.0);
    QCOMPARE(positions.at(0).symbol, m_native.findSymByName(QStringLiteral("EUR/USD")));
    QCOMPARE(positions.at(1).type, NetPositionType::na);
    QCOMPARE(positions.at(1).symbol, nullptr);
    QCOMPARE(positions.at(1).sym, QStringLiteral("NOPE"));

    JsonDocument empty(R"({"PositionAry":[]})");
    QVERIFY(NetPosition::fromList(empty.object(), m_native).isEmpty());
    // Beyond the closing price as text, "sym" is required, and the type must be an integer: 1.0 is
    // refused, although an integer is accepted where a real is expected, as "qty" shows.
    for (const char *bad :
         {R"({"PositionAry":[{"sym":"A","type":4,"clsAvgPx":"1.2"}]})", R"({"PositionAry":[{"type":1}]})",
          R"({"PositionAry":[{"sym":"A","type":1.0}]})"}) {
        JsonDocument badDoc(bad);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, NetPosition::fromList(badDoc.object(), m_native));
    }
}

// Reads one complete execution message and checks both levels: the bundle's own members, taken
// from the envelope, and the report nested in it. Parts missing from the message remain unset, as
// netTickets does here.
void TstTradingRecords::executionBundle()
{
    JsonDocument doc(MdsFixtures::read("exec_rp_native.json"));
    const ExecutionAllData bundle = ExecutionAllData::from(doc.object(), m_native);
    QCOMPARE(bundle.login, QStringLiteral("70012"));
    QCOMPARE(bundle.actionType, std::optional(OrderActionType::open));
    QVERIFY(bundle.errInfo && bundle.errInfo->code == 0);
    QCOMPARE(bundle.ordInfo->clOrdId, QStringLiteral("C9"));
    QCOMPARE(bundle.ordInfo->ordQty, 10000.0);
    QCOMPARE(bundle.tickets->size(), 1);
    QVERIFY(!bundle.netTickets);
    QCOMPARE(bundle.positions->at(0).type, NetPositionType::OpenSell);
    QCOMPARE(bundle.acctVal->bal, 10000.5);
    QCOMPARE(bundle.method, QString());

    // The reference points into the bundle, which therefore has to stay alive for the checks
    // below.
    const ExecutionReport &r = *bundle.report;
    QCOMPARE(r.sym, QStringLiteral("EUR/USD")); // empty "sym": the prior order's
    QCOMPARE(r.symbol, m_native.findSymByName(QStringLiteral("EUR/USD")));
    QCOMPARE(r.actionType, ActionType::order);
    QCOMPARE(r.execType, ExecType::Trade);
    QCOMPARE(r.execTypeText, QStringLiteral("F"));
    QCOMPARE(r.ordStatus, OrderStatus::Filled); // the number 2
    QCOMPARE(r.side, OrderSide::sell);
    QCOMPARE(r.ordType, OrderType::threshold);
    QCOMPARE(r.tif, TimeInForce::IOC);
    QCOMPARE(r.tagType, OrderTagType::vz5);
    QCOMPARE(r.txTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 250), Qt::LocalTime)); // slashes removed
    QCOMPARE(r.settDate, QStringLiteral("20240102-03:04:06")); // the envelope's time wins
    // The orig fields are filled from the prior order and must not mix with the report's own
    // values: here the prior order is a GTC limit buy of 5000, the report an IOC sell.
    QCOMPARE(r.origSl, 1.04);
    QCOMPARE(r.origOrdQty, 5000.0);
    QCOMPARE(r.origOrdType, OrderType::limit);
    QCOMPARE(r.origSide, OrderSide::buy);
    QCOMPARE(r.origTif, TimeInForce::GTC);
    QCOMPARE(r.refMsgType, QStringLiteral("G"));
    QCOMPARE(r.origOrderRef->value(QStringLiteral("ordQty")).toDouble(), 5000.0);
    // The replacing order is kept as a record of its own with a third set of values, 7000 and FOK,
    // so a mix-up with the other two would show.
    QCOMPARE(r.replaceOrderRef->side, OrderSide::sell);
    QCOMPARE(r.replaceOrderRef->ordQty, 7000.0);
    QCOMPARE(r.replaceOrderRef->tif, TimeInForce::FOK);
    QCOMPARE(r.errInfo.code, 0);
    QCOMPARE(r.comment, QStringLiteral("Reject Cancel"));
    QCOMPARE(r.refEvent, QStringLiteral("Replace"));
    QVERIFY(!r.dividend && !r.depoWthd);
}

// Collects the rules for absent and competing members, each with the smallest message that
// triggers it.
void TstTradingRecords::executionReportRules()
{
    // No "ExecRp" member: no report, the rest is still read; no "ActionType": none.
    JsonDocument bare(R"({"MT":"ExecRp","OrdInfo":{"zdxClOrdId":"Z","ordUser":""},"AcctVal":{"login":"1"}})");
    const ExecutionAllData noReport = ExecutionAllData::from(bare.object(), m_native);
    QVERIFY(!noReport.report);
    QVERIFY(!noReport.actionType);
    QCOMPARE(noReport.ordInfo->ordUser, QString());
    QCOMPARE(noReport.acctVal->login, QStringLiteral("1"));

    // An empty report: no error information means code 1; no time means year 0.
    JsonDocument empty(R"({"ExecRp":{},"ActionType":2})");
    const ExecutionAllData emptyBundle = ExecutionAllData::from(empty.object(), m_native);
    // The fallback code is 1 and not 0, because 0 would look like the success code that
    // executionBundle() reads.
    QCOMPARE(emptyBundle.report->errInfo.code, 1);
    QCOMPARE(emptyBundle.report->errInfo.desc, std::optional<QString>(QStringLiteral("unknown error")));
    QVERIFY(Util::isYearZero(emptyBundle.report->txTime));
    QCOMPARE(emptyBundle.report->actionType, ActionType::neutral);
    QCOMPARE(emptyBundle.actionType, std::optional(OrderActionType::neutral));
    QCOMPARE(emptyBundle.report->ordStatus, OrderStatus::NA);

    // A dividend names the symbol, over both "sym" members.
    JsonDocument dividend(
        R"({"MT":"ExecRp","ExecRp":{"sym":"EUR/USD"},"DIVIDEND":{"Amount":"12.5","Type":"1",)"
        R"("TicketNumber":"T1","CCY":"USD","CCY2":"USD","base":{"Side":"B","AmountPerUnit":"0.2",)"
        R"("Qty":"100","Symbol":"AAPL"}}})");
    // The reader takes the envelope and not the "ExecRp" object, because "DIVIDEND", "Deposit" and
    // "Withdrawal" stand beside that object.
    const ExecutionReport withDividend = ExecutionReport::from(dividend.object(), m_native);
    QCOMPARE(withDividend.sym, QStringLiteral("AAPL"));
    QCOMPARE(withDividend.symbol->sym, QStringLiteral("EUR/USD")); // already found: kept
    QCOMPARE(withDividend.dividend->amountPerUnit, QStringLiteral("0.2"));
    QCOMPARE(withDividend.dividend->side, QStringLiteral("B"));

    // Deposit wins over withdrawal and takes the envelope's type.
    JsonDocument money(R"({"MT":"ExecRp","Deposit":{"Amount":"100","CCY":"USD","TicketNumber":"D1"},)"
                       R"("Withdrawal":{"Amount":"5","CCY":"EUR","TicketNumber":"W1"}})");
    // This message has no "ExecRp" member and a report still results. Leaving the report unset in
    // that case is done by ExecutionAllData, not by ExecutionReport.
    const ExecutionReport deposit = ExecutionReport::from(money.object(), m_native);
    QCOMPARE(deposit.depoWthd->amount, QStringLiteral("100"));
    QCOMPARE(deposit.depoWthd->ccy, QStringLiteral("USD"));
    QCOMPARE(deposit.depoWthd->mt, QStringLiteral("ExecRp"));

    // Both ticket lists: both fields read "NetTicketAry".
    JsonDocument both(
        R"({"TicketAry":[{"sym":"A","tktId":"1"}],"NetTicketAry":[{"sym":"B","tktId":"2"},{"sym":"C"}]})");
    // "TicketAry" has one ticket and "NetTicketAry" two, so the size 2 and the id "2" prove which
    // list was read.
    const ExecutionAllData lists = ExecutionAllData::from(both.object(), m_native);
    QCOMPARE(lists.tickets->size(), 2);
    QCOMPARE(lists.tickets->at(0).tktId, QStringLiteral("2"));
    QCOMPARE(lists.netTickets->size(), 2);
}

// Each row breaks one expectation. The last three have no "ExecRp", which shows that the bundle's
// other members are checked even if there is no report to read.
void TstTradingRecords::executionReportFailures_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addRow("number where text") << QByteArray(R"({"ExecRp":{"acct":70012}})");
    QTest::addRow("text where number") << QByteArray(R"({"ExecRp":{"px":"1.1"}})");
    QTest::addRow("commission checked") << QByteArray(R"({"ExecRp":{"commission":"1"}})");
    QTest::addRow("prior order not object") << QByteArray(R"({"ExecRp":{"OrigOrderRef":"x"}})");
    // Only an integer counts as an action type; 1.0 is refused, while the 2 in
    // executionReportRules() is accepted.
    QTest::addRow("ActionType real") << QByteArray(R"({"ExecRp":{},"ActionType":1.0})");
    QTest::addRow("deposit ticket number")
        << QByteArray(R"({"ExecRp":{},"Deposit":{"CCY":"USD","TicketNumber":7}})");
    QTest::addRow("deposit without CCY") << QByteArray(R"({"ExecRp":{},"Deposit":{"TicketNumber":"7"}})");
    QTest::addRow("dividend without base")
        << QByteArray(R"({"ExecRp":{},"DIVIDEND":{"Type":"1","TicketNumber":"T",)"
                      R"("CCY":"USD","CCY2":"USD"}})");
    QTest::addRow("OrdInfo not object") << QByteArray(R"({"OrdInfo":[]})");
    QTest::addRow("Login not text") << QByteArray(R"({"Login":70012})");
    QTest::addRow("AcctVal not object") << QByteArray(R"({"AcctVal":"1"})");
}

void TstTradingRecords::executionReportFailures()
{
    QFETCH(QByteArray, message);
    JsonDocument doc(message);
    QVERIFY_THROWS_EXCEPTION(WireFormatError, ExecutionAllData::from(doc.object(), m_native));
}

// Reads a confirmation request, in which amounts may come as numbers or as text, and writes it
// again. Fields are optional, so that an absent value is written as null and not as 0.
void TstTradingRecords::tradeAndConfirmation()
{
    JsonDocument doc(
        R"({"login":5001,"balance":"1000.5","credit":3,"group":"g","id":7,"prices0":" 1.25 ","prices1":"n/a",)"
        R"("trade":{"symbol":"EURUSD","type":66,"volume":12,"price":"1.1","sl":0,"expiration":0,"cmd":1}})");
    const ReqConfirmInfo info = ReqConfirmInfo::fromJson(doc.object());
    QCOMPARE(info.login, std::optional<qint64>(5001));
    QCOMPARE(info.balance, std::optional<double>(1000.5));
    QCOMPARE(info.credit, std::optional<double>(3));
    // The blanks around " 1.25 " are ignored. Text without a number leaves the field unset and
    // raises no error.
    QCOMPARE(info.prices0, std::optional<double>(1.25));
    QVERIFY(!info.prices1); // no number in the text
    QVERIFY(!info.manager);
    QCOMPARE(info.trade.price, std::optional<double>(1.1));
    // The order's lifetime follows from "expiration": 0 means GTC, and any time set, as in the
    // expiring trade below, gives na.
    QCOMPARE(info.trade.tif, TimeInForce::GTC);
    // Output is normalised: the price read from text is written as a number, and the integer 0 of
    // "sl" as 0.0, while integer members such as "volume" keep no decimals.
    QCOMPARE(
        info.trade.toJson(),
        QByteArray(
            R"({"symbol":"EURUSD","orderby":null,"type":66,"volume":12,"crc":null,"price":1.1,"sl":0.0,)"
            R"("comment":null,"expiration":0,"cmd":1,"tp":null,"ie_deviation":null,"order":null,"tif":0})"));
    QCOMPARE(info.toJson().left(10), QByteArray(R"({"trade":{)"));
    QVERIFY(info.toJson().endsWith(R"("login":5001,"prices0":1.25,"group":"g","prices1":null})"));

    JsonDocument expiring(R"({"expiration":1704164645})");
    QCOMPARE(Trade::fromJson(expiring.object()).tif, TimeInForce::na);

    // A trade object is required. Text is tolerated for amounts but not for "login", and a volume
    // of 1.5 is refused because volumes are whole numbers.
    for (const char *bad : {R"({"login":1})", R"({"trade":[]})", R"({"trade":{"volume":1.5}})",
                            R"({"trade":{},"login":"5001"})", R"({"trade":{},"group":1})"}) {
        JsonDocument badDoc(bad);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, ReqConfirmInfo::fromJson(badDoc.object()));
    }
}

// Covers both sources of a reject: the native message, read member by member, and the MT one,
// assembled from the echoed request and a separately decoded error.
void TstTradingRecords::rejects()
{
    JsonDocument native(
        R"({"cxlRejRespTo":"2","clOrdId":"C1","acct":"70012","cxlRejRsn":"too late","txTime":"20240102-03:04:05"})");
    const KorrinOrdRejInfo reject(native.object());
    QCOMPARE(reject.cxlRejRespTo, std::optional<QString>(QStringLiteral("2")));
    // An absent member stays unset, and toJson() below writes it as null, which keeps it distinct
    // from an empty text.
    QVERIFY(!reject.origClOrdId);
    QCOMPARE(
        reject.toJson(),
        QByteArray(R"({"cxlRejRespTo":"2","ordStatus":null,"clOrdId":"C1","origClOrdId":null,)"
                   R"("txTime":"20240102-03:04:05","ordId":null,"acct":"70012","cxlRejRsn":"too late"})"));

    JsonDocument mt(
        R"({"MT":"Reject","ReferenceMsg":{"MT":"OrdReq","RequestInfo":{"login":5001,"trade":{"cmd":0}}}})");
    KorrinErrInfo error;
    error.code = 10019;
    error.desc = QStringLiteral("Not enough money.");
    // The account comes from the login inside the echoed request, turned from number to text, and
    // the reason from the error's description. Without "RequestInfo" there is no account to name,
    // so the case below throws.
    const KorrinOrdRejInfo mtReject = KorrinOrdRejInfo::fromMT(mt.object(), error);
    QCOMPARE(mtReject.acct, QStringLiteral("5001"));
    QCOMPARE(mtReject.cxlRejRsn, error.desc);
    QCOMPARE(mtReject.clOrdId, QString());
    QVERIFY(!mtReject.cxlRejRespTo);

    JsonDocument noRequest(R"({"ReferenceMsg":{"MT":"OrdReq"}})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, KorrinOrdRejInfo::fromMT(noRequest.object(), error));
}

// Compares the request text byte by byte, including the blanks after the comma in the account list
// and before "sorting".
void TstTradingRecords::tradeHistoryRequestText()
{
    TradeHistoryRequest request;
    request.acctList = {QStringLiteral("70012"), QStringLiteral("70013")};
    // Start is local and end is UTC on purpose: both are written with their own clock fields,
    // without conversion.
    request.startTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime);
    request.endTime = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::UTC);
    request.fetchOffset = 20;
    request.fetchCnt = 20;
    request.sorting = QStringLiteral("desc");
    const JsonText text = request.toString();
    QVERIFY(text.ok());
    QCOMPARE(text.text,
             QByteArray(R"({"startTime":"20240101-00:00:00","endTime":"20240131-23:59:59","fetchOffset":20,)"
                        R"("fetchCnt":20,"acctList":[70012, 70013], "sorting":"desc"})"));
    // It is JSON, and the accounts read as numbers.
    JsonDocument back(text.text);
    QVERIFY(back.object().array("acctList").at(1).isInteger());

    request.acctList.clear();
    QVERIFY(request.toString().text.endsWith(R"("acctList":[], "sorting":"desc"})"));

    // An account that is not a number would break the text: refused.
    request.acctList = {QStringLiteral("70012"), QStringLiteral("12\"]}")};
    const JsonText refused = request.toString();
    QVERIFY(!refused.ok());
    QVERIFY(refused.text.isEmpty());
}

// Reads a request as the server returns it and checks that writing it again gives a valid request.
void TstTradingRecords::tradeHistoryRequestEcho()
{
    JsonDocument doc(
        R"({"startTime":"20240101-00:00:00","endTime":"20240131-23:59:59","fetchOffset":0,"fetchCnt":50,)"
        R"("acctList":[70012,"70013"],"sorting":"asc"})");
    const TradeHistoryRequest echo = TradeHistoryRequest::from(doc.object());
    // Accounts may come back as numbers or as text. Both become text in the list, and both are
    // written as bare numbers again.
    QCOMPARE(echo.acctList, (QStringList{"70012", "70013"}));
    QCOMPARE(echo.fetchCnt, 50);
    QCOMPARE(echo.sorting, QStringLiteral("asc"));
    QCOMPARE(echo.startTime, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime));
    // The echo writes the same request again.
    const QByteArray again =
        R"({"startTime":"20240101-00:00:00","endTime":"20240131-23:59:59","fetchOffset":0,)"
        R"("fetchCnt":50,"acctList":[70012, 70013], "sorting":"asc"})";
    QCOMPARE(echo.toString().text, again);

    // "fetchCnt" and "sorting" are required and "fetchOffset" must be a number. The times are not
    // required: the text below has none and is accepted.
    for (const char *bad : {R"({"fetchOffset":0,"sorting":"a"})", R"({"fetchOffset":0,"fetchCnt":5})",
                            R"({"fetchOffset":"0","fetchCnt":5,"sorting":"a"})"}) {
        JsonDocument badDoc(bad);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, TradeHistoryRequest::from(badDoc.object()));
    }
    JsonDocument notList(R"({"acctList":"70012","fetchOffset":0,"fetchCnt":5,"sorting":"a"})");
    QVERIFY(TradeHistoryRequest::from(notList.object()).acctList.isEmpty());
}

// Sorts one message into orders, tickets and deals by the records' flag. Its counts depend on the
// whole fixture, including the records that must be left out.
void TstTradingRecords::mtTradeRecords()
{
    JsonDocument doc(MdsFixtures::read("trade_record_mt.json"));
    const MtTradeRecord record = MtTradeRecord::fromTradeRecordMsg(doc.object(), m_mt, 4);
    QCOMPARE(record.orders.size(), 2);                 // "Order" is not "Ord"
    QCOMPARE(record.orders.at(0).method, Method::NEW); // POST reads as NEW
    QCOMPARE(record.tickets.size(), 1);
    QCOMPARE(record.tickets.at(0).posCommission, 0.0); // positions take no commission
    // Deals: cmd 1 entry 3 kept, cmd 1 entry 4 skipped, balance kept, no cmd
    // skipped, no entry kept.
    QCOMPARE(record.deals.size(), 3);
    QCOMPARE(record.deals.at(0).tktId, QStringLiteral("77.0"));
    // The commission table is taken from the envelope here, so deals get their commission without
    // the caller passing it.
    QCOMPARE(record.deals.at(0).posCommission, -3.5);
    QCOMPARE(record.deals.at(1).dealAction, MtDealAction::balance);
    QCOMPARE(record.deals.at(2).side, OrderSide::buy);
    QCOMPARE(record.deals.at(2).posCommission, -1.0);

    JsonDocument empty(R"({"MT":"TradeRecord","TradeRecordAry":[]})");
    const MtTradeRecord none = MtTradeRecord::fromTradeRecordMsg(empty.object(), m_mt, 4);
    QVERIFY(none.orders.isEmpty() && none.tickets.isEmpty() && none.deals.isEmpty());

    // A record that cannot be read fails the whole message and is not skipped, unlike a deal that
    // merely has no "cmd".
    JsonDocument badCmd(R"({"TradeRecordAry":[{"recordflag":"Deal","cmd":"1"}]})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, MtTradeRecord::fromTradeRecordMsg(badCmd.object(), m_mt, 4));
    JsonDocument badItem(R"({"TradeRecordAry":[1]})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, MtTradeRecord::fromTradeRecordMsg(badItem.object(), m_mt, 4));
}

void TstTradingRecords::events()
{
    // The first event nests a summary within a summary, and its numbers come in both forms, "val"
    // as text and "opPx" as a number. The deposit names no symbol, so its pointer stays null.
    JsonDocument doc(R"({"MT":"QueryEvents","EventList":[
        {"type":"close","detail":{"sym":"EUR/USD","val":"12.5","status":2,"side":1,"opPx":1.1,
                                  "TicketSummary":{"swap":-1,"TicketSummary":{"closedPL":5}}}},
        {"type":"deposit","detail":{"cur":"USD"}}]})");
    const QList<Event> events = Event::fromList(doc.object(), m_native);
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).symbol, m_native.findSymByName(QStringLiteral("EUR/USD")));
    QCOMPARE(events.at(1).symbol, nullptr);

    JsonDocument none(R"({"MT":"QueryEvents"})");
    QVERIFY(Event::fromList(none.object(), m_native).isEmpty());
    // The third text puts the wrong type into the inner summary, which shows that the check
    // reaches the nested level too.
    for (const char *bad :
         {R"({"EventList":[{"detail":[]}]})", R"({"EventList":[{"detail":{"opPx":"1"}}]})",
          R"({"EventList":[{"detail":{"TicketSummary":{"TicketSummary":{"swap":"x"}}}}]})"}) {
        JsonDocument badDoc(bad);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, Event::fromList(badDoc.object(), m_native));
    }
}

void TstTradingRecords::chartRequestTexts_data()
{
    // The chart type travels as an int and is cast back in chartRequestTexts(). The type given to
    // QFETCH must match the column's type exactly.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<QByteArray>("mt");
    // A daily chart asks for one bar per day: the period is 1440 minutes and the amount equals the
    // days. The MT text leaves out "endTime" unless paging is on.
    QTest::addRow("daily 30 days") << int(ChartType::daily) << 30 << 1
                                   << QByteArray(
                                          R"({"reqId":1704164645000,"sym":"EUR/USD","type":"0","days":"30",)"
                                          R"("endTime":"20240102-03:04:05","groupSize":1})")
                                   << QByteArray(
                                          R"({"reqId":1704164645000,"sym":"EUR/USD","type":"0","days":"30",)"
                                          R"("groupSize":1,"period":1440,"amount":30})");
    // 3 days * 1440 minutes / 5 = 864 bars.
    QTest::addRow("5 minutes 3 days")
        << int(ChartType::minute) << 3 << 5
        << QByteArray(R"({"reqId":1704164645000,"sym":"EUR/USD","type":"1","days":"3",)"
                      R"("endTime":"20240102-03:04:05","groupSize":5})")
        << QByteArray(R"({"reqId":1704164645000,"sym":"EUR/USD","type":"1","days":"3",)"
                      R"("groupSize":5,"period":5,"amount":864})");
    // 1440 / 7 = 205.7, and the fraction is dropped, so 205 bars are requested.
    QTest::addRow("7 minutes 1 day") << int(ChartType::minute) << 1 << 7
                                     << QByteArray(
                                            R"({"reqId":1704164645000,"sym":"EUR/USD","type":"1","days":"1",)"
                                            R"("endTime":"20240102-03:04:05","groupSize":7})")
                                     << QByteArray(
                                            R"({"reqId":1704164645000,"sym":"EUR/USD","type":"1","days":"1",)"
                                            R"("groupSize":7,"period":7,"amount":205})");
}

void TstTradingRecords::chartRequestTexts()
{
    QFETCH(int, type);
    QFETCH(int, days);
    QFETCH(int, groupSize);
    QFETCH(QByteArray, native);
    QFETCH(QByteArray, mt);
    const QDateTime end(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const ChartRequest request(1704164645000, QStringLiteral("EUR/USD"), ChartType(type), days, end,
                               groupSize);
    QCOMPARE(request.toString(), native);
    QCOMPARE(request.toMTString(false), mt);
    // Paging puts "endTime" before "amount" and closes with "ref_pos".
    QByteArray paged = mt;
    paged.replace(R"(,"amount")", R"(,"endTime":"20240102-03:04:05","amount")");
    // Takes off the closing brace so that "ref_pos" can be appended; the two braces at the end
    // then close "ref_pos" and the request. 1704164645 is the end time, 2024-01-02 03:04:05 UTC,
    // in seconds.
    paged.chop(1);
    paged += R"(,"ref_pos":{"offset":0,"last_bar_t":1704164645}})";
    QCOMPARE(request.toMTString(true), paged);
}

void TstTradingRecords::chartRequestEcho()
{
    JsonDocument doc(R"({"reqId":42,"sym":"XAUUSD","type":"1","days":"3","endTime":"20240102-03:04:05"})");
    const ChartRequest echo = ChartRequest::from(doc.object());
    QCOMPARE(echo.reqId, 42);
    QCOMPARE(echo.type, ChartType::minute);
    QCOMPARE(echo.days, 3);
    QCOMPARE(echo.groupSize, 0); // absent in the echo: 0, not 1
    QCOMPARE(echo.endTime, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

    // Without any echo the request has its defaults, with group size 1 and the installed clock's
    // time as end. This differs from an echo that merely lacks the group size.
    const ChartRequest none = ChartRequest::from(std::nullopt);
    QCOMPARE(none.groupSize, 1);
    QCOMPARE(none.type, ChartType::na);
    QCOMPARE(none.endTime.toMSecsSinceEpoch(), m_clock.currentMSecsSinceEpoch());

    // Unknown codes and unreadable numbers in an echo fall back to na and 0 without an exception.
    JsonDocument odd(R"({"type":"2","days":"x"})");
    QCOMPARE(ChartRequest::from(odd.object()).type, ChartType::na);
    QCOMPARE(ChartRequest::from(odd.object()).days, 0);
    // A minute request without a group size asks for nothing instead of dividing by 0.
    QCOMPARE(ChartRequest(1, QStringLiteral("A"), ChartType::minute, 3, QDateTime(), 0).amount(), 0);
}

void TstTradingRecords::chartBarsAndEndMark()
{
    // The two times use different separators, "-" with a blank and "/" with "T", and both must be
    // read. The second bar lacks most of its values, which is allowed.
    JsonDocument native(
        R"({"MT":"ChartHisReq","ChartHisReq":{"reqId":7,"sym":"EUR/USD","type":"1","days":"1","groupSize":5},
        "ChartDataAry":[{"o":1.1,"c":1.2,"h":1.3,"l":1.0,"v":10,"t":"2024-01-02 03:04:05"},{"o":1,"t":"2024/01/02T03:09:05"}]})");
    const ChartData data = ChartData::from(native.object());
    QCOMPARE(data.request.reqId, 7);
    QCOMPARE(data.bars.size(), 2);
    const ChartBar &bar = data.bars.at(0);
    QCOMPARE(bar.time, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QCOMPARE(bar.toMap().value(QStringLiteral("time")).toLongLong(),
             QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch());
    QCOMPARE(bar.toMap().value(QStringLiteral("high")).toDouble(), 1.3);
    QCOMPARE(
        bar.toJson(),
        QByteArray(R"({"time":1704164645000,"open":1.1,"high":1.3,"low":1.0,"close":1.2,"volume":10.0})"));
    QCOMPARE(data.bars.at(1).time.time(), QTime(3, 9, 5));
    QVERIFY(!data.isEndOfReqMark());

    // The server's end mark: one bar, all zero, no readable time.
    JsonDocument mark(R"({"ChartHisReq":{"reqId":7},"ChartDataAry":[{"o":0,"t":"2024-01-02"}]})");
    QVERIFY(ChartData::from(mark.object()).isEndOfReqMark());
    // An end mark needs every value at zero: a volume of 1 makes this an ordinary bar although its
    // time is empty.
    JsonDocument volume(R"({"ChartDataAry":[{"v":1,"t":""}]})");
    QVERIFY(!ChartData::from(volume.object()).isEndOfReqMark());
    // Exactly one bar makes an end mark, so two empty ones do not.
    JsonDocument twoEmpty(R"({"ChartDataAry":[{},{}]})");
    QVERIFY(!ChartData::from(twoEmpty.object()).isEndOfReqMark());
    JsonDocument noBars(R"({"ChartHisReq":{"reqId":7}})");
    QVERIFY(ChartData::from(noBars.object()).bars.isEmpty());

    // MT bars are seconds in server time; the MT end mark comes from us.
    JsonDocument mt(
        R"({"MT":"ChartHisData","ChartHisReq":{"reqId":8,"sym":"EURUSD"},"RateInfoAry":[{"o":1.1,"c":1.2,"h":1.3,"l":1.0,"v":5,"t":1704164645}]})");
    // The second argument is the server's offset in milliseconds: 120 minutes * 60000 = 7200000.
    // It is subtracted from the bar's time to get UTC.
    const ChartData mtData = ChartData::fromMT(mt.object(), 120 * 60000);
    QCOMPARE(mtData.bars.at(0).time.toMSecsSinceEpoch(), 1704164645000 - 7200000);
    const ChartData endMark = ChartData::endOfRequestMark(mtData.request);
    QVERIFY(endMark.isEndOfReqMark());
    QCOMPARE(endMark.request.reqId, 8);

    // Works on a copy; clear() must reset the request along with the bars.
    ChartData cleared = mtData;
    cleared.clear();
    QVERIFY(cleared.bars.isEmpty());
    QCOMPARE(cleared.request.reqId, 0);
    QCOMPARE(cleared.request.sym, QString());

    // A date without a time of day counts as no time, as in the end mark above, but a text of full
    // length with a letter among its digits throws.
    for (const char *bad :
         {R"({"ChartDataAry":[{"t":"2024-0x-02 03:04:05"}]})", R"({"ChartDataAry":[{"o":"1"}]})"}) {
        JsonDocument badDoc(bad);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, ChartData::from(badDoc.object()));
    }
    // An MT bar must have a time, whereas a native bar may lack it.
    JsonDocument noTime(R"({"RateInfoAry":[{"o":1}]})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, ChartData::fromMT(noTime.object(), 0));
}

// The tests need no window system, so the guiless main is enough. The moc file is included because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTradingRecords)
#include "tst_trading_records.moc"
