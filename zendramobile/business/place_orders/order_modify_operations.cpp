/*
 * Turns edited panel fields into a changed order or ticket and sends it through the request slot.
 * Orders edited in a panel pass through a merge-and-check step that returns either a complete
 * changed order or nothing, with the trader already told why. Sending is asynchronous: a true
 * result means that the request was handed to the slot, while the callback runs later and only if
 * the account facade was there to take it. Tickets follow the same path with just a stop loss and
 * a take profit to change.
 */
#include "business/place_orders/order_modify_operations.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/order_entry_checks.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_utils.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_ams/zendra_ams.h"

#include <cmath>
#include <memory>

using namespace OrderEntryChecks;

namespace {

// The record's own name wins; the plain string serves when there is no record or its name is
// empty.
QString symbolNameOf(const SymbolPtr &record, const QString &sym)
{
    return record && !record->sym.isEmpty() ? record->sym : sym;
}

} // namespace

// Starts from the order's present values, lets the items override them, checks the result and
// writes it into a clone. The checks stop at the first refusal, so the trader sees one notice per
// attempt. Their order matters: amount first, then prices, since the latter depend on the order
// type.
std::optional<Order> ModifyOrder::checkedModification(TradeNoticePresenter *notices, const SymbolMap *symbols,
                                                      const AppConfigs &configs,
                                                      const SettingsDataManager &settings,
                                                      const Session &session, const Order &order,
                                                      std::optional<OrderType> orderType,
                                                      const PlaceOrdersItems &items)
{
    const SymbolModelPtr model = symbolModelIn(symbols, symbolNameOf(order.symbol, order.sym));
    if (!model) {
        toast(notices, kSymbolIsNull);
        return std::nullopt;
    }
    // This can still be null when neither the order nor the model has a record; the amount limits
    // are then skipped, as they come from the record.
    const SymbolPtr record = order.symbol ? order.symbol : model->symbol();
    const double lotSize =
        OrderCommonFunction::handlingLotSize(record ? std::optional<double>(record->lotSize) : std::nullopt);
    const int qtyDecimals = SymbolUtils::calSizeMaxDecimalBySymbol(record, settings, session);

    OrderSide side = order.side;
    double quantity = order.ordQty;
    double lots = order.ordQty / lotSize;
    double limitPrice = order.px;
    double stopPrice = order.stopPx;
    double sl = order.sl;
    double tp = order.tp;
    double upperBound = order.px;
    double lowerBound = order.px2;
    // A slippage that cannot be converted counts as zero, which means none.
    Decimal slippage = Decimal::fromDouble(order.slpg).value_or(Decimal());
    TimeInForce tif = order.tif;
    ExecInst execInst = order.execInst;

    // Fields without an item keep the order's value, and if a type occurs twice the last item
    // wins.
    for (const PlaceOrdersItemPtr &item : items) {
        if (!item) {
            continue;
        }
        const double number = item->doubleValue();
        switch (item->itemType) {
        case PlaceOrdersItemType::orderSide:
            side = item->side;
            break;
        case PlaceOrdersItemType::tif:
            tif = item->tif;
            break;
        case PlaceOrdersItemType::partialFills:
            execInst = item->execInst;
            break;
        case PlaceOrdersItemType::quantity:
            // The item holds lots even when the account trades by quantity: 0.5 with a lot size of
            // 100,000 becomes 50,000 units. Both figures are kept because the limit check below
            // needs whichever one matches the account's mode.
            lots = number;
            quantity = DoubleFit::precision(lots * lotSize, qtyDecimals);
            break;
        case PlaceOrdersItemType::limitPrice:
            limitPrice = number;
            break;
        case PlaceOrdersItemType::stopPrice:
            stopPrice = number;
            break;
        case PlaceOrdersItemType::sl:
            sl = number;
            break;
        case PlaceOrdersItemType::tp:
            tp = number;
            break;
        case PlaceOrdersItemType::slippage:
            // Taken as a Decimal rather than through the double above, so that the pip arithmetic
            // stays exact.
            slippage = item->number.value_or(Decimal());
            break;
        case PlaceOrdersItemType::upperBound:
            upperBound = number;
            break;
        case PlaceOrdersItemType::lowerBound:
            lowerBound = number;
            break;
        case PlaceOrdersItemType::openPrice:
            break;
        }
    }

    const bool byLots = settings.isTradeByLots();
    // Tested after rounding, so an entered amount too small for the symbol's quantity decimals is
    // refused here as well.
    if (quantity == 0) {
        messageBox(notices, prompt(byLots ? QStringLiteral("lot_size") : QStringLiteral("trading_quantity")));
        return std::nullopt;
    }
    if (record) {
        const std::unique_ptr<LotsQtyEditorDataModel> editor =
            LotsQtyEditorDataModel::fromSym(*record, settings, session);
        // The input must be in the editor's own mode, lots or plain units. The suffix is cleared
        // before updateInput() chooses one; otherwise a leftover "K" would scale the amount. In
        // quantity mode 50,000 then becomes 50 with "K".
        editor->input = byLots ? lots : quantity;
        editor->unit.clear();
        editor->updateInput();
        std::optional<QString> tip = editor->lessThanMinInputTip();
        if (!tip) {
            tip = editor->moreThanMaxInputTip();
        }
        if (!tip) {
            tip = editor->inputNotMultipleOfTip();
        }
        if (tip) {
            toast(notices, *tip);
            return std::nullopt;
        }
    }

    // The side a position would close at: a buy is measured against the bid, a sell against the
    // ask. This is the opposite of quoteOf(), which gives the opening side.
    const double reference = side == OrderSide::buy ? model->bid() : model->ask();
    // Pending orders pass their own price here instead of the current quote, because their stop
    // loss and take profit are judged from where they would open.
    const auto checkSlTp = [&](double p) {
        if (!slTpOnTheRightSide(side, sl, tp, p)) {
            messageBox(notices, Message::text(QStringLiteral("invalid_sl_or_tp")));
            return false;
        }
        return true;
    };
    if (orderType) {
        switch (*orderType) {
        case OrderType::market:
            if (!checkSlTp(reference)) {
                return std::nullopt;
            }
            break;
        case OrderType::limit:
            if (limitPrice == 0) {
                messageBox(notices, prompt(QStringLiteral("limit_price")));
                return std::nullopt;
            }
            if (!checkSlTp(limitPrice)) {
                return std::nullopt;
            }
            break;
        case OrderType::stop:
            if (stopPrice == 0) {
                messageBox(notices, prompt(QStringLiteral("stop_price")));
                return std::nullopt;
            }
            if (!checkSlTp(stopPrice)) {
                return std::nullopt;
            }
            break;
        case OrderType::threshold:
            if (upperBound == 0) {
                messageBox(notices, prompt(QStringLiteral("upper_bound")));
                return std::nullopt;
            }
            if (lowerBound == 0) {
                messageBox(notices, prompt(QStringLiteral("lower_bound")));
                return std::nullopt;
            }
            // Equal bounds are refused too: 1.1000 and 1.1000 leave no range.
            if (!(lowerBound < upperBound)) {
                messageBox(notices, Message::text(QStringLiteral("invalid_upper_or_lower_bound")));
                return std::nullopt;
            }
            break;
        case OrderType::na:
            break;
        }
    }

    OrderType type = orderType.value_or(OrderType::market);
    // A positive slippage replaces both the type and any limit price typed. A sell at bid 1.10000
    // with 2 pips on a 5-digit symbol goes out as a limit at 1.09980.
    if (slippage > Decimal()) {
        limitPrice = limitPriceBySlippage(*model, slippage, side).toDouble();
        type = OrderType::limit;
    }
    // Work on a clone, so that fields not assigned below carry over and the caller's order stays
    // as it was.
    Order changed = order.getClone();
    changed.ordType = type;
    changed.side = side;
    changed.ordQty = quantity;
    switch (type) {
    // Clears prices left from a former pending order, which a market order must not carry.
    case OrderType::market:
        changed.stopPx = 0;
        changed.px = 0;
        break;
    case OrderType::threshold:
        changed.stopPx = 0;
        // The side decides which bound goes first. With bounds 1.10 and 1.20, a buy sends px 1.20
        // and px2 1.10, a sell the reverse.
        changed.px = side == OrderSide::buy ? upperBound : lowerBound;
        changed.px2 = side == OrderSide::buy ? lowerBound : upperBound;
        break;
    case OrderType::limit:
    case OrderType::stop:
        if (configs.serverVersion >= 1) {
            // MT servers read the one price of a pending order from "px".
            changed.px = type == OrderType::limit ? limitPrice : stopPrice;
        } else {
            // Here each price has its own field, so both are written whichever of the two types it
            // is.
            changed.stopPx = stopPrice;
            changed.px = limitPrice;
        }
        break;
    case OrderType::na:
        break;
    }
    changed.sl = sl;
    changed.tp = tp;
    changed.execInst = execInst;
    changed.tif = tif;
    return changed;
}

