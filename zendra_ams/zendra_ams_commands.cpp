// The order and closing commands of the account-management facade.
#include "zendra_ams/zendra_ams.h"

#include "common/languages/message_utils.h"
#include "common/utils/log_utils.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"

#include <algorithm>
#include <cmath>

namespace {

// The new-order fields of an order of the facade.
NewOrderFields newOrderFields(const Order &order)
{
    return {.acct = order.acct,
            .side = order.side,
            .symbol = order.symbol,
            .execDst = order.execDst,
            .execInst = order.execInst,
            .ordQty = order.ordQty,
            .stopLoss = StopLoss(order.sl),
            .takeProfit = TakeProfit(order.tp),
            .tktId = order.tktId,
            .tktType = order.tktType,
            .tif = order.tif};
}

const QString kExecDst = QStringLiteral("DUZO");
// Quantities of positions and tickets are sums of doubles.
constexpr double kQtyEpsilon = 1e-9;

BizApiRet3 errorRet3(const QString &message = {})
{
    return KorrinClientAPI::customErrorBizApiRet3(message);
}

OrderSide opposite(OrderSide side)
{
    return side == OrderSide::buy ? OrderSide::sell : OrderSide::buy;
}

// isProfitable true keeps only a profit, false only a loss, none anything.
bool passesProfitTest(double pl, const std::optional<bool> &isProfitable)
{
    if (!isProfitable) {
        return true;
    }
    return *isProfitable ? pl > 0 : pl < 0;
}

double roundedToDigits(double price, int digits)
{
    if (digits <= 0 || digits > 12) {
        return price;
    }
    const double scale = std::pow(10.0, digits);
    return std::round(price * scale) / scale;
}

// The slippage rule of the closes: with a slippage the close of a long (buy)
// or short (sell) holding becomes a limit order, at limitPrice when given,
// otherwise at the current price moved against the holding by the slippage
// in price steps; without a slippage it stays a market order.
void applySlippage(Order &order, OrderSide holdingSide, const SymbolPtr &symbol, const CloseOptions &options)
{
    if (!options.slippage) {
        return;
    }
    order.ordType = OrderType::limit;
    if (options.limitPrice) {
        order.px = *options.limitPrice;
        return;
    }
    const double slippage = *options.slippage;
    const bool isLong = holdingSide == OrderSide::buy;
    order.slpg = isLong ? -slippage : slippage;
    if (!symbol) {
        return;
    }
    const double step = std::pow(0.1, symbol->pip);
    const double px = isLong ? symbol->bid - slippage * step : symbol->ask + slippage * step;
    // 1.1 - 3 x 0.0001 is 1.0996999...; the server gets the price as quoted.
    order.px = roundedToDigits(px, std::max(symbol->dec, symbol->pip));
}

Order newOrder(OrderType type, const OrderTerms &terms)
{
    Order order;
    order.msgType = OrderMsgType::TypeNew;
    order.ordType = type;
    order.acct = terms.account;
    order.ordUser = terms.user;
    order.side = terms.side;
    order.ordQty = terms.quantity;
    order.symbol = terms.symbol;
    order.sym = terms.symbol ? terms.symbol->sym : QString();
    order.tif = terms.tif;
    order.execInst = terms.execInst;
    order.sl = terms.stopLoss.price;
    order.tp = terms.takeProfit.price;
    order.execDst = kExecDst;
    order.tktId.clear();
    order.tktType = TicketType::toOpen;
    return order;
}

// The close of a holding: a market order of the other side, at once or not at all.
Order closingOrder(const QString &account, OrderSide holdingSide, const SymbolPtr &symbol, double quantity)
{
    return newOrder(OrderType::market, {.user = account,
                                        .account = account,
                                        .side = opposite(holdingSide),
                                        .symbol = symbol,
                                        .quantity = quantity,
                                        .tif = TimeInForce::IOC,
                                        .execInst = ExecInst::PartialFill});
}

} // namespace

// ---- order commands ----------------------------------------------------------------

