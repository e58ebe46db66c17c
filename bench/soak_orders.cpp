// The order soak: the application's trading-server client and account
// management against the simulated broker in-process, placing, modifying,
// partially and fully closing and cancelling orders across forced
// disconnects. After each reconnection the terminal's pools (working orders,
// tickets, positions, balance) must equal the broker's books. It also
// watches for order requests the terminal sends on its own (a resend after a
// reconnection would duplicate an order), acknowledged orders the broker
// never heard of, and commands that never answer.
//
//     soak_orders [--dialect own|mt|both] [--account LOGIN] [--cycles N] [--verbose]
//
// Prints its figures per account; exits 1 on any mismatch, duplicate, lost
// order, stuck command or failed reconnection.
#include "bridge/mds/business_manager.h"
#include "sim_broker.h"
#include "support/app/sim_app_fixture.h"
#include "support/pools_vs_books.h"
#include "support/test_env.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/communication/connection_status.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>

namespace {

// Past this wait a command counts as stuck, which fails the run.
constexpr int kCommandWaitMs = 15'000;
// Time the client has to notice that its socket was closed.
constexpr int kNoticeWaitMs = 5'000;
// Time the client has, after the drop was noticed or that wait ran out, to accept commands again.
constexpr int kReconnectWaitMs = 60'000;
// Time the pools have to catch up with the broker's books, and a closed ticket to leave the pool.
constexpr int kMatchWaitMs = 20'000;
// How long the broker holds an answer that a disconnect should overtake.
constexpr int kInFlightDelayMs = 400;
// Base quote of the run: bid 1.10000 and, with the spread below, ask 1.10010. restorePrice returns
// to it.
constexpr double kBid = 1.10000;
constexpr double kSpread = 0.00010;
// Unit of the order quantities; the closing thresholds are multiples of it too.
constexpr double kLot = 10000;

// Set while main reads the arguments; the message handler and the runs read it.
bool g_verbose = false;

// Qt numbers QtInfoMsg after the fatal type, so the comparison lets info messages through as well;
// without --verbose just debug messages are held back.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (g_verbose || type >= QtWarningMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

using CommandResult = std::optional<OrderRequestResult>;

// How a cycle's connection goes down.
enum class Drop {
    Quiet,         // with nothing in flight
    OrderInFlight, // a market order held by the broker when the socket drops
    ModifyInFlight,
    CancelInFlight,
    FillInFlight, // a working order fills as the socket drops
    Refused,      // an order request's connection refused, then the drop
    AnswerLost,   // an order carried out whose answer is lost with its connection
};
// Cycles take these in turn, so a run needs seven cycles to meet each kind once. A new kind has to
// be added here as well as to the switches in dropName and cycle.
constexpr Drop kDrops[] = {Drop::Quiet,          Drop::OrderInFlight, Drop::ModifyInFlight,
                           Drop::CancelInFlight, Drop::FillInFlight,  Drop::Refused,
                           Drop::AnswerLost};

// Gives the wording used in mismatch lines. The switch has no default, which lets a compiler warn
// about a kind without a name.
const char *dropName(Drop drop)
{
    switch (drop) {
    case Drop::Quiet:
        return "quiet";
    case Drop::OrderInFlight:
        return "order in flight";
    case Drop::ModifyInFlight:
        return "modify in flight";
    case Drop::CancelInFlight:
        return "cancel in flight";
    case Drop::FillInFlight:
        return "fill in flight";
    case Drop::Refused:
        return "refused request";
    case Drop::AnswerLost:
        return "answer lost";
    }
    return "";
}

// Tallies of one account's run. Each issued command ends up in exactly one of acknowledged,
// refused, notSent or stuck.
struct Figures
{
    int cycles = 0;
    int issued = 0;
    int acknowledged = 0;
    int refused = 0;
    int notSent = 0;
    // Raised by onRequest for order requests alone; finish compares it with the value stored when
    // a command was fired.
    int requestsReceived = 0;
    int disconnects = 0;
    int recovered = 0;
    // One entry per recovered disconnect, from closing the sockets until pools and books agree
    // again.
    QList<qint64> recoveryMs;
    int stuck = 0;
    QStringList mismatches;
    QStringList duplicates;
    QStringList lost;

