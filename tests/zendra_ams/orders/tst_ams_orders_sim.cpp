// The order and closing commands of the facade against the simulated broker
// over TLS, in both dialects: what the trader asks for is what the server
// ends up holding; refused requests reach the order entry with the
// arguments it shows; trade history and chart history arrive page by page.
#include "order_entry_recorder.h"
#include "support/test_decimal.h"

#include "ams_sim_session.h"

#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kEur = QStringLiteral("EUR/USD");
// The upper limit of each single wait, in milliseconds. A wait ends as soon as its condition
// holds, so only a failing test takes the full time.
constexpr int kWaitMs = 20000;

// Reduces a ticket list to its ids in the given order. A missing list counts as an empty one, so
// it equals a server without tickets.
QStringList tickets(const std::optional<QList<TicketPtr>> &list)
{
    QStringList ids;
    for (const TicketPtr &ticket : list.value_or(QList<TicketPtr>())) {
        ids << ticket->tktId;
    }
    return ids;
}

// The exits of an order cannot change places: a stop-loss is no take-profit,
// and a bare price becomes neither, by name or by position.
template<typename Sl, typename Tp>
concept TicketExitsAccepted = requires(ZendraAMS &ams, Sl sl, Tp tp)
{
    ams.modifyTicket({}, {}, sl, tp);
};
// These checks run at compile time. The call sits in a concept because an invalid expression there
// yields false, where in ordinary code it would stop the build; that is what lets the negated
// asserts state that a call must not compile.
static_assert(TicketExitsAccepted<StopLoss, TakeProfit>);
static_assert(!TicketExitsAccepted<TakeProfit, StopLoss>);
static_assert(!TicketExitsAccepted<double, double>);
// Without an implicit conversion from double, callers have to write StopLoss{...} or
// TakeProfit{...}, which makes the role of each price visible at the call.
static_assert(!std::is_convertible_v<double, StopLoss> && !std::is_convertible_v<double, TakeProfit>);
template<typename Sl>
concept StopLossMember = requires(Sl sl)
{
    OrderDraft{.stopLoss = sl};
};
static_assert(StopLossMember<StopLoss>);
static_assert(!StopLossMember<TakeProfit>);
static_assert(!StopLossMember<double>);
template<typename Sl, typename Tp>
concept PositionalExits = requires(Sl sl, Tp tp)
{
    // Lists the members of OrderDraft in declaration order up to the two exits. Adding, removing
    // or moving a member before them means changing this list too, or the positive assert below
    // fails.
    OrderDraft{QString(),
               OrderType::market,
               OrderSide::buy,
               SymbolPtr(),
               Decimal(),
               TimeInForce::GTC,
               ExecInst::NA,
               Decimal(),
               Decimal(),
               Decimal(),
               Decimal(),
               Decimal(),
               sl,
               tp};
};
static_assert(PositionalExits<StopLoss, TakeProfit>);
static_assert(!PositionalExits<TakeProfit, StopLoss>);
static_assert(!PositionalExits<double, double>);

} // namespace

// Each test row runs on a fresh session: init starts the broker and taps its requests, signIn
// connects an account and fills the pointers, and cleanup takes everything down. A test then acts
// through the facade and compares three views of the result: the broker's engine, the client's
// pools and the recorded request bodies. Replies arrive through the event loop, so changes are
// waited for, not read straight after a call.
class TestAmsOrdersSim : public QObject
{
    Q_OBJECT

    ManualClock m_clock;
    // Declared after the clock, so the session is destroyed first and the clock outlives it.
    AmsSimSession<OrderEntryRecorder> m_s;
    // Set at sign-in; they live as long as the session.
    SimBroker *m_sim = nullptr;
    // Null until signIn succeeds in reaching the session's facade. The helpers that trade or read
    // the pools use it unchecked, so a test has to sign in first.
    ZendraAMS *m_ams = nullptr;
    OrderEntryRecorder *m_handler = nullptr;
    // The account that buyAtMarket, holdAt and the ticket comparisons work on.
    QString m_login;
    // The request bodies in the order the trading server received them. Tests compare the size
    // before and after a call to show that nothing was sent, which means that any request in
    // between counts, not just an order.
    QList<QByteArray> m_requests;

    KorrinClientAPI *api() const { return m_s.client->api(); }
    bool isMt() const { return m_s.client->basicBiz()->isMt(); }
    // Null when the dictionary has no such symbol, which signIn checks before the tests use it.
    SymbolPtr eur() const { return m_s.client->symDict()->findSymByName(kEur); }
    // A good-till-cancelled buy of 10,000 EUR/USD that rests at its price.
    OrderDraft restingBuy(const QString &login, double limitPrice) const
    {
        // The order rests as long as the limit price lies under the market; callers pass the bid
        // less 0.01.
        return {.acct = login,
                .type = OrderType::limit,
                .side = OrderSide::buy,
                .symbol = eur(),
                .quantity = dec(10000),
                .tif = TimeInForce::GTC,
                .execInst = ExecInst::AllOrNone,
                .limitPrice = dec(limitPrice)};
    }
    // Counts by matching text such as "MT":"OrdReq" in the raw body. The closing quote belongs to
    // the tag, so a longer type name does not match, and the search relies on compact JSON without
    // a space after the colon.
    int requestsOf(const char *type) const
    {
        const QByteArray tag = QByteArray("\"MT\":\"") + type + '"';
        return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                                 [&tag](const QByteArray &body) { return body.contains(tag); }));
    }

    // Signs in, asks for the books and waits for a first EUR/USD quote.
    bool signIn(const QString &login, int serverVersion)
    {
        if (!m_s.signIn(login, serverVersion) || !eur()) {
            return false;
        }
        m_login = login;
        m_ams = m_s.ams;
        m_handler = m_s.handler.get();
        // The subscription makes the client send a QReq. Waiting for it here also fixes the count
        // that holdAt builds on when it subscribes a second symbol.
        m_s.client->symbolSubscribe()->addSymName(kEur, EssentialSymbolType::market);
        if (!QTest::qWaitFor([this]() { return requestsOf("QReq") > 0; }, kWaitMs)) {
            return false;
        }
        // An MT account asks for tickets alone. The native dialect keeps orders, tickets and net
        // positions as separate books, so each has its own query.
        if (isMt()) {
            QCoro::waitFor(api()->queryTickets(login, QStringLiteral("2000/01/01")));
        } else {
            QCoro::waitFor(api()->queryOpenOrders(login));
            QCoro::waitFor(api()->queryTickets(login, QStringLiteral("2000/01/01")));
            QCoro::waitFor(api()->queryNetPosition(login));
        }
        // Tests derive their prices from the bid straight after signing in, so signing in counts
        // as done only when a bid above 0 has arrived.
        m_sim->pushQuoteNow(kEur);
        return QTest::qWaitFor([this]() { return eur()->bid > 0; }, kWaitMs);
    }

    // Returns false on timeout and does not fail the test itself, so callers wrap it in QVERIFY or
    // act on the result.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, kWaitMs); }

    // The account's open tickets on the server, by id.
    QStringList serverTickets() const
    {
        QStringList ids;
        for (const SimTicket &ticket : m_sim->engine().openTickets(m_login)) {
            ids << ticket.tktId;
        }
        return ids;
    }
    bool ticketsMatch() const
    {
        // Compares the ids in order as well: the same tickets in a different sequence count as a
        // mismatch.
        return serverTickets() == tickets(m_ams->positionPool().getAllTickets(m_login));
    }

    // A market order of the facade, waited until the server's ticket (or
    // position) reached the pool.
    bool buyAtMarket(double quantity)
    {
        // Taken before the order is sent, so the wait below can ask for exactly one ticket more.
        const int before = int(m_sim->engine().openTickets(m_login).size());
        const std::optional<OrderRequestResult> result =
            QCoro::waitFor(m_ams->placeOrder({.acct = m_login,
                                              .type = OrderType::market,
                                              .side = OrderSide::buy,
                                              .symbol = eur(),
                                              .quantity = dec(quantity),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::PartialFill}));
        // Success here means the request was taken, not that the fill has reached the pool; hence
        // the separate waits that follow. The warning puts the server's or the facade's message in
        // the test log, since the caller sees just false.
        if (!result || !result->success) {
            qWarning() << "market order refused:" << (result ? result->message : QStringLiteral("no result"));
            return false;
        }
        // Where the account holds tickets, the purchase must add exactly one on the server and the
        // pool must show the same ids. On a position account there is no ticket to count, so a net
        // quantity above 0 is taken as the sign, which tells of the first purchase but not of an
        // addition to a position already held.
        if (isMt() || m_sim->scenario().account(m_login)->execMode == QLatin1String("ticket")) {
            return waitFor([&]() { return serverTickets().size() == before + 1 && ticketsMatch(); });
        }
        return waitFor([&]() {
            const PositionPtr position = m_ams->positionPool().getPosition(m_login, kEur);
            return position && position->qty > 0;
        });
    }

    // The members of the "OrdReq" object of the last order request.
    QJsonObject lastOrder() const
    {
        // Searches from the newest request backwards, so requests of other types sent after the
        // order do not hide it. If no order was sent, the result is an empty object, and the
        // callers' checks on its members then fail.
        for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it) {
            const QJsonObject request = QJsonDocument::fromJson(*it).object();
            if (request.value(QLatin1String("MT")) == QLatin1String("OrdReq")) {
                return request.value(QLatin1String("OrdReq")).toObject();
            }
        }
        return {};
    }

    // A holding of the position account in `sym`, then the price moved to bid/ask.
    bool holdAt(const QString &sym, OrderSide side, double quantity, double bid, double ask)
    {
        m_s.client->symbolSubscribe()->addSymName(sym, EssentialSymbolType::market);
        // Signing in has already caused one QReq, so for another symbol the second one shows that
        // its subscription has reached the server. A name the dictionary does not know ends the
        // helper with false.
        const SymbolPtr symbol = m_s.client->symDict()->findSymByName(sym);
        // EUR/USD has been subscribed at sign-in.
        if (!symbol || (sym != kEur && !waitFor([&]() { return requestsOf("QReq") >= 2; }))) {
            return false;
        }
        const std::optional<OrderRequestResult> result =
            QCoro::waitFor(m_ams->placeOrder({.acct = m_login,
                                              .type = OrderType::market,
                                              .side = side,
                                              .symbol = symbol,
                                              .quantity = dec(quantity),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::PartialFill}));
        // The quantity is above 0 for short holdings too: the pool keeps the size of a position
        // apart from its side, so one condition serves buys and sells.
        if (!result || !result->success || !waitFor([&]() {
                const PositionPtr position = m_ams->positionPool().getPosition(m_login, sym);
                return position && position->qty > 0;
            })) {
            return false;
        }
        // The price moves after the fill, and the helper returns once the client's symbol shows
        // exactly these two values. A close sent next is therefore calculated from known quotes,
        // and the expected limit prices in the tests depend on that.
        m_sim->setPrice(sym, bid, ask);
        return waitFor([&]() { return symbol->bid == bid && symbol->ask == ask; });
    }

