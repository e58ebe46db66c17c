/*
 * Simulates the execution side of a trading server in memory, with a state per login that holds
 * balance, working orders, tickets, net positions, deals and an event history. Client requests
 * enter through submit, which checks the account and hands over by request kind; prices enter
 * through onQuote, which looks for working orders and ticket stop levels that the feed's current
 * quote has reached. Trades from both paths meet in fill, where tickets or net positions change
 * and realized profit reaches the balance. The account's mode decides which of the two tables fill
 * writes. Results travel back as SimEvent lists, and remember keeps copies for later history
 * queries. The feed must already hold the new price when onQuote is called, because only the
 * symbol is passed in.
 */
#include "sim_trading_engine.h"

#include <cmath>

namespace {

// Tolerance for comparing quantities and prices held as doubles, since sums such as 0.1 + 0.2 do
// not give exactly 0.3. An open quantity below it counts as fully closed.
constexpr double kEpsilon = 1e-9;
// Upper bound on the events kept per login; remember drops the oldest one beyond it.
constexpr int kHistoryLimit = 20000;

// Exact, case-sensitive match, so an empty value matches none of the order types passed in here.
bool isOneOf(const QString &value, std::initializer_list<const char *> options)
{
    for (const char *o : options) {
        if (value == QLatin1String(o)) {
            return true;
        }
    }
    return false;
}

// Average price after adding a quantity: 2 at 1.10 plus 1 at 1.13 gives (2.20 + 1.13) / 3 = 1.11.
// The qty argument is the quantity before the addition, so callers must update the average first
// and the quantity second. A total of zero yields 0 instead of a division by zero.
double weighted(double avg, double qty, double price, double add)
{
    return qty + add > 0 ? (avg * qty + price * add) / (qty + add) : 0;
}

} // namespace

SimTradingEngine::SimTradingEngine(SimScenario &scenario, SimQuoteFeed &feed)
    : m_scenario(scenario)
    , m_feed(feed)
{}

// Creates the entry on first use, with the scenario's balance as the starting value. That balance
// is copied once; later fills and money movements change only the copy held here.
SimTradingEngine::AccountState &SimTradingEngine::state(const QString &login)
{
    auto it = m_states.find(login);
    if (it == m_states.end()) {
        AccountState st;
        if (const SimAccount *account = m_scenario.account(login)) {
            st.balance = account->balance;
        }
        it = m_states.insert(login, st);
    }
    return *it;
}

// Read-only counterpart of state(): it returns null for a login that has not been used yet, so
// queries do not create entries.
const SimTradingEngine::AccountState *SimTradingEngine::findState(const QString &login) const
{
    auto it = m_states.constFind(login);
    return it == m_states.constEnd() ? nullptr : &*it;
}

// Copies the request and fills in defaults for an empty user, tif and execInst. The id and clOrdId
// are left unset; submitNew assigns them once the request has passed its checks.
SimOrder SimTradingEngine::orderFrom(const SimOrderRequest &request) const
{
    SimOrder order;
    order.acct = request.acct;
    order.user = request.user.isEmpty() ? request.acct : request.user;
    order.sym = request.sym;
    order.side = request.side;
    order.type = request.type;
    order.tif = request.tif.isEmpty() ? QStringLiteral("1") : request.tif;
    order.execInst = request.execInst.isEmpty() ? QStringLiteral("G") : request.execInst;
    order.tktType = request.tktType;
    order.tktId = request.tktId;
    order.tag = request.tag;
    order.qty = request.qty;
    order.px = request.px;
    order.px2 = request.px2;
    order.stopPx = request.stopPx;
    order.sl = request.sl;
    order.tp = request.tp;
    order.slpg = request.slpg;
    order.txTime = QDateTime::currentDateTimeUtc();
    return order;
}

// The account checks come before the switch, so a view-only or disabled account is refused cancels
// and ticket changes too, not just new orders. They also keep an unknown login from reaching
// state(), which would create an entry for it.
SimTradingEngine::Result SimTradingEngine::submit(const SimOrderRequest &request)
{
    const SimAccount *account = m_scenario.account(request.acct);
    if (!account) {
        return {SimError::Permission, QStringLiteral("unknown account ") + request.acct, {}, {}};
    }
    if (account->viewOnly || !account->tradingEnabled) {
        return {SimError::TradingDisabled, {}, {}, {}};
    }
    switch (request.kind) {
    case SimOrderRequest::New:
        return submitNew(request, *account);
    case SimOrderRequest::Cancel:
        return cancel(request);
    case SimOrderRequest::Replace:
        return replace(request);
    case SimOrderRequest::Merge:
        return merge(request, *account);
    case SimOrderRequest::ModifyTicket:
        return modifyTicket(request);
    }
    return {SimError::InvalidTradeCommand, {}, {}, {}};
}