    // Refused and unsent commands do not fail a run, since some drops provoke such outcomes on
    // purpose. A disconnect without a full recovery does fail it, even if no mismatch line was
    // written.
    bool clean() const
    {
        return mismatches.isEmpty() && duplicates.isEmpty() && lost.isEmpty() && stuck == 0 &&
               recovered == disconnects;
    }
};

// One account's soak: signs in, runs the cycles, prints the figures.
class SoakRun : public QObject
{
public:
    // A server version above zero selects the MT path; zero means the own server.
    SoakRun(QString login, int serverVersion, int cycles)
        : m_login(std::move(login))
        , m_serverVersion(serverVersion)
        , m_cycles(cycles)
    {}

    // Order matters here: sign-in, request tap, symbol, quote and a first match come before the
    // first cycle, because the cycles rely on all of them.
    bool run()
    {
        QElapsedTimer total;
        total.start();
        if (!m_app.start() || !m_app.signIn(m_login, m_serverVersion)) {
            std::printf("%s: the sign-in failed\n", qPrintable(m_login));
            return false;
        }
        if (g_verbose) {
            connect(&m_app.sim(), &SimBroker::logged, this, [this](const QString &line) {
                if (!line.contains(QLatin1String("QReq"))) {
                    std::printf("    [cycle %d] sim: %s\n", m_cycle, qPrintable(line));
                }
            });
        }
        // Installed before the first command, so that the duplicate checks count each command's
        // requests.
        m_app.sim().tradingServer().setRequestTap([this](const QByteArray &body) { onRequest(body); });
        const SimAccount *account = m_app.sim().scenario().account(m_login);
        m_mt = m_serverVersion > 0;
        // MT accounts are treated as ticket mode without reading execMode; for the others the
        // account's setting decides.
        m_ticketMode = m_mt || account->execMode == QLatin1String("ticket");
        // The two dialects spell the pair differently, so the name without the slash is tried when
        // the first lookup gives nothing usable.
        m_symbol = ams()->findSymbolByName(QStringLiteral("EUR/USD"));
        if (!m_symbol || m_symbol->sym.isEmpty()) {
            m_symbol = ams()->findSymbolByName(QStringLiteral("EURUSD"));
        }
        // Subscribed before restorePrice, which needs the client to receive the quote.
        m_app.client()->symbolSubscribe()->addSymName(m_symbol->sym, EssentialSymbolType::market);
        if (!restorePrice() || !awaitMatch(QStringLiteral("after the sign-in"))) {
            std::printf("%s: no quote or no books after the sign-in\n", qPrintable(m_login));
            return false;
        }

        for (int i = 0; i < m_cycles; ++i) {
            cycle(i);
            // Progress shows on every tenth cycle, or on each one with --verbose.
            if (g_verbose || (i + 1) % 10 == 0) {
                std::printf("  %s: cycle %d of %d, %d working orders, %d tickets\n", qPrintable(m_login),
                            i + 1, m_cycles, int(workingOrders().size()), int(tickets().size()));
                std::fflush(stdout);
            }
        }
        // Runs after the last cycle, when the history covers the orders of the whole run.
        checkAcknowledgedOrdersKnown();
        print(total.elapsed());
        return m_figures.clean();
    }

private:
    ZendraAMS *ams() const { return m_app.ams(); }
    SimBroker &sim() { return m_app.sim(); }

    // ---- commands -------------------------------------------------------------
    struct Pending
    {
        // Two layers of "empty": the outer optional is empty until the command answers, the inner
        // one when it answered without a result, which finish counts as not sent.
        std::shared_ptr<std::optional<CommandResult>> result;
        QString what;
        bool placement = false;
        // The request count when the command was issued; the difference at the end tells how many
        // requests it caused.
        int requestsBefore = 0;
    };

