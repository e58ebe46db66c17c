/*
 * Prepares the forms that modify a working order, or modify or close a ticket, and passes their
 * values on. Both managers call setUp in the constructor, and fillItems then writes the order's or
 * ticket's current values through the shared item pointers, so the table itself changes. The
 * modify actions later read the table's current items and hand them to ModifyOrder or
 * ModifyTicket. The free helpers pick out the items a form needs, and CloseFormStart gives a close
 * form its button state and lots.
 */
#include "business/books/order_operate_data_manager.h"

#include "business/books/book_cell_texts.h"
#include "business/books/order_operate_panel_tabs.h"
#include "business/common/order_common_function.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_modify_operations.h"
#include "business/trade/symbol_map.h"
#include "core/utils/double_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// A price of the item's symbol, at its digits (6 without a record).
Decimal priceOf(const SymbolPtr &symbol, double value)
{
    return Decimal::fromDouble(value, symbol ? symbol->dec : 6).value_or(Decimal());
}

// An amount of the item, as the number it reads as.
Decimal amountOf(double value)
{
    return Decimal::fromDouble(value).value_or(Decimal());
}

// Quantities are divided by this to get lots. Without a symbol record handlingLotSize is given no
// value and settles the size itself.
double lotSizeOf(const SymbolPtr &symbol)
{
    return OrderCommonFunction::handlingLotSize(symbol ? std::optional<double>(symbol->lotSize)
                                                       : std::nullopt);
}

TradingType tradingTypeOf(OrderSide side)
{
    return side == OrderSide::buy ? TradingType::buy : TradingType::sell;
}

} // namespace

// ---- OrderOperateDataManager ----------------------------------------------------------------

OrderOperateDataManager::OrderOperateDataManager(OrderRequestSlot &requests, QuoteHub &quotes,
                                                 const AppConfigs &configs,
                                                 const SettingsDataManager &settings, Session &session,
                                                 QWidget *context, const Order &order, const QString &name,
                                                 const QString &symbolName, OrderType orderType,
                                                 QObject *parent)
    : PlaceOrdersViewModel(requests, quotes, configs, settings, session, nullptr, parent)
    , m_context(context)
    , m_order(order)
    , m_orderType(orderType)
{
    // Called from this constructor's body, where the object is already of this class, so a virtual
    // call made during setUp reaches the overrides below.
    setUp(name, symbolName, BehaviorType::orderModify, orderType);
    // Must be set before fillItems, which loops over these types and would fill nothing without
    // them.
    m_orderTypes = OrderOperatePanelTabs::orderTypes(order, BookCells::positionExecutionMode(session));
    fillItems();
}

std::shared_ptr<PlaceOrdersObserver>
OrderOperateDataManager::addObserverInstance(const QString &symbol, std::optional<BehaviorType>,
                                             std::optional<OrderType> orderType)
{
    // The behaviour argument is ignored, since this manager is only for modifying orders.
    return std::make_shared<OrdersOperateModel>(quotes(), nullptr, configs(), symbol,
                                                BehaviorType::orderModify, orderType);
}

QString OrderOperateDataManager::symbolNameOf(const Order &order)
{
    return BookCells::symbolName(order.symbol, order.sym);
}

PlaceOrderButtonDisableType OrderOperateDataManager::buttonState(const Order &order)
{
    // CloseFormStart uses the opposite mapping: a buy gives left here and right there.
    return order.side == OrderSide::buy ? PlaceOrderButtonDisableType::left
                                        : PlaceOrderButtonDisableType::right;
}

PlaceOrdersItems OrderOperateDataManager::currentItems() const
{
    return dataManager() ? dataManager()->placeOrdersDataModel().currentItems() : PlaceOrdersItems();
}