// Runs in a fixed order: complete a closing request from its ticket, validate, check margin,
// report "Enter", then fill, cancel or rest the order. A validation failure returns an error and
// no events. A margin failure is different: the result carries a rejection report as an event,
// together with the clOrdId given to the order.
SimTradingEngine::Result SimTradingEngine::submitNew(const SimOrderRequest &request,
                                                     const SimAccount &account)
{
    AccountState &st = state(account.login);
    SimOrderRequest req = request;

    std::optional<SimTicket> closing;
    // Only ticket mode ties a closing request to a ticket. In net mode the same flag leaves
    // closing empty, and the order is treated like any other, reducing the opposite side by
    // itself.
    if (req.tktType == 1 && account.ticketMode()) {
        const auto it = st.tickets.constFind(req.tktId.toLongLong());
        if (req.tktId.isEmpty() || it == st.tickets.constEnd()) {
            return {SimError::OrderNotFound, QStringLiteral("no open ticket ") + req.tktId, {}, {}};
        }
        closing = *it;
        if (req.sym.isEmpty()) {
            req.sym = closing->sym;
        }
        // A side of 0 means the caller left it open, so the opposite of the ticket is taken: a buy
        // ticket (1) is closed by a sell (2).
        if (req.side == 0) {
            req.side = closing->side == 1 ? 2 : 1;
        }
        if (req.side == closing->side) {
            return {SimError::InvalidTradeCommand,
                    QStringLiteral("a closing order must take the other side"),
                    {},
                    {}};
        }
        // Without a quantity the whole open rest of the ticket is closed.
        if (req.qty <= 0) {
            req.qty = closing->opQty;
        }
    }

    // The symbol must be known to the scenario and also have a feed, because both the margin check
    // and the fill need a quote.
    const SimSymbol *symbol = m_scenario.symbol(req.sym);
    if (!symbol || !m_feed.has(req.sym)) {
        return {SimError::InvalidSymbol, QStringLiteral("unknown symbol ") + req.sym, {}, {}};
    }
    if (!symbol->tradable) {
        return {SimError::TradingDisabled, QStringLiteral("symbol is not tradable"), {}, {}};
    }
    if (req.side != 1 && req.side != 2) {
        return {SimError::InvalidTradeCommand, QStringLiteral("side must be buy or sell"), {}, {}};
    }
    if (!isOneOf(req.type, {"1", "2", "3", "U"})) {
        return {SimError::InvalidTradeCommand, QStringLiteral("unknown order type ") + req.type, {}, {}};
    }
    // Written as !(qty > 0) so that NaN is refused as well. The minimum is waived for closing
    // orders: with a minimum of 0.1, a ticket that has 0.05 left can still be closed. The maximum
    // applies to both.
    if (!(req.qty > 0) || !std::isfinite(req.qty) || req.qty > symbol->maxQty + kEpsilon ||
        (!closing && req.qty + kEpsilon < symbol->minQty)) {
        return {SimError::InvalidVolume, {}, {}, {}};
    }
    // Type "2" needs px, "3" needs stopPx, and "U" needs at least one of px and px2, a zero there
    // meaning that the bound is unset.
    if ((req.type == QLatin1String("2") && !(req.px > 0)) ||
        (req.type == QLatin1String("3") && !(req.stopPx > 0)) ||
        (req.type == QLatin1String("U") && !(req.px > 0) && !(req.px2 > 0)) || req.px < 0 || req.px2 < 0 ||
        req.sl < 0 || req.tp < 0 || !std::isfinite(req.px) || !std::isfinite(req.px2)) {
        return {SimError::InvalidPrice, {}, {}, {}};
    }

    SimOrder order = orderFrom(req);
    // One number serves as the key in st.orders and, as text, as the clOrdId. The methods cancel,
    // replace and order() convert the text back to find the entry, so the two must stay equal.
    order.id = nextId();
    order.clOrdId = QString::number(order.id);
    Result result;
    result.clOrdId = order.clOrdId;

    const SimQuote quote = m_feed.quote(req.sym);
    const bool opening = !closing;
    if (opening) {
        double openingQty = req.qty;
        // In net mode the part that offsets the opposite side opens nothing and needs no new
        // margin. Holding a sell of 3, a buy of 5 opens max(0, 5 - 3) = 2. In ticket mode the
        // whole quantity counts, since each opening order makes its own ticket.
        if (!account.ticketMode()) {
            const SimNetPosition net = st.positions.value(req.sym);
            openingQty = qMax(0.0, req.qty - (req.side == 1 ? net.sellQty : net.buyQty));
        }
        const SimAccountValues v = values(account.login);
        const double extra = marginFor(account, req.sym, openingQty, quote.mid());
        // The test for extra > 0 lets an order that only reduces a net position pass even when the
        // equity no longer covers the margin in use.
        if (extra > 0 && v.requiredMargin + extra > v.equity() + kEpsilon) {
            SimExecReport report;
            report.execType = report.ordStatus = QStringLiteral("8");
            report.comment = QStringLiteral("Reject Enter");
            report.refEvent = QStringLiteral("Enter");
            report.order = order;
            report.order.status = QStringLiteral("8");
            report.error = SimError::NotEnoughMargin;
            SimEvent event = reportEvent(account.login, report, report.order, {});
            // The order was never accepted, so the event carries it only inside the report and not
            // as a change to the list of orders.
            event.order.reset();
            result.events.append(event);
            remember(event);
            return result;
        }
    }

    // Every accepted order is reported as entered first, even one that fills at once, so that the
    // "Enter" event precedes the fill in both the result and the history.
    SimExecReport entered;
    entered.execType = entered.ordStatus = QStringLiteral("0");
    entered.comment = QStringLiteral("Enter");
    entered.order = order;
    SimEvent enterEvent = reportEvent(account.login, entered, order, QStringLiteral("NEW"));
    result.events.append(enterEvent);
    remember(enterEvent);

    const bool immediate = order.type == QLatin1String("1") || marketable(order, quote);
    if (immediate) {
        fill(account, order, fillPrice(order, quote), result.events);
    } else if (order.tif == QLatin1String("3") || order.tif == QLatin1String("4")) {
        // Immediate-or-cancel and fill-or-kill orders never rest on the book.
        SimExecReport canceled;
        canceled.execType = canceled.ordStatus = QStringLiteral("4");
        canceled.comment = QStringLiteral("Cancel");
        canceled.order = order;
        canceled.order.status = QStringLiteral("4");
        SimEvent event = reportEvent(account.login, canceled, canceled.order, QStringLiteral("DEL"));
        result.events.append(event);
        remember(event);
    } else {
        // The order now waits for onQuote to find it marketable, or for a cancel or replace.
        st.orders.insert(order.id, order);
    }
    return result;
}

// Only orders still in st.orders can be cancelled; a filled or already cancelled one is as unknown
// as a wrong id. Such a request returns a CancelReject event, while the result's own error field
// stays at its default.
SimTradingEngine::Result SimTradingEngine::cancel(const SimOrderRequest &request)
{
    AccountState &st = state(request.acct);
    Result result;
    const qint64 id = request.origClOrdId.toLongLong();
    auto it = st.orders.find(id);
    if (request.origClOrdId.isEmpty() || it == st.orders.end()) {
        result.events.append(cancelReject(request, QStringLiteral("1")));
        return result;
    }
    // The copy is taken before the erase, which ends the life of the entry that it points to.
    SimOrder order = *it;
    st.orders.erase(it);
    order.status = QStringLiteral("4");
    SimExecReport report;
    report.execType = report.ordStatus = QStringLiteral("4");
    report.comment = QStringLiteral("Cancel");
    report.order = order;
    report.origClOrdId = order.clOrdId;
    SimEvent event = reportEvent(request.acct, report, order, QStringLiteral("DEL"));
    result.events.append(event);
    remember(event);
    result.clOrdId = order.clOrdId;
    return result;
}