private Q_SLOTS:
    // Runs once for the whole class. The test certificate authority has to be trusted before the
    // first session connects over TLS, and the manual clock is installed before any session
    // starts.
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        AppClock::install(&m_clock);
    }
    // The clock is a member of this object, so the application must let go of its address before
    // the object is destroyed.
    void cleanupTestCase() { AppClock::install(nullptr); }

    void init()
    {
        // Bodies left by the row before would spoil the counts of requestsOf and the results of
        // lastOrder.
        m_requests.clear();
        QVERIFY(m_s.start());
        m_sim = m_s.sim.get();
        // Set before signing in, so the requests of the sign-in are recorded as well. The tap
        // captures this object and belongs to the broker of the current session, so it is set
        // again for each row.
        m_sim->tradingServer().setRequestTap([this](const QByteArray &body) { m_requests << body; });
    }
    void cleanup()
    {
        // The raw pointers refer to objects of the session and are not valid once it has stopped,
        // so they are cleared right after.
        m_s.stop(m_clock);
        m_sim = nullptr;
        m_ams = nullptr;
        m_handler = nullptr;
    }

    void workingOrderPlacedModifiedCancelled_data();
    void workingOrderPlacedModifiedCancelled();
    void commandRequests_data();
    void commandRequests();
    void slippageClosesNeverAllowMore_data();
    void slippageClosesNeverAllowMore();
    void positionClosedInPartAndWhole();
    void ticketsClosedMergedAndProtected_data();
    void ticketsClosedMergedAndProtected();
    void refusedCancelsReachOrderEntry_data();
    void refusedCancelsReachOrderEntry();
    void refusedMtOrderCarriesItsRequest();
    void tradeHistoryInPages();
    void tradeHistoryWindowOnServerClock_data();
    void tradeHistoryWindowOnServerClock();
    void mtTradeHistoryDeals();
    void moneyMovementsReachTheAccount();
    void chartHistoryInPages_data();
    void chartHistoryInPages();
};

void TestAmsOrdersSim::workingOrderPlacedModifiedCancelled_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("serverVersion");
    // The login picks the account in the simulated broker and the version picks the dialect: 0
    // signs in to the native server, 5 to an MT5 one.
    QTest::addRow("native") << "10001" << 0;
    QTest::addRow("MT5") << "50001" << 5;
}

// Takes one order through its whole life and compares server and pool after each step. The last
// step cancels an order that is already gone, which has to fail inside the client.
void TestAmsOrdersSim::workingOrderPlacedModifiedCancelled()
{
    QFETCH(QString, login);
    QFETCH(int, serverVersion);
    QVERIFY(signIn(login, serverVersion));
    // Read once and used as the base of each price, so later quotes do not move the expectations.
    // With a bid of 1.1 the order is placed at 1.09, then moved to 1.08 with its stop-loss at
    // 1.07.
    const double bid = eur()->bid;

    const std::optional<OrderRequestResult> placed =
        QCoro::waitFor(m_ams->placeOrder(restingBuy(login, bid - 0.01)));
    QVERIFY(placed);
    QVERIFY2(placed->success, qPrintable(placed->message));
    QVERIFY(waitFor([&]() { return m_ams->orderPool().getAccountOrders(login).size() == 1; }));
    // The pool's own copy is used for the change because it carries the identity that the server
    // knows; the next checks show that both sides hold the same clOrdId.
    const Order working = m_ams->orderPool().getAccountOrders(login).first();
    QCOMPARE(m_sim->engine().openOrders(login).size(), 1);
    QCOMPARE(m_sim->engine().openOrders(login).first().clOrdId, working.clOrdId);

    // A new price and stop-loss on the pool order's identity.
    Order changed = working;
    changed.px = bid - 0.02;
    changed.sl = bid - 0.03;
    const std::optional<OrderRequestResult> modified = QCoro::waitFor(m_ams->modifyOrder(changed));
    QVERIFY(modified);
    QVERIFY2(modified->success, qPrintable(modified->message));
    // Server and pool are waited for separately, since the pool learns of the change from a later
    // message. The prices are differences of doubles, so they are compared within 1e-7 and not for
    // equality.
    QVERIFY(waitFor([&]() {
        const QList<SimOrder> orders = m_sim->engine().openOrders(login);
        return orders.size() == 1 && qAbs(orders.first().px - (bid - 0.02)) < 1e-7 &&
               qAbs(orders.first().sl - (bid - 0.03)) < 1e-7;
    }));
    QVERIFY(waitFor([&]() {
        const QList<Order> orders = m_ams->orderPool().getAccountOrders(login);
        return orders.size() == 1 && qAbs(orders.first().px - (bid - 0.02)) < 1e-7;
    }));
    // The change touched the price and the stop-loss; the quantity has to come through a
    // replacement unaltered.
    QCOMPARE(m_sim->engine().openOrders(login).first().qty, 10000.0);

    // Read again from the pool, so the cancel names the order as it stands after the change and
    // not the copy taken before it.
    const Order current = m_ams->orderPool().getAccountOrders(login).first();
    const std::optional<OrderRequestResult> cancelled = QCoro::waitFor(m_ams->cancelOrder(current));
    QVERIFY(cancelled);
    QVERIFY2(cancelled->success, qPrintable(cancelled->message));
    QVERIFY(waitFor([&]() { return m_ams->orderPool().getAccountOrders(login).isEmpty(); }));
    QVERIFY(m_sim->engine().openOrders(login).isEmpty());

    // Gone from the pool: nothing is sent.
    const int sent = int(m_requests.size());
    // The same order object is cancelled a second time. The facade looks for it in the pool, finds
    // nothing and answers with its own message, without asking the server.
    const std::optional<OrderRequestResult> again = QCoro::waitFor(m_ams->cancelOrder(current));
    QVERIFY(again);
    QVERIFY(!again->success);
    QCOMPARE(again->message, QStringLiteral("Order does not exist"));
    QCOMPARE(m_requests.size(), sent);
    // A failure found inside the client goes back to the caller as a result; the order entry's
    // refusal callback is not used for it.
    QVERIFY(m_handler->refusals.isEmpty());
}

