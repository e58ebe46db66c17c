/*
 * Builds the list of input fields for each order form and finds the right list for a purpose and
 * order type. The constructor fills a table once, keyed by form name, with a fuller set of fields
 * for the own server than for the gateway. getKeyByBehaviorAndOrderType makes the key, and
 * getItemsByBehaviorAndOrderType returns that form's fields as shared pointers, so a value written
 * through them is seen by later lookups. The key strings in the tables and in the key method must
 * therefore stay the same.
 */
#include "business/place_orders/place_orders_item_model.h"

#include "core/utils/number_format.h"

#include <initializer_list>

namespace {

using Kind = PlaceOrdersItemType;

// Each call creates new field objects, so no two forms share one: a quantity typed into the limit
// form does not show up in the stop form. The fields keep the order in which the kinds are listed.
PlaceOrdersItems makeItems(std::initializer_list<Kind> kinds)
{
    PlaceOrdersItems items;
    for (const Kind kind : kinds) {
        items.append(std::make_shared<PlaceOrdersItemModel>(kind));
    }
    return items;
}

} // namespace

double PlaceOrdersItemModel::doubleValue() const
{
    // An empty field and a typed 0 look the same here; callers that must tell them apart read
    // `number`.
    return number ? number->toDouble() : 0.0;
}

double PlaceOrdersItemModel::slippageValue() const
{
    // Empty gives -1 for "none", because 0 is a slippage the trader can really ask for.
    return number ? number->toDouble() : -1.0;
}