// Builds the reject from the request alone, since there is no stored order to describe: account,
// id and symbol are all it can repeat. respTo tells the two callers apart, "1" for cancel and "2"
// for replace.
SimEvent SimTradingEngine::cancelReject(const SimOrderRequest &request, const QString &respTo) const
{
    SimEvent reject;
    reject.kind = SimEvent::CancelReject;
    reject.login = request.acct;
    reject.time = QDateTime::currentDateTimeUtc();
    reject.cxlRejRespTo = respTo;
    reject.error = SimError::OrderNotFound;
    SimOrder unknown;
    unknown.acct = request.acct;
    unknown.clOrdId = request.origClOrdId;
    unknown.sym = request.sym;
    reject.order = unknown;
    return reject;
}

// Changes a working order under its existing id, so the caller goes on using the same clOrdId. The
// edits are made on a copy that is written back only after the checks, so a refused request leaves
// the book as it was.
SimTradingEngine::Result SimTradingEngine::replace(const SimOrderRequest &request)
{
    AccountState &st = state(request.acct);
    const SimAccount *account = m_scenario.account(request.acct);
    Result result;
    const qint64 id = request.origClOrdId.toLongLong();
    auto it = st.orders.find(id);
    if (it == st.orders.end()) {
        // For these accounts the id may also name an open ticket, and the request then changes its
        // stop-loss and take-profit. Orders are looked up first; order and ticket ids are both
        // drawn from nextId.
        if (account && account->isMt() && st.tickets.contains(id)) {
            SimOrderRequest modify = request;
            modify.kind = SimOrderRequest::ModifyTicket;
            modify.tktId = request.origClOrdId;
            return modifyTicket(modify);
        }
        result.events.append(cancelReject(request, QStringLiteral("2")));
        return result;
    }
    const SimOrder before = *it;
    SimOrder order = before;
    // A request with a type replaces all three prices as given, zeros included. Without a type the
    // single price px goes to the field that the order's present type uses, and a px of 0 keeps
    // the old one.
    if (!request.type.isEmpty()) {
        if (!isOneOf(request.type, {"1", "2", "3", "U"})) {
            return {SimError::InvalidTradeCommand, {}, {}, {}};
        }
        order.type = request.type;
        order.px = request.px;
        order.px2 = request.px2;
        order.stopPx = request.stopPx;
    } else if (order.type == QLatin1String("3")) {
        // The gateway's modify carries one price; on a stop order it is the stop.
        order.stopPx = request.px > 0 ? request.px : order.stopPx;
    } else {
        order.px = request.px > 0 ? request.px : order.px;
    }
    if (request.qty > 0) {
        order.qty = request.qty;
    }
    // The quantity is the order's total and not what remains, so it may not drop below what has
    // already been filled.
    if (order.qty + kEpsilon < order.cumQty || !(order.qty > 0)) {
        return {SimError::InvalidVolume, {}, {}, {}};
    }
    // Taken over unconditionally, unlike price and quantity: a request that leaves these at 0
    // removes the levels.
    order.sl = request.sl;
    order.tp = request.tp;
    if (!request.tif.isEmpty()) {
        order.tif = request.tif;
    }
    if (!request.execInst.isEmpty()) {
        order.execInst = request.execInst;
    }
    if ((order.type == QLatin1String("2") && !(order.px > 0)) ||
        (order.type == QLatin1String("3") && !(order.stopPx > 0))) {
        return {SimError::InvalidPrice, {}, {}, {}};
    }
    order.txTime = QDateTime::currentDateTimeUtc();
    order.status = QStringLiteral("5");
    *it = order;

    SimExecReport report;
    report.execType = report.ordStatus = QStringLiteral("5");
    report.comment = QStringLiteral("Replace");
    report.refEvent = QStringLiteral("Replace");
    report.order = order;
    report.before = before;
    report.origClOrdId = before.clOrdId;
    SimEvent event = reportEvent(request.acct, report, order, QStringLiteral("PUT"));
    result.events.append(event);
    remember(event);
    result.clOrdId = order.clOrdId;

    // The new terms may be executable right now. A buy limit moved from 1.10 to 1.12 with the ask
    // at 1.11 fills here at 1.11; without this check it would wait for the next quote.
    const SimQuote quote = m_feed.quote(order.sym);
    if (account && (order.type == QLatin1String("1") || marketable(order, quote))) {
        st.orders.remove(order.id);
        fill(*account, order, fillPrice(order, quote), result.events);
    }
    return result;
}