// The number selects the branch of the switch in commandRequests that builds the request. The map
// holds the members expected in the resulting OrdReq, written as the text that goes over the wire,
// where numbers are strings too.
void TestAmsOrdersSim::commandRequests_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QVariantMap>("members");
    // Turns the short literal pairs into a map. Only the members listed in a row are compared, so
    // a row names those that matter to its case.
    const auto m = [](std::initializer_list<std::pair<const char *, const char *>> list) {
        QVariantMap map;
        for (const auto &[key, value] : list) {
            map.insert(QString::fromLatin1(key), QString::fromLatin1(value));
        }
        return map;
    };
    // Both threshold rows use the same bounds, 1.2 and 1.1. The buy sends the upper one as px and
    // the lower one as px2, and the sell sends them the other way round.
    QTest::addRow("threshold buy breaks out upwards")
        << 0 << m({{"type", "U"}, {"side", "1"}, {"px", "1.2"}, {"px2", "1.1"}, {"prnAgc", "true"}});
    QTest::addRow("threshold sell breaks out downwards")
        << 1 << m({{"type", "U"}, {"side", "2"}, {"px", "1.1"}, {"px2", "1.2"}});
    // For a market order the slippage travels as its own member and no price is calculated from
    // it, in contrast to the position closes further down.
    QTest::addRow("market keeps its slippage")
        << 2 << m({{"type", "1"}, {"slpg", "5.0"}, {"execDst", "DUZO"}, {"tktType", "0"}, {"tktNo", ""}});
    QTest::addRow("limit sends no slippage, its exits where they belong")
        << 3 << m({{"type", "2"}, {"slpg", "0.0"}, {"px", "1.05"}, {"sl", "1.0"}, {"tp", "1.1"}});
    QTest::addRow("unknown symbol goes out as a currency pair")
        << 4 << m({{"sym", "NOPE"}, {"secType", "FOR"}, {"type", "1"}});
    // The bid is 1.1 and the slippage 3 pips of 0.0001, so the limit is 1.1 - 0.0003 = 1.0997.
    // Closing a long sells, hence side 2, and the slippage goes out with a minus sign.
    QTest::addRow("long close with slippage: limit under the bid") << 5
                                                                   << m({{"type", "2"},
                                                                         {"side", "2"},
                                                                         {"px", "1.0997"},
                                                                         {"slpg", "-3.0"},
                                                                         {"tif", "3"},
                                                                         {"qty", "2000.0"},
                                                                         {"execInst", "u"},
                                                                         {"tktType", "-1"}});
    // This case sets both a slippage of 3 and a limit price of 1.098. The limit price wins: 1.098
    // is sent instead of 1.0997, and the slippage goes out as 0.
    QTest::addRow("long close at a limit price") << 6 << m({{"type", "2"}, {"px", "1.098"}, {"slpg", "0.0"}});
    // Here the limit price is given without a slippage. The close then goes out as a market order
    // with px 0.
    QTest::addRow("long close without slippage ignores the limit price")
        << 7 << m({{"type", "1"}, {"px", "0.0"}, {"side", "2"}});
    // The mirrored case: closing a short buys, so the limit lies over the ask. With an ask of
    // 150.5 and 2 pips of 0.01 it is 150.52, and the slippage keeps its plus sign.
    QTest::addRow("short close with slippage: limit over the ask")
        << 8 << m({{"type", "2"}, {"side", "1"}, {"px", "150.52"}, {"slpg", "2.0"}, {"sym", "USD/JPY"}});
    QTest::addRow("stop carries its stop price apart from the exits")
        << 9 << m({{"type", "3"}, {"stopPx", "1.2"}, {"px", "0.0"}, {"sl", "1.15"}, {"tp", "1.25"}});
}

// Builds one request per row, sends it through the facade and compares the JSON that reached the
// server. Most branches start from the shared draft; the closing ones first need a holding at a
// known price.
void TestAmsOrdersSim::commandRequests()
{
    QFETCH(int, which);
    QFETCH(QVariantMap, members);
    const QString login = QStringLiteral("10001");
    QVERIFY(signIn(login, 0));
    // The draft names no type. Cases 2 and 4 leave it so and expect type 1 in the request, which
    // makes them depend on the default being a market order.
    OrderDraft draft{.acct = login,
                     .side = OrderSide::buy,
                     .symbol = eur(),
                     .quantity = dec(1000),
                     .tif = TimeInForce::GTC,
                     .execInst = ExecInst::AllOrNone};
    std::optional<OrderRequestResult> result;
    CloseOptions options;
    switch (which) {
    case 0:
    case 1:
        // The two bounds are the same for both sides, so the row shows that the facade decides
        // which of them becomes px and which px2.
        draft.side = which == 0 ? OrderSide::buy : OrderSide::sell;
        draft.type = OrderType::threshold;
        draft.upperBound = dec(1.2);
        draft.lowerBound = dec(1.1);
        result = QCoro::waitFor(m_ams->placeOrder(draft));
        break;
    case 2:
        draft.tif = TimeInForce::IOC;
        draft.slippage = dec(5);
        result = QCoro::waitFor(m_ams->placeOrder(draft));
        break;
    case 3:
        draft.stopLoss = StopLoss{1.0};
        draft.takeProfit = TakeProfit{1.1};
        draft.type = OrderType::limit;
        draft.limitPrice = dec(1.05);
        result = QCoro::waitFor(m_ams->placeOrder(draft));
        break;
    case 4:
        // Looks the name up through the facade and not in the dictionary, because the row expects
        // an order to go out even for a symbol that is not listed.
        draft.symbol = m_ams->findSymbolByName(QStringLiteral("NOPE"));
        draft.tif = TimeInForce::IOC;
        result = QCoro::waitFor(m_ams->placeOrder(draft));
        break;
    case 9:
        draft.stopLoss = StopLoss{1.15};
        draft.takeProfit = TakeProfit{1.25};
        draft.type = OrderType::stop;
        draft.stopPrice = dec(1.2);
        result = QCoro::waitFor(m_ams->placeOrder(draft));
        break;
    case 5:
    case 6:
    case 7:
        QVERIFY(holdAt(kEur, OrderSide::buy, 2000, 1.1, 1.1002));
        // The three closing cases differ in their options alone: case 5 has just the slippage,
        // case 7 just the limit price, and case 6 has both.
        if (which != 7) {
            options.slippage = dec(3);
        }
        if (which != 5) {
            options.limitPrice = dec(1.098);
        }
        result = QCoro::waitFor(m_ams->closePosition(login, eur(), options));
        break;
    // Case 8. The pair is sold at first, so closing it buys and the ask of 150.5 is the quote that
    // counts.
    default: {
        const QString jpy = QStringLiteral("USD/JPY");
        QVERIFY(holdAt(jpy, OrderSide::sell, 2000, 150.485, 150.5));
        options.slippage = dec(2);
        result =
            QCoro::waitFor(m_ams->closePosition(login, m_s.client->symDict()->findSymByName(jpy), options));
        break;
    }
    }
    QVERIFY(result);
    // In the closing cases holdAt has sent an order of its own before. Taking the last OrdReq
    // therefore picks the close and not the opening trade.
    const QJsonObject order = lastOrder();
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        // A missing member would read as an empty string, so its presence is checked first; on
        // failure the key is printed, as the comparison alone would not name it.
        QVERIFY2(order.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(order.value(it.key()).toString(), it.value().toString());
    }
    QCOMPARE(order.value(QLatin1String("acct")).toString(), login);
    QCOMPARE(order.value(QLatin1String("execDst")).toString(), QStringLiteral("DUZO"));
}

