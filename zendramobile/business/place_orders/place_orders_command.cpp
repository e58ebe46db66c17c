/*
 * Turns the fields of an order form, or arguments filled in by the caller, into a checked draft
 * and sends it. Control runs from argsFromDataModel to placeOrderBy, which has validate build the
 * draft, looks for an immediate fill, and then either sends or asks first; both branches end in
 * execute. Amounts and prices are carried as Decimal, while doubles serve the editor's limits, the
 * stop-side check and the display. placeOrderBy sends the draft validate returned, never the raw
 * arguments. The request slot is held by a QPointer and can vanish, so it is tested before each
 * use.
 */
#include "business/place_orders/place_orders_command.h"

#include "bridge/mds/business_manager.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/order_entry_checks.h"
#include "business/place_orders/place_orders_presenter.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/symbol_utils.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "zendra_ams/zendra_ams.h"

using namespace OrderEntryChecks;

namespace {

// Units per lot of the symbol, as a decimal (1 for a symbol that gives none).
Decimal lotSizeOf(const SymbolPtr &symbol)
{
    // A null symbol is passed on as "no lot size", so callers may hand one in. The fallback of 1
    // below also covers a lot size that has no Decimal form, which leaves lots and units equal.
    const double lotSize =
        OrderCommonFunction::handlingLotSize(symbol ? std::optional<double>(symbol->lotSize) : std::nullopt);
    return Decimal::fromDouble(lotSize).value_or(Decimal::fromUnits(1, 0));
}

} // namespace

// Starts from the defaults of PlaceOrderArgs and overwrites only what the form has a field for, so
// a form without time in force keeps GTC. Slippage is applied after the loop, because it needs the
// final side and replaces the order type and limit price read from the form.
std::optional<PlaceOrderArgs> PlaceOrdersCommand::argsFromDataModel(
    TradeNoticePresenter *notices, const SymbolMap *symbols, const SettingsDataManager &settings,
    const Session &session, const PlaceOrdersDataModel &dataModel, const QString &symbol, OrderSide side)
{
    const SymbolModelPtr model = symbolModelIn(symbols, symbol);
    if (!model) {
        toast(notices, kSymbolIsNull);
        return std::nullopt;
    }
    PlaceOrderArgs args;
    args.symbol = symbol;
    args.side = side;
    const Decimal lotSize = lotSizeOf(model->symbol());
    // Tells an empty slippage field from a form without one. Both leave `slippage` unset, but the
    // first must send -1 and the second 0.
    bool hasSlippageField = false;
    std::optional<Decimal> slippage;
    // An empty price field becomes 0, which the checks in validate treat as "not given".
    const auto price = [](const PlaceOrdersItemPtr &item) {
        return item->number.value_or(Decimal());
    };
    for (const PlaceOrdersItemPtr &item :
         dataModel.getItemsByBehaviorAndOrderType(dataModel.behaviorType, dataModel.orderType)) {
        switch (item->itemType) {
        case PlaceOrdersItemType::orderSide:
            // A side field in the form overrides the side the caller passed.
            args.side = item->side;
            break;
        case PlaceOrdersItemType::quantity:
            // Lots as typed; the units they make, exactly.
            args.lots = item->number.value_or(Decimal());
            // With 100000 units per lot, 0.5 lots become exactly 50000 units. Both amounts are set
            // here, so validate has nothing to fill in for an order that comes from a form.
            args.qty = args.lots * lotSize;
            // Only an enabled quantity field is told the minimum; for a disabled one the refusal
            // is shown without the callback.
            if (item->enable) {
                args.minQtyCallback = item->callback;
            }
            break;
        case PlaceOrdersItemType::openPrice:
            // The open price has no counterpart in the arguments, so the field is passed over.
            break;
        case PlaceOrdersItemType::stopPrice:
            args.stopPrice = price(item);
            break;
        case PlaceOrdersItemType::limitPrice:
            args.limitPrice = price(item);
            break;
        case PlaceOrdersItemType::sl:
            args.sl = price(item);
            break;
        case PlaceOrdersItemType::tp:
            args.tp = price(item);
            break;
        case PlaceOrdersItemType::slippage:
            hasSlippageField = true;
            slippage = item->number;
            break;
        case PlaceOrdersItemType::tif:
            args.tif = item->tif;
            break;
        case PlaceOrdersItemType::partialFills:
            args.execInst = item->execInst;
            break;
        case PlaceOrdersItemType::upperBound:
            args.upperBound = price(item);
            break;
        case PlaceOrdersItemType::lowerBound:
            args.lowerBound = price(item);
            break;
        }
    }
    args.orderType = dataModel.orderType.value_or(OrderType::market);
    // A slippage turns the order into a limit order at the quote moved by it.
    if (slippage && !slippage->isNegative()) {
        // A typed slippage of 0 also counts and gives a limit order; an empty field skips this
        // block and the form's own order type stays.
        args.orderType = OrderType::limit;
        args.limitPrice = limitPriceBySlippage(*model, *slippage, args.side);
        args.limitFromSlippage = true;
    }
    // An empty slippage field asks the own server for none (-1); the gateway's
    // forms have no such field and send 0.
    args.slippage = hasSlippageField ? slippage.value_or(Decimal::fromUnits(-1, 0)) : Decimal();
    return args;
}

