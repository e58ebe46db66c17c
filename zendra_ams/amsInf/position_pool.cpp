/*
 * Files tickets and net positions by account and symbol, and carries changes of value on to the
 * account. A ticket is stored first, then placeTicket finds or makes its position and the sums
 * follow; a net position updates its position and puts the account's tickets back in place. Quotes
 * revalue the positions that depend on the symbol. The account's map and the position's map share
 * the same ticket objects, so both must change together.
 */
#include "zendra_ams/amsInf/position_pool.h"

#include "zendra_ams/amsInf/account_pool.h"
#include "zendra_mds/business/symbol_dict.h"

// accountPool may be null: rates are then 1 and no account is updated. It is not owned and must
// stay alive while this pool uses it.
PositionPool::PositionPool(AccountPool *accountPool)
    : m_accountPool(accountPool)
{}

PositionPtr PositionPool::findPosition(const QList<PositionPtr> &list, const QString &sym) const
{
    for (const PositionPtr &position : list) {
        if (position->sym == sym) {
            return position;
        }
    }
    return nullptr;
}

TicketPtr PositionPool::onTicket(const Ticket &ticket)
{
    if (!ticketsByAccount.contains(ticket.acct)) {
        ticketsByAccount.insert(ticket.acct, {});
    }
    InsertionMap<QString, TicketPtr> &accountTickets = *ticketsByAccount.find(ticket.acct);
    TicketPtr held;
    if (ticket.method == Method::DEL) {
        accountTickets.remove(ticket.tktId);
    } else {
        // Each push makes a new record, so a TicketPtr taken earlier keeps the old values; look
        // the ticket up again by id after an update.
        held = std::make_shared<Ticket>(ticket.getClone());
        accountTickets.insert(ticket.tktId, held);
    }
    // The position and the account sum the tickets as they stand now, so a
    // merge's or a close's push is counted once, before any quote.
    if (const PositionPtr position = placeTicket(held, ticket)) {
        sumPosition(*position);
    }
    return held;
}

PositionPtr PositionPool::placeTicket(const TicketPtr &held, const Ticket &ticket)
{
    if (!ticket.symbol && ticket.sym.isEmpty()) {
        return nullptr;
    }
    const QString name = ticket.symbol ? ticket.symbol->sym : ticket.sym;
    if (!positionsByAccount.contains(ticket.acct)) {
        positionsByAccount.insert(ticket.acct, {});
    }
    QList<PositionPtr> &list = *positionsByAccount.find(ticket.acct);
    PositionPtr position = findPosition(list, name);
    const bool made = !position;
    if (made) {
        position = std::make_shared<Position>(this);
        list.prepend(position);
    }
    if (held) {
        position->tickets.insert(ticket.tktId, held);
    } else {
        // A ticket the server dropped (closed, or replaced by a merge) leaves
        // the position at once: no net-position update has to follow for
        // its values to stop counting it.
        position->tickets.remove(ticket.tktId);
    }
    if (ticket.symbol) {
        position->symbol = ticket.symbol;
    }
    position->sym = ticket.sym;
    position->acct = ticket.acct;
    // getAssetToCCYSymbol needs the symbol and the account, so it runs after both are set.
    // onNetPosition looks it up again, which covers an account not yet known here.
    if (made) {
        position->convSymbol = getAssetToCCYSymbol(position->symbol, position->acct);
    }
    // A total of exactly 0 is taken as not valued yet: the ticket is priced at its symbol's
    // current quote before sumPosition adds it up.
    if (held && held->totalPL == 0 && held->symbol) {
        held->onQuote(held->symbol->bid, held->symbol->ask, getSymToAccountCCYRate(held->symbol, held->acct));
    }
    return position;
}

void PositionPool::sumPosition(Position &position)
{
    if (!position.tickets.isEmpty()) {
        position.mtUpdatePosByTickets();
    } else if (position.symbol) {
        position.onQuote(position.symbol->bid, position.symbol->ask);
    }
    updatePositionToAccount(position);
}

void PositionPool::onNetPosition(const NetPosition &np, bool isRequest)
{
    if (!positionsByAccount.contains(np.acct)) {
        positionsByAccount.insert(np.acct, {});
    }
    // Checked after the account's list is made: an update without a symbol still makes the account
    // known, and getAllPositions then answers its own list, even an empty one, instead of the
    // positions of all accounts.
    if (!np.symbol && np.sym.isEmpty()) {
        return;
    }
    const QString name = np.symbol ? np.symbol->sym : np.sym;
    QList<PositionPtr> &list = *positionsByAccount.find(np.acct);
    PositionPtr position = findPosition(list, name);
    if (!position) {
        position = std::make_shared<Position>(this);
        if (isRequest) {
            list.append(position);
        } else {
            list.prepend(position);
        }
    }
    position->onNetPosition(np);
    position->convSymbol = getAssetToCCYSymbol(position->symbol, position->acct);
    // A position made just now has no tickets even if the account holds some, for example after
    // clearMapPositions. Placing goes by ticket id, so tickets already in a position are not
    // doubled.
    if (const auto *accountTickets = ticketsByAccount.find(np.acct)) {
        for (const TicketPtr &ticket : accountTickets->values()) {
            placeTicket(ticket, *ticket);
        }
    }
    updatePositionToAccount(*position);
}