// A close with a slippage is a limit at the closing side's quote moved by
// it; where the symbol's digits cannot hold that price it is rounded toward
// the quote (up closing a long, down closing a short), never past what the
// trader typed. Position closes and ticket closes alike.
void TestAmsOrdersSim::slippageClosesNeverAllowMore_data()
{
    // Slippage and expected price are passed as text, so the test compares the digits that were
    // typed and sent and not their nearest doubles.
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("sym");
    QTest::addColumn<int>("holding");
    QTest::addColumn<double>("bid");
    QTest::addColumn<double>("ask");
    QTest::addColumn<QString>("slippage");
    QTest::addColumn<QString>("px");
    const int buy = int(OrderSide::buy);
    const int sell = int(OrderSide::sell);
    const QString jpy = QStringLiteral("USD/JPY");
    const QString gold = QStringLiteral("XAUUSD");
    // Each example runs on two accounts, 10001 closing a position and 10002 closing a ticket, and
    // expects the same price from both.
    for (const char *account : {"10001", "10002"}) {
        const QString login = QString::fromLatin1(account);
        const char *kind = login == QLatin1String("10001") ? "position" : "ticket";
        // clang-format off
        QTest::addRow("%s: USD/JPY short, 1.25 pips", kind) << login << jpy << sell << 151.57 << 151.585 << "1.25" << "151.597";
        // 1.26 pips are 0.0126. The bid of 151.57 less that is 151.5574, which three digits cannot
        // hold, so it is rounded up to 151.558. In the short case above, 151.585 + 0.0125 =
        // 151.5975 is rounded down to 151.597.
        QTest::addRow("%s: USD/JPY long, 1.26 pips", kind)  << login << jpy << buy  << 151.57 << 151.585 << "1.26" << "151.558";
        // The exact limit would be 1.1002 + 0.000005 = 1.100205. Rounded down toward the ask it is
        // the ask itself, so so small a slippage allows nothing.
        QTest::addRow("%s: EUR/USD short, 0.05 pips", kind) << login << kEur << sell << 1.1 << 1.1002 << "0.05" << "1.1002";
        // The exact limit would be 1.1 - 0.000006 = 1.099994. Ordinary rounding to five digits
        // would give 1.09999, past what was typed; rounding up gives the bid of 1.1.
        QTest::addRow("%s: EUR/USD long, 0.06 pips", kind)  << login << kEur << buy  << 1.1 << 1.1002 << "0.06" << "1.1";
        // A pip of gold is 0.1 here, so 0.55 pips are 0.055. The limit 2349.7 - 0.055 = 2349.645
        // is rounded up to 2349.65.
        QTest::addRow("%s: XAUUSD long, 0.55 pips", kind)   << login << gold << buy  << 2349.7 << 2350.0 << "0.55" << "2349.65";
        // On the other side 2350 + 0.055 = 2350.055 is rounded down to 2350.05.
        QTest::addRow("%s: XAUUSD short, 0.55 pips", kind)  << login << gold << sell << 2349.7 << 2350.0 << "0.55" << "2350.05";
        // clang-format on
    }
}

void TestAmsOrdersSim::slippageClosesNeverAllowMore()
{
    QFETCH(QString, account);
    QFETCH(QString, sym);
    QFETCH(int, holding);
    QFETCH(double, bid);
    QFETCH(double, ask);
    QFETCH(QString, slippage);
    QFETCH(QString, px);
    QVERIFY(signIn(account, 0));
    // Ten ounces of gold, 2,000 units of a currency.
    QVERIFY(holdAt(sym, OrderSide(holding), sym == QLatin1String("XAUUSD") ? 10 : 2000, bid, ask));
    const SymbolPtr symbol = m_s.client->symDict()->findSymByName(sym);
    QVERIFY(symbol);
    CloseOptions options;
    // Parsed from the text, so 1.25 stays exactly 1.25 on its way into the calculation of the
    // limit.
    options.slippage = Decimal::parse(slippage);
    std::optional<OrderRequestResult> result;
    // Account 10002 holds tickets, so the close names the last one in the pool. The other account
    // closes by symbol.
    if (account == QLatin1String("10002")) {
        const std::optional<QList<TicketPtr>> held = m_ams->positionPool().getAllTickets(account);
        QVERIFY(held && !held->isEmpty());
        result = QCoro::waitFor(m_ams->closeTicket(account, held->last()->tktId, options));
    } else {
        result = QCoro::waitFor(m_ams->closePosition(account, symbol, options));
    }
    QVERIFY(result);
    const QJsonObject order = lastOrder();
    // Type 2 marks a limit order: the slippage has to end up in the price and not in a market
    // order.
    QCOMPARE(order.value(QLatin1String("type")).toString(), QStringLiteral("2"));
    QCOMPARE(order.value(QLatin1String("px")).toString(), px);

    // Never past the quote moved by exactly what was typed.
    const Decimal sent = *Decimal::parse(px);
    // Moves the decimal point instead of multiplying, which keeps the value exact. For USD/JPY, a
    // slippage of 1.25 has 125 units and 2 decimals; the symbol's pip adds 2 more, giving 125
    // units with 4 decimals, or 0.0125.
    const Decimal move =
        Decimal::fromUnits(options.slippage->units(), options.slippage->decimals() + symbol->pip);
    // This bound is worked out apart from the expected text, so a wrong number in the table would
    // show up too. A long may not be sold below the bid less the move: 151.558 is at least
    // 151.5574. A short may not be bought back above the ask plus the move: 151.597 is at most
    // 151.5975.
    if (OrderSide(holding) == OrderSide::buy) {
        QVERIFY(sent >= *Decimal::fromDouble(bid, symbol->dec) - move);
    } else {
        QVERIFY(sent <= *Decimal::fromDouble(ask, symbol->dec) + move);
    }
}

// Follows one position of 20,000 through a partial close, two refusals and a full close. The
// refusals sit between the closes so that the request count can show that neither of them reached
// the server.
void TestAmsOrdersSim::positionClosedInPartAndWhole()
{
    const QString login = QStringLiteral("10001");
    QVERIFY(signIn(login, 0));
    QVERIFY(buyAtMarket(20000));

    // A close of a quarter with a slippage: a sell limit order three steps
    // under the bid, which the server fills at once.
    CloseOptions quarter;
    // A quarter of the 20,000 bought, which leaves 15,000 for the checks below.
    quarter.closeQuantity = dec(5000);
    quarter.slippage = dec(3);
    const std::optional<OrderRequestResult> partial =
        QCoro::waitFor(m_ams->closePosition(login, eur(), quarter));
    QVERIFY(partial);
    QVERIFY2(partial->success, qPrintable(partial->message));
    QVERIFY(waitFor([&]() {
        const PositionPtr position = m_ams->positionPool().getPosition(login, kEur);
        return position && qAbs(position->qty - 15000) < 1e-7;
    }));
    // One order opened the position and one closed the quarter. The last request recorded is
    // therefore the close, whose raw text is examined next.
    QVERIFY(requestsOf("OrdReq") >= 2);
    const QByteArray close = m_requests.last();
    QVERIFY2(close.contains("\"type\":\"2\"") && close.contains("\"tif\":\"3\"") &&
                 close.contains("\"slpg\":\"-3.0\""),
             close.constData());

    // More than the position holds would open the opposite side: refused
    // before anything is sent.
    const int sent = int(m_requests.size());
    CloseOptions tooMuch;
    // Half a unit above the 15,000 still held, the smallest kind of excess that must not slip
    // through a rounded comparison.
    tooMuch.closeQuantity = dec(15000.5);
    const std::optional<OrderRequestResult> aboveHeld =
        QCoro::waitFor(m_ams->closePosition(login, eur(), tooMuch));
    QVERIFY(aboveHeld);
    QVERIFY(!aboveHeld->success);
    QCOMPARE(aboveHeld->message, QStringLiteral("The quantity to close is above the quantity held"));
    QCOMPARE(m_requests.size(), sent);

    // Only a position in profit closes with isProfitable: this one, just
    // bought at the ask, is not.
    m_sim->setPrice(kEur, eur()->bid - 0.01, eur()->ask - 0.01);
    // The facade judges profit by the pool's figure, so the test waits until the lower price has
    // turned it negative. Asking earlier could meet the figure from before the move.
    QVERIFY(waitFor([&]() {
        const PositionPtr position = m_ams->positionPool().getPosition(login, kEur);
        return position && position->unrealizedPL < 0;
    }));
    // The last argument is isProfitable. It is the reason for the refusal: the same position
    // closes without it a few lines below.
    const std::optional<OrderRequestResult> refused =
        QCoro::waitFor(m_ams->closePosition(login, eur(), {}, true));
    QVERIFY(refused);
    QVERIFY(!refused->success);
    QCOMPARE(m_requests.size(), sent);

    // Closes the position although it shows a loss, since no profit condition is passed here.
    const OrderRequestResult all = QCoro::waitFor(m_ams->closeAllPosition(login, std::nullopt));
    QVERIFY(all.success);
    // The pool may drop a closed position or keep it with quantity 0, and both count as closed.
    QVERIFY(waitFor([&]() {
        const PositionPtr position = m_ams->positionPool().getPosition(login, kEur);
        return !position || position->qty == 0;
    }));
    // The server counts bought and sold amounts separately, so a flat position is one where they
    // are equal: 20,000 bought against 5,000 and 15,000 sold.
    const QList<SimNetPosition> server = m_sim->engine().positions(login);
    for (const SimNetPosition &position : server) {
        QCOMPARE(position.buyQty - position.sellQty, 0.0);
    }
}

