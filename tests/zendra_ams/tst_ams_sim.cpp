// The pools against the simulated broker over TLS: after every order, fill,
// cancel, quote and a reconnection, the facade's working orders, tickets,
// positions and account values equal what the server holds.
#include "ams_sim_session.h"

#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/cpu_growth.h"
#include "support/pools_vs_books.h"
#include "support/test_ca.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QtTest>

#include <algorithm>

namespace {

const QString kPassword = QStringLiteral("SimDemo#1");
const QString kEur = QStringLiteral("EUR/USD");
const QString kDuzo = QStringLiteral("DUZO");

} // namespace

class TestAmsSim : public QObject
{
    Q_OBJECT

    ManualClock m_clock;
    AmsSimSession<> m_s;
    QString m_mismatch;
    QStringList m_simLog;

    int quoteRequests() const { return int(m_simLog.filter(QStringLiteral("REST QReq")).size()); }

    KorrinClientAPI *api() const { return m_s.client->api(); }
    bool loggedIn() const { return m_s.client->basicBiz()->loginStatus == ConnectionStatus::loginDone; }

    bool signIn(const QString &login, int serverVersion) { return m_s.signIn(login, serverVersion); }

    // What the bridge asks for once the symbols are known (and after a reconnection).
    void requestBooks()
    {
        const auto ignore = [](const BizApiRet3 &) {
        };
        if (m_s.client->basicBiz()->isMt()) {
            QCoro::connect(api()->queryTickets(m_s.login, QStringLiteral("2000/01/01")), this, ignore);
            return;
        }
        QCoro::connect(api()->queryOpenOrders(m_s.login), this, ignore);
        QCoro::connect(api()->queryTickets(m_s.login, QStringLiteral("2000/01/01")), this, ignore);
        QCoro::connect(api()->queryNetPosition(m_s.login), this, ignore);
    }

    // The pools against the server's books; m_mismatch tells what differs.
    bool poolsMatchServer()
    {
        const bool ticketMode = m_s.client->basicBiz()->isMt() ||
                                m_s.sim->scenario().account(m_s.login)->execMode == QLatin1String("ticket");
        const std::optional<QString> difference =
            PoolsVsBooks::difference(*m_s.ams, m_s.sim->engine(), m_s.login, ticketMode, true);
        m_mismatch = difference.value_or(QString());
        return !difference;
    }

    bool waitForMatch()
    {
        return QTest::qWaitFor([this]() { return poolsMatchServer(); }, 10000);
    }

    // Moves the clock on in steps until the condition holds, giving the
    // network time after each step.
    bool driveUntil(const std::function<bool()> &condition, int stepMs, int maxSteps)
    {
        for (int i = 0; i < maxSteps; ++i) {
            if (condition()) {
                return true;
            }
            m_clock.advance(stepMs);
            QTest::qWaitFor([this]() { return m_s.client->comm()->status != ConnectionStatus::connecting; },
                            5000);
            if (m_s.client->comm()->isOpen()) {
                QTest::qWaitFor(condition, 2000);
            }
            QCoreApplication::processEvents();
        }
        return condition();
    }