    // Starts tracking a command without waiting, so a disconnect can be placed between the request
    // and its answer. Each result must be passed to finish, or the command goes uncounted.
    Pending fire(QCoro::Task<CommandResult> task, const QString &what, bool placement = false)
    {
        Pending pending{std::make_shared<std::optional<CommandResult>>(), what, placement,
                        m_figures.requestsReceived};
        ++m_figures.issued;
        // Raised before connecting, so the count holds even if the task is already finished and
        // the callback runs at once.
        ++m_inFlight;
        // The callback keeps its own reference to the result, so an answer arriving after finish
        // gave up still has a place to be written.
        QCoro::connect(std::move(task), this, [this, result = pending.result](const CommandResult &value) {
            *result = value;
            // Lowered by the answer itself and not by a timeout: a stuck command stays counted as
            // open, and awaitMatch cannot succeed meanwhile.
            --m_inFlight;
        });
        return pending;
    }

    // Waits for the command's answer and counts it; false when it failed or never came.
    bool finish(const Pending &pending)
    {
        // qWaitFor keeps processing events, without which the answer could not be delivered.
        if (!QTest::qWaitFor([&] { return pending.result->has_value(); }, kCommandWaitMs)) {
            ++m_figures.stuck;
            m_figures.mismatches
                << QStringLiteral("cycle %1: %2 never answered").arg(m_cycle).arg(pending.what);
            return false;
        }
        // Each command sends one order request: more reached the broker when
        // one was sent again, which would carry the order out twice.
        const int requests = m_figures.requestsReceived - pending.requestsBefore;
        // With a count of 12 at the start and 14 now, the command reached the broker twice. This
        // works because commands are issued one at a time. Zero is accepted, as a refused
        // connection may deliver nothing.
        if (requests > 1) {
            m_figures.duplicates << QStringLiteral("cycle %1: %2 reached the broker %3 times")
                                        .arg(m_cycle)
                                        .arg(pending.what)
                                        .arg(requests);
        }
        const CommandResult &result = **pending.result;
        // The command completed with no result at all, so it is neither a refusal nor an
        // acknowledgement.
        if (!result) {
            ++m_figures.notSent;
            return false;
        }
        if (!result->success) {
            ++m_figures.refused;
            if (g_verbose) {
                std::printf("    %s refused: %s\n", qPrintable(pending.what), qPrintable(result->message));
            }
            return false;
        }
        ++m_figures.acknowledged;
        const QString clOrdId = result->clOrdId;
        // Ids of new orders alone are kept; checkAcknowledgedOrdersKnown looks them up in the
        // broker's books at the end.
        if (pending.placement && !clOrdId.isEmpty()) {
            m_acknowledgedOrders << clOrdId;
        }
        return true;
    }

    // Fires and waits, so the next step of a cycle starts after this answer. True means
    // acknowledged.
    bool command(QCoro::Task<CommandResult> task, const QString &what, bool placement = false)
    {
        return finish(fire(std::move(task), what, placement));
    }

    // Common part of market and limit orders. IOC orders may fill partially, the others must fill
    // whole. A quantity that cannot be converted becomes a default Decimal.
    OrderDraft draft(OrderType type, OrderSide side, double quantity, TimeInForce tif) const
    {
        return {.acct = m_login,
                .type = type,
                .side = side,
                .symbol = m_symbol,
                .quantity = Decimal::fromDouble(quantity).value_or(Decimal()),
                .tif = tif,
                .execInst = tif == TimeInForce::IOC ? ExecInst::PartialFill : ExecInst::AllOrNone};
    }

    QCoro::Task<CommandResult> marketBuy(double quantity)
    {
        return ams()->placeOrder(draft(OrderType::market, OrderSide::buy, quantity, TimeInForce::IOC));
    }
    // Good till cancelled, so an order priced below the market stays open for the modify, cancel
    // and fill steps.
    QCoro::Task<CommandResult> limitBuy(double price)
    {
        OrderDraft limit = draft(OrderType::limit, OrderSide::buy, kLot, TimeInForce::GTC);
        limit.limitPrice = Decimal::fromDouble(price).value_or(Decimal());
        return ams()->placeOrder(limit);
    }