// Both accounts hold each purchase as a ticket of its own. They differ in how exits are kept and
// in what a close may carry, which is why the test branches on the dialect.
void TestAmsOrdersSim::ticketsClosedMergedAndProtected_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("serverVersion");
    QTest::addRow("native ticket mode") << "10002" << 0;
    QTest::addRow("MT5") << "50001" << 5;
}

// Works through one set of three tickets, and each part builds on what the part before has left.
// In the native dialect the first ticket is closed, the last one halved and the two remaining ones
// merged; on MT all three stay open until the final close.
void TestAmsOrdersSim::ticketsClosedMergedAndProtected()
{
    QFETCH(QString, login);
    QFETCH(int, serverVersion);
    QVERIFY(signIn(login, serverVersion));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(buyAtMarket(10000));
    }
    // Not constant: the native branch removes the first id once its ticket is closed.
    QStringList ids = serverTickets();
    QCOMPARE(ids.size(), 3);
    const double bid = eur()->bid;

    // Stop-loss and take-profit of the first ticket.
    const std::optional<OrderRequestResult> protectedFirst =
        QCoro::waitFor(m_ams->modifyTicket(login, ids[0], StopLoss{bid - 0.01}, TakeProfit{bid + 0.01}));
    QVERIFY(protectedFirst);
    QVERIFY2(protectedFirst->success, qPrintable(protectedFirst->message));
    // On MT the two exits are fields of the ticket itself, so they are looked for there, first on
    // the server and then in the pool.
    if (isMt()) {
        QVERIFY(waitFor([&]() {
            const std::optional<SimTicket> ticket = m_sim->engine().ticket(login, ids[0]);
            return ticket && qAbs(ticket->sl - (bid - 0.01)) < 1e-7 && qAbs(ticket->tp - (bid + 0.01)) < 1e-7;
        }));
        QVERIFY(waitFor([&]() {
            const TicketPtr ticket = m_ams->positionPool().getTicket(login, ids[0]);
            return ticket && qAbs(ticket->sl - (bid - 0.01)) < 1e-7;
        }));
    } else {
        // The own server keeps them as one closing threshold order.
        QVERIFY(waitFor([&]() { return m_ams->orderPool().getClosingOrder(login, ids[0]).has_value(); }));
        // Safe to dereference because the wait above has just seen the order. Its px holds the
        // stop-loss and px2 the take-profit, the same layout as a threshold sell: the lower price
        // first.
        const Order closing = *m_ams->orderPool().getClosingOrder(login, ids[0]);
        QCOMPARE(closing.ordType, OrderType::threshold);
        QCOMPARE(closing.tif, TimeInForce::GTC);
        QVERIFY(qAbs(closing.px - (bid - 0.01)) < 1e-7);
        QVERIFY(qAbs(closing.px2 - (bid + 0.01)) < 1e-7);

        // Changed values replace that order; no second one appears.
        const std::optional<OrderRequestResult> moved =
            QCoro::waitFor(m_ams->modifyTicket(login, ids[0], StopLoss{bid - 0.02}, TakeProfit{bid + 0.02}));
        QVERIFY(moved && moved->success);
        QVERIFY(waitFor([&]() {
            const std::optional<Order> order = m_ams->orderPool().getClosingOrder(login, ids[0]);
            return order && qAbs(order->px - (bid - 0.02)) < 1e-7;
        }));
        // The count on the server tells a replacement from an addition: a second protecting order
        // would make it 2.
        QCOMPARE(m_sim->engine().openOrders(login).size(), 1);

        // Both 0: the order is cancelled.
        const std::optional<OrderRequestResult> dropped =
            QCoro::waitFor(m_ams->modifyTicket(login, ids[0], {}, {}));
        // Empty exits stand for 0, so passing both empty removes the protection and leaves the
        // ticket itself open.
        QVERIFY(dropped && dropped->success);
        QVERIFY(waitFor([&]() { return m_ams->orderPool().getAccountOrders(login).isEmpty(); }));
        QVERIFY(m_sim->engine().openOrders(login).isEmpty());

        // Protected again, then closed: the protection becomes the close.
        QVERIFY(
            QCoro::waitFor(m_ams->modifyTicket(login, ids[0], StopLoss{bid - 0.01}, TakeProfit{bid + 0.01}))
                ->success);
        // Waits for the pool and not just for the server, because closeTicket has to find the
        // protecting order there to reuse it for the close.
        QVERIFY(waitFor([&]() { return m_ams->orderPool().getClosingOrder(login, ids[0]).has_value(); }));
        // Counted before the close and compared after it: the close has to go out as a
        // cancel-replace of the protecting order, so the number of new orders stays the same.
        const int newOrders = requestsOf("OrdReq");
        const std::optional<OrderRequestResult> closed = QCoro::waitFor(m_ams->closeTicket(login, ids[0]));
        QVERIFY(closed);
        QVERIFY2(closed->success, qPrintable(closed->message));
        QCOMPARE(requestsOf("OrdReq"), newOrders);
        QVERIFY(m_requests.last().contains("\"MT\":\"OrdCxlRepReq\""));
        QVERIFY(m_requests.last().contains("\"execInst\":\"v\""));
        // Both have to disappear, the ticket from server and pool and the order that turned into
        // its close. An order left behind would still refer to a closed ticket.
        QVERIFY(waitFor([&]() { return !serverTickets().contains(ids[0]) && ticketsMatch(); }));
        QVERIFY(waitFor([&]() { return m_ams->orderPool().getAccountOrders(login).isEmpty(); }));
        // From here on the list names open tickets again.
        ids.removeFirst();
    }

    // Half of a ticket. A slippage makes it a limit close on the own server;
    // the gateway closes tickets only at the market and refuses a slippage
    // (with or without a limit price) instead of dropping it.
    const QString half = ids.last();
    CloseOptions options;
    options.closeQuantity = dec(5000);
    options.slippage = dec(5);
    if (isMt()) {
        const int before = int(m_requests.size());
        // Runs the refused close twice, at first without a limit price and then with 1.05, to show
        // that the limit price does not change the answer.
        for (const std::optional<Decimal> limit :
             {std::optional<Decimal>(), std::optional<Decimal>(dec(1.05))}) {
            options.limitPrice = limit;
            const std::optional<OrderRequestResult> refused =
                QCoro::waitFor(m_ams->closeTicket(login, half, options));
            QVERIFY(refused && !refused->success);
            // The refusal comes from the language tables.
            QCOMPARE(
                refused->message,
                QStringLiteral("This server closes tickets at the market only: a slippage cannot be sent."));
        }
        QCOMPARE(m_requests.size(), before);
        // Without the slippage the same close is accepted. The limit price of 1.05 from the second
        // round is still in the options and does not prevent it.
        options.slippage.reset();
    }
    const std::optional<OrderRequestResult> closedHalf =
        QCoro::waitFor(m_ams->closeTicket(login, half, options));
    QVERIFY(closedHalf);
    QVERIFY2(closedHalf->success, qPrintable(closedHalf->message));
    // The ticket was opened with 10,000, so 5,000 remain, and it keeps its id: the pool is asked
    // for the same ticket as before.
    QVERIFY(waitFor([&]() {
        const TicketPtr ticket = m_ams->positionPool().getTicket(login, half);
        return ticket && qAbs(ticket->opQty - 5000) < 1e-7;
    }));
    // The close is the last request in both dialects, but its form differs. MT puts the ticket
    // into a nested trade object as a number, while the native order names it as text in refTktNo.
    const QJsonObject halfClose = QJsonDocument::fromJson(m_requests.last()).object();
    if (isMt()) {
        const QJsonObject trade =
            halfClose.value(QLatin1String("RequestInfo")).toObject().value(QLatin1String("trade")).toObject();
        QCOMPARE(trade.value(QLatin1String("type")).toInt(), 70);
        QCOMPARE(trade.value(QLatin1String("order")).toInteger(), half.toLongLong());
    } else {
        const QJsonObject order = halfClose.value(QLatin1String("OrdReq")).toObject();
        QCOMPARE(order.value(QLatin1String("type")).toString(), QStringLiteral("2"));
        QCOMPARE(order.value(QLatin1String("refTktNo")).toString(), half);
    }

    // Unknown tickets send nothing.
    const int sent = int(m_requests.size());
    // An id that the pool does not hold is refused by the facade with its own message, in the same
    // way as an order that is gone.
    const std::optional<OrderRequestResult> unknown =
        QCoro::waitFor(m_ams->closeTicket(login, QStringLiteral("999999")));
    QVERIFY(unknown && !unknown->success);
    QCOMPARE(unknown->message, QStringLiteral("Ticket does not exist"));
    QCOMPARE(m_requests.size(), sent);

    if (!isMt()) {
        // Two tickets of one side merge into one of their total.
        const OrderRequestResult merged = QCoro::waitFor(m_ams->mergeTickets(login, eur(), serverTickets()));
        // What is left is one untouched ticket of 10,000 and the half of 5,000, so the merged
        // ticket has to show 15,000.
        QVERIFY2(merged.success, qPrintable(merged.message));
        QVERIFY(waitFor([&]() { return serverTickets().size() == 1 && ticketsMatch(); }));
        QCOMPARE(m_ams->positionPool().getAllTickets(login)->first()->opQty, 15000.0);
    }

    // A position held in tickets closes only whole: a part is refused, not
    // turned into a close of every ticket.
    CloseOptions part;
    // Less than any ticket holds, so the refusal comes from asking for a part and not from asking
    // for too much.
    part.closeQuantity = dec(1000);
    const int beforePart = int(m_requests.size());
    const std::optional<OrderRequestResult> refusedPart =
        QCoro::waitFor(m_ams->closePosition(login, eur(), part));
    QVERIFY(refusedPart && !refusedPart->success);
    QCOMPARE(m_requests.size(), beforePart);

    // The position of the remaining tickets closes ticket by ticket.
    const std::optional<OrderRequestResult> all = QCoro::waitFor(m_ams->closePosition(login, eur()));
    QVERIFY(all);
    QVERIFY2(all->success, qPrintable(all->message));
    // The native account has the one merged ticket left, the MT account still has three. In both
    // cases one call has to close them all.
    QVERIFY(waitFor([&]() { return serverTickets().isEmpty() && ticketsMatch(); }));
}

