#pragma once

#include "zendra_ams/amsInf/insertion_map.h"
#include "zendra_mds/business/order.h"

#include <QList>
#include <QString>

#include <optional>

// The working orders of every account the trading server reports, and the
// pending replace and cancel requests, keyed by account + ":" + client order
// id in the order they arrived. The pool keeps its own copies and every read
// answers a copy, so a caller may change what it got; only a fill changes
// the stored order in place.
class OrderPool
{
public:
    static QString keyOf(const QString &acct, const QString &clOrdId)
    {
        return acct + QLatin1Char(':') + clOrdId;
    }

    std::optional<Order> getOrder(const QString &acct, const QString &clOrdId) const;
    std::optional<Order> getReplaceAndCancelOrder(const QString &acct, const QString &clOrdId) const;
    // The first working closing order (tktType toClose) of the ticket.
    std::optional<Order> getClosingOrder(const QString &acct, const QString &tktId) const;
    QList<Order> getAccountOrders(const QString &acct) const;
    // Every working order of every account, in arrival order.
    QList<Order> getAllOrders() const { return openOrders.values(); }

    // True when the pool changed: a new key, or a held order of which anything changed.
    bool onNewOrder(const Order &order);
    // The same on the pending requests.
    bool onNewReplaceAndCancelOrder(const Order &order);
    // Removes acct:clOrdId from the working orders; true when it was held.
    bool onOrderCancellation(const Order &order);
    // Applies a fill (lastQty at lastPx) to the held order; true when it was held.
    bool onOrderExecution(const Order &fill);
    void clear();

    InsertionMap<QString, Order> openOrders;
    InsertionMap<QString, Order> pendingOrders;

private:
    static bool storeIfChanged(InsertionMap<QString, Order> &map, const Order &order);
};