    // The trader's own working orders (not the stop-loss/take-profit orders of tickets), oldest first.
    QList<Order> workingOrders() const
    {
        QList<Order> orders;
        for (const Order &order : ams()->orderPool().getAccountOrders(m_login)) {
            if (order.ordType == OrderType::limit && order.tktType != TicketType::toClose) {
                orders << order;
            }
        }
        // Ids are compared as numbers, because as text "10" would sort before "9".
        std::sort(orders.begin(), orders.end(), [](const Order &a, const Order &b) {
            return a.clOrdId.toLongLong() < b.clOrdId.toLongLong();
        });
        return orders;
    }
    QList<TicketPtr> tickets() const
    {
        // An account without a ticket list gives an empty list, so callers need just one check.
        QList<TicketPtr> list = ams()->positionPool().getAllTickets(m_login).value_or(QList<TicketPtr>());
        std::sort(list.begin(), list.end(), [](const TicketPtr &a, const TicketPtr &b) {
            return a->tktId.toLongLong() < b->tktId.toLongLong();
        });
        return list;
    }
    // Signed quantity, positive when long; zero when the pool has no position for the symbol.
    double netPosition() const
    {
        const PositionPtr position = ams()->positionPool().getPosition(m_login, m_symbol->sym);
        return position ? position->signedQty : 0;
    }

    // Callers must check that a working order exists, since last() needs a non-empty list. The
    // price is lowered on a copy: 1.0950 with a step of 0.0002 is sent as 1.0948.
    QCoro::Task<CommandResult> modifyNewest(double priceStep)
    {
        Order changed = workingOrders().last();
        changed.px -= priceStep;
        return ams()->modifyOrder(changed);
    }