void OrderOperateDataManager::fillItems()
{
    if (!dataManager()) {
        return;
    }
    const PlaceOrdersDataModel &table = dataManager()->placeOrdersDataModel();
    const Order &o = m_order;
    const SymbolPtr &symbol = o.symbol;
    // Starting price for a price item that the order's own type does not supply: bid 1.1000 and
    // ask 1.1002 give 1.1001, and no symbol record gives 0.
    const double mid = symbol ? (symbol->bid + symbol->ask) / 2 : 0;
    const SymbolModelPtr market = symbolModelIn(requests().symbols(), symbolNameOf(o));
    // The items are looked up per order type, so all offered types are filled now and a change of
    // type finds its values ready.
    for (OrderType type : std::as_const(m_orderTypes)) {
        for (const PlaceOrdersItemPtr &item :
             table.getItemsByBehaviorAndOrderType(BehaviorType::orderModify, type)) {
            switch (item->itemType) {
            case PlaceOrdersItemType::orderSide:
                item->side = o.side;
                item->tradingType = tradingTypeOf(o.side);
                item->enable = false;
                break;
            case PlaceOrdersItemType::quantity:
                // The order holds units and the form shows lots: 50000 units at a lot size of
                // 100000 give 0.5.
                item->number = amountOf(o.ordQty / lotSizeOf(symbol));
                item->enable = BookCells::nativeServer(configs());
                break;
            case PlaceOrdersItemType::stopPrice:
                // The stop price is taken from a stop order only; a limit order changed to a stop
                // starts at the middle price.
                item->number = priceOf(symbol, o.ordType == OrderType::stop ? o.stopPx : mid);
                break;
            case PlaceOrdersItemType::limitPrice:
                item->number = priceOf(symbol, o.ordType == OrderType::limit ? o.px : mid);
                break;
            case PlaceOrdersItemType::sl:
                item->number = priceOf(symbol, o.sl);
                break;
            case PlaceOrdersItemType::tp:
                item->number = priceOf(symbol, o.tp);
                break;
            case PlaceOrdersItemType::slippage:
                item->number = amountOf(o.slpg);
                break;
            case PlaceOrdersItemType::tif:
                item->tif = o.tif;
                break;
            case PlaceOrdersItemType::partialFills:
                // Any other instruction becomes AllOrNone, so the item holds one of two values.
                item->execInst =
                    o.execInst == ExecInst::PartialFill ? ExecInst::PartialFill : ExecInst::AllOrNone;
                break;
            case PlaceOrdersItemType::upperBound:
            case PlaceOrdersItemType::lowerBound: {
                const bool upper = item->itemType == PlaceOrdersItemType::upperBound;
                // A threshold order brings its own bounds. For other types they start one step
                // outside the current quote, and without a market record the items keep what they
                // held.
                if (o.ordType == OrderType::threshold) {
                    // For a buy the upper bound takes px and the lower px2; for a sell it is the
                    // other way round. A sell's upper bound compares true with false, so it takes
                    // px2.
                    const bool first = upper == (o.side == OrderSide::buy);
                    item->number = priceOf(symbol, first ? o.px : o.px2);
                } else if (market) {
                    // One pip per price step of the trader's increment setting.
                    const int digits = market->digits();
                    // A setting of 5 with four pip decimals is a step of 0.0005, so an ask of
                    // 1.1002 starts the upper bound at 1.1007 and a bid of 1.1000 the lower at
                    // 1.0995. The limit of 0 keeps a negative decimal count out of fromUnits.
                    const Decimal step = Decimal::fromUnits(accountSettings().priceIncrementOrDefault(),
                                                            std::max(market->pipDecimals(), 0));
                    const Decimal quote = Decimal::fromDouble(upper ? market->ask() : market->bid(), digits)
                                              .value_or(Decimal());
                    item->number = (upper ? quote + step : quote - step).atDecimals(digits);
                }
                break;
            }
            default:
                break;
            }
        }
    }
}

bool OrderOperateDataManager::modifyAction(std::function<void()> callback) const
{
    if (!dataManager()) {
        return false;
    }
    // The order type passed on comes from the table, not from m_order, so the modified order can
    // have another type than the current one.
    const PlaceOrdersDataModel &table = dataManager()->placeOrdersDataModel();
    return ModifyOrder::modifyOrder(requests(), configs(), accountSettings(), session(), m_order,
                                    std::move(callback), table.orderType, table.currentItems());
}

void OrderOperateDataManager::clear()
{
    // With no types left, a later fillItems changes no item.
    m_orderTypes.clear();
    if (dataManager()) {
        dataManager()->clear();
    }
    PlaceOrdersViewModel::clear();
}

// ---- TicketOperateDataManager ----------------------------------------------------------------

TicketOperateDataManager::TicketOperateDataManager(OrderRequestSlot &requests, QuoteHub &quotes,
                                                   const AppConfigs &configs,
                                                   const SettingsDataManager &settings, Session &session,
                                                   QWidget *context, const Ticket &ticket,
                                                   const QString &name, const QString &symbolName,
                                                   BehaviorType behavior, QObject *parent)
    : PlaceOrdersViewModel(requests, quotes, configs, settings, session, nullptr, parent)
    , m_context(context)
    , m_ticket(ticket)
{
    // A ticket form has no order type; closing and modifying are told apart by the behaviour
    // alone.
    setUp(name, symbolName, behavior, std::nullopt);
    fillItems();
}

std::shared_ptr<PlaceOrdersObserver>
TicketOperateDataManager::addObserverInstance(const QString &symbol, std::optional<BehaviorType> behavior,
                                              std::optional<OrderType>)
{
    return std::make_shared<OrdersOperateModel>(quotes(), nullptr, configs(), symbol, behavior, std::nullopt);
}

QString TicketOperateDataManager::symbolNameOf(const Ticket &ticket)
{
    return BookCells::symbolName(ticket.symbol, ticket.sym);
}