void PositionPool::reapplyTickets(const QString &acct)
{
    const auto *accountTickets = ticketsByAccount.find(acct);
    if (!accountTickets) {
        return;
    }
    for (const TicketPtr &ticket : accountTickets->values()) {
        placeTicket(ticket, *ticket);
    }
    const QList<PositionPtr> *list = positionsByAccount.find(acct);
    if (!list || list->isEmpty()) {
        return;
    }
    for (const PositionPtr &position : *list) {
        if (!position->tickets.isEmpty()) {
            position->mtUpdatePosByTickets();
        }
    }
    // One call is enough: it sums the unrealised P/L of the whole account list, whichever of its
    // positions is given.
    updatePositionToAccount(*list->first());
}

// The account's tickets stay in ticketsByAccount, so onNetPosition or reapplyTickets can place
// them in a new position later.
void PositionPool::removePosition(const QString &acct, const QString &sym)
{
    if (QList<PositionPtr> *list = positionsByAccount.find(acct)) {
        list->removeIf([&sym](const PositionPtr &position) { return position->sym == sym; });
    }
}

PositionPtr PositionPool::getPosition(const QString &acct, const QString &sym) const
{
    const QList<PositionPtr> *list = positionsByAccount.find(acct);
    return list ? findPosition(*list, sym) : nullptr;
}

QList<PositionPtr> PositionPool::getAllPositions(const std::optional<QString> &acct) const
{
    if (acct) {
        if (const QList<PositionPtr> *list = positionsByAccount.find(*acct)) {
            return *list;
        }
    }
    QList<PositionPtr> all;
    positionsByAccount.forEach([&all](const QString &, const QList<PositionPtr> &list) { all += list; });
    return all;
}

TicketPtr PositionPool::getTicket(const QString &acct, const QString &tktId) const
{
    const auto *accountTickets = ticketsByAccount.find(acct);
    return accountTickets ? accountTickets->value(tktId) : nullptr;
}

bool PositionPool::isContainedTicket(const QString &acct, const QString &tktId) const
{
    const auto *accountTickets = ticketsByAccount.find(acct);
    return accountTickets && accountTickets->contains(tktId);
}

std::optional<QList<TicketPtr>> PositionPool::getAllTickets(const std::optional<QString> &acct) const
{
    if (acct) {
        const auto *accountTickets = ticketsByAccount.find(*acct);
        if (!accountTickets) {
            // Differs from an empty list, which an account gets once its last ticket was deleted,
            // since its map stays.
            return std::nullopt;
        }
        return accountTickets->values();
    }
    QList<TicketPtr> all;
    ticketsByAccount.forEach(
        [&all](const QString &, const InsertionMap<QString, TicketPtr> &map) { all += map.values(); });
    return all;
}

bool PositionPool::onTicketExecution(const Order &order)
{
    const QString tktId = order.tktId.isEmpty() ? order.refTktId : order.tktId;
    const TicketPtr ticket = getTicket(order.acct, tktId);
    // Only an order for exactly the ticket's opQty changes it: with opQty 3, an order of 1 is
    // ignored.
    if (!ticket || ticket->opQty != order.ordQty) {
        return false;
    }
    // Set before the copy is taken, so the copy carries the id that onTicketRestore matches; the
    // prices change after the copy. One copy is remembered, so a later request replaces it.
    ticket->closeOrdId = order.clOrdId;
    restoreTicket = ticket->getClone();
    if (ticket->ticketSummary) {
        ticket->sl = order.px;
        ticket->ticketSummary->SL = order.px;
        ticket->tp = order.px2;
        ticket->ticketSummary->TP = order.px2;
    }
    return true;
}

bool PositionPool::onTicketRestore(const QString &clOrdId)
{
    if (!restoreTicket || restoreTicket->closeOrdId != clOrdId) {
        return false;
    }
    // Looked up again because onTicket may have put a new record in place since. A different opQty
    // means the ticket changed meanwhile, so its prices are left alone.
    const TicketPtr held = getTicket(restoreTicket->acct, restoreTicket->tktId);
    if (!held || held->opQty != restoreTicket->opQty) {
        return false;
    }
    if (held->ticketSummary) {
        const double sl = restoreTicket->ticketSummary ? restoreTicket->ticketSummary->SL : restoreTicket->sl;
        const double tp = restoreTicket->ticketSummary ? restoreTicket->ticketSummary->TP : restoreTicket->tp;
        held->sl = sl;
        held->ticketSummary->SL = sl;
        held->tp = tp;
        held->ticketSummary->TP = tp;
    }
    return true;
}