    // ---- one cycle --------------------------------------------------------------
    void cycle(int i)
    {
        // Messages count cycles from 1, while the choices below use the index from 0.
        m_cycle = i + 1;
        ++m_figures.cycles;
        // Index 9 gives 9 % 7 = 2, the modify in flight.
        const Drop drop = kDrops[i % std::size(kDrops)];
        // A fill-in-flight cycle leaves the quote lowered, so each cycle starts by putting it
        // back.
        restorePrice();
        // Runs from 1.0950 at index 0 to 1.0946 at index 4, then repeats; all are below the bid,
        // so the buy limits rest instead of filling.
        const double limitPrice = kBid - 0.0050 - 0.0001 * (i % 5);

        // 20000 on even indexes, 40000 on odd ones: at least two lots, enough for partialClose to
        // act on.
        command(marketBuy(2 * kLot * (1 + i % 2)), QStringLiteral("market buy"), true);
        command(limitBuy(limitPrice), QStringLiteral("limit buy"), true);
        // The limit order may have been refused or not have reached the pool yet.
        if (!workingOrders().isEmpty()) {
            command(modifyNewest(0.0002), QStringLiteral("modify order"));
        }
        if (m_ticketMode && !tickets().isEmpty()) {
            // Every third cycle the stops set before are dropped again.
            const QList<TicketPtr> open = tickets();
            // A close may have removed the ticket since its stops were set, and a vanished ticket
            // must not be modified.
            const bool stillOpen = std::any_of(open.cbegin(), open.cend(), [this](const TicketPtr &t) {
                return t->tktId == m_protectedTicket;
            });
            if (i % 3 == 2 && stillOpen) {
                // Empty stop values ask for removal. This happens on indexes 2, 5, 8 and so on, if
                // the ticket is still open.
                command(ams()->modifyTicket(m_login, m_protectedTicket, StopLoss{}, TakeProfit{}),
                        QStringLiteral("drop ticket stops"));
                m_protectedTicket.clear();
            } else if (i % 3 != 2) {
                // The newest ticket is the last one closed by fullClose, so it has the best chance
                // of still being open when its stops are dropped.
                m_protectedTicket = tickets().last()->tktId;
                // The stops lie at 1.08 and 1.12, well away from the prices this run sets.
                command(ams()->modifyTicket(m_login, m_protectedTicket, StopLoss{kBid - 0.02},
                                            TakeProfit{kBid + 0.02}),
                        QStringLiteral("modify ticket"));
            }
        }
        partialClose();
        // On odd indexes the oldest order goes, so the pool has both cancelled and surviving
        // orders.
        if (i % 2 == 1 && !workingOrders().isEmpty()) {
            command(ams()->cancelOrder(workingOrders().first()), QStringLiteral("cancel order"));
        }
        fullClose();
        // Keeps at most three orders open between cycles. A cancel that is not acknowledged ends
        // the loop, which could otherwise spin on the same order.
        while (workingOrders().size() > 3) {
            if (!command(ams()->cancelOrder(workingOrders().first()), QStringLiteral("cancel order"))) {
                break;
            }
        }
        // Both sides must agree here first, so that a difference found after the drop can be put
        // down to the drop.
        awaitMatch(QStringLiteral("before the drop"));

        // Filled by the in-flight kinds alone, and stays empty when there is no working order to
        // modify or cancel.
        std::optional<Pending> pending;
        switch (drop) {
        case Drop::Quiet:
            break;
        case Drop::OrderInFlight:
            // The answer is held for 400 ms while the socket closes about 50 ms after the request,
            // so the drop overtakes the answer. The last argument limits the fault to one request.
            sim().faults().delay(QStringLiteral("rest"), QStringLiteral("OrdReq"), kInFlightDelayMs, 1);
            pending = fire(marketBuy(kLot), QStringLiteral("market buy in flight"), true);
            break;
        case Drop::ModifyInFlight:
            if (!workingOrders().isEmpty()) {
                sim().faults().delay(QStringLiteral("rest"), QStringLiteral("OrdCxlRepReq"), kInFlightDelayMs,
                                     1);
                pending = fire(modifyNewest(0.0001), QStringLiteral("modify in flight"));
            }
            break;
        case Drop::CancelInFlight:
            if (!workingOrders().isEmpty()) {
                sim().faults().delay(QStringLiteral("rest"), QStringLiteral("OrdCxlReq"), kInFlightDelayMs,
                                     1);
                pending =
                    fire(ams()->cancelOrder(workingOrders().last()), QStringLiteral("cancel in flight"));
            }
            break;
        case Drop::FillInFlight:
            if (!workingOrders().isEmpty()) {
                // The ask goes 0.0001 below the newest order's limit. For a limit of 1.0948 the
                // new quote is 1.0946 to 1.0947, which a buy limit can fill at.
                const double px = workingOrders().last().px;
                sim().setPrice(m_symbol->sym, px - kSpread - 0.0001, px - 0.0001);
            }
            break;
        case Drop::Refused:
            sim().faults().refuse(QStringLiteral("rest"), QStringLiteral("OrdReq"), 1);
            // Finished before the drop: this kind tests the failed request first and the
            // reconnection after it.
            finish(fire(limitBuy(limitPrice - 0.0010), QStringLiteral("refused limit buy"), true));
            break;
        case Drop::AnswerLost:
            sim().faults().loseAnswer(QStringLiteral("rest"), QStringLiteral("OrdReq"), 1);
            // The broker carries the order out but the client gets no answer. The match after the
            // reconnection therefore requires the reloaded pools to show a trade no reply
            // announced.
            finish(fire(marketBuy(kLot), QStringLiteral("market buy whose answer is lost"), true));
            break;
        }
        if (pending) {
            // Let the request reach the broker before the socket goes.
            QTest::qWait(50);
        }
        dropAndRecover(drop);
        // Waited for after the recovery, because the answer may arrive while the client is
        // reconnecting. finish also catches a request repeated during that time.
        if (pending) {
            finish(*pending);
        }
        // A fault armed for a request that never came would otherwise strike in a later cycle.
        sim().faults().clear();
        awaitMatch(QStringLiteral("after the reconnection (%1)").arg(QString::fromLatin1(dropName(drop))));
    }