// Replaces two or more open tickets of one symbol and side by a single new one. The tickets are
// collected as copies and checked in full before the first change, so a failed request leaves them
// all open.
SimTradingEngine::Result SimTradingEngine::merge(const SimOrderRequest &request, const SimAccount &account)
{
    if (!account.ticketMode()) {
        return {SimError::InvalidTradeCommand, QStringLiteral("merging needs ticket mode"), {}, {}};
    }
    AccountState &st = state(account.login);
    QList<SimTicket> merged;
    for (const QString &id : request.mergeTickets) {
        const auto it = st.tickets.constFind(id.trimmed().toLongLong());
        if (it == st.tickets.constEnd()) {
            return {SimError::OrderNotFound, QStringLiteral("no open ticket ") + id, {}, {}};
        }
        merged.append(*it);
    }
    if (merged.size() < 2) {
        return {SimError::WrongValue, QStringLiteral("merging needs two tickets or more"), {}, {}};
    }
    for (const SimTicket &t : merged) {
        if (t.sym != merged.first().sym || t.side != merged.first().side ||
            (!request.sym.isEmpty() && t.sym != request.sym)) {
            return {
                SimError::InvalidTradeCommand, QStringLiteral("tickets differ in symbol or side"), {}, {}};
        }
    }
    Result result;
    SimEvent event;
    event.login = account.login;
    event.time = QDateTime::currentDateTimeUtc();
    event.withValues = true;
    // Starting from the first ticket gives the new one its account, symbol, side, stop-loss and
    // take-profit. The open quantity and price go back to zero because the loop below adds up
    // every ticket, the first included.
    SimTicket combined = merged.first();
    combined.tktId = QString::number(nextId());
    combined.opQty = 0;
    combined.opPx = 0;
    combined.opTm = event.time;
    combined.method = QStringLiteral("NEW");
    for (SimTicket t : merged) {
        // Quantity-weighted open price: 1 at 1.10 and 3 at 1.14 combine to (1.10 + 3.42) / 4 =
        // 1.13. This line must come before the quantity grows.
        combined.opPx = weighted(combined.opPx, combined.opQty, t.opPx, t.opQty);
        combined.opQty += t.opQty;
        combined.commission += t.commission;
        st.tickets.remove(t.tktId.toLongLong());
        t.method = QStringLiteral("DEL");
        event.tickets.append(t);
        // Working orders that would close a merged ticket refer to an id that no longer exists, so
        // they are cancelled. Their events precede the merge event in the result.
        cancelClosingOrders(account.login, t.tktId, result.events);
    }
    st.tickets.insert(combined.tktId.toLongLong(), combined);
    event.tickets.append(combined);
    result.events.append(event);
    return result;
}

// Sets both levels as given, so a 0 clears one. They are not compared with the current price here;
// onQuote tests them when the next quote for the symbol arrives.
SimTradingEngine::Result SimTradingEngine::modifyTicket(const SimOrderRequest &request)
{
    AccountState &st = state(request.acct);
    auto it = st.tickets.find(request.tktId.toLongLong());
    if (it == st.tickets.end()) {
        return {SimError::OrderNotFound, {}, {}, {}};
    }
    it->sl = request.sl;
    it->tp = request.tp;
    it->method = QStringLiteral("PUT");
    SimEvent event;
    event.login = request.acct;
    event.time = QDateTime::currentDateTimeUtc();
    event.tickets.append(*it);
    Result result;
    result.events.append(event);
    return result;
}

// Tells whether the quote lets the order execute: buys are measured against the ask, sells against
// the bid. A side without a positive price triggers nothing. The limit type "2" wants a price at
// least as good as px, while the stop type "3" runs the other way: a buy stop at 1.10 fires once
// the ask has risen to 1.10.
bool SimTradingEngine::marketable(const SimOrder &order, const SimQuote &quote) const
{
    const double p = order.side == 1 ? quote.ask : quote.bid;
    if (!(p > 0)) {
        return false;
    }
    if (order.type == QLatin1String("1")) {
        return true;
    }
    if (order.type == QLatin1String("2")) {
        return order.side == 1 ? p <= order.px + kEpsilon : p >= order.px - kEpsilon;
    }
    if (order.type == QLatin1String("3")) {
        return order.side == 1 ? p >= order.stopPx - kEpsilon : p <= order.stopPx + kEpsilon;
    }
    if (order.type == QLatin1String("U")) {
        // Buy: px is the upper bound, px2 the lower; sell the other way round.
        // For a stop-loss/take-profit pair px is the stop and px2 the target.
        if (order.side == 1) {
            // A zero bound is skipped. Without the px > 0 test, a buy that sets only px2 would
            // fire at any price, since every ask is above 0.
            return (order.px > 0 && p >= order.px - kEpsilon) || (order.px2 > 0 && p <= order.px2 + kEpsilon);
        }
        // Example for a sell that guards a buy ticket with stop 1.08 and target 1.12: it fires at
        // a bid of 1.08 or lower, or of 1.12 or higher.
        return (order.px > 0 && p <= order.px + kEpsilon) || (order.px2 > 0 && p >= order.px2 - kEpsilon);
    }
    return false;
}

// Fills take the current quote and not the order's own price. A buy limit at 1.10 with the ask at
// 1.09 fills at 1.09, and a stop that the market has jumped over fills at the price after the
// jump.
double SimTradingEngine::fillPrice(const SimOrder &order, const SimQuote &quote) const
{
    return order.side == 1 ? quote.ask : quote.bid;
}

// Returns how many units of the term currency make one unit of the account currency, so callers
// divide by it. With a USD account and JPY profit, "USD/JPY" at 150 turns 15000 JPY into 100 USD.
// If only the inverse pair is quoted, as "GBP/USD" at 1.25, the divisor is 1 / 1.25 = 0.8 and 100
// GBP become 125 USD. With no usable rate it is 1, which leaves the amount unconverted and never
// gives a zero divisor.
double SimTradingEngine::conversionDivisor(const QString &termCcy, const QString &accountCcy) const
{
    if (termCcy.isEmpty() || termCcy == accountCcy) {
        return 1;
    }
    const QString direct = accountCcy + QLatin1Char('/') + termCcy;
    if (m_feed.has(direct)) {
        const double mid = m_feed.quote(direct).mid();
        return mid > 0 ? mid : 1;
    }
    const QString inverse = termCcy + QLatin1Char('/') + accountCcy;
    if (m_feed.has(inverse)) {
        const double mid = m_feed.quote(inverse).mid();
        return mid > 0 ? 1 / mid : 1;
    }
    return 1;
}

// Margin in account currency: 10000 at 1.10 with a divisor of 1 and a rate of 0.01 needs 110. An
// unknown symbol or a quantity of zero or less needs none.
double SimTradingEngine::marginFor(const SimAccount &account, const QString &sym, double qty,
                                   double price) const
{
    const SimSymbol *symbol = m_scenario.symbol(sym);
    if (!symbol || qty <= 0) {
        return 0;
    }
    return qty * price / conversionDivisor(symbol->termCcy, account.currency) * account.marginRate;
}

