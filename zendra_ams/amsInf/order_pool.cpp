/*
 * Keeps working orders and pending replace or cancel requests in two maps and tells the caller
 * whether a message changed anything. New messages pass through one filter, storeIfChanged, which
 * turns away other message types and repeated copies. Fills then shrink a stored order until
 * nothing is left of it and it leaves the pool, while a cancellation removes it at once.
 */
#include "zendra_ams/amsInf/order_pool.h"

#include "zendra_mds/util/wire_number.h"

#include <tuple>

namespace {

// Everything an update can change; the method only says how the update
// came, so it is left out.
auto comparable(const Order &o)
{
    // Two orders with equal values here count as the same, so a field missing from this list can
    // change without storeIfChanged storing it. The tuple holds references, so both orders must
    // outlive the comparison.
    return std::tie(o.acct, o.clOrdId, o.sym, o.symbol, o.ordUser, o.origOrdUser, o.zdxClOrdId,
                    o.zdxTickExecSeqNo, o.origClOrdId, o.tktId, o.refTktId, o.tag, o.orgTag,
                    o.zdxClOrdIdFillNo, o.execDst, o.execBrk, o.dealCcy, o.settDate, o.fillSeqNo, o.instType,
                    o.txTime, o.prnAgc, o.tagType, o.side, o.ordType, o.msgType, o.ordStatus, o.tif,
                    o.tktType, o.execType, o.execInst, o.handInst, o.px, o.px2, o.refPx, o.avgPx, o.slpg,
                    o.ordQty, o.minQty, o.qtyRsrv, o.maxShow, o.lvQty, o.cumQty, o.filledQty, o.sl, o.tp,
                    o.stopPx, o.lastPx, o.lastQty);
}

} // namespace

std::optional<Order> OrderPool::getOrder(const QString &acct, const QString &clOrdId) const
{
    const Order *held = openOrders.find(keyOf(acct, clOrdId));
    return held ? std::optional<Order>(held->getClone()) : std::nullopt;
}

std::optional<Order> OrderPool::getReplaceAndCancelOrder(const QString &acct, const QString &clOrdId) const
{
    const Order *held = pendingOrders.find(keyOf(acct, clOrdId));
    return held ? std::optional<Order>(held->getClone()) : std::nullopt;
}

std::optional<Order> OrderPool::getClosingOrder(const QString &acct, const QString &tktId) const
{
    for (const QString &key : openOrders.keys()) {
        const Order &order = *openOrders.find(key);
        if (order.acct == acct && order.tktType == TicketType::toClose && order.tktId == tktId) {
            return order.getClone();
        }
    }
    return std::nullopt;
}

QList<Order> OrderPool::getAccountOrders(const QString &acct) const
{
    // The colon ends the account, so account 12 does not pick up the keys of account 123.
    const QString prefix = acct + QLatin1Char(':');
    QList<Order> result;
    openOrders.forEach([&](const QString &key, const Order &order) {
        if (key.startsWith(prefix)) {
            result.append(order.getClone());
        }
    });
    return result;
}

bool OrderPool::storeIfChanged(InsertionMap<QString, Order> &map, const Order &order)
{
    if (order.msgType != OrderMsgType::TypeNew && order.msgType != OrderMsgType::TypeCancelReplace) {
        return false;
    }
    const QString key = keyOf(order.acct, order.clOrdId);
    // An update of a held order counts only when it brings something new; an
    // equal copy (a repeated push) changes nothing.
    if (const Order *held = map.find(key); held && comparable(*held) == comparable(order)) {
        return false;
    }
    // A held key keeps its place in the arrival order, since insert then replaces only the value.
    map.insert(key, order.getClone());
    return true;
}

bool OrderPool::onNewOrder(const Order &order)
{
    return storeIfChanged(openOrders, order);
}

bool OrderPool::onNewReplaceAndCancelOrder(const Order &order)
{
    return storeIfChanged(pendingOrders, order);
}

bool OrderPool::onOrderCancellation(const Order &order)
{
    return openOrders.remove(keyOf(order.acct, order.clOrdId));
}

bool OrderPool::onOrderExecution(const Order &fill)
{
    const QString key = keyOf(fill.acct, fill.clOrdId);
    Order *held = openOrders.find(key);
    if (!held) {
        return false;
    }
    const double filled = WireNumber::sumInSteps(held->filledQty, fill.lastQty);
    // Weighted by quantity, so it needs filledQty from before this fill: 2 filled at 1.10 and a
    // fill of 1 at 1.13 give (2.20 + 1.13) / 3 = 1.11.
    held->avgPx = filled == 0 ? 0 : (held->avgPx * held->filledQty + fill.lastPx * fill.lastQty) / filled;
    held->filledQty = filled;
    // In the quantities' decimal steps, so three fills of 0.1 leave exactly 0
    // of 0.3 and the filled order leaves the pool.
    held->ordQty = WireNumber::sumInSteps(held->ordQty, -fill.lastQty);
    if (held->ordQty == 0) {
        // held points into the map and dangles after this remove, so nothing may read it from here
        // on.
        openOrders.remove(key);
    }
    return true;
}

void OrderPool::clear()
{
    openOrders.clear();
    pendingOrders.clear();
}