void PlaceOrdersCommand::placeOrderByDataModel(const PlaceOrdersDataModel &dataModel, const QString &symbol,
                                               OrderSide side)
{
    std::optional<PlaceOrderArgs> args =
        argsFromDataModel(slotNotices(), slotSymbols(), m_settings, m_session, dataModel, symbol, side);
    if (!args) {
        return;
    }
    // argsFromDataModel leaves this flag false, so it has to be set before the arguments are
    // handed on. Callers that use placeOrderBy directly set it themselves.
    args->needDiaLog = m_settings.isOrderConfirm();
    placeOrderBy(std::move(*args));
}

// Takes the arguments by value because it completes the missing amount in its own copy. The checks
// stop at the first failure, so the trader sees one message at a time, and their order decides
// which one.
std::optional<PlaceOrderRequest> PlaceOrdersCommand::validate(PlaceOrderArgs args) const
{
    // The trading guard comes first, so an account that may not trade is refused before its symbol
    // or amount is looked at.
    if (PlaceOrdersPresenter::tradingRefused(m_presenter.get(), m_session)) {
        return std::nullopt;
    }
    TradeNoticePresenter *notices = slotNotices();
    const SymbolModelPtr model = symbolModelIn(slotSymbols(), args.symbol);
    // The model alone is not enough: its symbol is dereferenced below for the editor and goes into
    // the draft.
    if (!model || !model->symbol()) {
        toast(notices, kSymbolIsNull);
        return std::nullopt;
    }
    const SymbolPtr &symbol = model->symbol();
    // Decides which amount the limits are checked in, how the amount prompt is worded and how the
    // confirmation names the amount.
    const bool byLots = m_settings.isTradeByLots();
    const std::unique_ptr<LotsQtyEditorDataModel> editor =
        LotsQtyEditorDataModel::fromSym(*symbol, m_settings, m_session);
    const Decimal lotSize = lotSizeOf(symbol);
    const int qtyDecimals = SymbolUtils::calSizeMaxDecimalBySymbol(symbol, m_settings, m_session);
    if (byLots) {
        // Dividing needs a lot size other than zero. For example, 50000 units at 100000 per lot
        // give 0.5 lots; a result with no Decimal form becomes 0.
        if (args.lots.isZero() && !lotSize.isZero()) {
            // Units without lots (no surface sends them so today): lots to
            // the quantity decimals, for the checks and the confirmation.
            args.lots = Decimal::fromDouble(args.qty.toDouble() / lotSize.toDouble(), qtyDecimals)
                            .value_or(Decimal());
        }
        editor->input = args.lots.toDouble();
    } else {
        // Only a missing quantity is derived: 2 lots of 100000 give 200000 units. A quantity that
        // was given is kept even if the lots say something else.
        if (args.qty.isZero()) {
            args.qty = args.lots * lotSize;
        }
        // The editor works on a double and only judges the amount. The quantity that is sent comes
        // from the Decimal in `args`, so no floating-point error reaches the order.
        editor->input = args.qty.toDouble();
    }
    editor->unit.clear();
    editor->updateInput();

    if (const std::optional<QString> tip = editor->lessThanMinInputTip()) {
        toast(notices, *tip);
        // The minimum is given in the unit the editor works in, lots or units, so the receiver can
        // put it straight into its field.
        if (args.minQtyCallback) {
            args.minQtyCallback(editor->isLots ? editor->minLots : editor->minQty);
        }
        return std::nullopt;
    }
    // The test for a valid multiple runs only when the maximum is respected, and its tip lands in
    // the same variable, so one toast serves both cases.
    if (std::optional<QString> tip = editor->moreThanMaxInputTip();
        tip || (tip = editor->inputNotMultipleOfTip())) {
        toast(notices, *tip);
        return std::nullopt;
    }
    // The one place the amount is rounded: to the symbol's quantity decimals.
    const std::optional<Decimal> quantity = args.qty.withDecimals(qtyDecimals);
    // Zero is tested before and after rounding: 0.004 units are not zero, but at 2 decimals
    // nothing is left to order.
    if (args.qty.isZero() || !quantity || quantity->isZero()) {
        messageBox(notices, prompt(byLots ? QStringLiteral("lot_size") : QStringLiteral("trading_quantity")));
        return std::nullopt;
    }

    // The price the stop loss and take profit are measured against. It stays empty for an order
    // type of `na`, and the side check is then skipped.
    std::optional<double> reference;
    // This is the quote at which the position would be closed, the bid for a buy and the ask for a
    // sell, because stop loss and take profit act on closing.
    const double quote = args.side == OrderSide::buy ? model->bid() : model->ask();
    switch (args.orderType) {
    case OrderType::market:
        reference = quote;
        break;
    case OrderType::limit:
        if (args.limitPrice.isZero()) {
            messageBox(notices, prompt(QStringLiteral("limit_price")));
            return std::nullopt;
        }
        // A pending order is measured from its own price, not from the present quote, since the
        // position would only open there.
        reference = args.limitPrice.toDouble();
        break;
    case OrderType::stop:
        if (args.stopPrice.isZero()) {
            messageBox(notices, prompt(QStringLiteral("stop_price")));
            return std::nullopt;
        }
        reference = args.stopPrice.toDouble();
        break;
    case OrderType::threshold:
        if (args.upperBound.isZero()) {
            messageBox(notices, prompt(QStringLiteral("upper_bound")));
            return std::nullopt;
        }
        if (args.lowerBound.isZero()) {
            messageBox(notices, prompt(QStringLiteral("lower_bound")));
            return std::nullopt;
        }
        // Equal bounds are refused too: 1.2000 over 1.2000 fails, 1.2001 over 1.2000 passes. Both
        // bounds are known to be given by now, so the message can speak of their order.
        if (!(args.upperBound > args.lowerBound)) {
            messageBox(notices, Message::text(QStringLiteral("invalid_upper_or_lower_bound")));
            return std::nullopt;
        }
        reference = quote;
        break;
    case OrderType::na:
        break;
    }
    if (reference && !slTpOnTheRightSide(args.side, args.sl.toDouble(), args.tp.toDouble(), *reference)) {
        messageBox(notices, Message::text(QStringLiteral("invalid_sl_or_tp")));
        return std::nullopt;
    }

    // Prices are brought to the symbol's digits only now, after the checks, which worked on the
    // values as entered.
    const int digits = model->digits();
    PlaceOrderRequest request;
    request.draft = {.acct = m_session.userInfo().account,
                     .type = args.orderType,
                     .side = args.side,
                     .symbol = symbol,
                     .quantity = *quantity,
                     .tif = args.tif,
                     .execInst = args.execInst,
                     // A limit order made from a market order's slippage
                     // carries the slippage in its price alone.
                     .slippage = args.orderType == OrderType::market ? args.slippage : Decimal(),
                     .limitPrice = atDigits(args.limitPrice, digits),
                     .stopPrice = atDigits(args.stopPrice, digits),
                     .upperBound = atDigits(args.upperBound, digits),
                     .lowerBound = atDigits(args.lowerBound, digits),
                     .stopLoss = StopLoss(atDigits(args.sl, digits)),
                     .takeProfit = TakeProfit(atDigits(args.tp, digits))};
    request.lots = args.lots.toDouble();
    request.byLots = byLots;
    // The flag survives only on a limit order, because fillsAtOnceHint drops its warning on the
    // strength of it.
    request.limitFromSlippage = args.limitFromSlippage && args.orderType == OrderType::limit;
    return request;
}