// Side, time in force and partial fills hold a choice rather than a number, so they are written as
// codes and always have a text: a buy is 1, a sell 2. The other kinds are numeric and give none
// while empty.
std::optional<QString> PlaceOrdersItemModel::text() const
{
    switch (itemType) {
    case Kind::orderSide:
        return side == OrderSide::buy ? QStringLiteral("1") : QStringLiteral("2");
    case Kind::tif:
        // The text is the enumerator's numeric value, so renumbering TimeInForce would change it.
        return NumberFormat::integer(qint64(tif));
    case Kind::partialFills:
        return execInst == ExecInst::PartialFill ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    if (!number) {
        return std::nullopt;
    }
    return number->text();
}

// Server version 0 is the own server, and 1 or higher is the gateway. The choice is made once, so
// a change of server needs a new model.
PlaceOrdersDataModel::PlaceOrdersDataModel(int serverVersion)
    : m_mt(serverVersion >= 1)
{
    // The MT gateway takes no slippage, time in force or fill instruction:
    // its orders go out GTC with partial fills allowed.
    if (!m_mt) {
        m_itemsTable = {
            {QStringLiteral("marketEnter"),
             makeItems({Kind::quantity, Kind::slippage, Kind::sl, Kind::tp, Kind::tif, Kind::partialFills})},
            {QStringLiteral("limitEnter"), makeItems({Kind::quantity, Kind::limitPrice, Kind::sl, Kind::tp,
                                                      Kind::tif, Kind::partialFills})},
            {QStringLiteral("stopEnter"),
             makeItems({Kind::quantity, Kind::stopPrice, Kind::sl, Kind::tp, Kind::tif, Kind::partialFills})},
            {QStringLiteral("orderModifyMarket"),
             makeItems({Kind::orderSide, Kind::quantity, Kind::slippage, Kind::sl, Kind::tp, Kind::tif,
                        Kind::partialFills})},
            {QStringLiteral("orderModifyLimit"),
             makeItems({Kind::orderSide, Kind::quantity, Kind::limitPrice, Kind::sl, Kind::tp, Kind::tif,
                        Kind::partialFills})},
            {QStringLiteral("orderModifyStop"),
             makeItems({Kind::orderSide, Kind::quantity, Kind::stopPrice, Kind::sl, Kind::tp, Kind::tif,
                        Kind::partialFills})},
            {QStringLiteral("orderModifyThresholdDesktop"),
             makeItems({Kind::orderSide, Kind::quantity, Kind::upperBound, Kind::lowerBound, Kind::sl,
                        Kind::tp, Kind::tif, Kind::partialFills})},
            {QStringLiteral("ticketModify"),
             makeItems({Kind::orderSide, Kind::quantity, Kind::openPrice, Kind::sl, Kind::tp})},
            {QStringLiteral("ticketClose"), makeItems({Kind::orderSide, Kind::quantity})},
            {QStringLiteral("positionClose"), makeItems({Kind::orderSide, Kind::quantity})},
            {QStringLiteral("thresholdDesktop"),
             makeItems({Kind::quantity, Kind::upperBound, Kind::lowerBound, Kind::sl, Kind::tp, Kind::tif,
                        Kind::partialFills})},
        };
        // Returning here keeps the gateway table below from replacing this one.
        return;
    }
    // Holds the same keys as the table above, so a lookup works on either server. A form added to
    // one table has to be added to the other, or it comes up without fields there.
    m_itemsTable = {
        {QStringLiteral("marketEnter"), makeItems({Kind::quantity, Kind::sl, Kind::tp})},
        {QStringLiteral("limitEnter"), makeItems({Kind::quantity, Kind::limitPrice, Kind::sl, Kind::tp})},
        {QStringLiteral("stopEnter"), makeItems({Kind::quantity, Kind::stopPrice, Kind::sl, Kind::tp})},
        {QStringLiteral("orderModifyMarket"),
         makeItems({Kind::orderSide, Kind::quantity, Kind::sl, Kind::tp})},
        {QStringLiteral("orderModifyLimit"),
         makeItems({Kind::orderSide, Kind::quantity, Kind::limitPrice, Kind::sl, Kind::tp})},
        {QStringLiteral("orderModifyStop"),
         makeItems({Kind::orderSide, Kind::quantity, Kind::stopPrice, Kind::sl, Kind::tp})},
        {QStringLiteral("orderModifyThresholdDesktop"),
         makeItems(
             {Kind::orderSide, Kind::quantity, Kind::upperBound, Kind::lowerBound, Kind::sl, Kind::tp})},
        {QStringLiteral("ticketModify"),
         makeItems({Kind::orderSide, Kind::quantity, Kind::openPrice, Kind::sl, Kind::tp})},
        {QStringLiteral("ticketClose"), makeItems({Kind::orderSide, Kind::quantity})},
        {QStringLiteral("positionClose"), makeItems({Kind::orderSide, Kind::quantity})},
        {QStringLiteral("thresholdDesktop"),
         makeItems({Kind::quantity, Kind::upperBound, Kind::lowerBound, Kind::sl, Kind::tp})},
    };
}

QString PlaceOrdersDataModel::getKeyByBehaviorAndOrderType(std::optional<BehaviorType> behavior,
                                                           std::optional<OrderType> type)
{
    // Without a purpose the closing form is used, which has only side and quantity.
    if (!behavior) {
        return QStringLiteral("ticketClose");
    }
    switch (*behavior) {
    case BehaviorType::marketEnter:
        return QStringLiteral("marketEnter");
    case BehaviorType::limitEnter:
        return QStringLiteral("limitEnter");
    case BehaviorType::stopEnter:
        return QStringLiteral("stopEnter");
    case BehaviorType::orderModify:
        // The order type matters only when an order is modified; the entry forms are told apart by
        // their purpose alone. A missing type is treated as `na`.
        switch (type.value_or(OrderType::na)) {
        case OrderType::market:
            return QStringLiteral("orderModifyMarket");
        case OrderType::limit:
            return QStringLiteral("orderModifyLimit");
        case OrderType::stop:
            return QStringLiteral("orderModifyStop");
        case OrderType::threshold:
            return QStringLiteral("orderModifyThresholdDesktop");
        default:
            // The null key matches no form, so the lookup gives an empty list instead of the
            // fields of some other order type.
            return QString();
        }
    case BehaviorType::ticketModify:
        return QStringLiteral("ticketModify");
    case BehaviorType::threshold:
        return QStringLiteral("thresholdDesktop");
    case BehaviorType::positionClose:
        return QStringLiteral("positionClose");
    case BehaviorType::ticketClose:
    // Market depth has no form of its own and shares the closing one.
    case BehaviorType::marketDepth:
        break;
    }
    return QStringLiteral("ticketClose");
}

PlaceOrdersItems PlaceOrdersDataModel::getItemsByBehaviorAndOrderType(std::optional<BehaviorType> behavior,
                                                                      std::optional<OrderType> type) const
{
    // An unknown key gives an empty list. The list returned is a copy, but its pointers lead to
    // the table's own fields.
    return m_itemsTable.value(getKeyByBehaviorAndOrderType(behavior, type));
}

PlaceOrdersItemPtr PlaceOrdersDataModel::find(const PlaceOrdersItems &items, PlaceOrdersItemType type)
{
    for (const PlaceOrdersItemPtr &item : items) {
        // Null entries are skipped and the first match wins. Callers must expect null, since many
        // forms lack a given field.
        if (item && item->itemType == type) {
            return item;
        }
    }
    return nullptr;
}

// Only the constructor fills the table, so after this every lookup gives an empty list. Fields
// still held elsewhere live on through their shared pointers.
void PlaceOrdersDataModel::clear()
{
    for (PlaceOrdersItems &items : m_itemsTable) {
        items.clear();
    }
    m_itemsTable.clear();
}
