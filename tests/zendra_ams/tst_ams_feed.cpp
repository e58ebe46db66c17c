// The facade's feed: its callbacks on their own, and scripted execution
// sequences of both dialects through the dispatcher, which must apply each
// bundle to the pools first and report it to the callbacks afterwards in the
// fixed order.
#include "ams_test_kit.h"
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "feed_recorder.h"

#include "core/utils/app_clock.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/essential_symbol_dict.h"

#include <QtTest>

using namespace AmsTestKit;

namespace {

// Checks how server messages change the order, ticket, position and account pools, and what the
// application hears of it. One group of tests calls the facade's callbacks directly with records
// built by the test kit and compares their answers with the pools. The other signs a client in,
// feeds it JSON frames as a server would send them, and compares the recorded trail of callbacks
// with the expected one. State carries over from frame to frame inside a sequence, so frames
// cannot be reordered or dropped singly. The last test covers the bookkeeping of quote
// subscriptions and needs no facade.
const QString kAcct = QStringLiteral("70012");
const QString kMtAcct = QStringLiteral("88001234");

// A client that talks to nobody, with the real facade, fed frame by frame.
struct Script
{
    std::shared_ptr<FeedRecorder> handler = std::make_shared<FeedRecorder>();
    // The client's REST posts go through it; it outlives the client.
    HttpUtils http;
    // Declared after http, so it is destroyed before it. The poster made in the constructor refers
    // to http, which makes this member order necessary.
    std::unique_ptr<ZendraClientBiz> client;
    ZendraAMS *ams = nullptr;

    // The version picks the dialect: the tests pass 0 for the native one and 5 for MT. The
    // recorder is shared between the client and the test, so its trail stays readable here while
    // the client writes to it.
    explicit Script(int serverVersion)
    {
        ZendraClientBiz::Options options;
        options.httpPoster = std::make_shared<HttpUtilsMds>(http);
        options.bizMsgHandler = handler;
        options.serverVersion = serverVersion;
        options.host = QStringLiteral("127.0.0.1:9");
        client = std::make_unique<ZendraClientBiz>(std::move(options));
        // The cast gives null if the client built another kind of facade for this version, which
        // is why the sequences check s.ams before they use the pools.
        ams = dynamic_cast<ZendraAMS *>(client->ams());
        // The recorder needs the facade because the expected trails carry the order and ticket
        // counts at the moment of a callback. Those counts are what proves that the pools were
        // updated first.
        handler->ams = ams;
    }
    // Hands the bytes straight to the handler of incoming data, so no socket or event loop takes
    // part. The callers read pools and trail right after it returns and so depend on the frame
    // being handled synchronously.
    void feed(const char *text) { client->basicBiz()->onWebsocketData(QByteArray(text)); }
    // Feeds one frame and answers the callbacks it caused.
    QStringList step(const char *text)
    {
        // Without this the trail would still hold the callbacks of sign-in and of earlier frames,
        // and the exact comparison of the lists would fail.
        handler->trail.clear();
        feed(text);
        return handler->trail;
    }
    // The pointer is the pool's own entry and not a copy, so one kept by a test shows later
    // revaluations. It is null for an unknown ticket.
    TicketPtr ticket(const QString &acct, const QString &id) const
    {
        return ams->positionPool().getTicket(acct, id);
    }
};

// Symbols first, so the account reply asks for nothing over the network.
void signInNative(Script &s)
{
    // The start-of-day prices serve as the current quote until a quote frame arrives. The native
    // sequence never sends one, so its profits are worked out at the EUR/USD bid of 1.1 given
    // here.
    s.feed(R"({"MT":"SymListReq","CfgSymAry":[
        {"sym":"EUR/USD","secType":3,"bodBid":1.1,"bodAsk":1.1002,"contractSz":"100000","lotSize":100000,"dec":5,"pip":4},
        {"sym":"USD/JPY","secType":3,"bodBid":150,"bodAsk":150.02,"contractSz":"100000","lotSize":100000,"dec":3,"pip":2}]})");
    // The settlement currency is USD, so EUR/USD profits need no conversion while USD/JPY profits
    // do. The balance of 10000 is the base of the equities expected later.
    s.feed(R"({"MT":"GetAcctInfo","AcctSetting":{"login":"70012","SettlCurrency":"USD","mrgnRt":0.01},
        "AcctVal":{"login":"70012","bal":10000,"rqdMrgn":0}})");
}

void signInMt(Script &s)
{
    // This dialect writes symbols without a slash and sends the quotes in a block of their own.
    // The contract size matters later: a position volume of 0.1 becomes 0.1 x 100000 = 10000
    // units.
    s.feed(R"({"MT":"SymList","ConSymbolAry":[{"sym":"EURUSD","base_currency":"EUR","currency":"USD",
        "digits":5,"lot_min":1,"lot_max":10000,"contract_size":100000,"type":0}],
        "SymbolsQuote":{"EURUSD":{"bid":1.1,"ask":1.1002}}})");
    // The login is a number here and text in the native reply. The pools are still asked by text,
    // so it must come out equal to kMtAcct.
    s.feed(R"({"MT":"GetAcctInfo","UserInfo":{"login":88001234,"balance":5000},
        "ConGroup":{"group":"demo","currency":"USD"},"MarginInfo":{"margin":0}})");
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the test of the same name, which then runs once per row.
class TestAmsFeed : public QObject
{
    Q_OBJECT

    ManualClock m_clock;

private Q_SLOTS:
    void initTestCase() { AppClock::install(&m_clock); }
    // The installed clock is a member of this object, so it is withdrawn before the object is
    // destroyed.
    void cleanupTestCase() { AppClock::install(nullptr); }

