#pragma once

#include "zendra_mds/business/biz_obj_def.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The purpose of an order panel.
enum class BehaviorType {
    marketEnter,
    limitEnter,
    stopEnter,
    threshold,
    orderModify,
    ticketModify,
    ticketClose,
    marketDepth,
    positionClose,
};

// The side attached to a field, and the side of a price button.
enum class TradingType { buy, sell };

// The kind of one input field of an order panel. Every field holds its value
// as text; the comments give the encoding the order command reads.
enum class PlaceOrdersItemType {
    orderSide, // "1" buy, any other text sell
    quantity,  // the amount in lots (also in quantity mode)
    openPrice, // a ticket's open price, never read back
    stopPrice, // prices: "," removed, absent or not a number is 0
    limitPrice,
    sl,           // 0 means no stop loss
    tp,           // 0 means no take profit
    slippage,     // pips; absent, empty or not a number is -1 (no slippage)
    tif,          // one digit, TimeInForce by its index
    partialFills, // "1" partial fills allowed, anything else all or none
    upperBound,
    lowerBound,
};

// A record that may carry a closure for its owner.
class CallBackItemModel
{
public:
    virtual ~CallBackItemModel() = default;
    // The quantity field's closure gets the minimum amount when the entered
    // amount is below it.
    std::function<void(double minimum)> callback;
};

// One input field of an order panel. The views write what the trader typed
// into `text`; the order command and the modify operations read it back.
class PlaceOrdersItemModel : public CallBackItemModel
{
public:
    explicit PlaceOrdersItemModel(PlaceOrdersItemType type)
        : itemType(type)
    {}

    PlaceOrdersItemType itemType;
    TradingType tradingType = TradingType::buy;
    // false: read-only for the view; the quantity callback counts only while true.
    bool enable = true;
    std::optional<QString> text;

    // The text without ",", read as a number; 0 when absent, empty or not a number.
    double doubleValue() const;
    // The slippage reading: the text as a number, or -1 when absent, empty or
    // not a number.
    double slippageValue() const;

    // "1" buy, any other text (also absent) sell.
    static OrderSide orderSideOf(const std::optional<QString> &text);
    // First character "0" to "4" picks na, GTC, na2, IOC, FOK; any other text
    // or an empty one gives na; an absent text counts as "0".
    static TimeInForce timeInForceOf(const std::optional<QString> &text);
    // The text read as a whole number: 1 is PartialFill, anything else AllOrNone.
    static ExecInst execInstOf(const std::optional<QString> &text);
};

using PlaceOrdersItemPtr = std::shared_ptr<PlaceOrdersItemModel>;
using PlaceOrdersItems = QList<PlaceOrdersItemPtr>;

// The field table of one panel: for each purpose and order type the ordered
// list of fields the panel shows and the command reads. Built once from the
// server kind (own trading server or MT4/MT5 gateway); every list holds its
// own items, so two panels never share one.
class PlaceOrdersDataModel
{
public:
    // The table variant of AppConfigs' server version, read now.
    PlaceOrdersDataModel();
    explicit PlaceOrdersDataModel(int serverVersion);

    std::optional<BehaviorType> behaviorType;
    // Absent counts as market for the order command.
    std::optional<OrderType> orderType;

    bool isMtTable() const { return m_mt; }

    // The live list of the key (the same objects every time), or a new empty
    // list when the key has none.
    PlaceOrdersItems getItemsByBehaviorAndOrderType(std::optional<BehaviorType> behavior,
                                                    std::optional<OrderType> type) const;
    // The list of the current behaviorType and orderType.
    PlaceOrdersItems currentItems() const { return getItemsByBehaviorAndOrderType(behaviorType, orderType); }
    // The first item of a kind in the list, or nullptr.
    static PlaceOrdersItemPtr find(const PlaceOrdersItems &items, PlaceOrdersItemType type);

    static QString _getKeyByBehaviorAndOrderType(std::optional<BehaviorType> behavior,
                                                 std::optional<OrderType> type);

    // Empties every list and the table; every lookup then gives an empty list.
    void clear();

private:
    bool m_mt = false;
    QHash<QString, PlaceOrdersItems> m_itemsTable;
};
