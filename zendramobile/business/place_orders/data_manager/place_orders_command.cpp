/*
 * Turns the fields of an order panel, or arguments a caller filled in, into an order sent through
 * ZendraAMS. argsFromDataModel reads the panel, validate checks the arguments against the symbol's
 * limits and prices and yields a PlaceOrderRequest, and placeOrderBy either sends that request at
 * once or puts a confirmation in front of it. Both ways end in execute, which hands the send to
 * the shared OrderRequestSlot. A refusal stops the path with an empty optional, and the trader is
 * told by toast or message box except in view-only mode.
 */
#include "business/place_orders/data_manager/place_orders_command.h"

#include "app/global.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/data/lots_qty_editor_data_model.h"
#include "business/place_orders/data_manager/order_entry_checks.h"
#include "business/trade/data/symbol_map.h"
#include "business/trade/data/symbol_utils.h"
#include "common/languages/input_tip_utils.h"
#include "common/languages/language_utils.h"
#include "common/languages/message_utils.h"
#include "common/mds/business_manager.h"
#include "common/storage/session.h"
#include "common/utils/desktop/movable_alert.h"
#include "common/utils/desktop/page_navigator.h"
#include "common/utils/double_fit.h"
#include "common/utils/log_utils.h"
#include "common/utils/number_format.h"
#include "common/utils/string_utils.h"
#include "zendra_ams/zendra_ams.h"

using namespace OrderEntryChecks;

// Reads the panel in the order of its field list and stops at the first field that fails, so the
// trader gets one message at a time. The given side is only a start value: a panel with an
// orderSide field replaces it.
std::optional<PlaceOrderArgs> PlaceOrdersCommand::argsFromDataModel(const PlaceOrdersDataModel &dataModel,
                                                                    const QString &symbol, OrderSide side)
{
    const SymbolModelPtr model = symbolMap().value(symbol);
    if (!model) {
        toast(kSymbolIsNull);
        return std::nullopt;
    }
    PlaceOrderArgs args;
    args.symbol = symbol;
    args.side = side;
    const double lotSize = OrderCommonFunction::handlingLotSize(
        model->symbol() ? std::optional<double>(model->symbol()->lotSize) : std::nullopt);
    const int qtyDecimals = SymbolUtils::calSizeMaxDecimalBySymbol(model->symbol());
    std::optional<double> slippage;
    for (const PlaceOrdersItemPtr &item :
         dataModel.getItemsByBehaviorAndOrderType(dataModel.behaviorType, dataModel.orderType)) {
        // A number field holding something that is no number is asked for
        // again rather than read as "none": a stop loss typed wrongly must
        // not go out as no stop loss.
        switch (item->itemType) {
        // These kinds hold codes or a value that is not read back, so the number test does not
        // apply to them.
        case PlaceOrdersItemType::orderSide:
        case PlaceOrdersItemType::openPrice:
        case PlaceOrdersItemType::tif:
        case PlaceOrdersItemType::partialFills:
            break;
        default:
            if (!numberOf(*item)) {
                messageBox(promptFor(item->itemType));
                return std::nullopt;
            }
            break;
        }
        switch (item->itemType) {
        case PlaceOrdersItemType::orderSide:
            args.side = PlaceOrdersItemModel::orderSideOf(item->text);
            break;
        case PlaceOrdersItemType::quantity:
            // Lots are the entered figure and the quantity follows from them: with a lot size of
            // 100000, "0.1" gives lots 0.1 and qty 10000. The product is fitted to the symbol's
            // decimals so that multiplication noise does not reach the order.
            args.lots = round14(item->doubleValue());
            args.qty = DoubleFit::precision(args.lots * lotSize, qtyDecimals);
            if (item->enable) {
                args.minQtyCallback = item->callback;
            }
            break;
        case PlaceOrdersItemType::openPrice:
            break;
        case PlaceOrdersItemType::stopPrice:
            args.stopPrice = item->doubleValue();
            break;
        case PlaceOrdersItemType::limitPrice:
            args.limitPrice = item->doubleValue();
            break;
        case PlaceOrdersItemType::sl:
            args.sl = item->doubleValue();
            break;
        case PlaceOrdersItemType::tp:
            args.tp = item->doubleValue();
            break;
        case PlaceOrdersItemType::slippage:
            // Kept apart until the loop is over, because the limit price below depends on the
            // final side and the orderSide field may come later in the list.
            slippage = item->slippageValue();
            break;
        case PlaceOrdersItemType::tif:
            args.tif = PlaceOrdersItemModel::timeInForceOf(item->text);
            break;
        case PlaceOrdersItemType::partialFills:
            args.execInst = PlaceOrdersItemModel::execInstOf(item->text);
            break;
        case PlaceOrdersItemType::upperBound:
            args.upperBound = item->doubleValue();
            break;
        case PlaceOrdersItemType::lowerBound:
            args.lowerBound = item->doubleValue();
            break;
        }
    }
    args.orderType = dataModel.orderType.value_or(OrderType::market);
    // A slippage turns the order into a limit order at the quote moved by it.
    if (slippage && *slippage >= 0) {
        // A typed 0 takes this branch as well, while an empty field reads as -1 and leaves the
        // order type alone. The price computed here replaces any limit price read from the panel.
        args.orderType = OrderType::limit;
        args.limitPrice = model->getBodLimitPriceBySlippage(*slippage, args.side);
    }
    args.slippage = slippage.value_or(0);
    return args;
}