    void openOrderPushes();
    void pendingCancelOfClosingOrder();
    void ticketsTakeTheirClosingOrders();
    void netPositionPushReplacesFirstSymbol();
    void executionReports_data();
    void executionReports();
    void estimates_data();
    void estimates();
    void resetKeepsAccountsOnSwitch();

    void nativeExecutionSequence();
    void mtExecutionSequence();
    void quotesRevalueBeforeCallback();
    void emptyNetPositionReplyKeepsTicketPositions();

    void essentialSymbols();
};

// ---- the facade's callbacks ---------------------------------------------------------

void TestAmsFeed::openOrderPushes()
{
    ZendraAMS ams(0);
    SymbolDict dict;
    ams.attach(&dict, nullptr, nullptr);
    const SymbolPtr eur = addSymbol(dict, "EUR/USD", SecurityType::FOR, "EUR", "USD");

    // The first half of the answer tells whether the list of orders changed, the second whether a
    // ticket was modified. A reply counts as a change even when it is empty and the pool was empty
    // before.
    QCOMPARE(ams.onOpenOrder({}, true), std::make_pair(true, false));
    Order held = order(kAcct, "A1", eur, Method::NEW, ExecType::New, 1000);
    QCOMPARE(ams.onOpenOrder({held}, false), std::make_pair(true, false));
    Order put = held;
    put.method = Method::PUT;
    // The update equals the stored order in its values, so it is no change. The next push differs
    // in price alone, 1.2, and that is enough to answer true.
    QCOMPARE(ams.onOpenOrder({put}, false), std::make_pair(false, false));
    put.px = 1.2;
    QCOMPARE(ams.onOpenOrder({put}, false), std::make_pair(true, false));
    QCOMPARE(ams.orderPool().getOrder(kAcct, "A1")->px, 1.2);

    // Only new and pending-new orders of a NEW push are working orders; an
    // order without a method is not stored.
    QCOMPARE(ams.onOpenOrder({order(kAcct, "A2", eur, Method::NEW, ExecType::Fill)}, false),
             std::make_pair(false, false));
    // The refused order also leaves the answer false, so the application is not told of a change
    // that did not happen.
    QCOMPARE(ams.onOpenOrder({order(kAcct, "A3", eur, Method::NA)}, false), std::make_pair(false, false));
    // A delete finds its order by account and id. The symbol is null here and A1 still goes, so
    // the path for deletes must not touch the symbol.
    QCOMPARE(ams.onOpenOrder({order(kAcct, "A1", nullptr, Method::DEL)}, false), std::make_pair(true, false));
    QVERIFY(ams.orderPool().openOrders.isEmpty());

    // A reply replaces everything.
    ams.onOpenOrder({order(kAcct, "B1", eur, Method::NEW), order(kAcct, "B2", eur, Method::PUT)}, false);
    // The same answer as for the empty reply at the start: it depends on the list being a reply
    // and not on what was in the pool.
    QCOMPARE(ams.onOpenOrder({}, true), std::make_pair(true, false));
    QVERIFY(ams.orderPool().openOrders.isEmpty());

    // The server's list holds working orders only: one replaced or partly
    // filled earlier is kept by its last execution type (a reload after a
    // reconnection lost them).
    QCOMPARE(ams.onOpenOrder({order(kAcct, "C1", eur, Method::NEW, ExecType::Replaced),
                              order(kAcct, "C2", eur, Method::NEW, ExecType::PartialFill),
                              order(kAcct, "C3", eur, Method::NEW, ExecType::New)},
                             true),
             std::make_pair(true, false));
    QCOMPARE(ams.orderPool().openOrders.size(), 3);
}

// A closing order whose cancellation is pending must not become a working order, although its
// method is NEW. It is set aside in the store for replacements and cancellations, and its two
// prices are shown on the ticket: px 1.05 as stop-loss, px2 1.15 as take-profit.
void TestAmsFeed::pendingCancelOfClosingOrder()
{
    ZendraAMS ams(0);
    SymbolDict dict;
    ams.attach(&dict, nullptr, nullptr);
    const SymbolPtr eur = addSymbol(dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.1, 1.1);
    Ticket held = ticket(kAcct, "T1", eur, OrderSide::buy, 5000, 1.1);
    held.ticketSummary = TicketSummary{};
    ams.onTicket({held}, true);

    Order cancel = order(kAcct, "S1", eur, Method::NEW, ExecType::PendingCancel, 5000);
    // The link to the ticket runs through refTktId here. The next test links its closing order
    // through tktType and tktId, so both ways have to keep working.
    cancel.refTktId = QStringLiteral("T1");
    cancel.px = 1.05;
    cancel.px2 = 1.15;
    // The list of orders is unchanged and a ticket was modified, the reverse of what an ordinary
    // new order answers.
    QCOMPARE(ams.onOpenOrder({cancel}, false), std::make_pair(false, true));
    QCOMPARE(ams.positionPool().getTicket(kAcct, "T1")->sl, 1.05);
    QCOMPARE(ams.positionPool().getTicket(kAcct, "T1")->tp, 1.15);
    QVERIFY(ams.orderPool().getReplaceAndCancelOrder(kAcct, "S1"));
    QVERIFY(!ams.orderPool().getOrder(kAcct, "S1"));
}