    void partialClose()
    {
        if (m_ticketMode) {
            for (const TicketPtr &ticket : tickets()) {
                // Halves the first ticket of at least two lots, for example 40000 to 20000, and
                // returns, so one ticket per cycle is split.
                if (ticket->opQty >= 2 * kLot) {
                    command(ams()->closeTicket(m_login, ticket->tktId,
                                               {.closeQuantity = Decimal::fromDouble(ticket->opQty / 2)}),
                            QStringLiteral("partial close"));
                    return;
                }
            }
            return;
        }
        // In position mode one lot is taken off, which leaves at least one open.
        if (netPosition() >= 2 * kLot) {
            command(ams()->closePosition(m_login, m_symbol, {.closeQuantity = Decimal::fromDouble(kLot)}),
                    QStringLiteral("partial close"));
        }
    }

    void fullClose()
    {
        if (m_ticketMode) {
            // Closes oldest first until three tickets are left. Waiting for each to leave the pool
            // keeps the next pass from closing the same ticket again.
            while (tickets().size() > 3) {
                const QString oldest = tickets().first()->tktId;
                if (!command(ams()->closeTicket(m_login, oldest), QStringLiteral("full close"))) {
                    return;
                }
                // Gone from the pool once the server's report arrives.
                QTest::qWaitFor([&] { return tickets().isEmpty() || tickets().first()->tktId != oldest; },
                                kMatchWaitMs);
            }
            return;
        }
        // Without a close quantity the whole position goes. The threshold of 60000 lets it build
        // up over some cycles first.
        if (netPosition() >= 6 * kLot) {
            command(ams()->closePosition(m_login, m_symbol), QStringLiteral("full close"));
        }
    }

    void dropAndRecover(Drop drop)
    {
        QElapsedTimer elapsed;
        // Started before the sockets close, so the recovery time includes noticing the drop.
        elapsed.start();
        sim().closeWebSockets(m_login);
        ++m_figures.disconnects;
        BusinessManager &manager = m_app.business();
        // The client must first be seen offline. Otherwise the next wait could succeed at once on
        // the state from before the drop.
        if (!QTest::qWaitFor([&] { return !manager.canExecuteCommands(); }, kNoticeWaitMs)) {
            m_figures.mismatches << QStringLiteral("cycle %1: the drop (%2) went unnoticed")
                                        .arg(m_cycle)
                                        .arg(QString::fromLatin1(dropName(drop)));
        }
        if (!QTest::qWaitFor([&] { return manager.canExecuteCommands(); }, kReconnectWaitMs)) {
            m_figures.mismatches << QStringLiteral("cycle %1: no reconnection within %2 s (%3)")
                                        .arg(m_cycle)
                                        .arg(kReconnectWaitMs / 1000)
                                        .arg(QString::fromLatin1(dropName(drop)));
            // Leaving without raising recovered is enough to fail the run.
            return;
        }
        // Recovered once the reloaded pools equal the books.
        if (QTest::qWaitFor([&] { return !difference(); }, kMatchWaitMs)) {
            // If the pools do not match in time nothing is noted here; the count stays behind
            // disconnects, and awaitMatch at the end of the cycle writes the details.
            ++m_figures.recovered;
            m_figures.recoveryMs << elapsed.elapsed();
        }
    }

    // ---- checks -----------------------------------------------------------------
    std::optional<QString> difference()
    {
        // Values need the same quote on both sides; a reconnection may fall between.
        return PoolsVsBooks::difference(*ams(), m_app.sim().engine(), m_login, m_ticketMode, false);
    }

    bool awaitMatch(const QString &when)
    {
        // An open command could still change the books, so equality alone is not enough.
        if (QTest::qWaitFor([&] { return !difference() && m_inFlight == 0; }, kMatchWaitMs)) {
            return true;
        }
        // The difference is worked out again after the timeout. If it has gone by then, the line
        // says that a command is still open.
        m_figures.mismatches << QStringLiteral("cycle %1 %2: %3")
                                    .arg(m_cycle)
                                    .arg(when, difference().value_or(QStringLiteral("a command still open")));
        return false;
    }

