#pragma once

#include "business/place_orders/place_orders_item_model.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"

#include <functional>
#include <optional>

class AppConfigs;
class OrderRequestSlot;
class Session;
class SettingsDataManager;
class SymbolMap;
class TradeNoticePresenter;

// The checks and the request of modifying a working order: from the modify
// panels (their items) and from the chart's order-line drag (an order whose
// price has been moved already, no items). Messages go to the trader as the
// order command's do: amount limits as toasts, everything else in the
// message box. The request goes through the order-request slot handed in,
// whose symbol map the order's symbol is looked up in; the checks read the
// server version of `configs` and the lots switch of the account's
// preferences `settings`.
class ModifyOrder
{
public:
    // Checks, then sends. True when the request went to the send point;
    // false when a check refused it (the trader has been told) or the
    // symbol is unknown. The callback runs once the answer was dealt with.
    static bool modifyOrder(OrderRequestSlot &requests, const AppConfigs &configs,
                            const SettingsDataManager &settings, const Session &session, const Order &order,
                            std::function<void()> callback = {},
                            std::optional<OrderType> orderType = std::nullopt,
                            const std::optional<PlaceOrdersItems> &items = std::nullopt);
    // The checks alone: the changed copy of the order, or none after the
    // refusal has been shown through `notices` (none: only logged). The
    // order's symbol is looked up in `symbols` (none: no symbol is known).
    static std::optional<Order>
    checkedModification(TradeNoticePresenter *notices, const SymbolMap *symbols, const AppConfigs &configs,
                        const SettingsDataManager &settings, const Session &session, const Order &order,
                        std::optional<OrderType> orderType, const PlaceOrdersItems &items);
    // Sends the changed order in one request cycle, then runs the callback.
    static void commitModifyOrder(OrderRequestSlot &requests, Order order,
                                  std::function<void()> callback = {});
};

// The checks and the request of a ticket's new stop loss and take profit:
// from the ticket panel (items) and from the chart's line drags (values). The
// ticket's symbol is looked up in the symbol map of the slot handed in.
class ModifyTicket
{
public:
    // Checks, then sends. False when a check refused it (the chart then puts
    // the lines back) or the symbol is unknown; true when sent.
    static bool modifyTicket(OrderRequestSlot &requests, const Session &session, const Ticket &ticket,
                             std::function<void()> callback = {},
                             const std::optional<PlaceOrdersItems> &items = std::nullopt,
                             std::optional<double> sL = std::nullopt,
                             std::optional<double> tP = std::nullopt);
};
