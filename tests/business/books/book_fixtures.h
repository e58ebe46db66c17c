/*
 * Builds symbols, orders, tickets and positions directly in memory, so that tests need no broker
 * to get them. A symbol is made first and shared by the records that refer to it; orders are
 * returned by value, the others by shared pointer. Account and times have fixed defaults, which
 * keeps expected texts stable.
 */
#pragma once

#include "zendra_ams/amsInf/position.h"
#include "zendra_ams/amsInf/position_pool.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Records of the books made in code, for the table and request tests.
namespace BookFixtures {

inline SymbolPtr symbol(const QString &name, int digits, double bid, double ask, double lotSize = 100'000)
{
    auto made = std::make_shared<Symbol>();
    made->sym = name;
    made->dec = digits;
    made->bid = bid;
    made->ask = ask;
    made->lotSize = lotSize;
    // One less than the digits: a symbol with 5 decimals gets 4 here.
    made->pip = digits - 1;
    return made;
}

inline Order order(const QString &clOrdId, OrderSide side, OrderType type, const SymbolPtr &sym, double qty,
                   double px, const QDateTime &time = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))
{
    Order made;
    made.acct = QStringLiteral("10001");
    made.clOrdId = clOrdId;
    made.side = side;
    made.ordType = type;
    made.symbol = sym;
    // A null symbol is allowed and gives a record whose symbol can't be found, with only the name
    // "GONE" left to show.
    made.sym = sym ? sym->sym : QStringLiteral("GONE");
    made.ordQty = qty;
    made.px = px;
    made.txTime = time;
    return made;
}

inline TicketPtr ticket(const QString &tktId, OrderSide side, const SymbolPtr &sym, double qty, double opPx,
                        double totalPL = 0, const QString &opTm = QStringLiteral("20260102-03:04:05"))
{
    auto made = std::make_shared<Ticket>();
    made->acct = QStringLiteral("10001");
    made->tktId = tktId;
    made->side = side;
    made->symbol = sym;
    made->sym = sym ? sym->sym : QStringLiteral("GONE");
    made->opQty = qty;
    made->opPx = opPx;
    made->opTm = opTm;
    // One argument fills both fields, so they can't differ unless the test changes them.
    made->pl = totalPL;
    made->totalPL = totalPL;
    return made;
}

inline PositionPtr position(PositionPool &pool, const SymbolPtr &sym, OrderSide side, double qty,
                            double avgPx, double unrealizedPL = 0)
{
    auto made = std::make_shared<Position>(&pool);
    made->acct = QStringLiteral("10001");
    made->symbol = sym;
    made->sym = sym ? sym->sym : QStringLiteral("GONE");
    made->side = side;
    made->qty = qty;
    // qty stays as given and only signedQty carries the side: selling 2000 gives -2000.
    made->signedQty = side == OrderSide::sell ? -qty : qty;
    made->avgPx = avgPx;
    made->unrealizedPL = unrealizedPL;
    made->totalPL = unrealizedPL;
    made->currentValue = unrealizedPL;
    made->hasOpenQty = qty != 0;
    return made;
}

} // namespace BookFixtures
