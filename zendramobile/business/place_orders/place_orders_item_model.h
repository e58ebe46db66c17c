#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/decimal.h"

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

// The kind of one input field of an order panel, with the value it holds.
enum class PlaceOrdersItemType {
    orderSide, // the side of the order being changed
    quantity,  // the amount in lots (also in quantity mode)
    openPrice, // a ticket's open price, never read back
    stopPrice, // prices at the symbol's digits; absent or 0 is "not given"
    limitPrice,
    sl,           // 0 means no stop loss
    tp,           // 0 means no take profit
    slippage,     // pips; absent means no slippage (at market)
    tif,          // the time in force
    partialFills, // partial fills allowed, or all or none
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

// One input field of an order panel. The views write the value the trader
// typed or picked, typed as the field's kind needs it; the order command and
// the modify operations read that same value. A text is only ever made from
// it for the eye.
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

    // The number of an amount, price or slippage field: lots, a price with
    // the symbol's digits, pips with two decimals. Absent: nothing entered.
    std::optional<Decimal> number;
    // The side of an orderSide field; sell until it is set.
    OrderSide side = OrderSide::sell;
    // The time in force of a tif field; na until it is set.
    TimeInForce tif = TimeInForce::na;
    // The fill instruction of a partialFills field; all or none until it is set.
    ExecInst execInst = ExecInst::AllOrNone;

    // The number as a double; 0 when absent.
    double doubleValue() const;
    // The slippage reading: the number, or -1 (no slippage) when absent.
    double slippageValue() const;
    // The value as text, for display and logs: the number with all its
    // decimals, "1" / "2" for buy / sell, the time in force's digit, "1" / "0"
    // for partial fills or all or none; absent for an empty number field.
    std::optional<QString> text() const;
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
    // The table variant of the server version (AppConfigs::serverVersion).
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

    static QString getKeyByBehaviorAndOrderType(std::optional<BehaviorType> behavior,
                                                std::optional<OrderType> type);

    // Empties every list and the table; every lookup then gives an empty list.
    void clear();

private:
    bool m_mt = false;
    QHash<QString, PlaceOrdersItems> m_itemsTable;
};
