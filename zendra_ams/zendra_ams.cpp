/*
 * Takes the trading server's accounts, orders, tickets, net positions, execution reports and
 * quotes into three pools, and answers reads and estimates from them. The feed handlers tell a
 * reply to a request, which first drops what the pools held of that kind, from a push, which is
 * applied on top. The pools lean on each other: tickets take their stop-loss and take-profit from
 * the order pool's closing orders, and the account pool reads positions through a callback. Order
 * requests are absent here, so these methods only follow what the server reports.
 */
#include "zendra_ams/zendra_ams.h"

#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/market_data_service.h"
#include "zendra_mds/business/symbol_dict.h"

// The two pools refer to each other. The lambda captures this and reads m_positionPool, which is
// constructed after m_accountPool, so it may run only once construction is done. Members are built
// in their order of declaration, so the account pool must stay declared before the position pool
// that takes its address.
ZendraAMS::ZendraAMS(int mtVer)
    : m_mtVer(mtVer)
    , m_accountPool([this](const QString &login) { return m_positionPool.getAllPositions(login); })
    , m_positionPool(&m_accountPool)
{}

ZendraAMS::~ZendraAMS() = default;

void ZendraAMS::attach(SymbolDict *symDict, KorrinClientAPI *api, MarketDataService *mds)
{
    m_symDict = symDict;
    m_api = api;
    // Comes after m_symDict is set, because setMDS also hands the dictionary to the account pool;
    // called earlier it would pass on the old pointer.
    setMDS(mds);
}

void ZendraAMS::setMDS(MarketDataService *mds)
{
    m_mds = mds;
    m_accountPool.symDict = m_symDict;
}

void ZendraAMS::setShowByLot(bool showByLot)
{
    m_accountPool.showByLot = showByLot;
}

// The wiring and m_mtVer stay, so the feed can go on filling the emptied pools without another
// attach.
void ZendraAMS::reset(bool resetAccount)
{
    if (resetAccount) {
        m_accountPool.reset();
    }
    m_orderPool.clear();
    m_positionPool.reset();
}

QString ZendraAMS::currentAccount() const
{
    // Without a client the login is empty, and callers use that as the lookup key as it stands.
    return m_api ? m_api->getCurrentUser() : QString();
}

void ZendraAMS::zeroCurrentAccountValues()
{
    if (const AccountInfoPtr account = m_accountPool.getAccount(currentAccount())) {
        // Only the calculated block returns to its defaults; the settings and the rest of the
        // record stay. The record is changed in place, so whoever shares this pointer sees the
        // zeros too.
        account->calculated = AcctValueCalculated();
    }
}

// ---- feed -----------------------------------------------------------------------

void ZendraAMS::onAccountInfo(const AccountInfoPtr &info, bool isRequest)
{
    if (!info) {
        return;
    }
    // A requested record replaces the held one, so the old one goes first and nothing of it
    // carries over.
    if (isRequest) {
        m_accountPool.removeAccount(info->login);
    }
    m_accountPool.onAccount(info);
}

std::pair<bool, bool> ZendraAMS::onOpenOrder(const QList<Order> &orders, bool isRequest)
{
    bool ordersChanged = false;
    bool ticketModified = false;
    if (isRequest) {
        m_orderPool.clear();
        // An empty reply still counts as a change, since the list it replaces may have held
        // orders.
        ordersChanged = true;
    }
    for (const Order &order : orders) {
        const bool pendingType = order.execType == ExecType::PendingNew ||
                                 order.execType == ExecType::PendingReplace ||
                                 order.execType == ExecType::PendingCancel;
        // Pushes of a pending request may concern a held ticket rather than a working order. The
        // position pool hears of them here, and the switch below still handles the same order.
        if (!isRequest && pendingType) {
            // The order's own ticket id goes first; refTktId stands in only when that is empty.
            const QString tktId = order.tktId.isEmpty() ? order.refTktId : order.tktId;
            if (m_positionPool.isContainedTicket(order.acct, tktId)) {
                ticketModified = m_positionPool.onTicketExecution(order);
            }
        }
        bool changed = false;
        switch (order.method) {
        case Method::DEL:
            changed = m_orderPool.onOrderCancellation(order);
            break;
        case Method::PUT:
            changed = m_orderPool.onNewOrder(order);
            break;
        case Method::NEW:
            if (order.execType == ExecType::New || order.execType == ExecType::PendingNew) {
                changed = m_orderPool.onNewOrder(order);
            } else if (order.execType == ExecType::PendingReplace ||
                       order.execType == ExecType::PendingCancel) {
                // A pending request is filed; the working orders stay as they are.
                m_orderPool.onNewReplaceAndCancelOrder(order);
            } else if (isRequest) {
                // Every order of the server's list is working, whatever its
                // last execution: one replaced or partly filled earlier
                // reports that, and would otherwise vanish on a reload.
                changed = m_orderPool.onNewOrder(order);
            }
            break;
        case Method::NA:
        case Method::POST:
            break;
        }
        ordersChanged = ordersChanged || changed;
    }
    return {ordersChanged, ticketModified};
}