std::optional<QString> PlaceOrdersCommand::fillsAtOnceHint(const PlaceOrderRequest &request,
                                                           const SymbolModel &model)
{
    const OrderDraft &draft = request.draft;
    // A limit price made from slippage is meant to fill at once, so a warning would be noise.
    // Market and threshold orders have no single waiting price to compare.
    if (request.limitFromSlippage || (draft.type != OrderType::limit && draft.type != OrderType::stop)) {
        return std::nullopt;
    }
    const bool buy = draft.side == OrderSide::buy;
    const Decimal quote = quoteOf(model, draft.side);
    // Without a positive quote there is nothing to compare with, and no hint is given rather than
    // a wrong one.
    if (!(quote > Decimal())) {
        return std::nullopt;
    }
    const bool limit = draft.type == OrderType::limit;
    const Decimal &price = limit ? draft.limitPrice : draft.stopPrice;
    // A stop waits for the price to come to it, a limit for a better one:
    // a stop already passed or a limit already bettered fills now.
    const bool reached = limit == buy ? price >= quote : price <= quote;
    // With the ask at 1.1000, a buy limit at 1.1050 has `limit` and `buy` both true, so price >=
    // quote is tested and it is reached. A buy stop at 1.1050 takes the other comparison, price <=
    // quote, and still waits. A price equal to the quote counts as reached in both.
    if (!reached) {
        return std::nullopt;
    }
    return LanguageUtils::formatString(
        Message::text(QStringLiteral("order_fills_at_once_tip")),
        {{QStringLiteral("priceType"),
          Message::text(limit ? QStringLiteral("limit_price") : QStringLiteral("stop_price"))},
         {QStringLiteral("price"), price.text(true)},
         {QStringLiteral("quoteType"), Message::text(buy ? QStringLiteral("ask") : QStringLiteral("bid"))},
         {QStringLiteral("quote"), quote.text(true)}});
}