// Returns false only after a notice was requested, and the callback is then dropped. Without
// items, only the symbol is checked and the order goes out as given; with items, it must first
// pass checkedModification().
bool ModifyOrder::modifyOrder(OrderRequestSlot &requests, const AppConfigs &configs,
                              const SettingsDataManager &settings, const Session &session, const Order &order,
                              std::function<void()> callback, std::optional<OrderType> orderType,
                              const std::optional<PlaceOrdersItems> &items)
{
    TradeNoticePresenter *notices = requests.notices().get();
    if (!items) {
        // The chart's drag: the order comes changed already.
        if (!symbolModelIn(requests.symbols(), symbolNameOf(order.symbol, order.sym))) {
            toast(notices, kSymbolIsNull);
            return false;
        }
        commitModifyOrder(requests, order, std::move(callback));
        return true;
    }
    std::optional<Order> changed = checkedModification(notices, requests.symbols(), configs, settings,
                                                       session, order, orderType, *items);
    if (!changed) {
        return false;
    }
    commitModifyOrder(requests, std::move(*changed), std::move(callback));
    return true;
}

void ModifyOrder::commitModifyOrder(OrderRequestSlot &requests, Order order, std::function<void()> callback)
{
    // Shared between the task and the completion handler, which both run on after this function
    // has returned.
    auto sent = std::make_shared<bool>(false);
    BusinessManager *business = requests.business();
    // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so the
    // slot has to hold this callable until the task has finished.
    QCoro::connect(requests.send([order, sent, business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
        ZendraAMS *ams = business ? business->ams() : nullptr;
        if (!ams) {
            co_return std::nullopt;
        }
        *sent = true;
        // The flag is set before the wait, so the callback also runs when the reply is a refusal
        // or empty.
        co_return co_await ams->modifyOrder(order);
    }),
                   &requests, [callback = std::move(callback), sent](const auto &) {
                       // Nothing went out: the panel stays open with what was typed.
                       if (*sent && callback) {
                           callback();
                       }
                   });
}