// Executes all that is left of the order at one price and books the outcome. In ticket mode it
// closes part or all of a ticket or opens a new one; otherwise it updates the symbol's net
// position. The order is passed by value because onQuote hands in an entry of st.orders, which the
// removal below destroys.
void SimTradingEngine::fill(const SimAccount &account, SimOrder order, double price, QList<SimEvent> &events,
                            const QString &comment)
{
    AccountState &st = state(account.login);
    st.orders.remove(order.id);
    // Must be read before cumQty grows, as it is the quantity this fill trades.
    const double qty = order.leaves();
    const SimSymbol *symbol = m_scenario.symbol(order.sym);
    const double divisor = conversionDivisor(symbol ? symbol->termCcy : QString(), account.currency);
    const QDateTime now = QDateTime::currentDateTimeUtc();

    order.avgPx = weighted(order.avgPx, order.cumQty, price, qty);
    order.cumQty += qty;
    order.status = QStringLiteral("2");
    order.txTime = now;

    SimExecReport report;
    report.execType = report.ordStatus = QStringLiteral("2");
    report.comment = comment;
    report.order = order;
    report.lastPx = price;
    report.lastQty = qty;
    SimEvent event = reportEvent(account.login, report, order, QStringLiteral("DEL"));
    event.withValues = true;

    // Collects what follows from the fill, such as cancelled closing orders or a new guard order,
    // so that the caller's list shows it after the fill itself.
    QList<SimEvent> after;
    if (account.ticketMode()) {
        auto it = order.tktType == 1 ? st.tickets.find(order.tktId.toLongLong()) : st.tickets.end();
        if (it != st.tickets.end()) {
            SimTicket &ticket = *it;
            // Limited to what the ticket still holds: an order for 5 against a ticket of 3 closes
            // 3 and opens nothing with the rest.
            closeTicketPart(account, st, ticket, qMin(qty, ticket.opQty), price, event);
            event.actionType = 1;
            event.report->tktId = ticket.tktId;
            if (ticket.status == 2) {
                // The id is copied because ticket refers to the entry that the erase removes.
                const QString tktId = ticket.tktId;
                st.closed.append(ticket);
                st.tickets.erase(it);
                // Other orders aimed at this ticket must leave the book with it. If one stayed and
                // triggered later, its ticket lookup would fail and the branch below would open a
                // new ticket.
                cancelClosingOrders(account.login, tktId, after);
            }
        } else {
            SimTicket ticket;
            ticket.acct = account.login;
            ticket.tktId = QString::number(nextId());
            ticket.sym = order.sym;
            ticket.side = order.side;
            ticket.opQty = qty;
            ticket.opPx = price;
            ticket.opTm = now;
            // Here the levels live on the ticket, where onQuote watches them. For other accounts
            // the guard order further down takes that role, so the ticket's own levels stay unset
            // and the two do not compete to close it.
            if (account.isMt()) {
                ticket.sl = order.sl;
                ticket.tp = order.tp;
            }
            st.tickets.insert(ticket.tktId.toLongLong(), ticket);
            event.tickets.append(ticket);
            event.actionType = 0;
            event.report->tktId = ticket.tktId;
            SimDeal deal;
            deal.deal = ++m_lastDeal;
            deal.position = ticket.tktId.toLongLong();
            deal.acct = account.login;
            deal.sym = order.sym;
            deal.cmd = order.side == 1 ? 0 : 1;
            deal.entry = 0;
            deal.qty = qty;
            deal.price = deal.openPrice = price;
            deal.time = deal.openTime = now;
            st.deals.append(deal);
            event.deals.append(deal);
            if (!account.isMt() && (order.sl > 0 || order.tp > 0)) {
                // The own server keeps a ticket's stop-loss and take-profit as a
                // working threshold order that closes it.
                SimOrder guard;
                guard.id = nextId();
                guard.clOrdId = QString::number(guard.id);
                guard.acct = account.login;
                guard.user = order.user;
                guard.sym = order.sym;
                // The guard takes the other side and names the ticket through tktType and tktId.
                // This makes its fill close the ticket, and lets cancelClosingOrders find it when
                // the ticket is closed some other way.
                guard.side = order.side == 1 ? 2 : 1;
                guard.type = QStringLiteral("U");
                guard.tif = QStringLiteral("1");
                guard.execInst = QStringLiteral("u");
                guard.tktType = 1;
                guard.tktId = ticket.tktId;
                guard.qty = qty;
                // Follows the convention of type "U" in marketable: px is the stop and px2 the
                // target. If only one level was requested, the other stays 0 and is ignored.
                guard.px = order.sl;
                guard.px2 = order.tp;
                guard.txTime = now;
                st.orders.insert(guard.id, guard);
                SimExecReport guardReport;
                guardReport.execType = guardReport.ordStatus = QStringLiteral("0");
                guardReport.comment = QStringLiteral("Enter");
                guardReport.order = guard;
                SimEvent guardEvent = reportEvent(account.login, guardReport, guard, QStringLiteral("NEW"));
                after.append(guardEvent);
                remember(guardEvent);
            }
        }
        if (!account.isMt()) {
            // The own server reports the symbol's netted tickets beside them.
            event.positions.append(netOfTickets(account.login, st, order.sym));
        }
    } else {
        // The first trade in a symbol creates its entry. An order first uses up the opposite side
        // and only its remainder adds to its own, so a net position is open on one side at a time.
        SimNetPosition &net = st.positions[order.sym];
        net.acct = account.login;
        net.sym = order.sym;
        double realized = 0;
        double closedQty = 0;
        // Saved now because the average is reset to 0 below when the position goes flat, and the
        // closing deal still needs it as its open price.
        const double heldAvg = order.side == 1 ? net.sellAvg : net.buyAvg;
        // Example with a divisor of 1: against a sell of 3 at 1.20, a buy of 5 at 1.15 closes 3,
        // realizes (1.20 - 1.15) * 3 = 0.15 and leaves a buy of 2 at 1.15.
        if (order.side == 1) {
            closedQty = qMin(qty, net.sellQty);
            realized = (net.sellAvg - price) * closedQty / divisor;
            net.closeBuyAvg = weighted(net.closeBuyAvg, net.closeBuyQty, price, closedQty);
            net.closeBuyQty += closedQty;
            net.closeBuyPL += realized;
            net.sellQty -= closedQty;
            const double rest = qty - closedQty;
            net.buyAvg = weighted(net.buyAvg, net.buyQty, price, rest);
            net.buyQty += rest;
            net.buyTraded += rest;
        } else {
            closedQty = qMin(qty, net.buyQty);
            realized = (price - net.buyAvg) * closedQty / divisor;
            net.closeSellAvg = weighted(net.closeSellAvg, net.closeSellQty, price, closedQty);
            net.closeSellQty += closedQty;
            net.closeSellPL += realized;
            net.buyQty -= closedQty;
            const double rest = qty - closedQty;
            net.sellAvg = weighted(net.sellAvg, net.sellQty, price, rest);
            net.sellQty += rest;
            net.sellTraded += rest;
        }
        // Clears rounding residue, so that a closed position reads exactly 0 and its old average
        // does not linger.
        if (net.buyQty < kEpsilon) {
            net.buyQty = 0;
            net.buyAvg = 0;
        }
        if (net.sellQty < kEpsilon) {
            net.sellQty = 0;
            net.sellAvg = 0;
        }
        st.balance += realized;
        st.closedPL += realized;
        // An order that closes one side and opens the other with its remainder is marked as
        // closing.
        event.actionType = closedQty > 0 ? 1 : 0;
        event.positions.append(net);
        if (closedQty > 0) {
            // The closing part as a deal out, for the closed-trades report.
            SimDeal deal;
            deal.deal = ++m_lastDeal;
            // There is no ticket id in net mode, so the closing order's own id identifies the
            // deal.
            deal.position = order.id;
            deal.acct = account.login;
            deal.sym = order.sym;
            deal.cmd = order.side == 1 ? 0 : 1;
            deal.entry = 1;
            deal.qty = closedQty;
            deal.price = price;
            deal.openPrice = heldAvg;
            deal.profit = realized;
            deal.time = deal.openTime = now;
            st.deals.append(deal);
        }
    }
    events.append(event);
    remember(event);
    events.append(after);
}