    // The quote back at the base price, held by the client.
    bool restorePrice()
    {
        return SimAppFixture::setPrice(sim(), m_app.business(), m_symbol->sym, kBid, kBid + kSpread);
    }

    // Order requests reaching the broker while no command is open were sent
    // by the terminal on its own: a resend would duplicate an order.
    void onRequest(const QByteArray &body)
    {
        for (const char *type : {"OrdReq", "OrdCxlReq", "OrdCxlRepReq", "TktsMergeReq"}) {
            // Matches the type with its quotes, written without spaces, so "OrdReq" does not match
            // a body of type "OrdCxlReq".
            if (body.contains(QByteArray("\"MT\":\"") + type + '"')) {
                ++m_figures.requestsReceived;
                if (m_inFlight == 0) {
                    m_figures.duplicates
                        << QStringLiteral("cycle %1: %2").arg(m_cycle).arg(QString::fromUtf8(body.left(200)));
                }
                // A body counts once, even if it contained more than one of the types.
                return;
            }
        }
    }

    // Every order the broker acknowledged is one it holds or has a history of.
    void checkAcknowledgedOrdersKnown()
    {
        // Gathered from reports, order events and the orders still open, so an order counts as
        // known whether it was filled, cancelled or is still working.
        QSet<QString> known;
        for (const SimEvent &event : m_app.sim().engine().history(m_login)) {
            if (event.report) {
                known << event.report->order.clOrdId;
            }
            if (event.order) {
                known << event.order->clOrdId;
            }
        }
        for (const SimOrder &order : m_app.sim().engine().openOrders(m_login)) {
            known << order.clOrdId;
        }
        for (const QString &clOrdId : std::as_const(m_acknowledgedOrders)) {
            if (!known.contains(clOrdId)) {
                // The client was told this order exists, yet the broker has no trace of it.
                m_figures.lost << clOrdId;
            }
        }
    }

    void print(qint64 totalMs)
    {
        const Figures &f = m_figures;
        const QString mode = m_mt ? QStringLiteral("MT gateway")
                                  : (m_ticketMode ? QStringLiteral("own server, ticket mode")
                                                  : QStringLiteral("own server, position mode"));
        std::printf("soak %s (%s): %d cycles in %.1f s\n", qPrintable(m_login), qPrintable(mode), f.cycles,
                    totalMs / 1000.0);
        std::printf("  commands: %d issued, %d acknowledged, %d refused, %d not sent\n", f.issued,
                    f.acknowledged, f.refused, f.notSent);
        std::printf("  order requests received by the broker: %d; orders acknowledged with an id: %d\n",
                    f.requestsReceived, int(m_acknowledgedOrders.size()));
        qint64 low = 0;
        qint64 high = 0;
        double average = 0;
        // Without a recovery the three figures stay zero; min_element on an empty list would give
        // an iterator that must not be read.
        if (!f.recoveryMs.isEmpty()) {
            low = *std::min_element(f.recoveryMs.cbegin(), f.recoveryMs.cend());
            high = *std::max_element(f.recoveryMs.cbegin(), f.recoveryMs.cend());
            // The 0.0 start value makes the sum a double, so the average keeps its fraction.
            average = std::accumulate(f.recoveryMs.cbegin(), f.recoveryMs.cend(), 0.0) / f.recoveryMs.size();
        }
        std::printf("  disconnects: %d, recovered: %d; recovery ms min/avg/max: %lld/%.0f/%lld\n",
                    f.disconnects, f.recovered, static_cast<long long>(low), average,
                    static_cast<long long>(high));
        // Orders and tickets come from the broker's engine, the net position from the terminal's
        // pool. Ticket mode prints zero for the latter.
        std::printf("  open at the end: %d working orders, %d tickets, net position %.0f\n",
                    int(m_app.sim().engine().openOrders(m_login).size()),
                    int(m_app.sim().engine().openTickets(m_login).size()),
                    m_ticketMode ? 0.0 : netPosition());
        std::printf("  mismatches: %d, duplicates (order requests sent again): %d, lost orders: %d, stuck "
                    "commands: %d\n",
                    int(f.mismatches.size()), int(f.duplicates.size()), int(f.lost.size()), f.stuck);
        for (const QString &line : f.mismatches) {
            std::printf("    mismatch %s\n", qPrintable(line));
        }
        for (const QString &line : f.duplicates) {
            std::printf("    duplicate %s\n", qPrintable(line));
        }
        for (const QString &line : f.lost) {
            std::printf("    lost order %s\n", qPrintable(line));
        }
        std::printf("  result: %s\n", f.clean() ? "PASS" : "FAIL");
        std::fflush(stdout);
    }