void PlaceOrdersCommand::placeOrderByDataModel(const PlaceOrdersDataModel &dataModel, const QString &symbol,
                                               OrderSide side)
{
    std::optional<PlaceOrderArgs> args = argsFromDataModel(dataModel, symbol, side);
    if (!args) {
        return;
    }
    // The setting decides only for orders from a panel; other callers of placeOrderBy choose
    // through needDiaLog themselves.
    args->needDiaLog = SettingsDataManager::instance().isOrderConfirm();
    placeOrderBy(std::move(*args));
}

// The order of the checks matters: the symbol is needed for the editor, the amount in use must be
// completed before the limits are tested, and an order's own price must be known to be non-zero
// before stop loss and take profit are measured against it. Args come by value because missing
// amounts are filled in here.
std::optional<PlaceOrderRequest> PlaceOrdersCommand::validate(PlaceOrderArgs args) const
{
    if (Global::globalPermissionIfViewOnly()) {
        return std::nullopt;
    }
    const SymbolModelPtr model = symbolMap().value(args.symbol);
    if (!model || !model->symbol()) {
        toast(kSymbolIsNull);
        return std::nullopt;
    }
    const SymbolPtr &symbol = model->symbol();
    const bool byLots = SettingsDataManager::instance().isTradeByLots();
    const std::unique_ptr<LotsQtyEditorDataModel> editor = LotsQtyEditorDataModel::fromSym(*symbol);
    const double lotSize = OrderCommonFunction::handlingLotSize(symbol->lotSize);
    const int qtyDecimals = SymbolUtils::calSizeMaxDecimalBySymbol(symbol);
    // Only the unit in use is completed from the other one, and only when it is 0: by lots, qty
    // 50000 with a lot size of 100000 gives 0.5 lots. The other unit stays as the caller gave it.
    if (byLots) {
        if (args.lots == 0) {
            args.lots = DoubleFit::precision(args.qty / lotSize, qtyDecimals);
        }
        editor->input = args.lots;
    } else {
        if (args.qty == 0) {
            args.qty = DoubleFit::precision(lotSize * args.lots, qtyDecimals);
        }
        editor->input = args.qty;
    }
    editor->unit.clear();
    editor->updateInput();

    if (const std::optional<QString> tip = editor->lessThanMinInputTip()) {
        toast(*tip);
        if (args.minQtyCallback) {
            // The minimum is passed in the unit the editor works in, lots or quantity, so the
            // receiver must read it in that unit.
            args.minQtyCallback(editor->isLots ? editor->minLots : editor->minQty);
        }
        return std::nullopt;
    }
    if (std::optional<QString> tip = editor->moreThanMaxInputTip();
        tip || (tip = editor->inputNotMultipleOfTip())) {
        toast(*tip);
        return std::nullopt;
    }
    // Quantity is what the order carries in both modes, so trading by lots needs it filled in too;
    // giving lots alone ends here.
    if (args.qty == 0) {
        messageBox(prompt(byLots ? QStringLiteral("lot_size") : QStringLiteral("trading_quantity")));
        return std::nullopt;
    }

    // Market and threshold orders are measured against the current quote, limit and stop orders
    // against their own price. For na it stays empty, and stop loss and take profit are not
    // tested.
    std::optional<double> reference;
    const double quote = args.side == OrderSide::buy ? model->bid() : model->ask();
    switch (args.orderType) {
    case OrderType::market:
        reference = quote;
        break;
    case OrderType::limit:
        if (args.limitPrice == 0) {
            messageBox(prompt(QStringLiteral("limit_price")));
            return std::nullopt;
        }
        reference = args.limitPrice;
        break;
    case OrderType::stop:
        if (args.stopPrice == 0) {
            messageBox(prompt(QStringLiteral("stop_price")));
            return std::nullopt;
        }
        reference = args.stopPrice;
        break;
    case OrderType::threshold:
        if (args.upperBound == 0) {
            messageBox(prompt(QStringLiteral("upper_bound")));
            return std::nullopt;
        }
        if (args.lowerBound == 0) {
            messageBox(prompt(QStringLiteral("lower_bound")));
            return std::nullopt;
        }
        // Written as a negation so that equal bounds, such as 1.1000 and 1.1000, are refused as
        // well as swapped ones, and a NaN too.
        if (!(args.upperBound > args.lowerBound)) {
            messageBox(Message::text(QStringLiteral("invalid_upper_or_lower_bound")));
            return std::nullopt;
        }
        reference = quote;
        break;
    case OrderType::na:
        break;
    }
    if (reference && !slTpOnTheRightSide(args.side, args.sl, args.tp, *reference)) {
        messageBox(Message::text(QStringLiteral("invalid_sl_or_tp")));
        return std::nullopt;
    }

    PlaceOrderRequest request;
    request.orderType = args.orderType;
    request.side = args.side;
    request.symbol = symbol;
    request.tif = args.tif;
    request.execInst = args.execInst;
    request.qty = args.qty;
    request.lots = args.lots;
    request.byLots = byLots;
    request.slippage = args.slippage;
    request.limitPrice = args.limitPrice;
    request.stopPrice = args.stopPrice;
    request.sl = args.sl;
    request.tp = args.tp;
    request.upperBound = args.upperBound;
    request.lowerBound = args.lowerBound;
    return request;
}