void PlaceOrdersCommand::placeOrderBy(PlaceOrderArgs args)
{
    // The flag and the symbol name are copied out first, because `args` is moved into validate on
    // the way and must not be read afterwards.
    const bool needDialog = args.needDiaLog;
    const QString symbolName = args.symbol;
    const std::optional<PlaceOrderRequest> request = validate(std::move(args));
    if (!request) {
        // validate has already shown the reason, so no further message is needed.
        return;
    }
    const SymbolModelPtr model = symbolModelIn(slotSymbols(), symbolName);
    const std::optional<QString> hint = model ? fillsAtOnceHint(*request, *model) : std::nullopt;
    if (!needDialog && !hint) {
        // The slot may be gone by now; the order is then dropped without a message.
        if (m_requests) {
            execute(*m_requests, request->draft);
        }
        return;
    }
    // The values checked now go out on OK, whatever the quote does meanwhile.
    // An order that would fill at once is said so before it goes, whether or
    // not the trader asked for confirmations.
    QString question = confirmationText(*request);
    if (hint) {
        question = *hint + QStringLiteral("\n\n") + question;
    }
    // The callback holds the weak slot pointer and its own copy of the draft, not `this` or the
    // request, so it stays valid after this method returns. The slot is tested again when the
    // answer comes.
    PlaceOrdersPresenter::confirm(m_presenter.get(), question,
                                  [requests = m_requests, draft = request->draft] {
                                      if (requests) {
                                          execute(*requests, draft);
                                      }
                                  });
}