// The arguments give the starting values and the items override them. A level given by neither is
// sent as 0, so a caller that changes only the stop loss must also pass the take profit it wants
// to keep.
bool ModifyTicket::modifyTicket(OrderRequestSlot &requests, const Session &session, const Ticket &ticket,
                                std::function<void()> callback, const std::optional<PlaceOrdersItems> &items,
                                std::optional<double> sL, std::optional<double> tP)
{
    TradeNoticePresenter *notices = requests.notices().get();
    const SymbolModelPtr model = symbolModelIn(requests.symbols(), symbolNameOf(ticket.symbol, ticket.sym));
    if (!model) {
        toast(notices, kSymbolIsNull);
        return false;
    }
    OrderSide side = ticket.side;
    double sl = sL.value_or(0);
    double tp = tP.value_or(0);
    for (const PlaceOrdersItemPtr &item : items.value_or(PlaceOrdersItems())) {
        if (!item) {
            continue;
        }
        switch (item->itemType) {
        case PlaceOrdersItemType::orderSide:
            side = item->side;
            break;
        case PlaceOrdersItemType::sl:
            sl = item->doubleValue();
            break;
        case PlaceOrdersItemType::tp:
            tp = item->doubleValue();
            break;
        default:
            break;
        }
    }
    const double reference = side == OrderSide::buy ? model->bid() : model->ask();
    if (!slTpOnTheRightSide(side, sl, tp, reference)) {
        messageBox(notices, Message::text(QStringLiteral("invalid_sl_or_tp")));
        return false;
    }
    if (sl == 0 && tp == 0) {
        // The summary's levels take precedence over the ticket's own when there is a summary.
        const double currentSl = ticket.ticketSummary ? ticket.ticketSummary->SL : ticket.sl;
        const double currentTp = ticket.ticketSummary ? ticket.ticketSummary->TP : ticket.tp;
        // Clearing both is allowed only where there is something to clear.
        if (currentSl == 0 && currentTp == 0) {
            messageBox(notices, prompt(QStringLiteral("sl_or_tp")));
            return false;
        }
    }
    // Copied out so that the task does not refer to the session or the ticket after this function
    // returns.
    const QString account = session.userInfo().account;
    const QString tktId = ticket.tktId;
    auto sent = std::make_shared<bool>(false);
    BusinessManager *business = requests.business();
    QCoro::connect(requests.send([account, tktId, sl, tp, sent,
                                  business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
        ZendraAMS *ams = business ? business->ams() : nullptr;
        if (!ams) {
            co_return std::nullopt;
        }
        *sent = true;
        co_return co_await ams->modifyTicket(account, tktId, StopLoss(sl), TakeProfit(tp));
    }),
                   &requests, [callback = std::move(callback), sent](const auto &) {
                       // The reply itself is not looked at; the callback tells only that the
                       // request went out.
                       if (*sent && callback) {
                           callback();
                       }
                   });
    return true;
}