    SymbolPtr eur() const
    {
        SymbolPtr symbol = m_s.client->symDict()->findSymByName(kEur);
        return symbol ? symbol : m_s.client->symDict()->findSymByName(QStringLiteral("EURUSD"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        AppClock::install(&m_clock);
    }
    void cleanupTestCase() { AppClock::install(nullptr); }

    void init()
    {
        m_simLog.clear();
        QVERIFY(m_s.start());
        connect(m_s.sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
    }
    void cleanup() { m_s.stop(m_clock); }

    void poolsFollowTheServer_data();
    void poolsFollowTheServer();
    void mergesAndClosesCountOnce_data();
    void mergesAndClosesCountOnce();
    void subscriptionsFollowTheNeeds();
    void largeRefusedSubscriptionsAreNotQuadratic();
};

void TestAmsSim::poolsFollowTheServer_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("serverVersion");
    QTest::addRow("native position mode") << "10001" << 0;
    QTest::addRow("native ticket mode") << "10002" << 0;
    QTest::addRow("MT5") << "50001" << 5;
}

void TestAmsSim::poolsFollowTheServer()
{
    QFETCH(QString, login);
    QFETCH(int, serverVersion);
    QVERIFY(signIn(login, serverVersion));
    QVERIFY(m_s.ams);
    const SymbolPtr symbol = eur();
    QVERIFY(symbol);
    m_s.client->symbolSubscribe()->addSymName(symbol->sym, EssentialSymbolType::market);
    requestBooks();
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    m_s.sim->pushQuoteNow(symbol->sym);
    QTRY_VERIFY_WITH_TIMEOUT(symbol->bid > 0, 10000);

    // A market order fills at once.
    const OrderRequestResult market =
        QCoro::waitFor(api()->placeOrder({.acct = login,
                                          .type = OrderType::market,
                                          .side = OrderSide::buy,
                                          .symbol = symbol,
                                          .quantity = Decimal::fromUnits(20000, 0),
                                          .tif = TimeInForce::IOC,
                                          .execInst = ExecInst::AllOrNone,
                                          .execDst = kDuzo,
                                          .tktType = TicketType::toOpen}));
    QVERIFY2(market.success, qPrintable(market.message));
    // The client values a new holding at the next quote.
    QVERIFY(QTest::qWaitFor(
        [&]() {
            return !m_s.sim->engine().openTickets(login).isEmpty() ||
                   !m_s.sim->engine().positions(login).isEmpty();
        },
        10000));
    m_s.sim->pushQuoteNow(symbol->sym);
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    QVERIFY(m_s.sim->engine().values(login).requiredMargin > 0);

    // Two working limit orders below the market; one is cancelled.
    const double bid = symbol->bid;
    for (const double px : {bid - 0.01, bid - 0.02}) {
        const OrderRequestResult limit =
            QCoro::waitFor(api()->placeOrder({.acct = login,
                                              .type = OrderType::limit,
                                              .side = OrderSide::buy,
                                              .symbol = symbol,
                                              .quantity = Decimal::fromUnits(10000, 0),
                                              .tif = TimeInForce::GTC,
                                              .execInst = ExecInst::AllOrNone,
                                              .limitPrice = Decimal::fromDouble(px).value_or(Decimal()),
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
        QVERIFY2(limit.success, qPrintable(limit.message));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_s.ams->orderPool().getAccountOrders(login).size(), 2, 10000);
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    const Order far = m_s.ams->orderPool().getAccountOrders(login).last();
    const OrderRequestResult cancelled = QCoro::waitFor(api()->cancelOrder({.acct = login,
                                                                            .origOrdUser = login,
                                                                            .origClOrdId = far.clOrdId,
                                                                            .ordType = OrderType::limit,
                                                                            .side = OrderSide::buy,
                                                                            .ordQty = far.ordQty,
                                                                            .symbol = symbol,
                                                                            .execDst = kDuzo,
                                                                            .tif = TimeInForce::GTC}));
    QVERIFY2(cancelled.success, qPrintable(cancelled.message));
    QTRY_COMPARE_WITH_TIMEOUT(m_s.ams->orderPool().getAccountOrders(login).size(), 1, 10000);
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));

    // The price falls to the other one: it fills.
    m_s.sim->setPrice(symbol->sym, bid - 0.015, bid - 0.0148);
    QTRY_COMPARE_WITH_TIMEOUT(m_s.ams->orderPool().getAccountOrders(login).size(), 0, 10000);
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    QTRY_VERIFY_WITH_TIMEOUT(m_s.ams->getAccountInfo(login)->calculated.unrealizedPL < 0, 10000);

    // The connection drops and comes back: the books are asked again.
    m_s.sim->closeWebSockets(login);
    QTRY_VERIFY_WITH_TIMEOUT(m_s.client->comm()->status == ConnectionStatus::disconnected, 10000);
    QVERIFY(
        driveUntil([this]() { return loggedIn() && m_s.handler->count("onRequestOrder") == 1; }, 250, 40));
    // Reloaded books are valued again at the next quote.
    const int ticketReplies = m_s.handler->count(QStringLiteral("onTicket"));
    const int positionReplies = m_s.handler->count(QStringLiteral("onNetPosition"));
    requestBooks();
    QTRY_VERIFY_WITH_TIMEOUT(m_s.handler->count(QStringLiteral("onTicket")) > ticketReplies &&
                                 (m_s.client->basicBiz()->isMt() ||
                                  m_s.handler->count(QStringLiteral("onNetPosition")) > positionReplies),
                             10000);
    m_s.sim->pushQuoteNow(symbol->sym);
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    m_s.handler->quotes.clear();
    m_s.sim->setPrice(symbol->sym, bid + 0.01, bid + 0.0102);
    QTRY_VERIFY_WITH_TIMEOUT(!m_s.handler->quotes.isEmpty(), 10000);
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    QVERIFY(m_s.ams->getAccountInfo(login)->calculated.unrealizedPL > 0);
}

void TestAmsSim::mergesAndClosesCountOnce_data()
{
    // Steps on three tickets of 1, 1 and 2 lots, by their place in the
    // server's list: "merge i,j", "close i" (in full), "part i" (half of it).
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QStringList>("steps");
    QTest::addRow("native: merge some, then all, then close")
        << "10002" << 0 << QStringList{"merge 0,1", "merge 0,1", "close 0"};
    QTest::addRow("native: merge all at once, part close, close")
        << "10002" << 0 << QStringList{"merge 0,1,2", "part 0", "close 0"};
    QTest::addRow("native: close one, merge the rest")
        << "10002" << 0 << QStringList{"close 1", "merge 0,1", "close 0"};
    QTest::addRow("MT5: close by ticket")
        << "50001" << 5 << QStringList{"close 1", "part 0", "close 0", "close 0"};
}

// A merge or a close takes the tickets it ends out of the position at once:
// after each step the pools' positions, tickets and account values equal the
// server's, with no sign-in in between.
void TestAmsSim::mergesAndClosesCountOnce()
{
    QFETCH(QString, login);
    QFETCH(int, serverVersion);
    QFETCH(QStringList, steps);
    QVERIFY(signIn(login, serverVersion));
    const SymbolPtr symbol = eur();
    QVERIFY(symbol);
    m_s.client->symbolSubscribe()->addSymName(symbol->sym, EssentialSymbolType::market);
    requestBooks();
    QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    m_s.sim->pushQuoteNow(symbol->sym);
    QTRY_VERIFY_WITH_TIMEOUT(symbol->bid > 0, 10000);

    for (const double lots : {1.0, 1.0, 2.0}) {
        const qsizetype before = m_s.sim->engine().openTickets(login).size();
        const OrderRequestResult market =
            QCoro::waitFor(api()->placeOrder({.acct = login,
                                              .type = OrderType::market,
                                              .side = OrderSide::buy,
                                              .symbol = symbol,
                                              .quantity = Decimal::fromUnits(qint64(lots * 100000), 0),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::AllOrNone,
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
        QVERIFY2(market.success, qPrintable(market.message));
        QTRY_COMPARE_WITH_TIMEOUT(m_s.sim->engine().openTickets(login).size(), before + 1, 10000);
        m_s.sim->pushQuoteNow(symbol->sym);
        QVERIFY2(waitForMatch(), qPrintable(m_mismatch));
    }

    for (const QString &step : steps) {
        const QList<SimTicket> open = m_s.sim->engine().openTickets(login);
        const QStringList words = step.split(u' ');
        QStringList ids;
        for (const QString &place : words.at(1).split(u',')) {
            QVERIFY(place.toInt() < open.size());
            ids << open.at(place.toInt()).tktId;
        }
        if (words.first() == QLatin1String("merge")) {
            const OrderRequestResult merged = QCoro::waitFor(m_s.ams->mergeTickets(login, symbol, ids));
            QVERIFY2(merged.success, qPrintable(merged.message));
            QTRY_COMPARE_WITH_TIMEOUT(m_s.sim->engine().openTickets(login).size(),
                                      open.size() - ids.size() + 1, 10000);
        } else {
            CloseOptions options;
            const bool part = words.first() == QLatin1String("part");
            if (part) {
                options.closeQuantity = Decimal::fromUnits(qint64(open.at(words.at(1).toInt()).opQty / 2), 0);
            }
            const std::optional<OrderRequestResult> closed =
                QCoro::waitFor(m_s.ams->closeTicket(login, ids.first(), options));
            QVERIFY(closed);
            QVERIFY2(closed->success, qPrintable(closed->message));
            if (part) {
                QTRY_VERIFY_WITH_TIMEOUT(m_s.sim->engine().ticket(login, ids.first())->opQty <
                                             open.at(words.at(1).toInt()).opQty,
                                         10000);
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(m_s.sim->engine().openTickets(login).size(), open.size() - 1,
                                          10000);
            }
        }
        // Before any quote: what the pools hold counts each ticket once.
        QVERIFY2(
            QTest::qWaitFor(
                [&]() { return !PoolsVsBooks::difference(*m_s.ams, m_s.sim->engine(), login, true, false); },
                10000),
            qPrintable(step + QStringLiteral(": ") +
                       PoolsVsBooks::difference(*m_s.ams, m_s.sim->engine(), login, true, false)
                           .value_or(QString())));
        m_s.sim->pushQuoteNow(symbol->sym);
        QVERIFY2(waitForMatch(), qPrintable(step + QStringLiteral(": ") + m_mismatch));
    }
}

void TestAmsSim::subscriptionsFollowTheNeeds()
{
    QVERIFY(signIn(QStringLiteral("10001"), 0));
    EssentialSymbolSubscribe *subscribe = m_s.client->symbolSubscribe();

    // A refused subscription waits for the heartbeat's answer and is sent again.
    m_s.sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("QReq"), 9, QStringLiteral("busy"),
                                  1);
    subscribe->addSymName(kEur, EssentialSymbolType::market);
    QTRY_COMPARE_WITH_TIMEOUT(subscribe->pendingSymNames(), QStringList{kEur}, 10000);
    m_clock.advance(KorrinClientComm::kHeartbeatMs);
    QTRY_VERIFY_WITH_TIMEOUT(subscribe->pendingSymNames().isEmpty(), 10000);
    QCOMPARE(quoteRequests(), 2);
    m_s.sim->pushQuoteNow(kEur);
    QTRY_VERIFY_WITH_TIMEOUT(!m_s.handler->quotes.isEmpty(), 10000);

    // Other needs of the same name send nothing, and neither does a category
    // that never held it.
    subscribe->addSymName(kEur, EssentialSymbolType::chart);
    subscribe->removeSymName(kEur, EssentialSymbolType::chart);
    subscribe->removeSymName(kEur, EssentialSymbolType::priceAlert);
    subscribe->setSymNames({kEur}, EssentialSymbolType::position);
    subscribe->setSymNames({}, EssentialSymbolType::position);
    QCOMPARE(quoteRequests(), 2);
    // EUR/USD quotes still flow once a later subscription has been answered.
    const QString gbp = QStringLiteral("GBP/USD");
    subscribe->addSymName(gbp, EssentialSymbolType::market);
    QTRY_COMPARE_WITH_TIMEOUT(quoteRequests(), 3, 10000);
    // A new subscriber first gets the current price as a snapshot.
    const auto sawQuoteOf = [this](const QString &name) {
        return std::any_of(
            m_s.handler->quotes.cbegin(), m_s.handler->quotes.cend(),
            [&name](const MarketData &quote) { return quote.symbol && quote.symbol->sym == name; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(sawQuoteOf(gbp), 10000);
    m_s.handler->quotes.clear();
    m_s.sim->pushQuoteNow(gbp);
    m_s.sim->pushQuoteNow(kEur);
    QTRY_COMPARE_WITH_TIMEOUT(m_s.handler->quotes.size(), 2, 10000);
    QCOMPARE(m_s.handler->quotes.last().symbol->sym, kEur);

    // The last need goes: one unsubscription.
    subscribe->removeSymName(kEur, EssentialSymbolType::market);
    QTRY_COMPARE_WITH_TIMEOUT(quoteRequests(), 4, 10000);
    QCOMPARE(subscribe->dict().essentialSymList(), QStringList{gbp});

    // The requests go out in order: an unsubscription held up on its way is
    // not overtaken by the subscription that follows it (a held position
    // would lose its quotes).
    QTRY_COMPARE_WITH_TIMEOUT(subscribe->unansweredRequests(), 0, 10000);
    const auto answered = [this] {
        return m_simLog.filter(QStringLiteral("REST QReq login")).size();
    };
    const qsizetype before = answered();
    m_s.sim->faults().delay(QStringLiteral("rest"), QStringLiteral("QReq"), 300, 1);
    subscribe->removeSymName(gbp, EssentialSymbolType::market);
    subscribe->addSymName(gbp, EssentialSymbolType::position);
    QCOMPARE(subscribe->unansweredRequests(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(answered(), before + 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(subscribe->unansweredRequests(), 0, 10000);
    m_s.handler->quotes.clear();
    m_s.sim->pushQuoteNow(gbp);
    QTRY_VERIFY_WITH_TIMEOUT(sawQuoteOf(gbp), 10000);

    // A change undone before it was sent sends nothing.
    m_s.sim->faults().delay(QStringLiteral("rest"), QStringLiteral("QReq"), 300, 1);
    subscribe->addSymName(kEur, EssentialSymbolType::chart);
    subscribe->addSymName(QStringLiteral("USD/JPY"), EssentialSymbolType::chart);
    subscribe->removeSymName(QStringLiteral("USD/JPY"), EssentialSymbolType::chart);
    QCOMPARE(subscribe->unansweredRequests(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answered(), before + 3, 10000);
    QStringList held = subscribe->dict().essentialSymList();
    held.sort();
    QCOMPARE(held, (QStringList{kEur, gbp}));
}

// Tens of thousands of names the broker refuses (it knows none): each is
// kept once for the retry, in the order sent, and a change undone while it
// waits cancels name by name. A search of the list per name made each of
// these steps take seconds at this size. The undoing is measured in CPU
// time, which a busy machine does not stretch: ten times the names cost
// about ten times the work by set, a hundred times by a search per name.
void TestAmsSim::largeRefusedSubscriptionsAreNotQuadratic()
{
    QVERIFY(signIn(QStringLiteral("10001"), 0));
    EssentialSymbolSubscribe *subscribe = m_s.client->symbolSubscribe();
    // One round at a size: what the undoing of a waiting change cost.
    CpuGrowth::Growth growth;
    const auto refuseAndUndo = [&](int count, qint64 &undoNs) {
        QStringList refused;
        QStringList undone;
        const QString round = QString::number(count);
        for (int i = 0; i < count; ++i) {
            refused << QStringLiteral("NOSUCH.%1.%2").arg(round).arg(i, 6, 10, QLatin1Char('0'));
            undone << QStringLiteral("NOTHERE.%1.%2").arg(round).arg(i, 6, 10, QLatin1Char('0'));
        }
        // Each round starts from nothing held, as after a sign-out.
        subscribe->clear();
        const int sent = quoteRequests();
        subscribe->setSymNames(refused, EssentialSymbolType::market);
        QTRY_COMPARE_WITH_TIMEOUT(subscribe->pendingSymNames().size(), count, 60000);
        QCOMPARE(subscribe->pendingSymNames(), refused);
        // Refused again at the retry: still each name once.
        m_clock.advance(KorrinClientComm::kHeartbeatMs);
        QTRY_COMPARE_WITH_TIMEOUT(quoteRequests(), sent + 2, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(subscribe->requestIdle(), 60000);
        QCOMPARE(subscribe->pendingSymNames(), refused);
        // Held up behind a request in flight, then undone: nothing of it is sent.
        m_s.sim->faults().delay(QStringLiteral("rest"), QStringLiteral("QReq"), 300, 1);
        subscribe->addSymName(kEur, EssentialSymbolType::chart);
        const qint64 start = CpuGrowth::processNs();
        subscribe->setSymNames(undone, EssentialSymbolType::position);
        QCOMPARE(subscribe->unansweredRequests(), 2);
        subscribe->setSymNames({}, EssentialSymbolType::position);
        undoNs = std::max<qint64>(CpuGrowth::processNs() - start, 1);
        QCOMPARE(subscribe->unansweredRequests(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(subscribe->unansweredRequests(), 0, 60000);
        // Had they been sent, the broker would have refused them too.
        QCOMPARE(subscribe->pendingSymNames(), refused);
    };
    refuseAndUndo(4000, growth.smallNs);
    QVERIFY(!QTest::currentTestFailed());
    refuseAndUndo(40000, growth.largeNs);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(growth.ratio() < 50, qPrintable(growth.describe()));
}

QTEST_GUILESS_MAIN(TestAmsSim)
#include "tst_ams_sim.moc"