// The closing order arrives before its ticket, as can happen when both lists are loaded. The link
// must therefore also be made when tickets come in, by looking for a stored order that names them.
// In the native sequence the ticket is there first.
void TestAmsFeed::ticketsTakeTheirClosingOrders()
{
    ZendraAMS ams(0);
    SymbolDict dict;
    ams.attach(&dict, nullptr, nullptr);
    const SymbolPtr eur = addSymbol(dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.1, 1.1);
    Order closing = order(kAcct, "S1", eur, Method::NEW, ExecType::New, 5000);
    closing.tktType = TicketType::toClose;
    closing.tktId = QStringLiteral("T1");
    closing.px = 1.0;
    closing.px2 = 1.2;
    ams.onOpenOrder({closing}, true);
    ams.onTicket(
        {ticket(kAcct, "T1", eur, OrderSide::buy, 5000, 1.1), ticket(kAcct, "T2", eur, OrderSide::buy, 1, 1)},
        true);
    const TicketPtr t1 = ams.positionPool().getTicket(kAcct, "T1");
    QCOMPARE(t1->sl, 1.0);
    QCOMPARE(t1->tp, 1.2);
    QCOMPARE(t1->closeOrder->clOrdId, QStringLiteral("S1"));
    // Only T1 is named by the order, so T2 must stay without one even though account and symbol
    // are the same.
    QVERIFY(!ams.positionPool().getTicket(kAcct, "T2")->closeOrder);
    // The facade hands out copies.
    QList<Ticket> copies = ams.getTicketInfo();
    // Writing to the copy must leave the pool alone. T1 is read through the pool's own pointer
    // below and still has the stop-loss 1.0 it took from the order.
    copies.first().sl = 7;
    QCOMPARE(t1->sl, 1.0);
}

// A position is the net of its parts: EUR/USD starts at 100 - 30 = 70 and GBP/USD at 10. A push
// drops the old position of the symbol that comes first in its list and merges the parts of the
// others, so the order of the entries in a push matters.
void TestAmsFeed::netPositionPushReplacesFirstSymbol()
{
    ZendraAMS ams(0);
    SymbolDict dict;
    ams.attach(&dict, nullptr, nullptr);
    ams.onAccountInfo(account(kAcct, "USD", 1000), true);
    const SymbolPtr eur = addSymbol(dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.1, 1.1);
    const SymbolPtr gbp = addSymbol(dict, "GBP/USD", SecurityType::FOR, "GBP", "USD", 1.3, 1.3);
    ams.onNetPosition({netPosition(kAcct, eur, NetPositionType::OpenBuy, 100, 1.0),
                       netPosition(kAcct, eur, NetPositionType::OpenSell, 30, 1.0),
                       netPosition(kAcct, gbp, NetPositionType::OpenBuy, 10, 1.0)},
                      true);
    // The push holds only the changed part of EUR/USD: the old position goes
    // first, so its sell part is gone; GBP/USD keeps its other parts.
    ams.onNetPosition({netPosition(kAcct, eur, NetPositionType::OpenBuy, 200, 1.0),
                       netPosition(kAcct, gbp, NetPositionType::OpenSell, 4, 1.0)},
                      false);
    // With the old sell part of 30 kept this would be 170.
    QCOMPARE(ams.positionPool().getPosition(kAcct, "EUR/USD")->qty, 200.0);
    // 10 bought less the 4 sold by the push. GBP/USD came second in the list, so its buy part was
    // not dropped.
    QCOMPARE(ams.positionPool().getPosition(kAcct, "GBP/USD")->qty, 6.0);
    // The rebuilt position of a push goes to the front.
    QCOMPARE(ams.positionPool().getAllPositions(kAcct).first()->sym, QStringLiteral("EUR/USD"));
}

// Every row starts from the orders A and B with a quantity of 10. The answer tells whether the
// report removed something, and left names the orders that remain, in pool order.
void TestAmsFeed::executionReports_data()
{
    QTest::addColumn<int>("execType");
    QTest::addColumn<int>("ordStatus");
    QTest::addColumn<QString>("clOrdId");
    QTest::addColumn<QString>("origClOrdId");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("left");

    // The enums travel as plain int columns and are cast back in the test.
    const auto row = [](const char *name, ExecType type, OrderStatus status, const char *id, const char *orig,
                        bool answer, const QStringList &left) {
        QTest::addRow("%s", name) << int(type) << int(status) << id << orig << answer << left;
    };
    // The cancel request has an id of its own, X, which no stored order bears. The order to remove
    // is the one named by the original id.
    row("canceled by original id", ExecType::Canceled, OrderStatus::Canceled, "X", "A", true, {"B"});
    // With an empty original id the report's own id names the order.
    row("canceled without original id", ExecType::Canceled, OrderStatus::Canceled, "B", "", true, {"A"});
    // The replacement B takes the place of A, so the original goes and the new order stays.
    row("replaced drops the original", ExecType::Replaced, OrderStatus::Replaced, "B", "A", true, {"B"});
    // The opposite of a replacement: the refused request B goes and the original A keeps working,
    // although the report names both. The refused change in the native sequence rests on this
    // rule.
    row("rejected drops its own", ExecType::Rejected, OrderStatus::Rejected, "B", "A", true, {"A"});
    row("rejected unknown", ExecType::Rejected, OrderStatus::Rejected, "Z", "", false, {"A", "B"});
    row("trade fills", ExecType::Trade, OrderStatus::Filled, "A", "", true, {"B"});
    // The execution type alone does not fill an order, and the next row shows that the status
    // alone does not either. Both have to fit.
    row("trade with status New", ExecType::Trade, OrderStatus::New, "A", "", false, {"A", "B"});
    row("fill type is no trade", ExecType::Fill, OrderStatus::Filled, "A", "", false, {"A", "B"});
    // A pending state removes nothing, because the server may still refuse the cancellation.
    row("pending cancel", ExecType::PendingCancel, OrderStatus::PendingCancel, "A", "", false, {"A", "B"});
}

