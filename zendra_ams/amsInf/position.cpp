/*
 * Values one position from either of two sources. Net positions set side, quantity and average
 * price, which a quote turns into P/L. Once tickets are held, a quote revalues them instead, and
 * their sums replace the P/L, commission and open value.
 */
#include "zendra_ams/amsInf/position.h"

// Not owned: rates must outlive the position and must not be null, since onQuote calls it.
Position::Position(const AccountRateSource *rates)
    : rates(rates)
{}

const NetPosition &Position::netPosition(NetPositionType type) const
{
    return netPositions[size_t(int(type) - 1)];
}

void Position::onNetPosition(const NetPosition &np)
{
    symbol = np.symbol;
    sym = np.sym;
    acct = np.acct;
    if (np.type != NetPositionType::na) {
        netPositions[size_t(int(np.type) - 1)] = np;
    }

    // Buy 2 and sell 5 net to side sell, qty 3 and signedQty -3; equal quantities count as buy
    // with 0.
    const NetPosition &buy = netPosition(NetPositionType::OpenBuy);
    const NetPosition &sell = netPosition(NetPositionType::OpenSell);
    if (buy.qty >= sell.qty) {
        side = OrderSide::buy;
        qty = buy.qty - sell.qty;
        signedQty = qty;
        avgPx = buy.openAvgPx;
        openRefPx = buy.openRefPx;
    } else {
        side = OrderSide::sell;
        qty = sell.qty - buy.qty;
        signedQty = buy.qty - sell.qty;
        avgPx = sell.openAvgPx;
        openRefPx = sell.openRefPx;
    }
    // Equal buys and sells net to 0 yet are still open, so the slots are asked rather than qty.
    hasOpenQty = buy.qty > 0 || sell.qty > 0;

    qtyTraded = 0;
    commission = 0;
    closedPL = 0;
    for (const NetPosition &slot : netPositions) {
        qtyTraded += slot.qtyTraded;
        commission += slot.commission;
        closedPL += slot.clsPL;
    }
    totalPL = closedPL + unrealizedPL + commission;

    if (symbol) {
        onQuote(symbol->bid, symbol->ask);
    }
}

void Position::onQuote(double bid, double ask)
{
    const double rate = rates->getSymToAccountCCYRate(symbol, acct);
    if (!tickets.isEmpty()) {
        sumTickets(true, bid, ask, rate);
        return;
    }
    // A buy is valued at the bid, a sell at the ask: sell 2 at 1.5 with ask 1.4 and rate 1 gives
    // -0.2, negated below to a profit of 0.2.
    const double price = side == OrderSide::buy ? bid : ask;
    double pl = rate == 0 ? 0 : (price - avgPx) * qty / rate;
    if (side != OrderSide::buy) {
        pl = -pl;
    }
    unrealizedPL = signedQty == 0 ? 0 : pl;
    totalPL = closedPL + unrealizedPL + commission;
    if (openRefPx == 0) {
        openRefPx = rate;
    }
    openValue = openRefPx == 0 ? 0 : avgPx * signedQty / openRefPx;
    currentValue = openValue + pl;
}

void Position::mtUpdatePosByTickets()
{
    sumTickets(false, 0, 0, 0);
}

// bid, ask and rate are used only when revalue is true. Without tickets the sums end at 0, so
// sumPosition takes the quote path for an empty map.
void Position::sumTickets(bool revalue, double bid, double ask, double rate)
{
    unrealizedPL = 0;
    closedPL = 0;
    openValue = 0;
    swap = 0;
    commission = 0;
    tickets.forEach([&](const QString &, const TicketPtr &ticket) {
        if (revalue) {
            ticket->onQuote(bid, ask, rate);
        }
        unrealizedPL += ticket->pl;
        closedPL += ticket->clsPL;
        openValue += ticket->openValue;
        if (ticket->ticketSummary) {
            commission += ticket->ticketSummary->commission;
            swap += ticket->ticketSummary->swap;
        }
    });
    totalPL = closedPL + unrealizedPL + commission;
    currentValue = openValue + unrealizedPL;
}