void PlaceOrdersCommand::placeOrderBy(PlaceOrderArgs args)
{
    // Read before args is moved into validate; afterwards its content cannot be relied on.
    const bool needDialog = args.needDiaLog;
    const std::optional<PlaceOrderRequest> request = validate(std::move(args));
    if (!request) {
        return;
    }
    if (!needDialog) {
        execute(*request);
        return;
    }
    // The values checked now go out on OK, whatever the quote does meanwhile.
    MovableAlert alert;
    alert.message = confirmationText(*request);
    // The request is local to this call, so the closure takes its own copy for the later click.
    alert.okCallBack = [captured = *request] {
        execute(captured);
    };
    MovableAlertPresenter::show(Global::navigatorKey(), alert);
}

QString PlaceOrdersCommand::confirmationText(const PlaceOrderRequest &request)
{
    const QString type = Message::text(request.side == OrderSide::buy ? QStringLiteral("buy_first_upper")
                                                                      : QStringLiteral("sell_first_upper"));
    QString amount = StringUtils::getThousandthStyle(request.qty);
    // Lots 2 with qty 200000 show both figures, lots first. The plural starts above 1, so 0.5 and
    // 1 both take the singular word.
    if (request.byLots) {
        amount = StringUtils::getThousandthStyle(request.lots) + QLatin1Char(' ') +
                 Message::text(request.lots > 1 ? QStringLiteral("lots") : QStringLiteral("lot")) +
                 QLatin1Char(' ') + amount;
    }
    const QString symbol = request.symbol ? request.symbol->sym : QString();
    if (request.orderType == OrderType::market) {
        return LanguageUtils::formatString(Message::text(QStringLiteral("place_order_at_market_tip")),
                                           {{QStringLiteral("type"), type},
                                            {QStringLiteral("lots"), amount},
                                            {QStringLiteral("symbol"), symbol}});
    }
    QString tradeType;
    QString price;
    switch (request.orderType) {
    case OrderType::limit:
        tradeType = Message::text(QStringLiteral("limit_lower"));
        price = StringUtils::getThousandthStyle(request.limitPrice);
        break;
    case OrderType::stop:
        tradeType = Message::text(QStringLiteral("stop_lower"));
        price = StringUtils::getThousandthStyle(request.stopPrice);
        break;
    // Threshold orders show both bounds: with 1.2 and 1.1 a buy reads 1.2/1.1 and a sell 1.1/1.2.
    default: {
        tradeType = LanguageUtils::lowerEngLan();
        const QString upper = StringUtils::getThousandthStyle(request.upperBound);
        const QString lower = StringUtils::getThousandthStyle(request.lowerBound);
        price = request.side == OrderSide::buy ? upper + QLatin1Char('/') + lower
                                               : lower + QLatin1Char('/') + upper;
        break;
    }
    }
    return LanguageUtils::formatString(
        Message::text(QStringLiteral("place_order_at_price_tip")),
        {{QStringLiteral("type"), type},
         {QStringLiteral("lots"), amount},
         {QStringLiteral("symbol"), symbol},
         {QStringLiteral("price"), price},
         {QStringLiteral("priceType"), Message::text(QStringLiteral("limit_price"))},
         {QStringLiteral("tradeType"), tradeType}});
}