void TestAmsFeed::executionReports()
{
    QFETCH(int, execType);
    QFETCH(int, ordStatus);
    QFETCH(QString, clOrdId);
    QFETCH(QString, origClOrdId);

    ZendraAMS ams(0);
    // The orders have no symbol: reports are matched by account and order id alone.
    ams.onOpenOrder({order(kAcct, "A", nullptr, Method::NEW, ExecType::New, 10),
                     order(kAcct, "B", nullptr, Method::NEW, ExecType::New, 10)},
                    true);
    ExecutionReport report;
    report.acct = kAcct;
    report.execType = ExecType(execType);
    report.ordStatus = OrderStatus(ordStatus);
    report.clOrdId = clOrdId;
    report.origClOrdId = origClOrdId;
    // This equals the whole order quantity, so the row with a trade fills its order completely.
    // The values are set for the other rows too, where they must have no effect.
    report.lastQty = 10;
    report.lastPx = 1.5;
    QTEST(ams.onExecutionReport(report), "answer");
    QStringList left;
    for (const Order &o : ams.orderPool().getAllOrders()) {
        left << o.clOrdId;
    }
    QTEST(left, "left");
}

// A buy is entered at the ask and a sell at the bid. The buy loses (1.0950 - 1.1000) x 100000 =
// -500 USD at the stop, which is then converted to the account currency; for a EUR account that is
// -500 / 1.1, about -454.55.
void TestAmsFeed::estimates_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("notional");
    QTest::addColumn<double>("profitAtStop");

    // 100000 EUR/USD at 1.1 (ask 1.1000, bid 1.0998), stop-loss 1.0950.
    QTest::addRow("EUR account") << "EUR" << int(OrderSide::buy) << 100000.0 << -500 / 1.1;
    // The quote currency is the account currency, so nothing is converted: 100000 x 1.1 = 110000.
    QTest::addRow("USD account") << "USD" << int(OrderSide::buy) << 110000.0 << -500.0;
    // Converted at the USD/JPY ask of 150 and not at the bid of 149.98: 110000 x 150 = 16500000
    // and -500 x 150 = -75000.
    QTest::addRow("JPY account through USD/JPY") << "JPY" << int(OrderSide::buy) << 16500000.0 << -75000.0;
    // The sell is entered at the bid: (1.0998 - 1.0950) x 100000 = 480. The notional value uses
    // the order price of 1.1 that is passed in, so it equals that of the buy.
    QTest::addRow("USD account selling") << "USD" << int(OrderSide::sell) << 110000.0 << 480.0;
}

void TestAmsFeed::estimates()
{
    QFETCH(QString, currency);
    QFETCH(int, side);
    QFETCH(double, notional);
    QFETCH(double, profitAtStop);

    ZendraAMS ams(0);
    SymbolDict dict;
    ams.attach(&dict, nullptr, nullptr);
    const SymbolPtr eur = addSymbol(dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.0998, 1.1000);
    // The row with the JPY account needs this pair for its conversion; the other rows do not.
    addSymbol(dict, "USD/JPY", SecurityType::FOR, "USD", "JPY", 149.98, 150);
    ams.onAccountInfo(account(kAcct, currency), true);

    const double value = ams.getNotionalValueForOrder(kAcct, eur, OrderSide(side), 100000, 1.1);
    QVERIFY2(qAbs(value - notional) < 1e-3, qPrintable(QString::number(value, 'f', 6)));
    // The last argument is the order price. Zero means there is none, and the current quote is the
    // entry price instead.
    const double profit = ams.getProfitForOrder(kAcct, eur, OrderSide(side), 1.0950, std::nullopt, 100000, 0);
    QVERIFY2(qAbs(profit - profitAtStop) < 1e-3, qPrintable(QString::number(profit, 'f', 6)));
    // Without stop-loss the take-profit counts; without both nothing.
    QCOMPARE(ams.getProfitForOrder(kAcct, eur, OrderSide(side), std::nullopt, std::nullopt, 100000, 1.1),
             0.0);
    // An empty account gives 0 and no failure, since there is no currency to convert to.
    QCOMPARE(ams.getNotionalValueForOrder(QString(), eur, OrderSide(side), 1, 1), 0.0);
}

void TestAmsFeed::resetKeepsAccountsOnSwitch()
{
    ZendraAMS ams(0);
    SymbolDict dict;
    ams.attach(&dict, nullptr, nullptr);
    const SymbolPtr eur = addSymbol(dict, "EUR/USD", SecurityType::FOR, "EUR", "USD", 1.1, 1.1);
    ams.onAccountInfo(account(kAcct, "USD", 100), true);
    ams.onOpenOrder({order(kAcct, "A", eur, Method::NEW)}, true);
    ams.onTicket({ticket(kAcct, "T1", eur, OrderSide::buy, 1, 1)}, true);
    // With false the orders and tickets go but the account stays, so it can still be looked up
    // after a switch. The call without an argument below drops the account as well.
    ams.reset(false);
    QVERIFY(ams.getAccountInfo(kAcct));
    QVERIFY(ams.orderPool().openOrders.isEmpty());
    QVERIFY(ams.getTicketInfo().isEmpty());
    ams.reset();
    QVERIFY(!ams.getAccountInfo(kAcct));
}

// ---- scripted sequences through the dispatcher -----------------------------------