// Symbols are matched by pointer, so the caller must pass the same shared object the positions
// hold. The rate comes from the ask stored in the conversion symbol, not from the arguments, so
// that symbol needs its new price before this call.
void PositionPool::onQuote(const SymbolPtr &symbol, double bid, double ask)
{
    if (!symbol) {
        return;
    }
    // Read through the const view: walking the lists must not copy or allocate on every quote.
    std::as_const(positionsByAccount).forEach([&](const QString &, const QList<PositionPtr> &list) {
        for (const PositionPtr &position : list) {
            if (position->symbol == symbol) {
                position->onQuote(bid, ask);
                updatePositionToAccount(*position);
            } else if (position->convSymbol == symbol && position->symbol) {
                // Only the rate moved: bid and ask belong to the conversion symbol, so the
                // position is valued at its own symbol's last prices.
                position->onQuote(position->symbol->bid, position->symbol->ask);
                updatePositionToAccount(*position);
            }
        }
    });
}

void PositionPool::updatePositionToAccount(const Position &position)
{
    if (!m_accountPool) {
        return;
    }
    const AccountInfoPtr account = m_accountPool->getAccount(position.acct);
    const QList<PositionPtr> *list = positionsByAccount.find(position.acct);
    if (!account || !list) {
        return;
    }
    // Summed afresh rather than adjusted by a difference, so repeated calls do not count anything
    // twice. When the account pool has a PositionsOfLogin, updateAccountValues sums those
    // positions and replaces this value.
    double unrealized = 0;
    for (const PositionPtr &each : *list) {
        unrealized += each->unrealizedPL;
    }
    account->calculated.unrealizedPL = unrealized;
    m_accountPool->updateAccountValues(*account);
}

void PositionPool::sumAllPositions()
{
    for (const PositionPtr &position : getAllPositions()) {
        sumPosition(*position);
    }
}

void PositionPool::mtValueUpdateByTickets()
{
    for (const PositionPtr &position : getAllPositions()) {
        position->mtUpdatePosByTickets();
        updatePositionToAccount(*position);
    }
}

double PositionPool::getSymToAccountCCYRate(const SymbolPtr &symbol, const QString &acct) const
{
    return m_accountPool ? m_accountPool->getSymToAccountCCYRate(symbol, acct) : 1;
}

SymbolPtr PositionPool::getAssetToCCYSymbol(const SymbolPtr &symbol, const QString &acct) const
{
    const QString asset = symbol ? symbol->termCCY : QString();
    const AccountInfoPtr account = m_accountPool ? m_accountPool->getAccount(acct) : nullptr;
    if (!account) {
        return nullptr;
    }
    const QString accountCcy = account->setting.settlCurrency;
    if (asset == accountCcy) {
        return symbol;
    }
    const SymbolDict *dict = m_accountPool->symDict;
    if (!dict) {
        return nullptr;
    }
    // For asset JPY and account currency USD the names tried are USD/JPY and USDJPY, then JPY/USD
    // and JPYUSD, the order getAssetToCCYRate uses. A direct pair is accepted without a price, so
    // its first quote already reaches the position.
    for (const QString &name : {accountCcy + QLatin1Char('/') + asset, accountCcy + asset}) {
        if (SymbolPtr found = dict->findSymByName(name)) {
            return found;
        }
    }
    for (const QString &name : {asset + QLatin1Char('/') + accountCcy, asset + accountCcy}) {
        if (SymbolPtr found = dict->findSymByName(name); found && found->ask > 0) {
            return found;
        }
    }
    return nullptr;
}

// Leaves the positions' values as they were until sumAllPositions or a quote computes them again.
void PositionPool::clearMapTickets()
{
    ticketsByAccount.clear();
    positionsByAccount.forEach([](const QString &, QList<PositionPtr> &list) {
        for (const PositionPtr &position : list) {
            position->tickets.clear();
        }
    });
}

// A reader may still hold a PositionPtr, so each position is emptied before it is dropped from the
// list. ticketsByAccount stays, which lets reapplyTickets rebuild the positions.
void PositionPool::clearMapPositions()
{
    positionsByAccount.forEach([](const QString &, QList<PositionPtr> &list) {
        for (const PositionPtr &position : list) {
            position->tickets.clear();
            position->netPositions = {};
        }
        list.clear();
    });
    positionsByAccount.clear();
}

void PositionPool::reset()
{
    clearMapPositions();
    clearMapTickets();
}