// Starts the send and returns without waiting for the reply. The slot object serves as the
// context, so the task is not tied to the panel, and the result is dropped here.
void PlaceOrdersCommand::execute(const PlaceOrderRequest &request)
{
    QCoro::connect(executePlaceOrderInterFace(request), &OrderRequestSlot::instance(),
                   [](const std::optional<BizApiRet3> &) {});
}

// The request is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the caller has returned while the send is suspended.
QCoro::Task<std::optional<BizApiRet3>>
PlaceOrdersCommand::executePlaceOrderInterFace(PlaceOrderRequest request)
{
    // An order without a type is turned away before the slot is asked for.
    switch (request.orderType) {
    case OrderType::market:
    case OrderType::limit:
    case OrderType::stop:
    case OrderType::threshold:
        break;
    case OrderType::na:
        co_return std::nullopt;
    }
    // A coroutine lambda reads its captures from the closure object, so the closure has to outlive
    // the send; awaiting it within this expression keeps the temporary alive until then.
    co_return co_await OrderRequestSlot::instance().send(
        [request]() -> QCoro::Task<std::optional<BizApiRet3>> {
            ZendraAMS *ams = BusinessManager::instance().ams();
            if (!ams) {
                co_return std::nullopt;
            }
            const QString login = Session::instance().userInfo().account;
            const OrderTerms terms{.user = login,
                                   .account = login,
                                   .side = request.side,
                                   .symbol = request.symbol,
                                   .quantity = request.qty,
                                   .tif = request.tif,
                                   .execInst = request.execInst,
                                   .stopLoss = StopLoss{request.sl},
                                   .takeProfit = TakeProfit{request.tp}};
            // The shared terms go with each type and only the values of that type are added. A
            // market order turned into a limit by its slippage carries the effect in limitPrice
            // alone.
            switch (request.orderType) {
            case OrderType::market:
                co_return co_await ams->placeMarketOrder({.terms = terms, .slippage = request.slippage});
            case OrderType::limit:
                co_return co_await ams->placeLimitOrder({.terms = terms, .limitPrice = request.limitPrice});
            case OrderType::stop:
                co_return co_await ams->placeStopOrder({.terms = terms, .stopPrice = request.stopPrice});
            case OrderType::threshold:
                co_return co_await ams->placeThresholdOrder(
                    {.terms = terms, .upperBound = request.upperBound, .lowerBound = request.lowerBound});
            case OrderType::na:
                break;
            }
            co_return std::nullopt;
        });
}
