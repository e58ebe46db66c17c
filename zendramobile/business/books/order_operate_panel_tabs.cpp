/*
 * Picks the tabs of an order's panel from the order's type and the kind of server, with startIndex
 * as the shared source of the tab position.
 */
#include "business/books/order_operate_panel_tabs.h"

namespace {

const QList<QString> kTabKeys{QStringLiteral("behavior_type_market"), QStringLiteral("behavior_type_limit"),
                              QStringLiteral("behavior_type_stop"),
                              QStringLiteral("behavior_type_threshold")};

} // namespace

int OrderOperatePanelTabs::startIndex(const Order &order)
{
    switch (order.ordType) {
    case OrderType::threshold:
        return 3;
    case OrderType::limit:
        return 1;
    // Stop orders land here, and so does any type without a case of its own, market included.
    default:
        return 2;
    }
}

QList<QString> OrderOperatePanelTabs::titleKeys(const Order &order, bool nativeServer)
{
    const int start = startIndex(order);
    if (!nativeServer) {
        return {kTabKeys.at(start)};
    }
    QList<QString> keys = kTabKeys.mid(0, 3);
    if (order.ordType == OrderType::threshold) {
        keys.append(kTabKeys.at(3));
    }
    return keys;
}

// Must agree with titleKeys: the native list includes index 3 just when startIndex can return 3,
// while the single-tab list has 0 as its sole valid index.
int OrderOperatePanelTabs::firstShown(const Order &order, bool nativeServer)
{
    return nativeServer ? startIndex(order) : 0;
}

QList<OrderType> OrderOperatePanelTabs::orderTypes(const Order &order, bool positionMode)
{
    QList<OrderType> types{OrderType::market, OrderType::limit, OrderType::stop};
    if (positionMode || order.ordType == OrderType::threshold) {
        types.append(OrderType::threshold);
    }
    return types;
}