SymbolPtr ZendraAMS::findSymbolByName(const QString &name) const
{
    if (m_symDict) {
        if (SymbolPtr symbol = m_symDict->findSymByName(name)) {
            return symbol;
        }
    }
    // An order on a symbol this session does not list still goes out; the
    // server answers for it.
    auto placeholder = std::make_shared<Symbol>();
    placeholder->index = 0;
    placeholder->sym = name;
    placeholder->secType = SecurityType::FOR;
    return placeholder;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::placeMarketOrder(MarketOrderArgs args)
{
    Order order = newOrder(OrderType::market, args.terms);
    order.slpg = args.slippage;
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
    co_return result;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::placeLimitOrder(LimitOrderArgs args)
{
    Order order = newOrder(OrderType::limit, args.terms);
    order.px = args.limitPrice;
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
    co_return result;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::placeStopOrder(StopOrderArgs args)
{
    Order order = newOrder(OrderType::stop, args.terms);
    order.stopPx = args.stopPrice;
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
    co_return result;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::placeThresholdOrder(ThresholdOrderArgs args)
{
    Order order = newOrder(OrderType::threshold, args.terms);
    // px is the bound the price breaks through in the order's direction.
    const bool buy = args.terms.side == OrderSide::buy;
    order.px = buy ? args.upperBound : args.lowerBound;
    order.px2 = buy ? args.lowerBound : args.upperBound;
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
    co_return result;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::cancelOrder(Order order)
{
    std::optional<Order> copy = m_orderPool.getOrder(order.acct, order.clOrdId);
    if (!copy) {
        co_return errorRet3(QStringLiteral("Order does not exist"));
    }
    copy->msgType = OrderMsgType::TypeCancel;
    copy->origOrdUser = order.ordUser;
    copy->origClOrdId = order.clOrdId;
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(*copy));
    co_return result;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::modifyOrder(Order order)
{
    if (!m_orderPool.getOrder(order.acct, order.clOrdId)) {
        co_return errorRet3(QStringLiteral("Order does not exist"));
    }
    // The sender writes the changes onto its own copy of the working order.
    order.msgType = OrderMsgType::TypeCancelReplace;
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
    co_return result;
}

QCoro::Task<BizApiRet3> ZendraAMS::mergeTickets(QString account, SymbolPtr symbol, QStringList tktIds)
{
    if (!_api) {
        co_return errorRet3(QStringLiteral("The client has been stopped."));
    }
    BizApiRet3 result = co_await _api->mergeTickets(std::move(account), std::move(symbol), std::move(tktIds));
    co_return result;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::_placeOrder(Order order)
{
    if (!_api) {
        co_return errorRet3(QStringLiteral("The client has been stopped."));
    }
    KorrinClientAPI *api = _api;
    if (!order.symbol) {
        if (order.sym.isEmpty() && order.msgType == OrderMsgType::TypeNew) {
            co_return errorRet3(QStringLiteral("Symbol is required"));
        }
        order.symbol = findSymbolByName(order.sym);
    }
    switch (order.msgType) {
    case OrderMsgType::TypeNew:
        switch (order.ordType) {
        case OrderType::market: {
            BizApiRet3 result =
                co_await api->placeMarketOrder({.fields = newOrderFields(order), .slippage = order.slpg});
            co_return result;
        }
        case OrderType::limit: {
            BizApiRet3 result = co_await api->placeLimitOrder(
                {.fields = newOrderFields(order), .price = order.px, .slippage = order.slpg});
            co_return result;
        }
        case OrderType::stop: {
            BizApiRet3 result =
                co_await api->placeStopOrder({.fields = newOrderFields(order), .stopPrice = order.stopPx});
            co_return result;
        }
        case OrderType::threshold: {
            BizApiRet3 result = co_await api->placeThresholdOrder(
                {.fields = newOrderFields(order), .price = order.px, .price2 = order.px2});
            co_return result;
        }
        case OrderType::na:
            break;
        }
        co_return std::nullopt;
    case OrderMsgType::TypeCancel: {
        const std::optional<Order> working = m_orderPool.getOrder(order.acct, order.origClOrdId);
        if (!working) {
            co_return std::nullopt;
        }
        order.ordType = working->ordType;
        order.side = working->side;
        order.ordQty = working->ordQty;
        order.symbol = working->symbol ? working->symbol : findSymbolByName(working->sym);
        order.execDst = working->execDst;
        order.orgTag = working->tag;
        order.tif = working->tif;
        BizApiRet3 result = co_await api->cancelOrder({.acct = order.acct,
                                                       .origOrdUser = order.origOrdUser,
                                                       .origClOrdId = order.origClOrdId,
                                                       .ordType = order.ordType,
                                                       .side = order.side,
                                                       .ordQty = order.ordQty,
                                                       .symbol = order.symbol,
                                                       .execDst = order.execDst,
                                                       .orgTag = order.orgTag,
                                                       .tif = order.tif});
        co_return result;
    }
    case OrderMsgType::TypeCancelReplace: {
        std::optional<Order> working = m_orderPool.getOrder(order.acct, order.clOrdId);
        if (!working) {
            co_return std::nullopt;
        }
        working->ordType = order.ordType;
        working->ordQty = order.ordQty;
        working->px = order.px;
        working->px2 = order.px2;
        working->stopPx = order.stopPx;
        working->slpg = order.slpg;
        working->sl = order.sl;
        working->tp = order.tp;
        working->execInst = order.execInst;
        working->tif = order.tif;
        if (!working->symbol) {
            working->symbol = findSymbolByName(working->sym);
        }
        // The request is written from this copy, which lives in this frame
        // until the post has been answered.
        Order request = std::move(*working);
        BizApiRet3 result = co_await api->replaceOrder(order.acct, &request);
        co_return result;
    }
    default:
        break;
    }
    co_return std::nullopt;
}

// ---- closing -------------------------------------------------------------------------

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::closePosition(QString account, SymbolPtr symbol,
                                                                CloseOptions options,
                                                                std::optional<bool> isProfitable)
{
    const PositionPtr position = symbol ? m_positionPool.getPosition(account, symbol->sym) : nullptr;
    if (!position) {
        co_return errorRet3();
    }
    if (position->tickets.isEmpty()) {
        if (!(position->qty > 0) || !passesProfitTest(position->unrealizedPL, isProfitable)) {
            co_return errorRet3();
        }
        // A close beyond the holding would open the opposite side with the rest.
        if (options.closeQuantity && !(*options.closeQuantity <= position->qty + kQtyEpsilon)) {
            co_return errorRet3(QStringLiteral("The quantity to close is above the quantity held"));
        }
        Order order = closingOrder(account, position->side, position->symbol,
                                   options.closeQuantity.value_or(position->qty));
        order.tktType = TicketType::na;
        if (!order.symbol) {
            order.sym = position->sym;
        }
        applySlippage(order, position->side, position->symbol, options);
        std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
        co_return result;
    }

    QList<std::pair<QString, QString>> qualifying;
    // The tickets' own quantities: the position's netted quantity is not kept
    // for every kind of account.
    double held = 0;
    position->tickets.forEach([&](const QString &, const TicketPtr &ticket) {
        if (!ticket) {
            return;
        }
        held += std::max(ticket->opQty, 0.0);
        if (ticket->opQty > 0 && passesProfitTest(ticket->totalPL, isProfitable)) {
            qualifying.append({ticket->acct, ticket->tktId});
        }
    });
    // Closing every ticket in full is not a partial close: refuse it rather
    // than close more than the trader asked for.
    if (options.closeQuantity && *options.closeQuantity < held - kQtyEpsilon) {
        co_return errorRet3(
            QStringLiteral("A position held in tickets cannot be closed in part; close its tickets instead"));
    }
    for (const auto &[acct, tktId] : std::as_const(qualifying)) {
        // Not awaited: each close goes out on its own, in ticket order.
        closeTicket(acct, tktId);
    }
    co_return qualifying.isEmpty() ? errorRet3() : KorrinClientAPI::customSuccessBizApiRet3();
}

QCoro::Task<BizApiRet3> ZendraAMS::closeAllPosition(QString account, std::optional<bool> isProfitable)
{
    for (const PositionPtr &position : m_positionPool.getAllPositions(account)) {
        if (!position || position->acct != account) {
            continue;
        }
        if (!position->symbol) {
            // A net position of a symbol this session does not list: nothing to send it with.
            Log::e(QStringLiteral("closeAllPosition: no symbol for the position in ") + position->sym);
            continue;
        }
        closePosition(account, position->symbol, {}, isProfitable);
    }
    co_return KorrinClientAPI::customSuccessBizApiRet3();
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::closeTicket(QString account, QString tktId,
                                                              CloseOptions options)
{
    const TicketPtr ticket = m_positionPool.getTicket(account, tktId);
    if (!ticket) {
        co_return errorRet3(QStringLiteral("Ticket does not exist"));
    }
    // The gateway's close request carries no deviation and closes only at the
    // market (a limit order there would open a new pending order): refuse a
    // slippage close rather than send it at any price.
    if (ticket->mtVer >= 1 && options.slippage) {
        co_return errorRet3(Message::text(kMtSlippageCloseRefused));
    }
    const double quantity = options.closeQuantity.value_or(ticket->opQty);
    const std::optional<Order> closing = m_orderPool.getClosingOrder(ticket->acct, ticket->tktId);
    if (!closing) {
        Order order = closingOrder(account, ticket->side,
                                   ticket->symbol ? ticket->symbol : findSymbolByName(ticket->sym), quantity);
        applySlippage(order, ticket->side, ticket->symbol, options);
        order.tktId = ticket->tktId;
        order.refTktId = ticket->tktId;
        order.tktType = TicketType::toClose;
        std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
        co_return result;
    }
    // The working stop-loss/take-profit order becomes the close, so the
    // ticket never has two closing orders at once.
    Order order = *closing;
    order.msgType = OrderMsgType::TypeCancelReplace;
    order.ordType = OrderType::market;
    order.px = 0;
    order.px2 = 0;
    order.tif = TimeInForce::IOC;
    order.execInst = ExecInst::Netting;
    order.ordQty = quantity;
    applySlippage(order, ticket->side, ticket->symbol, options);
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
    co_return result;
}

QCoro::Task<std::optional<BizApiRet3>> ZendraAMS::modifyTicket(QString account, QString tktId,
                                                               StopLoss stopLoss, TakeProfit takeProfit)
{
    const TicketPtr ticket = m_positionPool.getTicket(account, tktId);
    if (!ticket) {
        co_return errorRet3(QStringLiteral("Ticket does not exist"));
    }
    if (ticket->mtVer >= 1) {
        Order order;
        order.clOrdId = tktId;
        order.px = ticket->opPx;
        order.sl = stopLoss.price;
        order.tp = takeProfit.price;
        if (!_api) {
            co_return errorRet3(QStringLiteral("The client has been stopped."));
        }
        BizApiRet3 result = co_await _api->replaceOrder(account, &order);
        co_return result;
    }
    // On the own server a ticket's stop-loss and take-profit are one
    // closing threshold order: px the stop-loss, px2 the take-profit.
    std::optional<Order> closing = m_orderPool.getClosingOrder(ticket->acct, ticket->tktId);
    if (!closing) {
        Order order = newOrder(OrderType::threshold,
                               {.user = account,
                                .account = account,
                                .side = opposite(ticket->side),
                                .symbol = ticket->symbol ? ticket->symbol : findSymbolByName(ticket->sym),
                                .quantity = ticket->opQty,
                                .tif = TimeInForce::GTC,
                                .execInst = ExecInst::PartialFill});
        order.px = stopLoss.price;
        order.px2 = takeProfit.price;
        order.tktId = ticket->tktId;
        order.tktType = TicketType::toClose;
        std::optional<BizApiRet3> result = co_await _placeOrder(std::move(order));
        co_return result;
    }
    if (!(stopLoss.price > 0) && !(takeProfit.price > 0)) {
        std::optional<BizApiRet3> result = co_await cancelOrder(std::move(*closing));
        co_return result;
    }
    closing->msgType = OrderMsgType::TypeCancelReplace;
    closing->ordType = OrderType::threshold;
    closing->px = stopLoss.price;
    closing->px2 = takeProfit.price;
    closing->execInst = ExecInst::PartialFill;
    std::optional<BizApiRet3> result = co_await _placeOrder(std::move(*closing));
    co_return result;
}