// One scenario for both commands, since the server answers a cancel and a replacement of a missing
// order with the same refusal and tells them apart in one member.
void TestAmsOrdersSim::refusedCancelsReachOrderEntry_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addRow("cancel") << false;
    QTest::addRow("cancel-replace") << true;
}

void TestAmsOrdersSim::refusedCancelsReachOrderEntry()
{
    QFETCH(bool, replace);
    const QString login = QStringLiteral("10001");
    QVERIFY(signIn(login, 0));
    const double bid = eur()->bid;
    QVERIFY(QCoro::waitFor(m_ams->placeOrder(restingBuy(login, bid - 0.01)))->success);
    QVERIFY(waitFor([&]() { return m_ams->orderPool().getAccountOrders(login).size() == 1; }));
    const Order working = m_ams->orderPool().getAccountOrders(login).first();

    // The server drops the order before the client hears of it.
    SimOrderRequest behindTheBack;
    // Submitted straight to the engine and not through the client. The pool therefore still holds
    // the order and the facade sends the request, where otherwise it would answer that the order
    // does not exist.
    behindTheBack.kind = SimOrderRequest::Cancel;
    behindTheBack.acct = login;
    behindTheBack.user = login;
    behindTheBack.origClOrdId = working.clOrdId;
    behindTheBack.sym = kEur;
    QVERIFY(m_sim->engine().submit(behindTheBack).error == SimError::None);
    QVERIFY(m_sim->engine().openOrders(login).isEmpty());

    // The new price matters to the replacement; the cancel receives the same record and just needs
    // its identity.
    Order request = working;
    request.px = bid - 0.02;
    const std::optional<OrderRequestResult> sent =
        QCoro::waitFor(replace ? m_ams->modifyOrder(request) : m_ams->cancelOrder(request));
    // Checks that there is a result but not what it says: the refusal under test arrives later,
    // through the order entry's callback.
    QVERIFY(sent);
    QVERIFY(waitFor([&]() { return !m_handler->refusals.isEmpty(); }));
    // Exactly one, so the order entry does not show the same refusal twice.
    QCOMPARE(m_handler->refusals.size(), 1);
    const OrderEntryRecorder::Refusal refusal = m_handler->refusals.first();
    QCOMPARE(refusal.errInfo.code, 118003);
    QCOMPARE(refusal.errInfo.descInfo(), QStringLiteral("Rejected. Order not found."));
    QVERIFY(refusal.reject);
    QCOMPARE(refusal.reject->acct, login);
    // The member that tells the commands apart: "1" answers a cancel and "2" a cancel-replace.
    QCOMPARE(refusal.reject->cxlRejRespTo, replace ? QStringLiteral("2") : QStringLiteral("1"));
    QCOMPARE(refusal.reject->origClOrdId, working.clOrdId);
    QCOMPARE(refusal.reject->cxlRejRsn, QStringLiteral("Rejected. Order not found."));
    QVERIFY(!refusal.reject->txTime.isEmpty());
    // The native refusal carries no confirmation, unlike the MT one in the next test.
    QVERIFY(!refusal.confirmation);
    // A refused order must not be reported through the general reject callback as well.
    QCOMPARE(m_handler->count(QStringLiteral("onRejectData")), 0);
}