    // The run's configuration the client reads, one per account's soak.
    AppConfigs m_configs;
    // Built from m_configs, so it must stay declared after it: members are constructed in this
    // order and destroyed in reverse.
    SimAppFixture m_app{m_configs};
    QString m_login;
    int m_serverVersion = 0;
    int m_cycles = 0;
    int m_cycle = 0;
    bool m_mt = false;
    bool m_ticketMode = false;
    SymbolPtr m_symbol;
    // Commands fired and not yet answered. While it is zero, an order request at the broker counts
    // as sent by the terminal on its own.
    int m_inFlight = 0;
    // The ticket whose stops the last cycle set.
    QString m_protectedTicket;
    QStringList m_acknowledgedOrders;
    Figures m_figures;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: soak_orders [--dialect own|mt|both] [--account LOGIN] [--cycles N] [--verbose]\n"
                 "  own: accounts 10001 (position mode) and 10002 (ticket mode); mt: 50001 (MT5)\n");
}

} // namespace

// Returns 0 when the runs are clean, 1 when one is not and 2 for bad arguments.
int main(int argc, char *argv[])
{
    // Set before QApplication is built, as its constructor picks the platform plugin. A platform
    // chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    IsolatedTestEnvironment environment;
    QApplication app(argc, argv);
    qInstallMessageHandler(quietHandler);

    QString dialect = QStringLiteral("both");
    QString account;
    int cycles = 100;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // An option given last without its value falls through to the usage text.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--dialect") && hasValue) {
            dialect = args.at(++i);
        } else if (arg == QLatin1String("--account") && hasValue) {
            account = args.at(++i);
        } else if (arg == QLatin1String("--cycles") && hasValue) {
            // Text that is not a number converts to 0 and so becomes one cycle.
            cycles = std::max(1, args.at(++i).toInt());
        } else if (arg == QLatin1String("--verbose")) {
            g_verbose = true;
        } else {
            usage();
            return 2;
        }
    }

    QList<std::pair<QString, int>> runs; // login, server version
    // A named account replaces the dialect choice. Its first digit picks the server: 5 means the
    // MT path with version 5, anything else the own server.
    if (!account.isEmpty()) {
        runs << std::pair{account, account.startsWith(u'5') ? 5 : 0};
    } else {
        if (dialect == QLatin1String("own") || dialect == QLatin1String("both")) {
            runs << std::pair{QStringLiteral("10001"), 0} << std::pair{QStringLiteral("10002"), 0};
        }
        if (dialect == QLatin1String("mt") || dialect == QLatin1String("both")) {
            runs << std::pair{QStringLiteral("50001"), 5};
        }
    }
    // An unknown dialect name adds no account and ends up here.
    if (runs.isEmpty()) {
        usage();
        return 2;
    }

    bool clean = true;
    for (const auto &[login, serverVersion] : runs) {
        // A new run, with its own broker fixture and figures, for each account, so nothing carries
        // over.
        SoakRun run(login, serverVersion, cycles);
        // The call stands left of the &&, so the remaining accounts are still run after a failure.
        clean = run.run() && clean;
    }
    return clean ? 0 : 1;
}