void TestAmsFeed::nativeExecutionSequence()
{
    // The callbacks of this dialect come in a fixed order: execution, open orders, pushed tickets,
    // the ticket list, net positions, account. A part that the frame does not bring and does not
    // affect is left out of the trail.
    Script s(0);
    signInNative(s);
    QVERIFY(s.ams);
    // The account reply of the sign-in has made this the current account.
    QCOMPARE(s.client->basicBiz()->currentAccount, kAcct);

    // 1. A limit order is accepted.
    const char *frame1 = R"({"MT":"ExecRp","Login":"70012","ActionType":0,
        "ExecRp":{"acct":"70012","ordUser":"70012","clOrdId":"L1","secType":"FOR","sym":"EUR/USD","execType":"0","ordStatus":"0","side":"1","ordType":"2","px":1.09,"ordQty":10000},
        "OrdInfo":{"method":"NEW","acct":"70012","clOrdId":"L1","sym":"EUR/USD","secType":"FOR","zdxClOrdId":"Z1","side":"1","ordType":"2","execType":"0","ordStatus":"0","tktType":"0","px":"1.09","ordQty":"10000"},
        "AcctVal":{"login":"70012","bal":10000,"rqdMrgn":0}})";
    QCOMPARE(s.step(frame1), (QStringList{"onExecutionData", "onOpenOrder push changed [orders 1 tickets 0]",
                                          "onAccountInfo push"}));
    // The order record in this frame has no user; only the execution report names one. The stored
    // order must therefore take it from the report.
    QCOMPARE(s.ams->orderPool().getOrder(kAcct, "L1")->ordUser, kAcct);

    // 2. It fills: the order goes, a ticket and a position come, the account moves.
    const char *frame2 = R"({"MT":"ExecRp","Login":"70012","ActionType":0,
        "ExecRp":{"acct":"70012","clOrdId":"L1","secType":"FOR","sym":"EUR/USD","execType":"F","ordStatus":"2","side":"1","ordType":"2","lastPx":1.09,"lastQty":10000,"ordQty":10000,"cumQty":10000,"avgPx":1.09},
        "TicketAry":[{"method":"NEW","sym":"EUR/USD","side":"1","acct":"70012","tktId":"T1","status":0,"opPx":1.09,"opQty":10000,"opCnvRt":1,"TicketSummary":{"commission":-1}}],
        "PositionAry":[{"acct":"70012","sym":"EUR/USD","type":1,"openAvgPx":1.09,"openRefPx":1,"qty":10000}],
        "AcctVal":{"login":"70012","bal":9999,"commission":-1,"rqdMrgn":109}})";
    // The frame has no order record, so the execution report alone removes L1, and no callback for
    // open orders follows. The push carries the changed tickets and the request the full list
    // afterwards, which is why a closed ticket later gives push 1 and request 0.
    QCOMPARE(s.step(frame2), (QStringList{"onExecutionData", "onTicket push 1 [orders 0 tickets 1]",
                                          "onTicket request 1 [orders 0 tickets 1]", "onNetPosition push",
                                          "onAccountInfo push"}));
    // This pointer is read again after the last frame, so account updates must change the object
    // in place and not swap it for a new one.
    const AccountInfoPtr info = s.ams->getAccountInfo(kAcct);
    // Valued at the bid 1.1: (1.1 - 1.09) x 10000.
    QVERIFY(qAbs(info->calculated.unrealizedPL - 100) < 1e-6);
    // Balance 9999 plus the open profit of 100. The commission of -1 is already inside the balance
    // and must not be taken off a second time.
    QVERIFY(qAbs(info->calculated.equity - 10099) < 1e-6);
    QVERIFY(qAbs(info->calculated.freeMargin - (10099 - 109)) < 1e-6);

    // 3. Stop-loss and take-profit arrive as the ticket's closing order.
    const char *frame3 = R"({"MT":"ExecRp","Login":"70012","ActionType":1,
        "ExecRp":{"acct":"70012","clOrdId":"S1","tktId":"T1","secType":"FOR","sym":"EUR/USD","execType":"0","ordStatus":"0","side":"2","ordType":"U","px":1.08,"px2":1.12,"ordQty":10000},
        "OrdInfo":{"method":"NEW","acct":"70012","clOrdId":"S1","sym":"EUR/USD","secType":"FOR","zdxClOrdId":"Z2","side":"2","ordType":"U","execType":"0","ordStatus":"0","tktType":"1","tktId":"T1","px":"1.08","px2":"1.12","ordQty":"10000"},
        "TicketAry":[{"method":"PUT","sym":"EUR/USD","side":"1","acct":"70012","tktId":"T1","status":0,"opPx":1.09,"opQty":10000,"opCnvRt":1,"TicketSummary":{"commission":-1,"SL":1.08,"TP":1.12}}]})";
    // The closing order counts as an open order. The frame has no positions and no account values,
    // so those two callbacks are missing.
    QCOMPARE(s.step(frame3), (QStringList{"onExecutionData", "onOpenOrder push changed [orders 1 tickets 1]",
                                          "onTicket push 1 [orders 1 tickets 1]",
                                          "onTicket request 1 [orders 1 tickets 1]"}));
    QCOMPARE(s.ticket(kAcct, "T1")->sl, 1.08);
    QCOMPARE(s.ticket(kAcct, "T1")->tp, 1.12);
    QCOMPARE(s.ticket(kAcct, "T1")->closeOrder->clOrdId, QStringLiteral("S1"));

    // 4. A change of both is pending: the ticket shows the new values at once...
    const char *frame4 = R"({"MT":"ExecRp","Login":"70012","ActionType":1,
        "ExecRp":{"acct":"70012","clOrdId":"S2","origClOrdId":"S1","tktId":"T1","secType":"FOR","sym":"EUR/USD","execType":"E","ordStatus":"E","side":"2","ordType":"U","px":1.07,"px2":1.13,"ordQty":10000},
        "OrdInfo":{"method":"NEW","acct":"70012","clOrdId":"S2","origClOrdId":"S1","sym":"EUR/USD","secType":"FOR","zdxClOrdId":"Z3","side":"2","ordType":"U","execType":"E","ordStatus":"E","tktType":"1","tktId":"T1","px":"1.07","px2":"1.13","ordQty":"10000"}})";
    // The pending change S2 goes to the store for replacements, so the list of orders still holds
    // just S1. No ticket record came with the frame, hence no ticket push: the ticket changed
    // through the order, and the application gets the full list.
    QCOMPARE(s.step(frame4),
             (QStringList{"onExecutionData", "onOpenOrder push unchanged ticketModified [orders 1 tickets 1]",
                          "onTicket request 1 [orders 1 tickets 1]"}));
    QCOMPARE(s.ticket(kAcct, "T1")->sl, 1.07);
    QVERIFY(s.ams->orderPool().getReplaceAndCancelOrder(kAcct, "S2"));

    // ...and the server refuses it: the ticket gets its values back.
    const char *frame5 = R"({"MT":"ExecRp","Login":"70012","ActionType":1,
        "ExecRp":{"acct":"70012","clOrdId":"S2","origClOrdId":"S1","tktId":"T1","secType":"FOR","sym":"EUR/USD","execType":"8","ordStatus":"8","side":"2","ordType":"U"}})";
    // The refusal carries no prices, so the old values have to come from what the client still
    // holds. By the rule for rejected reports S2 goes and S1 remains.
    QCOMPARE(s.step(frame5), (QStringList{"onExecutionData", "onTicket request 1 [orders 1 tickets 1]"}));
    QCOMPARE(s.ticket(kAcct, "T1")->sl, 1.08);
    QCOMPARE(s.ticket(kAcct, "T1")->tp, 1.12);
    // The summary agrees with the ticket again at the last confirmed stop-loss, not at the refused
    // 1.07.
    QCOMPARE(s.ticket(kAcct, "T1")->ticketSummary->SL, 1.08);
    QVERIFY(s.ams->orderPool().getOrder(kAcct, "S1"));

    // 5. The ticket is closed: the closing order fills, the ticket and position go.
    const char *frame6 = R"({"MT":"ExecRp","Login":"70012","ActionType":1,
        "ExecRp":{"acct":"70012","clOrdId":"S1","tktId":"T1","secType":"FOR","sym":"EUR/USD","execType":"F","ordStatus":"2","lastPx":1.1,"lastQty":10000},
        "TicketAry":[{"method":"DEL","sym":"EUR/USD","side":"1","acct":"70012","tktId":"T1","status":2,"opPx":1.09,"opQty":10000}],
        "PositionAry":[{"acct":"70012","sym":"EUR/USD","type":1,"qty":0},{"acct":"70012","sym":"EUR/USD","type":4,"qty":10000,"clsPL":100}],
        "AcctVal":{"login":"70012","bal":10099,"clsPL":100,"rqdMrgn":0}})";
    // S1 is removed by the report before the first callback, so both counts are already 0 in the
    // ticket push.
    QCOMPARE(s.step(frame6), (QStringList{"onExecutionData", "onTicket push 1 [orders 0 tickets 0]",
                                          "onTicket request 0 [orders 0 tickets 0]", "onNetPosition push",
                                          "onAccountInfo push"}));
    const PositionPtr position = s.ams->positionPool().getPosition(kAcct, "EUR/USD");
    // The position stays in the pool with quantity 0 after its last ticket has gone, so the closed
    // profit can still be read from it.
    QCOMPARE(position->qty, 0.0);
    QVERIFY(position->tickets.isEmpty());
    QCOMPARE(position->closedPL, 100.0);
    QCOMPARE(info->calculated.unrealizedPL, 0.0);
    // The profit of 100 has moved into the balance. With the ticket gone it is no longer open
    // profit and is not counted twice.
    QCOMPARE(info->calculated.equity, 10099.0);
}

