/*
 * Builds the small business records that tests hand to the pools: symbols, accounts, orders, net
 * positions and tickets. Each builder sets the fields given by its arguments and leaves the rest
 * as the type's own defaults. A test normally begins with addSymbol, which also enters the symbol
 * in the dictionary, and passes the returned pointer to the other builders. Those keep the pointer
 * and copy its name into the record's own sym field, so the two agree.
 */
#pragma once

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/ticket.h"

#include <memory>

// Records made the way the parsers make them, with only what a test needs.
namespace AmsTestKit {

inline SymbolPtr addSymbol(SymbolDict &dict, const QString &sym, SecurityType type, const QString &base,
                           const QString &term, double bid = 0, double ask = 0, double lotSize = 100000)
{
    auto symbol = std::make_shared<Symbol>();
    // The index is the dictionary's size before the add, so the first symbol of an empty
    // dictionary gets 0. Reading it after the add would shift the numbering.
    symbol->index = int(dict.size());
    symbol->sym = sym;
    symbol->secType = type;
    symbol->baseCCY = base;
    symbol->termCCY = term;
    symbol->bid = bid;
    symbol->ask = ask;
    symbol->lotSize = lotSize;
    dict.add(symbol);
    return symbol;
}

inline AccountInfoPtr account(const QString &login, const QString &currency, double balance = 0,
                              double requiredMargin = 0, double marginRate = 0)
{
    auto info = std::make_shared<AccountInfo>();
    info->login = login;
    // The login stands both in the record and in its value part, and both must name the same
    // account.
    info->value.login = login;
    info->setting.settlCurrency = currency;
    info->value.bal = balance;
    info->value.margin.required = requiredMargin;
    info->setting.margin.required = marginRate;
    return info;
}

// A null symbol is allowed: the record then keeps the null pointer and an empty name.
inline Order order(const QString &acct, const QString &clOrdId, const SymbolPtr &symbol, Method method,
                   ExecType execType = ExecType::New, double qty = 0)
{
    Order o;
    o.method = method;
    o.acct = acct;
    o.clOrdId = clOrdId;
    o.symbol = symbol;
    o.sym = symbol ? symbol->sym : QString();
    o.execType = execType;
    o.ordQty = qty;
    return o;
}

inline NetPosition netPosition(const QString &acct, const SymbolPtr &symbol, NetPositionType type, double qty,
                               double avgPx, double openRefPx = 1)
{
    NetPosition np;
    np.acct = acct;
    np.symbol = symbol;
    np.sym = symbol ? symbol->sym : QString();
    np.type = type;
    np.qty = qty;
    np.openAvgPx = avgPx;
    np.openRefPx = openRefPx;
    return np;
}

inline Ticket ticket(const QString &acct, const QString &tktId, const SymbolPtr &symbol, OrderSide side,
                     double qty, double opPx, Method method = Method::NEW)
{
    Ticket t;
    t.method = method;
    t.acct = acct;
    t.tktId = tktId;
    t.symbol = symbol;
    t.sym = symbol ? symbol->sym : QString();
    t.side = side;
    t.opQty = qty;
    t.opPx = opPx;
    // Fixed at 1 for each ticket made here; a test that needs another rate sets it on the returned
    // copy.
    t.opCnvRt = 1;
    return t;
}

} // namespace AmsTestKit