void ZendraAMS::onTicket(const QList<Ticket> &tickets, bool isRequest)
{
    if (isRequest) {
        // Below version 1 only the ticket map is emptied and the positions are summed again after
        // the loop. From version 1 on the positions go as well, so the account values worked out
        // from them are zeroed too.
        if (m_mtVer < 1) {
            m_positionPool.clearMapTickets();
        } else {
            m_positionPool.reset();
            zeroCurrentAccountValues();
        }
    }
    for (const Ticket &ticket : tickets) {
        const TicketPtr held = m_positionPool.onTicket(ticket);
        if (!held) {
            continue;
        }
        // Looks only at closing orders already in the pool, so a ticket that arrives before its
        // closing order gets no stop-loss or take-profit from this step.
        if (const std::optional<Order> closing = m_orderPool.getClosingOrder(ticket.acct, ticket.tktId)) {
            // The ticket gets its own copy, so later changes in the order pool do not reach it.
            held->closeOrder = std::make_shared<Order>(*closing);
            held->sl = closing->px;
            held->tp = closing->px2;
        }
    }
    if (isRequest && m_mtVer < 1) {
        // The reply replaced the tickets: a position left without any must
        // not keep counting the ones it held.
        m_positionPool.sumAllPositions();
    }
}

void ZendraAMS::onNetPosition(const QList<NetPosition> &positions, bool isRequest)
{
    if (isRequest) {
        m_positionPool.clearMapPositions();
        zeroCurrentAccountValues();
    }
    if (positions.isEmpty()) {
        if (isRequest) {
            // On a server in ticket mode the positions are the tickets': an
            // empty reply must not leave the held tickets without positions
            // (no values, no revaluation at quotes) until the next ticket push.
            m_positionPool.reapplyTickets(currentAccount());
        }
        // The request branch may have zeroed the values; with no position to trigger a
        // recalculation, it is done here.
        if (const AccountInfoPtr account = m_accountPool.getAccount(currentAccount())) {
            m_accountPool.updateAccountValues(*account);
        }
        return;
    }
    if (!isRequest) {
        // A push replaces the position of its first entry's account and symbol, so the old one
        // must be gone before the loop adds the new entries.
        m_positionPool.removePosition(positions.first().acct, positions.first().sym);
    }
    for (const NetPosition &position : positions) {
        m_positionPool.onNetPosition(position, isRequest);
    }
}

void ZendraAMS::onNetTicket(const QList<NetTicket> &)
{
    // Net tickets carry nothing the pools keep.
}

bool ZendraAMS::onExecutionReport(const ExecutionReport &report)
{
    // Carries the report's identity and state to the pool; the last price and quantity are added
    // only for a fill.
    Order order;
    order.acct = report.acct;
    order.ordUser = report.ordUser;
    order.origOrdUser = report.origOrdUser;
    order.clOrdId = report.clOrdId;
    order.origClOrdId = report.origClOrdId;
    order.tktId = report.tktId;
    order.symbol = report.symbol;
    order.side = report.side;
    order.ordType = report.ordType;
    order.execType = report.execType;
    order.ordStatus = report.ordStatus;

    switch (report.execType) {
    case ExecType::Canceled:
        // The order to remove is the one the cancel referred to: with clOrdId C2 and origClOrdId
        // C1, C1 goes. Without an original id the report's own id is used.
        if (!report.origClOrdId.isEmpty()) {
            order.clOrdId = report.origClOrdId;
        }
        return m_orderPool.onOrderCancellation(order);
    case ExecType::Replaced:
        // Removes the order that was replaced; its successor is not added here.
        order.clOrdId = report.origClOrdId;
        return m_orderPool.onOrderCancellation(order);
    case ExecType::Rejected:
        return m_orderPool.onOrderCancellation(order);
    case ExecType::Trade:
        // Any other status of a trade report leaves the pool alone and answers false.
        if (report.ordStatus == OrderStatus::Filled || report.ordStatus == OrderStatus::PartiallyFilled) {
            order.lastPx = report.lastPx;
            order.lastQty = report.lastQty;
            return m_orderPool.onOrderExecution(order);
        }
        return false;
    default:
        return false;
    }
}