QString PlaceOrdersCommand::confirmationText(const PlaceOrderRequest &request)
{
    const OrderDraft &draft = request.draft;
    const QString type = Message::text(draft.side == OrderSide::buy ? QStringLiteral("buy_first_upper")
                                                                    : QStringLiteral("sell_first_upper"));
    QString amount = StringUtils::getThousandthStyle(draft.quantity.toDouble());
    // An amount by lots is followed by its units. The plural word is used only above 1, so both
    // 0.5 and 1 take the singular.
    if (request.byLots) {
        amount = StringUtils::getThousandthStyle(request.lots) + QLatin1Char(' ') +
                 Message::text(request.lots > 1 ? QStringLiteral("lots") : QStringLiteral("lot")) +
                 QLatin1Char(' ') + amount;
    }
    const QString symbol = draft.symbol ? draft.symbol->sym : QString();
    if (draft.type == OrderType::market) {
        return LanguageUtils::formatString(Message::text(QStringLiteral("place_order_at_market_tip")),
                                           {{QStringLiteral("type"), type},
                                            {QStringLiteral("lots"), amount},
                                            {QStringLiteral("symbol"), symbol}});
    }
    // Prices as the trader entered them, with every digit of the symbol.
    QString tradeType;
    QString price;
    switch (draft.type) {
    case OrderType::limit:
        tradeType = Message::text(QStringLiteral("limit_lower"));
        price = draft.limitPrice.text(true);
        break;
    case OrderType::stop:
        tradeType = Message::text(QStringLiteral("stop_lower"));
        price = draft.stopPrice.text(true);
        break;
    default: {
        tradeType = LanguageUtils::lowerEngLan();
        const QString upper = draft.upperBound.text(true);
        const QString lower = draft.lowerBound.text(true);
        // The bound on the order's own side is named first: with bounds 1.2000 and 1.1000 a buy
        // reads upper/lower and a sell lower/upper.
        price = draft.side == OrderSide::buy ? upper + QLatin1Char('/') + lower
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

// Null once the slot has been destroyed. The refusal helpers accept that, so callers pass the
// result on untested.
TradeNoticePresenter *PlaceOrdersCommand::slotNotices() const
{
    return m_requests ? m_requests->notices().get() : nullptr;
}

const SymbolMap *PlaceOrdersCommand::slotSymbols() const
{
    return m_requests ? m_requests->symbols() : nullptr;
}

// Starts the request without waiting for it. The slot is the context object of the connection, and
// the result is ignored here, so this method tells its caller nothing about success.
void PlaceOrdersCommand::execute(OrderRequestSlot &requests, const OrderDraft &draft)
{
    QCoro::connect(executePlaceOrderInterFace(requests, draft), &requests,
                   [](const std::optional<OrderRequestResult> &) {});
}

// The draft is taken by value because the coroutine outlives the call: execute only holds a
// reference, which may be gone by the time the request is resumed.
QCoro::Task<std::optional<OrderRequestResult>>
PlaceOrdersCommand::executePlaceOrderInterFace(OrderRequestSlot &requests, OrderDraft draft)
{
    // Tested before the slot is used, so an order without a type does not start a request cycle.
    if (draft.type == OrderType::na) {
        co_return std::nullopt;
    }
    BusinessManager *business = requests.business();
    co_return co_await requests.send([draft, business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
        // The facade is looked up when the slot runs the task, not when the order is made. Without
        // one the cycle ends with no result and nothing is sent.
        ZendraAMS *ams = business ? business->ams() : nullptr;
        if (!ams) {
            co_return std::nullopt;
        }
        co_return co_await ams->placeOrder(draft);
    });
}