void TestAmsFeed::mtExecutionSequence()
{
    Script s(5);
    signInMt(s);
    QVERIFY(s.ams);

    // A pending order is placed (MT confirms new records with POST).
    const char *frame7 = R"({"MT":"ExecRp","Method":"POST","UserInfo":{"login":88001234,"balance":5000},
        "MarginInfo":{"margin":0},"TradeRecord":{"recordflag":"Ord","login":88001234,"order":5001,
        "symbol":"EURUSD","cmd":2,"volume":10000,"open_time":1704164645,"open_price":1.09,"expiration":0}})";
    // In this dialect the account callback comes right after the execution, ahead of orders and
    // tickets, while the native one puts it last. The record flag decides the rest of the path:
    // Ord leads to the orders, Pos to the tickets, Deal to the trade history.
    QCOMPARE(s.step(frame7), (QStringList{"onExecutionData", "onAccountInfo push",
                                          "onOpenOrder push changed [orders 1 tickets 0]"}));
    // The numeric order number of the record becomes the text id under which the pool keeps the
    // order.
    QVERIFY(s.ams->orderPool().getOrder(kMtAcct, "5001"));
    QCOMPARE(s.handler->executions.last().method, QStringLiteral("POST"));

    // It fills: the order record goes...
    const char *frame8 = R"({"MT":"ExecRp","Method":"DEL","UserInfo":{"login":88001234,"balance":5000},
        "MarginInfo":{"margin":109},"TradeRecord":{"recordflag":"Ord","login":88001234,"order":5001,
        "symbol":"EURUSD","cmd":2,"volume":10000,"open_time":1704164645,"open_price":1.09}})";
    // Here the order goes through its own delete record, so the callback for open orders does
    // fire, unlike at the native fill.
    QCOMPARE(s.step(frame8), (QStringList{"onExecutionData", "onAccountInfo push",
                                          "onOpenOrder push changed [orders 0 tickets 0]"}));

    // ...and the position record with its stop-loss and take-profit comes.
    const char *frame9 = R"({"MT":"ExecRp","Method":"POST","UserInfo":{"login":88001234,"balance":5000},
        "MarginInfo":{"margin":109},"TradeRecord":{"recordflag":"Pos","login":88001234,"position":77,
        "symbol":"EURUSD","cmd":0,"volume":0.1,"open_time":1704164645,"close_time":0,"open_price":1.09,
        "sl":1.08,"tp":1.12,"profit":100}})";
    QCOMPARE(s.step(frame9),
             (QStringList{"onExecutionData", "onAccountInfo push", "onTicket push 1 [orders 0 tickets 1]",
                          "onTicket request 1 [orders 0 tickets 1]"}));
    const TicketPtr t = s.ticket(kMtAcct, "77");
    QVERIFY(t);
    QCOMPARE(t->sl, 1.08);
    QCOMPARE(t->tp, 1.12);
    // The volume of a position record is in lots: 0.1 x the contract size of 100000.
    QCOMPARE(t->opQty, 10000.0);
    // The frames of this sequence bring no net positions; this one is built from the ticket.
    QCOMPARE(s.ams->positionPool().getPosition(kMtAcct, "EURUSD")->tickets.size(), 1);
    const AccountInfoPtr info = s.ams->getAccountInfo(kMtAcct);
    QCOMPARE(info->value.margin.required, 109.0);

    // A quote revalues the ticket and the account before the callback hears of it.
    s.handler->trail.clear();
    s.feed(R"({"MT":"Q","Q":{"s":"EURUSD","b":1.1,"a":1.1002,"t":1704164700}})");
    // The equity changes as well, yet no account callback follows. A listener has to read the new
    // account values when it hears of the quote.
    QCOMPARE(s.handler->trail, QStringList{"onMarketData"});
    // A buy is valued at the bid: (1.1 - 1.09) x 10000 = 100, and the equity below is 5000 + 100.
    QVERIFY(qAbs(t->pl - 100) < 1e-6);
    QVERIFY(qAbs(info->calculated.equity - 5100) < 1e-6);

    // The position is closed, with its deal.
    const char *frame10 = R"({"MT":"ExecRp","Method":"DEL","UserInfo":{"login":88001234,"balance":5100},
        "MarginInfo":{"margin":0},"TradeRecord":{"recordflag":"Pos","login":88001234,"position":77,
        "symbol":"EURUSD","cmd":0,"volume":0.1,"open_time":1704164645,"close_time":1704164800,"open_price":1.09}})";
    // The balance in this frame already includes the profit of 100, so the ticket must leave the
    // pool for the equity to stay right.
    QCOMPARE(s.step(frame10),
             (QStringList{"onExecutionData", "onAccountInfo push", "onTicket push 1 [orders 0 tickets 0]",
                          "onTicket request 0 [orders 0 tickets 0]"}));
    const char *frame11 = R"({"MT":"ExecRp","Method":"POST","UserInfo":{"login":88001234,"balance":5100},
        "TradeRecord":{"recordflag":"Deal","login":88001234,"deal":9001,"position":77,"symbol":"EURUSD",
        "cmd":1,"entry":1,"volume":0.1,"open_time":1704164645,"close_time":1704164800,"profit":100}})";
    // A deal goes to the trade history alone. The ticket was closed by the frame before, and no
    // ticket callback comes a second time.
    QCOMPARE(s.step(frame11),
             (QStringList{"onExecutionData", "onAccountInfo push", "onMtTradeHistory push 1"}));
    QCOMPARE(info->value.bal, 5100.0);
    QCOMPARE(info->calculated.unrealizedPL, 0.0);
}