// Shows the MT form of a refusal: it comes back with the request it answers, since it has no order
// id by which the order entry could find it.
void TestAmsOrdersSim::refusedMtOrderCarriesItsRequest()
{
    const QString login = QStringLiteral("50001");
    QVERIFY(signIn(login, 5));
    // The largest order the symbol allows, more than the account's margin covers.
    const std::optional<OrderRequestResult> sent =
        QCoro::waitFor(m_ams->placeOrder({.acct = login,
                                          .type = OrderType::market,
                                          .side = OrderSide::sell,
                                          .symbol = eur(),
                                          .quantity = dec(10'000'000),
                                          .tif = TimeInForce::IOC,
                                          .execInst = ExecInst::PartialFill}));
    QVERIFY(sent);
    // The request itself is taken, so the call succeeds. The refusal for lack of margin follows as
    // a message of its own, which is why it is waited for next.
    QVERIFY2(sent->success, qPrintable(sent->message));
    QVERIFY2(waitFor([&]() { return !m_handler->refusals.isEmpty(); }),
             qPrintable(m_handler->calls.join(u' ')));
    const OrderEntryRecorder::Refusal refusal = m_handler->refusals.first();
    QCOMPARE(refusal.errInfo.code, 114002);
    QVERIFY(refusal.reject);
    QCOMPARE(refusal.reject->acct, login);
    QCOMPARE(refusal.reject->cxlRejRsn, refusal.errInfo.desc);
    // There is neither a client order id nor a mark of the command answered, so the confirmation
    // below is what identifies the order.
    QVERIFY(refusal.reject->clOrdId.isEmpty());
    QVERIFY(!refusal.reject->cxlRejRespTo);
    QVERIFY(refusal.confirmation);
    // The confirmation repeats the request in the server's own terms: the login as a number, the
    // sell as command 1, and the volume as a tenth of the quantity, 10,000,000 becoming 1,000,000.
    QCOMPARE(refusal.confirmation->login, std::optional<qint64>(50001));
    QCOMPARE(refusal.confirmation->trade.cmd, std::optional<qint64>(1));
    QCOMPARE(refusal.confirmation->trade.volume, std::optional<qint64>(1'000'000));
    QCOMPARE(m_handler->count(QStringLiteral("onRejectData")), 0);
    // The refusal must leave nothing behind on the server.
    QVERIFY(m_sim->engine().openTickets(login).isEmpty());
}

// Reads the same history once as a whole and once in pages of four, and expects the same entries
// in the same order. A gap or an overlap at a page border would show as a difference.
void TestAmsOrdersSim::tradeHistoryInPages()
{
    const QString login = QStringLiteral("10002");
    QVERIFY(signIn(login, 0));
    // Three purchases of 1,000, 2,000 and 3,000. The check below expects at least two history
    // entries for each, enough to need more than one page of four.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(buyAtMarket(1000 * (i + 1)));
    }
    const int total = int(m_sim->engine().history(login).size());
    QVERIFY(total >= 6);

    TradeHistoryRequest request;
    request.acctList = {login};
    request.startTime = QDateTime::currentDateTimeUtc().addDays(-1);
    request.endTime = QDateTime::currentDateTimeUtc().addDays(1);
    request.sorting = QStringLiteral("desc");
    // Requests one page and waits for its reply. It changes the shared request, so each call has
    // to set both the offset and the count. On any failure it logs the reason and returns an empty
    // list, which the comparisons of the callers then catch.
    auto fetch = [&](int offset, int count) -> QList<ExecutionReport> {
        request.fetchOffset = offset;
        request.fetchCnt = count;
        // Noted before the query, because success means that the request was taken; the page
        // itself arrives later as a callback.
        const qsizetype pages = m_handler->historyPages.size();
        const BizApiRet3 result = QCoro::waitFor(api()->queryTradeHistory(request));
        if (!result.success || !waitFor([&]() { return m_handler->historyPages.size() > pages; })) {
            qWarning() << "history page missing:" << result.message;
            return {};
        }
        const OrderEntryRecorder::HistoryPage page = m_handler->historyPages.last();
        // The reply echoes the page it answers.
        if (page.request.fetchOffset != offset || page.request.fetchCnt != count ||
            page.request.acctList != QStringList{login}) {
            qWarning() << "history echo differs";
            return {};
        }
        return page.reports;
    };
    // Makes entries comparable as text. The order id alone is not enough, because one order can
    // have several entries, so the comment is joined to it.
    auto keys = [](const QList<ExecutionReport> &reports) {
        QStringList list;
        for (const ExecutionReport &report : reports) {
            list << report.clOrdId + QLatin1Char('/') + report.comment;
        }
        return list;
    };

    // Offsets count from 1, the newest entry.
    const QStringList everything = keys(fetch(1, 1000));
    QCOMPARE(everything.size(), total);
    QStringList paged;
    // Offsets run 1, 5, 9 and so on. A page with fewer than four entries is the last one; when the
    // total is a multiple of four, an empty page ends the loop.
    for (int offset = 1;; offset += 4) {
        const QList<ExecutionReport> page = fetch(offset, 4);
        QVERIFY(page.size() <= 4);
        paged += keys(page);
        if (page.size() < 4) {
            break;
        }
    }
    QCOMPARE(paged, everything);
    // The first page kept is the complete list fetched above, so these checks cover each entry.
    // The symbol pointer shows that the name was resolved in the dictionary.
    for (const ExecutionReport &report : m_handler->historyPages.first().reports) {
        QCOMPARE(report.acct, login);
        QVERIFY(report.symbol);
    }
}

// Zones on both sides of UTC, because the shift has a sign that can be applied the wrong way. The
// row on UTC covers the case without a shift.
void TestAmsOrdersSim::tradeHistoryWindowOnServerClock_data()
{
    QTest::addColumn<int>("zoneMinutes");
    QTest::addRow("ten hours ahead of UTC") << 600;
    QTest::addRow("ten hours behind UTC") << -600;
    QTest::addRow("on UTC") << 0;
}

// The terminal asks for a day as the server's own clock reads it: late in
// the UTC day a server ahead of UTC is already in the next one. A fill of a
// minute ago lies in the window of the server's wall clock, not in the same
// readings taken as UTC.
void TestAmsOrdersSim::tradeHistoryWindowOnServerClock()
{
    QFETCH(int, zoneMinutes);
    const QString login = QStringLiteral("10002");
    QVERIFY(signIn(login, 0));
    // Set before the purchase, so the fill and the queries that follow fall under the same zone.
    m_sim->scenario().serverTimezoneMinutes = zoneMinutes;
    QVERIFY(buyAtMarket(1000));

    // Returns the number of entries in a window, or -1 when the query fails. Neither the check for
    // at least 2 nor the one for 0 accepts -1, so a failed query cannot pass for an empty window.
    auto reportsBetween = [&](const QDateTime &from, const QDateTime &to) -> qsizetype {
        TradeHistoryRequest request;
        request.acctList = {login};
        request.startTime = from;
        request.endTime = to;
        request.sorting = QStringLiteral("desc");
        request.fetchOffset = 1;
        request.fetchCnt = 100;
        const qsizetype pages = m_handler->historyPages.size();
        const BizApiRet3 result = QCoro::waitFor(api()->queryTradeHistory(request));
        if (!result.success || !waitFor([&]() { return m_handler->historyPages.size() > pages; })) {
            return -1;
        }
        return m_handler->historyPages.last().reports.size();
    };
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // The server's wall clock written as a UTC time: with 600 minutes, 20:00 becomes 06:00 of the
    // next day.
    const QDateTime wall = utc.addSecs(zoneMinutes * 60LL);
    // Plain readings, as the messages page sends them.
    auto reading = [](const QDateTime &t) {
        // Keeps the date and the time of day and drops the UTC mark, so the request carries a bare
        // clock reading.
        return QDateTime(t.date(), t.time());
    };
    // Two minutes to either side leave room for the time the purchase took. One purchase gives at
    // least two entries, as in the test of the pages.
    QVERIFY(reportsBetween(reading(wall.addSecs(-120)), reading(wall.addSecs(120))) >= 2);
    // On UTC both windows are the same, so the second would rightly find the fill. Ten hours
    // apart, windows four minutes wide cannot overlap.
    if (zoneMinutes != 0) {
        QCOMPARE(reportsBetween(reading(utc.addSecs(-120)), reading(utc.addSecs(120))), 0);
    }
}

