#pragma once

#include "zendra_ams/amsInf/insertion_map.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket.h"

#include <QString>

#include <array>
#include <memory>

using TicketPtr = std::shared_ptr<Ticket>;

// Where a position finds the rate from its symbol's currency to its account's
// (the position pool, which asks the accounts).
class AccountRateSource
{
public:
    virtual ~AccountRateSource() = default;
    virtual double getSymToAccountCCYRate(const SymbolPtr &symbol, const QString &acct) const = 0;
};

// One account's position in one symbol with its values in the account
// currency. It takes them from the server's net positions while it holds no
// tickets, and from its tickets when it holds any.
class Position
{
public:
    explicit Position(const AccountRateSource *rates);

    // Stores the net position in the slot of its type and recomputes.
    void onNetPosition(const NetPosition &netPosition);
    // Revalues at a quote of the symbol.
    void onQuote(double bid, double ask);
    // Sums the tickets' values as they stand, without revaluing them.
    void mtUpdatePosByTickets();

    const NetPosition &netPosition(NetPositionType type) const;

    QString acct;
    SymbolPtr symbol;
    SymbolPtr convSymbol;
    QString sym;
    double openValue = 0;
    double currentValue = 0;
    double closedPL = 0;
    double unrealizedPL = 0;
    double totalPL = 0;
    double commission = 0;
    OrderSide side = OrderSide::buy;
    double qty = 0;
    double signedQty = 0;
    double qtyTraded = 0;
    double avgPx = 0;
    double openRefPx = 1;
    double swap = 0;
    bool hasOpenQty = true;
    const AccountRateSource *rates;
    InsertionMap<QString, TicketPtr> tickets;
    // OpenBuy, OpenSell, CloseBuy, CloseSell.
    std::array<NetPosition, 4> netPositions;

private:
    void sumTickets(bool revalue, double bid, double ask, double rate);
};

using PositionPtr = std::shared_ptr<Position>;