void TestAmsFeed::quotesRevalueBeforeCallback()
{
    Script s(0);
    signInNative(s);
    // The sell is opened at 151 in a currency other than the account's, so its profit has to pass
    // through a conversion.
    s.feed(R"({"MT":"GetTickets","TicketAry":[{"method":"NEW","sym":"USD/JPY","side":"2","acct":"70012",
        "tktId":"T5","status":0,"opPx":151,"opQty":100000,"opCnvRt":151}]})");
    const AccountInfoPtr info = s.ams->getAccountInfo(kAcct);
    s.handler->trail.clear();
    s.feed(R"({"MT":"Q","Q":{"s":"USD/JPY","b":149.98,"a":150,"t":"20240102-03:04:05"}})");
    QCOMPARE(s.handler->trail, QStringList{"onMarketData"});
    // A sell of 100000 from 151 at the ask 150: 100000 JPY, 666.67 USD at 150.
    QVERIFY(qAbs(s.ticket(kAcct, "T5")->pl - 100000 / 150.0) < 1e-6);
    // The conversion uses the current rate of 150. The opening rate of 151 in the ticket would
    // give about 662.25 instead of 666.67.
    QVERIFY(qAbs(info->calculated.equity - (10000 + 100000 / 150.0)) < 1e-6);
    const SymbolPtr usdJpy = s.client->symDict()->findSymByName("USD/JPY");
    // Both sides are compared with the quote from sign-in: 149.98 is below 150, and 150 is below
    // 150.02.
    QCOMPARE(usdJpy->bidChange, SymbolQuoteChangeType::down);
    QCOMPARE(usdJpy->askChange, SymbolQuoteChangeType::down);
}