// Realizes profit on part of a ticket, changing it in place. The caller must keep qty within opQty
// and must move the ticket to the closed list when status comes back as 2. The open price stays
// the same through partial closes, so each part is measured from the same entry.
void SimTradingEngine::closeTicketPart(const SimAccount &account, AccountState &st, SimTicket &ticket,
                                       double qty, double price, SimEvent &event)
{
    const SimSymbol *symbol = m_scenario.symbol(ticket.sym);
    const double divisor = conversionDivisor(symbol ? symbol->termCcy : QString(), account.currency);
    const double sign = ticket.side == 1 ? 1 : -1;
    // The sign turns a falling price into a gain for sell tickets: opened at 1.20 and closed at
    // 1.15 with qty 2, this is -0.05 * 2 * -1 = 0.10 before the division.
    const double pl = (price - ticket.opPx) * qty * sign / divisor;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ticket.opQty -= qty;
    ticket.clsPx = weighted(ticket.clsPx, ticket.clsQty, price, qty);
    ticket.clsQty += qty;
    ticket.clsPL += pl;
    ticket.clsTm = now;
    st.balance += pl;
    st.closedPL += pl;
    if (ticket.opQty < kEpsilon) {
        ticket.opQty = 0;
        ticket.status = 2;
        ticket.method = QStringLiteral("DEL");
    } else {
        ticket.status = 1;
        ticket.method = QStringLiteral("PUT");
    }
    // Appended only now, so the event's copy shows the reduced quantity and the new status and
    // method.
    event.tickets.append(ticket);

    SimDeal deal;
    deal.deal = ++m_lastDeal;
    deal.position = ticket.tktId.toLongLong();
    deal.acct = account.login;
    deal.sym = ticket.sym;
    // Records the direction of the closing trade, which is opposite to the ticket's: closing a buy
    // ticket is a sell, 1.
    deal.cmd = ticket.side == 1 ? 1 : 0;
    deal.entry = 1;
    deal.qty = qty;
    deal.price = price;
    deal.openPrice = ticket.opPx;
    deal.profit = pl;
    deal.time = now;
    deal.openTime = ticket.opTm;
    st.deals.append(deal);
    event.deals.append(deal);
}

// Removes the working orders that would close the given ticket and reports each as cancelled. Both
// fill and merge call it when a ticket ceases to exist.
void SimTradingEngine::cancelClosingOrders(const QString &login, const QString &tktId,
                                           QList<SimEvent> &events)
{
    AccountState &st = state(login);
    for (auto it = st.orders.begin(); it != st.orders.end();) {
        if (it->tktType == 1 && it->tktId == tktId) {
            SimOrder order = *it;
            // The erase returns the next entry, which is why the iterator advances only in the
            // other branch. The order was copied first, as the report still needs it.
            it = st.orders.erase(it);
            order.status = QStringLiteral("4");
            SimExecReport report;
            report.execType = report.ordStatus = QStringLiteral("4");
            report.comment = QStringLiteral("Cancel");
            report.order = order;
            report.origClOrdId = order.clOrdId;
            SimEvent event = reportEvent(login, report, order, QStringLiteral("DEL"));
            events.append(event);
            remember(event);
        } else {
            ++it;
        }
    }
}