PlaceOrdersItems TicketOperateDataManager::currentItems() const
{
    return dataManager() ? dataManager()->placeOrdersDataModel().currentItems() : PlaceOrdersItems();
}

void TicketOperateDataManager::fillItems()
{
    if (!dataManager()) {
        return;
    }
    const Ticket &t = m_ticket;
    const SymbolPtr &symbol = t.symbol;
    const bool close = dataManager()->placeOrdersDataModel().behaviorType == BehaviorType::ticketClose;
    // A close is always in lots, while a modify follows the trader's setting. A ticket of 50000
    // units at a lot size of 100000 shows 0.5 in lots or 50000 in units.
    const bool byLots = close || accountSettings().isTradeByLots();
    for (const PlaceOrdersItemPtr &item : currentItems()) {
        switch (item->itemType) {
        case PlaceOrdersItemType::orderSide:
            item->side = t.side;
            item->tradingType = tradingTypeOf(t.side);
            item->enable = false;
            break;
        case PlaceOrdersItemType::quantity:
            // Units with up to 6 decimals.
            item->number =
                byLots ? amountOf(t.opQty / lotSizeOf(symbol)) : amountOf(DoubleFit::precision(t.opQty, 6));
            // Only a close lets the quantity be edited; a modify just shows it.
            item->enable = close;
            break;
        case PlaceOrdersItemType::openPrice:
            item->number = priceOf(symbol, t.opPx);
            break;
        case PlaceOrdersItemType::sl:
            // The summary's price goes before the ticket's own, as in
            // TicketPanelHeightModel::fromTicket. The two must agree, or the panel's height would
            // count a line for a price that the form does not hold.
            item->number = priceOf(symbol, t.ticketSummary ? t.ticketSummary->SL : t.sl);
            break;
        case PlaceOrdersItemType::tp:
            item->number = priceOf(symbol, t.ticketSummary ? t.ticketSummary->TP : t.tp);
            break;
        default:
            break;
        }
    }
}

bool TicketOperateDataManager::ticketModifyAction(std::function<void()> callback) const
{
    return ModifyTicket::modifyTicket(requests(), session(), m_ticket, std::move(callback), currentItems());
}

void TicketOperateDataManager::clear()
{
    if (dataManager()) {
        dataManager()->clear();
    }
    PlaceOrdersViewModel::clear();
}

// ---- form helpers ----------------------------------------------------------------------------

QHash<PlaceOrdersItemType, PlaceOrdersItemPtr> getItemModelMap(const PlaceOrdersItems &items,
                                                               const QList<PlaceOrdersItemType> &wanted)
{
    QHash<PlaceOrdersItemType, PlaceOrdersItemPtr> map;
    for (const PlaceOrdersItemPtr &item : items) {
        if (item && wanted.contains(item->itemType)) {
            // Of two items of one kind the later one wins. A kind missing from the form gets no
            // entry, so value() gives a null pointer for it.
            map.insert(item->itemType, item);
        }
    }
    return map;
}

QList<PlaceOrdersItemType> orderModifyFormKinds(OrderType formType)
{
    using K = PlaceOrdersItemType;
    // Limit and stop forms have a price of their own but no slippage, a threshold form has
    // slippage and both bounds, and the remaining types have slippage alone.
    switch (formType) {
    case OrderType::limit:
        return {K::quantity, K::sl, K::tp, K::tif, K::partialFills, K::limitPrice};
    case OrderType::stop:
        return {K::quantity, K::sl, K::tp, K::tif, K::partialFills, K::stopPrice};
    case OrderType::threshold:
        return {K::quantity,   K::slippage,   K::sl,  K::tp,
                K::upperBound, K::lowerBound, K::tif, K::partialFills};
    default:
        return {K::quantity, K::slippage, K::sl, K::tp, K::tif, K::partialFills};
    }
}

QList<PlaceOrdersItemType> ticketModifyFormKinds()
{
    using K = PlaceOrdersItemType;
    return {K::quantity, K::sl, K::tp, K::openPrice};
}

CloseFormStart CloseFormStart::forTicket(const Ticket &ticket)
{
    // The amount is in lots whatever the trader's setting, like the close case in
    // TicketOperateDataManager::fillItems, so both start from the same number.
    return {ticket.side == OrderSide::buy ? PlaceOrderButtonDisableType::right
                                          : PlaceOrderButtonDisableType::left,
            amountOf(ticket.opQty / lotSizeOf(ticket.symbol))};
}

CloseFormStart CloseFormStart::forPosition(const Position &position)
{
    // The size is taken without its sign, so -20000 at a lot size of 100000 gives 0.2 lots; the
    // direction comes from the side field alone.
    return {position.side == OrderSide::buy ? PlaceOrderButtonDisableType::right
                                            : PlaceOrderButtonDisableType::left,
            amountOf(std::abs(position.qty) / lotSizeOf(position.symbol))};
}
