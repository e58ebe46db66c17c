#pragma once

#include "sim_trading_engine.h"
#include "zendra_ams/zendra_ams.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// Compares the account-management pools of one login with the simulated
// broker's books: working orders by id, open tickets by id and open
// quantity, netted positions (position mode) and the balance; with
// `compareValues` the unrealised P/L and equity too (the client values at the
// last quote it received, so only where both saw the same one). Answers what
// differs, none when they agree. A record held twice on either side differs.
namespace PoolsVsBooks {

// A ticket's stop-loss as the server keeps it: on the ticket (MT gateway), or
// as the price of the ticket's closing threshold order (own server); 0 for none.
inline double serverStopLoss(const SimTradingEngine &engine, const QString &login, const QString &tktId)
{
    if (const std::optional<SimTicket> ticket = engine.ticket(login, tktId); ticket && ticket->sl > 0) {
        return ticket->sl;
    }
    for (const SimOrder &order : engine.openOrders(login)) {
        if (order.tktType == 1 && order.tktId == tktId && order.type == QLatin1String("U")) {
            return order.px;
        }
    }
    return 0;
}

inline QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

inline std::optional<QString> difference(const ZendraAMS &ams, const SimTradingEngine &engine,
                                         const QString &login, bool ticketMode, bool compareValues)
{
    QStringList serverOrders;
    for (const SimOrder &order : engine.openOrders(login)) {
        serverOrders << order.clOrdId;
    }
    QStringList poolOrders;
    for (const Order &order : ams.orderPool().getAccountOrders(login)) {
        poolOrders << order.clOrdId;
    }
    if (sorted(serverOrders) != sorted(poolOrders)) {
        return QStringLiteral("orders: server [%1], pool [%2]")
            .arg(sorted(serverOrders).join(u','), sorted(poolOrders).join(u','));
    }

    QStringList serverTickets;
    for (const SimTicket &ticket : engine.openTickets(login)) {
        serverTickets << ticket.tktId + QLatin1Char('=') + QString::number(ticket.opQty);
    }
    QStringList poolTickets;
    for (const TicketPtr &ticket : ams.positionPool().getAllTickets(login).value_or(QList<TicketPtr>())) {
        poolTickets << ticket->tktId + QLatin1Char('=') + QString::number(ticket->opQty);
    }
    if (sorted(serverTickets) != sorted(poolTickets)) {
        return QStringLiteral("tickets: server [%1], pool [%2]")
            .arg(sorted(serverTickets).join(u','), sorted(poolTickets).join(u','));
    }

    if (ticketMode) {
        // Each position counts the tickets the server holds of its symbol,
        // each once: one it dropped (closed, merged away) counts no more.
        QHash<QString, QStringList> serverBySymbol;
        for (const SimTicket &ticket : engine.openTickets(login)) {
            serverBySymbol[ticket.sym] << ticket.tktId;
        }
        for (const PositionPtr &position : ams.positionPool().getAllPositions(login)) {
            if (position->acct != login) {
                continue;
            }
            const QStringList held = sorted(position->tickets.keys());
            const QStringList server = sorted(serverBySymbol.value(position->sym));
            if (held != server) {
                return QStringLiteral("position %1 tickets: server [%2], pool [%3]")
                    .arg(position->sym, server.join(u','), held.join(u','));
            }
        }
    } else {
        for (const SimNetPosition &position : engine.positions(login)) {
            const PositionPtr held = ams.positionPool().getPosition(login, position.sym);
            const double net = position.buyQty - position.sellQty;
            const double heldNet = held ? held->signedQty : 0;
            if (qAbs(heldNet - net) > 1e-6) {
                return QStringLiteral("position %1: server %2, pool %3")
                    .arg(position.sym)
                    .arg(net)
                    .arg(held ? QString::number(held->signedQty) : QStringLiteral("none"));
            }
        }
    }

    const AccountInfoPtr info = ams.getAccountInfo(login);
    const SimAccountValues values = engine.values(login);
    if (!info || qAbs(info->value.bal - values.balance) > 1e-6) {
        return QStringLiteral("balance: server %1, pool %2")
            .arg(values.balance)
            .arg(info ? QString::number(info->value.bal) : QStringLiteral("none"));
    }
    if (compareValues && (qAbs(info->calculated.unrealizedPL - values.unrealizedPL) > 0.01 ||
                          qAbs(info->calculated.equity - values.equity()) > 0.01)) {
        return QStringLiteral("unrealised: server %1, pool %2")
            .arg(values.unrealizedPL)
            .arg(info->calculated.unrealizedPL);
    }
    return std::nullopt;
}

} // namespace PoolsVsBooks