void ZendraAMS::onMarketData(const MarketData &data)
{
    if (data.symbol) {
        // The prices come from the shared symbol record, so it must already hold the new quote
        // when this runs.
        m_positionPool.onQuote(data.symbol, data.symbol->bid, data.symbol->ask);
    }
}

// ---- reads ------------------------------------------------------------------------

AccountInfoPtr ZendraAMS::getAccountInfo(const QString &login) const
{
    return m_accountPool.getAccount(login);
}

namespace {

// Clones each ticket, so callers can keep or change the result without touching the pool. The list
// must hold no null pointers.
QList<Ticket> copies(const QList<TicketPtr> &tickets)
{
    QList<Ticket> result;
    result.reserve(tickets.size());
    for (const TicketPtr &ticket : tickets) {
        result.append(ticket->getClone());
    }
    return result;
}

} // namespace

QList<Ticket> ZendraAMS::getTicketInfo() const
{
    // No answer from the pool becomes an empty list here, while getAllTickets passes it on as
    // nullopt.
    return copies(m_positionPool.getAllTickets().value_or(QList<TicketPtr>()));
}

bool ZendraAMS::onTicketRestore(const QString &clOrdId)
{
    return m_positionPool.onTicketRestore(clOrdId);
}

std::optional<QList<Ticket>> ZendraAMS::getAllTickets(const std::optional<QString> &login) const
{
    const std::optional<QList<TicketPtr>> held = m_positionPool.getAllTickets(login);
    if (!held) {
        return std::nullopt;
    }
    return copies(*held);
}

// ---- estimates ---------------------------------------------------------------------

double ZendraAMS::getNotionalValueForOrder(const QString &acct, const SymbolPtr &symbol, OrderSide side,
                                           double qty, double price) const
{
    if (acct.isEmpty() || !symbol) {
        return 0;
    }
    if (price == 0) {
        price = side == OrderSide::buy ? symbol->ask : symbol->bid;
    }
    // For these classes, or for any class when m_mtVer is above 0, an account in one of the
    // symbol's own currencies needs no rate. With 10000 units at 1.25 the value is 10000 in the
    // base currency and 12500 in the term currency.
    if (symbol->secType == SecurityType::FOR || symbol->secType == SecurityType::Metals || m_mtVer > 0) {
        const AccountInfoPtr account = m_accountPool.getAccount(acct);
        const QString accountCcy = account ? account->setting.settlCurrency : QString();
        if (account && symbol->baseCCY == accountCcy) {
            return qty;
        }
        if (account && symbol->termCCY == accountCcy) {
            return qty * price;
        }
    }
    const double rate = m_accountPool.getSymToAccountCCYRate(symbol, acct);
    // The rate divides: 10000 at 1.25 with a rate of 2 gives 6250. A rate of 0 means no conversion
    // is possible, and the answer is 0 instead of a division by zero.
    return rate == 0 ? 0 : qty * price / rate;
}

double ZendraAMS::getProfitForOrder(const QString &acct, const SymbolPtr &symbol, OrderSide side,
                                    std::optional<double> stopLoss, std::optional<double> takeProfit,
                                    double qty, double entryPrice) const
{
    if (acct.isEmpty() || !symbol) {
        return 0;
    }
    if (entryPrice == 0) {
        entryPrice = side == OrderSide::buy ? symbol->ask : symbol->bid;
    }
    // The sign turns a price move into a gain or loss. A sell of 10000 entered at 1.25 with its
    // stop at 1.30 moves -0.05, a loss of 500 before the rate is applied.
    const double direction = side == OrderSide::buy ? 1 : -1;
    // Stays 0 when neither level is given, so the estimate is 0 too.
    double move = 0;
    if (stopLoss) {
        move = (*stopLoss - entryPrice) * direction;
    } else if (takeProfit) {
        move = (*takeProfit - entryPrice) * direction;
    }
    const double rate = m_accountPool.getSymToAccountCCYRate(symbol, acct);
    return rate == 0 ? 0 : qty * move / rate;
}