// On MT the history comes as closed deals in the form of tickets and through its own callback, so
// the test waits on mtHistories and not on historyPages.
void TestAmsOrdersSim::mtTradeHistoryDeals()
{
    const QString login = QStringLiteral("50001");
    QVERIFY(signIn(login, 5));
    QVERIFY(buyAtMarket(10000));
    const QString ticket = serverTickets().first();
    QVERIFY(QCoro::waitFor(m_ams->closeTicket(login, ticket))->success);
    // The close has to be complete on both sides first, so that its deal is in the server's list
    // when the history is requested.
    QVERIFY(waitFor([&]() { return serverTickets().isEmpty() && ticketsMatch(); }));

    TradeHistoryRequest request;
    request.acctList = {login};
    request.startTime = QDateTime::currentDateTimeUtc().addDays(-3);
    request.endTime = QDateTime::currentDateTimeUtc().addSecs(3600);
    // Counted first, so the wait below ends with the reply to this query and not with an earlier
    // one.
    const qsizetype before = m_handler->mtHistories.size();
    QVERIFY(QCoro::waitFor(api()->queryTradeHistory(request)).success);
    QVERIFY(waitFor([&]() { return m_handler->mtHistories.size() > before; }));
    const MtTradeHistory history = m_handler->mtHistories.last();
    // Compared with the engine's own list, so the test does not have to know how many deals one
    // opening and one closing leave.
    QCOMPARE(history.deals.size(), m_sim->engine().deals(login).size());
    QStringList ids;
    for (const Ticket &deal : history.deals) {
        QCOMPARE(deal.acct, login);
        ids << deal.tktId;
    }
    QVERIFY2(!history.deals.isEmpty(), qPrintable(ids.join(u',')));
    // The closed-deal query leaves the open books alone.
    QVERIFY(ticketsMatch());
}

// Sends a deposit, a withdrawal and a dividend from the server's side, and checks each twice:
// first in the account's balance, then as a record in the trade history.
void TestAmsOrdersSim::moneyMovementsReachTheAccount()
{
    const QString login = QStringLiteral("10002");
    QVERIFY(signIn(login, 0));
    QVERIFY(buyAtMarket(10000));
    // Read after the purchase, so the expected balances below depend on the money movements alone.
    const double balance = m_ams->getAccountInfo(login)->value.bal;

    m_sim->deposit(login, 250);
    m_sim->withdraw(login, 100);
    QVERIFY(waitFor([&]() { return m_handler->moneyMovements.size() == 2; }));
    for (int i = 0; i < 2; ++i) {
        // Takes apart the text joined in the recorder: currency, time, account, type and value.
        // Both movements have type 1, and the sign of the value tells the withdrawal from the
        // deposit.
        const QStringList parts = m_handler->moneyMovements.at(i).split(QLatin1Char('|'));
        QCOMPARE(parts.at(0), QStringLiteral("USD"));
        QVERIFY(!parts.at(1).isEmpty());
        QCOMPARE(parts.at(2), login);
        QCOMPARE(parts.at(3), QStringLiteral("1"));
        QCOMPARE(parts.at(4), i == 0 ? QStringLiteral("250") : QStringLiteral("-100"));
    }
    // The account values came with them, before the callback.
    QVERIFY(qAbs(m_ams->getAccountInfo(login)->value.bal - (balance + 150)) < 1e-6);

    // A dividend on the open ticket: its values now, its record in the history.
    m_sim->payDividend(login, kEur, 12.5);
    // 250 - 100 + 12.5 = 162.5 above the starting balance. The dividend is awaited through the
    // balance itself.
    QVERIFY(
        waitFor([&]() { return qAbs(m_ams->getAccountInfo(login)->value.bal - (balance + 162.5)) < 1e-6; }));
    TradeHistoryRequest request;
    request.acctList = {login};
    request.startTime = QDateTime::currentDateTimeUtc().addDays(-1);
    request.endTime = QDateTime::currentDateTimeUtc().addDays(1);
    request.fetchCnt = 100;
    request.sorting = QStringLiteral("desc");
    QVERIFY(QCoro::waitFor(api()->queryTradeHistory(request)).success);
    QVERIFY(waitFor([&]() { return !m_handler->historyPages.isEmpty(); }));
    // The reports mix trades with money records, so each is sorted by the optional part it
    // carries.
    std::optional<DividendModel> dividend;
    QStringList money;
    for (const ExecutionReport &report : m_handler->historyPages.last().reports) {
        if (report.dividend) {
            dividend = report.dividend;
        }
        if (report.depoWthd) {
            money << report.depoWthd->amount;
        }
    }
    QVERIFY(dividend);
    QCOMPARE(dividend->symbol, kEur);
    QCOMPARE(dividend->ccy, QStringLiteral("USD"));
    // The quantity is that of the open ticket and the amount is the whole payment, not the rate
    // for one unit.
    QCOMPARE(dividend->qty.toDouble(), 10000.0);
    QCOMPARE(dividend->amount.toDouble(), 12.5);
    // The deposit and the withdrawal; the dividend has its own part in a report and is not counted
    // among them.
    QCOMPARE(money.size(), 2);
}

void TestAmsOrdersSim::chartHistoryInPages_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<int>("bars");
    QTest::addRow("native daily") << "10001" << 0 << int(ChartType::daily) << 30 << 1 << 30;
    // The bars follow from the minutes covered: 3 days of 1,440 minutes in groups of 5 give 864.
    QTest::addRow("native 5-minute") << "10001" << 0 << int(ChartType::minute) << 3 << 5 << 864;
    QTest::addRow("MT daily") << "50001" << 5 << int(ChartType::daily) << 30 << 1 << 30;
    // 1,440 minutes in groups of 7 give 205 full bars; the 5 minutes left over do not form
    // another.
    QTest::addRow("MT 7-minute") << "50001" << 5 << int(ChartType::minute) << 1 << 7 << 205;
}

void TestAmsOrdersSim::chartHistoryInPages()
{
    QFETCH(QString, login);
    QFETCH(int, serverVersion);
    QFETCH(int, type);
    QFETCH(int, days);
    QFETCH(int, groupSize);
    QFETCH(int, bars);
    QVERIFY(signIn(login, serverVersion));

    // Collects the replies of one request until its end mark.
    auto page = [&](qint64 reqId, const QDateTime &end) -> QList<ChartBar> {
        // Replies recorded before this request are skipped, and those of other requests that
        // arrive meanwhile are told apart by their request id.
        const qsizetype seen = m_handler->charts.size();
        const ChartRequest request(reqId, kEur, ChartType(type), days, end, groupSize);
        const BizApiRet3 result = QCoro::waitFor(api()->queryChart(request, QStringLiteral("chart"), true));
        if (!result.success) {
            qWarning() << "chart request refused:" << result.message;
            return {};
        }
        QList<ChartBar> collected;
        // One request may be answered in several parts, so their number is no sign of the end; the
        // mark that carries the same id is.
        const bool ended = waitFor([&]() {
            for (qsizetype i = seen; i < m_handler->charts.size(); ++i) {
                if (m_handler->charts.at(i).request.reqId == reqId &&
                    m_handler->charts.at(i).isEndOfReqMark()) {
                    return true;
                }
            }
            return false;
        });
        // If the mark did not come in time, the loop is not entered and the result is empty, so an
        // incomplete page cannot pass as a short one.
        for (qsizetype i = seen; ended && i < m_handler->charts.size(); ++i) {
            const ChartData &data = m_handler->charts.at(i);
            if (data.request.reqId == reqId && !data.isEndOfReqMark()) {
                collected += data.bars;
            }
        }
        return collected;
    };

    // A fixed moment in UTC, so the pages do not depend on the day or the time zone in which the
    // test runs.
    const QDateTime end(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC);
    const QList<ChartBar> first = page(1, end);
    QCOMPARE(first.size(), bars);
    // Strictly rising times rule out a repeated bar as well as a wrong order where two parts of
    // the reply meet.
    for (qsizetype i = 1; i < first.size(); ++i) {
        QVERIFY(first.at(i - 1).time < first.at(i).time);
    }
    QVERIFY(first.last().time <= end);
    QVERIFY(first.first().o > 0 && first.first().h >= first.first().l);

    // The next page ends just before the first one began.
    const QList<ChartBar> second = page(2, first.first().time.addSecs(-60));
    // The earlier page has to be as full as the first one and lie entirely before it, so that a
    // chart can join the two without a doubled bar.
    QCOMPARE(second.size(), bars);
    QVERIFY(second.last().time < first.first().time);
}

// Runs with a core application and no GUI. The generated moc file is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAmsOrdersSim)
#include "tst_ams_orders_sim.moc"