// Works in two passes: it first notes the ids of all orders and tickets the price has reached,
// then executes them. A fill removes orders and tickets and can add new ones, which must not
// happen while those tables are being walked. Guard orders created during this call are therefore
// not tested until the next quote.
QList<SimEvent> SimTradingEngine::onQuote(const QString &sym)
{
    QList<SimEvent> events;
    const SimQuote quote = m_feed.quote(sym);
    QList<QPair<QString, qint64>> due;
    QList<QPair<QString, qint64>> stops;
    for (auto st = m_states.cbegin(); st != m_states.cend(); ++st) {
        for (const SimOrder &order : st->orders) {
            if (order.sym == sym && marketable(order, quote)) {
                due.append({st.key(), order.id});
            }
        }
        for (const SimTicket &ticket : st->tickets) {
            if (ticket.sym != sym || (ticket.sl <= 0 && ticket.tp <= 0)) {
                continue;
            }
            // A ticket is closed by the opposite trade, so a buy ticket is tested against the bid
            // and a sell ticket against the ask. A buy with stop 1.08 and target 1.12 is hit at a
            // bid of 1.0795 or 1.1203.
            const double p = ticket.side == 1 ? quote.bid : quote.ask;
            const bool hit = ticket.side == 1
                                 ? ((ticket.sl > 0 && p <= ticket.sl) || (ticket.tp > 0 && p >= ticket.tp))
                                 : ((ticket.sl > 0 && p >= ticket.sl) || (ticket.tp > 0 && p <= ticket.tp));
            if (hit) {
                stops.append({st.key(), ticket.tktId.toLongLong()});
            }
        }
    }
    for (const auto &[login, id] : due) {
        const SimAccount *account = m_scenario.account(login);
        AccountState &st = state(login);
        const auto it = st.orders.constFind(id);
        if (!account || it == st.orders.constEnd()) {
            continue; // filled or cancelled by an earlier fill of this tick
        }
        fill(*account, *it, fillPrice(*it, quote), events);
    }
    // Runs after the orders, so a ticket that one of them has just closed is no longer found and
    // is not closed twice.
    for (const auto &[login, id] : stops) {
        const SimAccount *account = m_scenario.account(login);
        AccountState &st = state(login);
        const auto it = st.tickets.constFind(id);
        if (!account || it == st.tickets.constEnd()) {
            continue;
        }
        // This closing order never enters the book and gets no "Enter" report; it goes straight to
        // fill. Its quantity is read from the ticket now, after any partial close made earlier in
        // this call.
        SimOrder close;
        close.id = nextId();
        close.clOrdId = QString::number(close.id);
        close.acct = login;
        close.user = login;
        close.sym = sym;
        close.side = it->side == 1 ? 2 : 1;
        close.type = QStringLiteral("1");
        close.tif = QStringLiteral("3");
        close.tktType = 1;
        close.tktId = it->tktId;
        close.qty = it->opQty;
        close.txTime = QDateTime::currentDateTimeUtc();
        fill(*account, close, fillPrice(close, quote), events);
    }
    return events;
}

// Books an amount that is not a trade. The amount is signed, so a negative one lowers the balance;
// closedPL is left alone, which keeps trading results separate from payments.
SimEvent SimTradingEngine::moneyMovement(const QString &login, const QString &kind, double amount,
                                         const QString &sym)
{
    AccountState &st = state(login);
    const SimAccount *account = m_scenario.account(login);
    SimEvent event;
    event.kind = SimEvent::Money;
    event.login = login;
    event.time = QDateTime::currentDateTimeUtc();
    event.withValues = true;
    SimMoney money;
    money.kind = kind;
    money.amount = amount;
    money.ccy = account ? account->currency : QStringLiteral("USD");
    money.sym = sym;
    money.ticketNumber = nextId();
    // A dividend is spread over everything held in the symbol. An amount of 12 with open tickets
    // of 3 and 1 gives a quantity of 4 and 3 per unit; with nothing held, perUnit is 0.
    if (kind == QLatin1String("Dividend")) {
        for (const SimTicket &t : std::as_const(st.tickets)) {
            if (t.sym == sym) {
                money.qty += t.opQty;
                money.side = t.side;
            }
        }
        const SimNetPosition net = st.positions.value(sym);
        money.qty += net.buyQty + net.sellQty;
        money.perUnit = money.qty > 0 ? amount / money.qty : 0;
    }
    event.money = money;
    st.balance += amount;
    SimDeal deal;
    deal.deal = ++m_lastDeal;
    deal.acct = login;
    deal.sym = sym;
    deal.cmd = kind == QLatin1String("Dividend") ? 15 : 2;
    deal.profit = amount;
    deal.time = deal.openTime = event.time;
    deal.comment = kind;
    st.deals.append(deal);
    event.deals.append(deal);
    remember(event);
    return event;
}

// Only builds the event and does not store it. Callers finish it first, for example by adding
// tickets or dropping the order, and then pass it to remember, which keeps a copy; later changes
// would not reach the history.
SimEvent SimTradingEngine::reportEvent(const QString &login, const SimExecReport &report,
                                       const SimOrder &order, const QString &method)
{
    SimEvent event;
    event.kind = SimEvent::Execution;
    event.login = login;
    event.time = QDateTime::currentDateTimeUtc();
    event.report = report;
    event.order = order;
    event.orderMethod = method;
    event.actionType = order.tktType == 1 ? 1 : 0;
    return event;
}

void SimTradingEngine::remember(const SimEvent &event)
{
    AccountState &st = state(event.login);
    st.history.append(event);
    if (st.history.size() > kHistoryLimit) {
        st.history.removeFirst();
    }
}

