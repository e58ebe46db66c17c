// The order and closing commands of the account-management facade.
#include "zendra_ams/zendra_ams.h"

#include "core/languages/message_utils.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/slippage_limit.h"
#include "zendra_mds/business/symbol_dict.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kExecDst = QStringLiteral("DUZO");
// Quantities of positions and tickets are sums of doubles.
constexpr double kQtyEpsilon = 1e-9;

OrderRequestResult errorResult(const QString &message = {})
{
    return OrderRequestResult::failed(message.isEmpty() ? QStringLiteral("Error") : message);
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

// A quantity or price the pools hold as a double, as the decimal it reads as.
Decimal exact(double value)
{
    return Decimal::fromDouble(value).value_or(Decimal());
}

// What a slippage makes of a close: a limit order at this price, with this
// slippage written on it (against the holding: negative closing a long).
struct SlippageClose
{
    Decimal limitPrice;
    Decimal slippage;
};

// The slippage rule of the closes: with a slippage the close of a long (buy)
// or short (sell) holding becomes a limit order, at limitPrice when given,
// otherwise at the current price moved against the holding by the slippage
// in price steps; without a slippage it stays a market order.
std::optional<SlippageClose> slippageClose(OrderSide holdingSide, const SymbolPtr &symbol,
                                           const CloseOptions &options)
{
    if (!options.slippage) {
        return std::nullopt;
    }
    if (options.limitPrice) {
        return SlippageClose{*options.limitPrice, Decimal()};
    }
    const Decimal slippage = *options.slippage;
    const bool isLong = holdingSide == OrderSide::buy;
    SlippageClose close{Decimal(), isLong ? -slippage : slippage};
    if (!symbol) {
        return close;
    }
    // The quote moved by the slippage, at the digits it is quoted with.
    const int digits = std::max(symbol->dec, symbol->pip);
    const Decimal quote =
        (Decimal::fromDouble(isLong ? symbol->bid : symbol->ask, digits)).value_or(Decimal());
    close.limitPrice = slippageLimitPrice(quote, slippage, symbol->pip, digits, opposite(holdingSide));
    return close;
}

void applySlippage(OrderDraft &draft, OrderSide holdingSide, const SymbolPtr &symbol,
                   const CloseOptions &options)
{
    if (const std::optional<SlippageClose> close = slippageClose(holdingSide, symbol, options)) {
        draft.type = OrderType::limit;
        draft.limitPrice = close->limitPrice;
        draft.slippage = close->slippage;
    }
}

void applySlippage(Order &order, OrderSide holdingSide, const SymbolPtr &symbol, const CloseOptions &options)
{
    if (const std::optional<SlippageClose> close = slippageClose(holdingSide, symbol, options)) {
        order.ordType = OrderType::limit;
        if (options.limitPrice || symbol) {
            order.px = close->limitPrice.toDouble();
        }
        if (!options.limitPrice) {
            order.slpg = close->slippage.toDouble();
        }
    }
}

// The close of a holding: a market order of the other side, at once or not at all.
OrderDraft closingOrder(const QString &account, OrderSide holdingSide, const SymbolPtr &symbol,
                        Decimal quantity)
{
    return {.acct = account,
            .type = OrderType::market,
            .side = opposite(holdingSide),
            .symbol = symbol,
            .quantity = quantity,
            .tif = TimeInForce::IOC,
            .execInst = ExecInst::PartialFill};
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

QCoro::Task<std::optional<OrderRequestResult>> ZendraAMS::placeOrder(OrderDraft draft)
{
    if (draft.type == OrderType::na) {
        co_return std::nullopt;
    }
    if (!m_api) {
        co_return errorResult(QStringLiteral("The client has been stopped."));
    }
    if (!draft.symbol) {
        co_return errorResult(QStringLiteral("Symbol is required"));
    }
    draft.execDst = kExecDst;
    OrderRequestResult result = co_await m_api->placeOrder(std::move(draft));
    co_return result;
}

QCoro::Task<std::optional<OrderRequestResult>> ZendraAMS::cancelOrder(Order order)
{
    std::optional<Order> copy = m_orderPool.getOrder(order.acct, order.clOrdId);
    if (!copy) {
        co_return errorResult(QStringLiteral("Order does not exist"));
    }
    copy->origOrdUser = order.ordUser;
    copy->origClOrdId = order.clOrdId;
    std::optional<OrderRequestResult> result = co_await sendCancel(std::move(*copy));
    co_return result;
}

QCoro::Task<std::optional<OrderRequestResult>> ZendraAMS::modifyOrder(Order order)
{
    if (!m_orderPool.getOrder(order.acct, order.clOrdId)) {
        co_return errorResult(QStringLiteral("Order does not exist"));
    }
    std::optional<OrderRequestResult> result = co_await sendReplace(std::move(order));
    co_return result;
}

QCoro::Task<OrderRequestResult> ZendraAMS::mergeTickets(QString account, SymbolPtr symbol, QStringList tktIds)
{
    if (!m_api) {
        co_return errorResult(QStringLiteral("The client has been stopped."));
    }
    OrderRequestResult result =
        co_await m_api->mergeTickets(std::move(account), std::move(symbol), std::move(tktIds));
    co_return result;
}

QCoro::Task<std::optional<OrderRequestResult>> ZendraAMS::sendCancel(Order order)
{
    if (!m_api) {
        co_return errorResult(QStringLiteral("The client has been stopped."));
    }
    KorrinClientAPI *api = m_api;
    const std::optional<Order> working = m_orderPool.getOrder(order.acct, order.origClOrdId);
    if (!working) {
        co_return std::nullopt;
    }
    order.msgType = OrderMsgType::TypeCancel;
    order.ordType = working->ordType;
    order.side = working->side;
    order.ordQty = working->ordQty;
    order.symbol = working->symbol ? working->symbol : findSymbolByName(working->sym);
    order.execDst = working->execDst;
    order.orgTag = working->tag;
    order.tif = working->tif;
    OrderRequestResult result = co_await api->cancelOrder({.acct = order.acct,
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

QCoro::Task<std::optional<OrderRequestResult>> ZendraAMS::sendReplace(Order order)
{
    if (!m_api) {
        co_return errorResult(QStringLiteral("The client has been stopped."));
    }
    KorrinClientAPI *api = m_api;
    std::optional<Order> working = m_orderPool.getOrder(order.acct, order.clOrdId);
    if (!working) {
        co_return std::nullopt;
    }
    // The sender writes the changes onto its own copy of the working order.
    working->msgType = OrderMsgType::TypeCancelReplace;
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
    OrderRequestResult result = co_await api->replaceOrder(order.acct, &request);
    co_return result;
}

// ---- closing -------------------------------------------------------------------------

QCoro::Task<std::optional<OrderRequestResult>> ZendraAMS::closePosition(QString account, SymbolPtr symbol,
                                                                        CloseOptions options,
                                                                        std::optional<bool> isProfitable)
{
    const PositionPtr position = symbol ? m_positionPool.getPosition(account, symbol->sym) : nullptr;
    if (!position) {
        co_return errorResult();
    }
    if (position->tickets.isEmpty()) {
        if (!(position->qty > 0) || !passesProfitTest(position->unrealizedPL, isProfitable)) {
            co_return errorResult();
        }
        // A close beyond the holding would open the opposite side with the rest.
        if (options.closeQuantity && !(options.closeQuantity->toDouble() <= position->qty + kQtyEpsilon)) {
            co_return errorResult(QStringLiteral("The quantity to close is above the quantity held"));
        }
        const SymbolPtr record = position->symbol ? position->symbol : findSymbolByName(position->sym);
        OrderDraft draft = closingOrder(account, position->side, record,
                                        options.closeQuantity.value_or(exact(position->qty)));
        draft.tktType = TicketType::na;
        applySlippage(draft, position->side, position->symbol, options);
        std::optional<OrderRequestResult> result = co_await placeOrder(std::move(draft));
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
    if (options.closeQuantity && options.closeQuantity->toDouble() < held - kQtyEpsilon) {
        co_return errorResult(
            QStringLiteral("A position held in tickets cannot be closed in part; close its tickets instead"));
    }
    for (const auto &[acct, tktId] : std::as_const(qualifying)) {
        // Not awaited: each close goes out on its own, in ticket order.
        closeTicket(acct, tktId);
    }
    co_return qualifying.isEmpty() ? errorResult() : OrderRequestResult::accepted();
}

QCoro::Task<OrderRequestResult> ZendraAMS::closeAllPosition(QString account, std::optional<bool> isProfitable)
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
    co_return OrderRequestResult::accepted();
}

QCoro::Task<std::optional<OrderRequestResult>> ZendraAMS::closeTicket(QString account, QString tktId,
                                                                      CloseOptions options)
{
    const TicketPtr ticket = m_positionPool.getTicket(account, tktId);
    if (!ticket) {
        co_return errorResult(QStringLiteral("Ticket does not exist"));
    }
    // The gateway's close request carries no deviation and closes only at the
    // market (a limit order there would open a new pending order): refuse a
    // slippage close rather than send it at any price.
    if (ticket->mtVer >= 1 && options.slippage) {
        co_return errorResult(Message::text(kMtSlippageCloseRefused));
    }
    const Decimal quantity = options.closeQuantity.value_or(exact(ticket->opQty));
    const std::optional<Order> closing = m_orderPool.getClosingOrder(ticket->acct, ticket->tktId);
    if (!closing) {
        OrderDraft draft = closingOrder(
            account, ticket->side, ticket->symbol ? ticket->symbol : findSymbolByName(ticket->sym), quantity);
        applySlippage(draft, ticket->side, ticket->symbol, options);
        draft.tktId = ticket->tktId;
        draft.tktType = TicketType::toClose;
        std::optional<OrderRequestResult> result = co_await placeOrder(std::move(draft));
        co_return result;
    }
    // The working stop-loss/take-profit order becomes the close, so the
    // ticket never has two closing orders at once.
    Order order = *closing;
    order.ordType = OrderType::market;
    order.px = 0;
    order.px2 = 0;
    order.tif = TimeInForce::IOC;
    order.execInst = ExecInst::Netting;
    order.ordQty = quantity.toDouble();
    applySlippage(order, ticket->side, ticket->symbol, options);
    std::optional<OrderRequestResult> result = co_await sendReplace(std::move(order));
    co_return result;
}

QCoro::Task<std::optional<OrderRequestResult>>
ZendraAMS::modifyTicket(QString account, QString tktId, StopLoss stopLoss, TakeProfit takeProfit)
{
    const TicketPtr ticket = m_positionPool.getTicket(account, tktId);
    if (!ticket) {
        co_return errorResult(QStringLiteral("Ticket does not exist"));
    }
    if (ticket->mtVer >= 1) {
        Order order;
        order.clOrdId = tktId;
        order.px = ticket->opPx;
        order.sl = stopLoss.price.toDouble();
        order.tp = takeProfit.price.toDouble();
        if (!m_api) {
            co_return errorResult(QStringLiteral("The client has been stopped."));
        }
        OrderRequestResult result = co_await m_api->replaceOrder(account, &order);
        co_return result;
    }
    // On the own server a ticket's stop-loss and take-profit are one
    // closing threshold order: px the stop-loss, px2 the take-profit.
    std::optional<Order> closing = m_orderPool.getClosingOrder(ticket->acct, ticket->tktId);
    if (!closing) {
        const OrderSide side = opposite(ticket->side);
        // A threshold order's px is the bound it breaks through in its own
        // direction: the upper one for a buy, the lower one for a sell.
        const bool buy = side == OrderSide::buy;
        OrderDraft draft{.acct = account,
                         .type = OrderType::threshold,
                         .side = side,
                         .symbol = ticket->symbol ? ticket->symbol : findSymbolByName(ticket->sym),
                         .quantity = exact(ticket->opQty),
                         .tif = TimeInForce::GTC,
                         .execInst = ExecInst::PartialFill,
                         .upperBound = buy ? stopLoss.price : takeProfit.price,
                         .lowerBound = buy ? takeProfit.price : stopLoss.price,
                         .tktId = ticket->tktId,
                         .tktType = TicketType::toClose};
        std::optional<OrderRequestResult> result = co_await placeOrder(std::move(draft));
        co_return result;
    }
    if (!(stopLoss.price > Decimal()) && !(takeProfit.price > Decimal())) {
        std::optional<OrderRequestResult> result = co_await cancelOrder(std::move(*closing));
        co_return result;
    }
    closing->ordType = OrderType::threshold;
    closing->px = stopLoss.price.toDouble();
    closing->px2 = takeProfit.price.toDouble();
    closing->execInst = ExecInst::PartialFill;
    std::optional<OrderRequestResult> result = co_await sendReplace(std::move(*closing));
    co_return result;
}