void TestAmsFeed::emptyNetPositionReplyKeepsTicketPositions()
{
    // A server in ticket mode answers the net-position query, which the
    // application sends after the ticket query, with an empty list.
    Script s(0);
    signInNative(s);
    s.feed(R"({"MT":"GetTickets","TicketAry":[{"method":"NEW","sym":"EUR/USD","side":"1","acct":"70012",
        "tktId":"T1","status":0,"opPx":1.09,"opQty":10000,"opCnvRt":1}]})");
    // An empty reply clears the open orders, but here it must not clear positions that rest on
    // tickets.
    s.feed(R"({"MT":"NetPosReq","PositionAry":[]})");
    // Regression: the reply dropped the positions built from the tickets, so
    // the account showed no profit and no quote revalued it.
    const PositionPtr position = s.ams->positionPool().getPosition(kAcct, "EUR/USD");
    QVERIFY(position);
    QCOMPARE(position->tickets.size(), 1);
    const AccountInfoPtr info = s.ams->getAccountInfo(kAcct);
    // (1.1 - 1.09) x 10000, with the bid from sign-in. The quote below raises the bid to 1.11 and
    // the profit to 200, which shows that the position is still tied to its symbol.
    QVERIFY(qAbs(info->calculated.unrealizedPL - 100) < 1e-6);
    s.feed(R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.11,"a":1.1102,"t":"20240102-03:04:05"}})");
    QVERIFY(qAbs(info->calculated.unrealizedPL - 200) < 1e-6);
}

// ---- quote subscriptions ------------------------------------------------------------

void TestAmsFeed::essentialSymbols()
{
    EssentialSymbolDict dict;
    // A name another category needs is never given up.
    QVERIFY(dict.addSymName("EURUSD", EssentialSymbolType::market));
    QVERIFY(!dict.addSymName("EURUSD", EssentialSymbolType::chart));
    // The chart still needs the name, so the market gives up its claim and the subscription stays.
    // The chart is the last holder, and its removal answers true.
    QVERIFY(!dict.removeSymName("EURUSD", EssentialSymbolType::market));
    QVERIFY(dict.removeSymName("EURUSD", EssentialSymbolType::chart));

    // Regression: a category that never held the name answered true and
    // unsubscribed a name the market watch still showed.
    QVERIFY(dict.addSymName("GBPUSD", EssentialSymbolType::market));
    QVERIFY(!dict.removeSymName("GBPUSD", EssentialSymbolType::priceAlert));
    QVERIFY(!dict.removeSymName("GBPUSD", EssentialSymbolType::chart));
    // The two refused removals have left the name in place.
    QCOMPARE(dict.essentialSymList(), QStringList{"GBPUSD"});

    // Replacing in a category subscribes only what nobody needed and drops
    // only what nobody needs any more.
    dict.addSymName("AUDUSD", EssentialSymbolType::chart);
    // The answer holds the name to subscribe and then the name to drop. GBPUSD is already needed
    // by the market, so there is nothing to subscribe, while AUDUSD was held by the chart alone.
    QCOMPARE(dict.change("AUDUSD", "GBPUSD", EssentialSymbolType::chart),
             std::make_pair(std::optional<QString>(), std::optional<QString>("AUDUSD")));
    // Old and new name are equal and held, so the category keeps the name and nothing is sent
    // either way.
    QCOMPARE(dict.change("GBPUSD", "GBPUSD", EssentialSymbolType::chart),
             std::make_pair(std::optional<QString>(), std::optional<QString>()));
    // Regression: a name the category never held was unsubscribed, the first
    // chart symbol's empty "old" name included.
    QCOMPARE(dict.change("USDJPY", "XAGUSD", EssentialSymbolType::chart),
             std::make_pair(std::optional<QString>("XAGUSD"), std::optional<QString>()));
    QCOMPARE(dict.change(QString(), "NZDUSD", EssentialSymbolType::priceAlert),
             std::make_pair(std::optional<QString>("NZDUSD"), std::optional<QString>()));
    // Nobody else holds these two names, so true is expected. The removals also leave the order
    // category below with a known state.
    QVERIFY(dict.removeSymName("XAGUSD", EssentialSymbolType::chart));
    QVERIFY(dict.removeSymName("NZDUSD", EssentialSymbolType::priceAlert));

    // The given list replaces the whole content of the category, and the answer lists the names to
    // subscribe and those to drop. GBPUSD is missing from the first because market and chart
    // already hold it.
    QCOMPARE(dict.setSymNames({"GBPUSD", "XAUUSD"}, EssentialSymbolType::order),
             std::make_pair(QStringList{"XAUUSD"}, QStringList{}));
    QCOMPARE(dict.setSymNames({"GBPUSD", "XAUUSD"}, EssentialSymbolType::order),
             std::make_pair(QStringList{}, QStringList{}));
    // An empty list clears the category. XAUUSD had no other holder and is dropped, while GBPUSD
    // stays for the others.
    QCOMPARE(dict.setSymNames({}, EssentialSymbolType::order),
             std::make_pair(QStringList{}, QStringList{"XAUUSD"}));
}

// Runs the tests with a core application and no display. The generated file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAmsFeed)
#include "tst_ams_feed.moc"
