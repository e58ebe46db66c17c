#pragma once

#include "zendra_ams/amsInf/insertion_map.h"
#include "zendra_ams/amsInf/position.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket.h"

#include <QList>
#include <QString>

#include <optional>

class AccountPool;

// The tickets and the positions of every account. Every change and every
// quote of a held symbol (or of its conversion symbol) revalues the position
// and hands the account's unrealised P/L to the account pool. The pool holds
// the records themselves: getTicket, getPosition and an account's list from
// getAllPositions answer the held objects, which the books read directly.
class PositionPool final : public AccountRateSource
{
public:
    explicit PositionPool(AccountPool *accountPool = nullptr);

    // Stores the ticket and puts it into its position. A DEL removes it from
    // the account's map and from its position, whose values and the
    // account's are summed again at once. Answers the held ticket, or
    // nullptr for a DEL.
    TicketPtr onTicket(const Ticket &ticket);
    void onNetPosition(const NetPosition &netPosition, bool isRequest);
    void removePosition(const QString &acct, const QString &sym);
    // Puts the account's held tickets back into positions (made anew where
    // the positions were cleared) and sums them as they stand.
    void reapplyTickets(const QString &acct);

    PositionPtr getPosition(const QString &acct, const QString &sym) const;
    // The account's own list when the pool holds it; otherwise (also without
    // an account) a new list of all positions of all accounts.
    QList<PositionPtr> getAllPositions(const std::optional<QString> &acct = std::nullopt) const;
    TicketPtr getTicket(const QString &acct, const QString &tktId) const;
    bool isContainedTicket(const QString &acct, const QString &tktId) const;
    // All tickets of all accounts without an account; none for an account the
    // pool does not hold.
    std::optional<QList<TicketPtr>> getAllTickets(const std::optional<QString> &acct = std::nullopt) const;

    // A pending order that works on a ticket: the ticket takes the order's
    // prices as stop-loss and take-profit, its earlier state is remembered.
    bool onTicketExecution(const Order &order);
    // Puts back what onTicketExecution changed when that request was refused.
    bool onTicketRestore(const QString &clOrdId);

    void onQuote(const SymbolPtr &symbol, double bid, double ask);
    void updatePositionToAccount(const Position &position);
    void mtValueUpdateByTickets();
    // Sums every position of every account as its tickets stand (its net
    // positions where it holds none) and hands each account its unrealised
    // P/L: after a reply replaced the tickets, a position whose tickets all
    // went keeps none of their values.
    void sumAllPositions();

    double getSymToAccountCCYRate(const SymbolPtr &symbol, const QString &acct) const override;
    SymbolPtr getAssetToCCYSymbol(const SymbolPtr &symbol, const QString &acct) const;

    void clearMapTickets();
    void clearMapPositions();
    void reset();

    std::optional<Ticket> restoreTicket;

private:
    PositionPtr findPosition(const QList<PositionPtr> &list, const QString &sym) const;
    // Puts a stored ticket into its position (nullptr for a DEL: takes it
    // out); answers the position, nullptr for a ticket without a symbol.
    PositionPtr placeTicket(const TicketPtr &held, const Ticket &ticket);
    // Sums the position's tickets as they stand (its net positions when it
    // holds none) and hands the account its unrealised P/L.
    void sumPosition(Position &position);

    AccountPool *m_accountPool;
    InsertionMap<QString, QList<PositionPtr>> positionsByAccount;
    InsertionMap<QString, InsertionMap<QString, TicketPtr>> ticketsByAccount;
};