// Values the account afresh from the current quotes at each call; nothing is cached. A login
// without state shows its scenario balance. If the scenario does not know the login, the open
// items are left out, as their valuation needs the account's currency and margin rate.
SimAccountValues SimTradingEngine::values(const QString &login) const
{
    SimAccountValues v;
    v.login = login;
    const SimAccount *account = m_scenario.account(login);
    const AccountState *st = findState(login);
    if (!st) {
        v.balance = account ? account->balance : 0;
        return v;
    }
    v.balance = st->balance;
    v.closedPL = st->closedPL;
    v.commission = st->commission;
    v.numTickets = int(st->tickets.size());
    if (!account) {
        return v;
    }
    for (const SimTicket &t : st->tickets) {
        const SimSymbol *symbol = m_scenario.symbol(t.sym);
        const SimQuote q = m_feed.quote(t.sym);
        const double divisor = conversionDivisor(symbol ? symbol->termCcy : QString(), account->currency);
        // Open tickets are valued at the price at which they could be closed. With a divisor of 1,
        // a buy of 1000 opened at 1.10 shows +20 at a bid of 1.12.
        const double p = t.side == 1 ? q.bid : q.ask;
        v.unrealizedPL += (p - t.opPx) * t.opQty * (t.side == 1 ? 1 : -1) / divisor;
        // Summed ticket by ticket, so a buy and a sell in the same symbol each need margin and do
        // not offset each other.
        v.requiredMargin += marginFor(*account, t.sym, t.opQty, q.mid());
    }
    for (const SimNetPosition &n : st->positions) {
        const SimSymbol *symbol = m_scenario.symbol(n.sym);
        const SimQuote q = m_feed.quote(n.sym);
        const double divisor = conversionDivisor(symbol ? symbol->termCcy : QString(), account->currency);
        // Covers both sides in one expression, as a side with quantity 0 adds nothing. Since fill
        // writes either tickets or net positions according to the account's mode, the two loops do
        // not count the same trade twice.
        v.unrealizedPL += ((q.bid - n.buyAvg) * n.buyQty + (n.sellAvg - q.ask) * n.sellQty) / divisor;
        v.requiredMargin += marginFor(*account, n.sym, n.buyQty + n.sellQty, q.mid());
    }
    return v;
}

// Includes the guard orders that fill creates for a ticket's stop-loss and take-profit.
QList<SimOrder> SimTradingEngine::openOrders(const QString &login) const
{
    const AccountState *st = findState(login);
    return st ? st->orders.values() : QList<SimOrder>{};
}

QList<SimTicket> SimTradingEngine::openTickets(const QString &login) const
{
    const AccountState *st = findState(login);
    return st ? st->tickets.values() : QList<SimTicket>{};
}

QList<SimTicket> SimTradingEngine::closedTickets(const QString &login) const
{
    const AccountState *st = findState(login);
    return st ? st->closed : QList<SimTicket>{};
}

// Most of the work is for accounts in ticket mode on the own server, whose netted view is derived
// from their tickets. The others get the stored table, which fill leaves untouched in ticket mode.
QList<SimNetPosition> SimTradingEngine::positions(const QString &login) const
{
    const AccountState *st = findState(login);
    if (!st) {
        return {};
    }
    const SimAccount *account = m_scenario.account(login);
    if (!account || !account->ticketMode() || account->isMt()) {
        return st->positions.values();
    }
    QStringList symbols;
    for (const SimTicket &t : st->tickets) {
        if (!symbols.contains(t.sym)) {
            symbols.append(t.sym);
        }
    }
    // Symbols whose tickets are all closed are listed too, so their realized results remain
    // visible with open quantities of 0.
    for (const SimTicket &t : st->closed) {
        if (!symbols.contains(t.sym)) {
            symbols.append(t.sym);
        }
    }
    QList<SimNetPosition> nets;
    for (const QString &sym : std::as_const(symbols)) {
        nets.append(netOfTickets(login, *st, sym));
    }
    return nets;
}

// Rebuilds the netted figures from open and closed tickets at every call. Buy and sell quantities
// stay side by side instead of offsetting, unlike in net mode. When a fill closes a ticket
// completely, it must be in st.closed before this runs, or its result would be missing.
SimNetPosition SimTradingEngine::netOfTickets(const QString &login, const AccountState &st,
                                              const QString &sym)
{
    SimNetPosition net;
    net.acct = login;
    net.sym = sym;
    const auto add = [&net, &sym](const SimTicket &t) {
        if (t.sym != sym) {
            return;
        }
        if (t.side == 1) {
            net.buyAvg = weighted(net.buyAvg, net.buyQty, t.opPx, t.opQty);
            net.buyQty += t.opQty;
            // Open plus closed quantity gives the size originally traded: a ticket of 5 with 2
            // closed has opQty 3 and clsQty 2, so 5 is counted.
            net.buyTraded += t.opQty + t.clsQty;
            // A buy ticket is closed by selling.
            net.closeSellAvg = weighted(net.closeSellAvg, net.closeSellQty, t.clsPx, t.clsQty);
            net.closeSellQty += t.clsQty;
            net.closeSellPL += t.clsPL;
        } else {
            net.sellAvg = weighted(net.sellAvg, net.sellQty, t.opPx, t.opQty);
            net.sellQty += t.opQty;
            net.sellTraded += t.opQty + t.clsQty;
            net.closeBuyAvg = weighted(net.closeBuyAvg, net.closeBuyQty, t.clsPx, t.clsQty);
            net.closeBuyQty += t.clsQty;
            net.closeBuyPL += t.clsPL;
        }
    };
    for (const SimTicket &t : st.tickets) {
        add(t);
    }
    for (const SimTicket &t : st.closed) {
        add(t);
    }
    return net;
}

// Oldest event first, and no more than the most recent kHistoryLimit events.
QList<SimEvent> SimTradingEngine::history(const QString &login) const
{
    const AccountState *st = findState(login);
    return st ? st->history : QList<SimEvent>{};
}

QList<SimDeal> SimTradingEngine::deals(const QString &login) const
{
    const AccountState *st = findState(login);
    return st ? st->deals : QList<SimDeal>{};
}

// Finds working orders only; a filled or cancelled one gives no value and can be traced through
// the history instead.
std::optional<SimOrder> SimTradingEngine::order(const QString &login, const QString &clOrdId) const
{
    const AccountState *st = findState(login);
    if (!st) {
        return std::nullopt;
    }
    const auto it = st->orders.constFind(clOrdId.toLongLong());
    return it == st->orders.constEnd() ? std::nullopt : std::optional<SimOrder>(*it);
}

// Finds open tickets, partly closed ones included. A fully closed ticket has moved to the list
// that closedTickets returns.
std::optional<SimTicket> SimTradingEngine::ticket(const QString &login, const QString &tktId) const
{
    const AccountState *st = findState(login);
    if (!st) {
        return std::nullopt;
    }
    const auto it = st->tickets.constFind(tktId.toLongLong());
    return it == st->tickets.constEnd() ? std::nullopt : std::optional<SimTicket>(*it);
}
