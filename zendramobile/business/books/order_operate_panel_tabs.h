#pragma once

#include "zendra_mds/business/order.h"

#include <QList>
#include <QString>

// The tabs of the order panel of the books for one working order: on the own
// server market, limit and stop, and threshold for a threshold order (in any
// execution mode, so a threshold order always finds its own tab); on the MT
// gateway only the tab of the order's own type.
struct OrderOperatePanelTabs
{
    // Tab indexes: 0 market, 1 limit, 2 stop, 3 threshold.
    static int startIndex(const Order &order);
    // The tab titles (text keys), in order.
    static QList<QString> titleKeys(const Order &order, bool nativeServer);
    // The index into titleKeys of the tab to show first.
    static int firstShown(const Order &order, bool nativeServer);
    // The order types whose field tables the panel fills.
    static QList<OrderType> orderTypes(const Order &order, bool positionMode);
};
