/*
 * Turns execution bundles and reject notices for the logged-in account into one-line trade
 * messages and hands them to the latest-message list, the on-screen toast, the message sink and
 * the sound. Both entry points end the waiting order request first, then filter by account, choose
 * an event and pass an order to toastOrderMsg. That method completes the order from the pools,
 * builds the text piece by piece and goes on to deliverMessage, which gateway deals reach directly
 * with a text of their own. The order and position pools are read as they stand at that moment, so
 * a message depends on what they still hold. The latest-message list is shared by both routes and
 * keeps a repeated bundle from being told twice.
 */
#include "business/place_orders/place_orders_msg_manager.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/common/hooks/trade_message_sink.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/mt_fill_message.h"
#include "business/common/trade_message/ticket_action_type.h"
#include "business/common/trade_message/trade_message_model.h"
#include "business/common/trade_message/trade_toast_policy.h"
#include "business/common/trade_notice_presenter.h"
#include "business/trade/trade_manager.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/string_utils.h"
#include "core/utils/time_utils.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <array>

namespace {

using V = ExecEventMsgType;

const QString kMessageTimeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss");

// Null when there is no business manager. The pool helpers below turn that into "not found", so
// their callers handle one absent case.
ZendraAMS *ams(const BusinessManager *business)
{
    return business ? business->ams() : nullptr;
}

std::optional<Order> poolOrder(const BusinessManager *business, const QString &acct, const QString &clOrdId)
{
    ZendraAMS *facade = ams(business);
    return facade ? facade->orderPool().getOrder(acct, clOrdId) : std::nullopt;
}

// Reads the pool's replace and cancel requests, not its working orders. The reject paths use it to
// tell what was asked for.
std::optional<Order> pendingRequest(const BusinessManager *business, const QString &acct,
                                    const QString &clOrdId)
{
    ZendraAMS *facade = ams(business);
    return facade ? facade->orderPool().getReplaceAndCancelOrder(acct, clOrdId) : std::nullopt;
}

// Also false without a facade; a replace is then told as the replace of a working order, with the
// implied cancel before it.
bool poolHoldsTicket(const BusinessManager *business, const QString &acct, const QString &tktId)
{
    ZendraAMS *facade = ams(business);
    return facade && facade->positionPool().isContainedTicket(acct, tktId);
}

// Allocations and distributions count as fills. Wherever this is true the text says Bought or
// Sold, takes the execution's price and ends with the report's mmid instead of the time in force.
bool isFill(V event)
{
    return event == V::partFilled || event == V::filled || event == V::allocated || event == V::distributed;
}

bool isLimitOrStop(OrderType type)
{
    return type == OrderType::limit || type == OrderType::stop;
}

QString orPrefer(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : first;
}

// The word of a message about an order (no ticket).
QString orderWord(V event)
{
    // Indexed by the numeric value of the event, so the entries must stay in the enum's order, the
    // one spelled out by the row comments in ticketWord. A new enumerator needs an entry in both
    // tables. For an order, haveReplaced reads "X" because it is the replaced order that goes
    // away.
    static constexpr std::array<const char *, 14> kWords{"",
                                                         "Enter",
                                                         "Filled",
                                                         "Filled",
                                                         "X",
                                                         "X",
                                                         "Cancel",
                                                         "Replace",
                                                         "Reject Enter",
                                                         "Reject Enter",
                                                         "Reject Cancel",
                                                         "Reject Replace",
                                                         "Distributed",
                                                         "Allocated"};
    return QString::fromLatin1(kWords[std::size_t(event)]);
}

// The word of a message about a ticket, by the column of the ticket's levels:
// A no SL/TP, B with SL/TP (not a threshold order); C, D, E threshold orders.
QString ticketWord(V event, int column)
{
    // clang-format off
    static constexpr std::array<std::array<const char *, 5>, 14> kWords{{
        /* na            */ {"", "", "", "", ""},
        /* enter         */ {"Enter", "Enter", "Enter", "Enter", "Enter"},
        /* partFilled    */ {"Filled", "Filled", "Filled", "Filled", "Filled"},
        /* filled        */ {"Filled", "Filled", "Filled", "Filled", "Filled"},
        /* haveCanceled  */ {"X", "", "", "", "Modify Confirmed"},
        /* haveReplaced  */ {"X", "", "Modify Rejected", "Modify Confirmed", "Modify Confirmed"},
        /* cancel        */ {"Cancel", "Enter", "Modify SL/TP", "Modify SL/TP", "Modify SL/TP"},
        /* replace       */ {"Enter", "Enter", "Replace", "Modify SL/TP", "Replace"},
        /* rejected      */ {"Reject Enter", "Reject Enter", "Modify Rejected", "Modify Rejected", "Modify Rejected"},
        /* rejectEnter   */ {"Reject Enter", "Reject Enter", "Modify Rejected", "Modify Rejected", "Modify Rejected"},
        /* rejectCancel  */ {"Reject Cancel", "Reject Enter", "Modify Rejected", "Modify Rejected", "Modify Rejected"},
        /* rejectReplace */ {"Reject Replace", "Reject Enter", "Modify Rejected", "Modify Rejected", "Modify Rejected"},
        /* distributed   */ {"Distributed", "Distributed", "Distributed", "Distributed", "Distributed"},
        /* allocated     */ {"Allocated", "Allocated", "Allocated", "Allocated", "Allocated"},
    }};
    // clang-format on
    return QString::fromLatin1(kWords[std::size_t(event)][std::size_t(column)]);
}

// Empty for OrderType::na. The word also closes an unfilled price, as in "at 1.1 Limit".
QString typeWord(OrderType type)
{
    switch (type) {
    case OrderType::market:
        return QStringLiteral("Market");
    case OrderType::limit:
        return QStringLiteral("Limit");
    case OrderType::stop:
        return QStringLiteral("Stop");
    case OrderType::threshold:
        return QStringLiteral("Threshold");
    case OrderType::na:
        break;
    }
    return QString();
}

// A ticket's stop-loss and take-profit: its summary's when it has one.
std::pair<double, double> ticketLevels(const Ticket &ticket)
{
    // The summary wins as a whole, even where its levels are 0; the two sources are not mixed
    // level by level.
    if (ticket.ticketSummary) {
        return {ticket.ticketSummary->SL, ticket.ticketSummary->TP};
    }
    return {ticket.sl, ticket.tp};
}

// The number texts of one message, by the order's symbol.
class Numbers
{
public:
    explicit Numbers(const SymbolPtr &symbol)
        : m_symbol(symbol)
    {}

    static QString quantity(double value) { return StringUtils::getDecimalPriceWithoutZeroNum(6, value); }
    QString price(double value) const { return StringUtils::getDecimalPrice(digits(), value); }
    // Zero written with the symbol's digits (2 without a symbol).
    QString slPrice(double value) const
    {
        return StringUtils::getDecimalPrice(digits(), value, true, m_symbol ? m_symbol->dec : 2);
    }
    // Falls back to 1 without a symbol or with a lot size of 0, so dividing by it stays defined
    // and the amount then reads as its own number of lots.
    double lotSize() const { return m_symbol && m_symbol->lotSize != 0 ? m_symbol->lotSize : 1.0; }

private:
    std::optional<int> digits() const { return m_symbol ? std::optional<int>(m_symbol->dec) : std::nullopt; }

    SymbolPtr m_symbol;
};

// Now as the server's clock reads it.
QDateTime serverNow(const AppUtils &app)
{
    // The timezone counts minutes: 180 gives 10800 seconds, a clock reading three hours ahead of
    // UTC. The factor is widened to 64 bits before the multiplication.
    const QDateTime utc = AppClock::current().currentDateTimeUtc();
    return utc.addSecs(qint64(app.timezone()) * 60);
}

// What the bundle acts on: its "ActionType", else the order information's
// ticket type (to open: an order, to close: a ticket).
ActionType actionOf(const ExecutionAllData &bundle)
{
    if (bundle.actionType) {
        switch (*bundle.actionType) {
        case OrderActionType::open:
            return ActionType::order;
        case OrderActionType::close:
            return ActionType::ticket;
        case OrderActionType::neutral:
            break;
        }
        // A stated but neutral action ends here; the ticket type is consulted only when the bundle
        // has no action type at all.
        return ActionType::neutral;
    }
    if (bundle.ordInfo) {
        switch (bundle.ordInfo->tktType) {
        case TicketType::toOpen:
            return ActionType::order;
        case TicketType::toClose:
            return ActionType::ticket;
        case TicketType::na:
            break;
        }
    }
    return ActionType::neutral;
}

} // namespace

// The business manager may be null, in which case the pools read as empty and symbols are not
// looked up. A null sink is skipped on delivery.
PlaceOrdersMsgManager::PlaceOrdersMsgManager(OrderRequestSlot &requests, BusinessManager *business,
                                             EventBus &events, TradeManager &trades, const AppUtils &app,
                                             const AppConfigs &configs, const SettingsDataManager &settings,
                                             Session &session, std::shared_ptr<TradeMessageSink> sink)
    : m_requests(&requests)
    , m_business(business)
    , m_events(events)
    , m_trades(trades)
    , m_app(app)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_sink(std::move(sink))
{}

// Null once the request slot is gone, so a result has to be tested before use. The pointer is
// borrowed from the slot and is not kept here.
TradeNoticePresenter *PlaceOrdersMsgManager::notices() const
{
    return m_requests ? m_requests->notices().get() : nullptr;
}

void PlaceOrdersMsgManager::stopOrderRequest()
{
    if (m_requests) {
        m_requests->stopOrderRequest();
    }
}

// The order of the list is the priority: the first id that is not empty wins, and an empty string
// comes back when there is none.
QString PlaceOrdersMsgManager::fetchTicketId(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (!id.isEmpty()) {
            return id;
        }
    }
    return QString();
}

// Gives the order a message is built from. A known order keeps its identity, side, type and time
// in force and gets only its missing numbers from the report; without one, the order is made from
// the report alone.
Order PlaceOrdersMsgManager::setNewOrder(const std::optional<Order> &order, const ExecutionReport &r)
{
    if (order) {
        Order o = *order;
        // Zero means "not known", so a held number is not overwritten: held 0 and reported 5 gives
        // 5, held 3 and reported 5 stays 3. A caller that needs the report's numbers to win must
        // pass no order.
        const auto take = [](double &held, double reported) {
            if (held == 0 && reported != 0) {
                held = reported;
            }
        };
        take(o.px, r.px);
        take(o.stopPx, r.stopPx);
        take(o.lastPx, r.lastPx);
        take(o.lastQty, r.lastQty);
        take(o.ordQty, r.ordQty);
        take(o.lvQty, r.lvQty);
        take(o.avgPx, r.avgPx);
        take(o.cumQty, r.cumQty);
        return o;
    }
    Order o;
    o.sym = r.sym;
    o.symbol = r.symbol;
    o.acct = r.acct;
    o.ordUser = r.ordUser;
    o.origOrdUser = r.origOrdUser;
    o.clOrdId = r.clOrdId;
    o.origClOrdId = r.origClOrdId;
    o.tktId = r.tktId;
    o.refTktId = r.refTktId;
    o.orgTag = r.orderTag;
    o.fillSeqNo = r.fillSeqNo;
    o.settDate = r.settDate;
    o.dealCcy = r.dealCcy;
    o.execDst = r.execDst;
    o.execType = r.execType;
    o.ordStatus = r.ordStatus;
    o.side = r.side;
    o.ordType = r.ordType;
    o.tif = r.tif;
    o.txTime = r.txTime;
    o.px = r.px;
    o.px2 = r.px2;
    o.stopPx = r.stopPx;
    o.avgPx = r.avgPx;
    o.ordQty = r.ordQty;
    o.lvQty = r.lvQty;
    o.cumQty = r.cumQty;
    o.lastPx = r.lastPx;
    o.lastQty = r.lastQty;
    o.sl = r.sl;
    o.tp = r.tp;
    return o;
}

// Unlike setNewOrder this overwrites, zeros included, so a level that was taken off arrives as 0.
// toastOrderMsg later reads px as the stop loss and px2 as the take profit. The type tested is
// that of the bundle's order information, not of the order being changed.
void PlaceOrdersMsgManager::setReplaceSaveOrder(Order &order, const std::optional<Order> &orderInfo)
{
    if (orderInfo && orderInfo->ordType == OrderType::threshold) {
        order.px = orderInfo->px;
        order.px2 = orderInfo->px2;
    }
}

// Sorts a bundle by the method of its order information: NEW tells a request on its way, PUT or
// DEL with a report tells an outcome, and PUT without a report tells a cancel. Anything else gives
// no message.
void PlaceOrdersMsgManager::onExecutionDataHandle(const ExecutionAllData &bundle)
{
    const QString current = m_session.userInfo().account;
    // Done ahead of the other filters, so a bundle that ends up giving no message still ends the
    // wait for its request.
    if (bundle.login == current) {
        stopOrderRequest();
    }
    if (!m_session.isLogin() || bundle.login != current) {
        return;
    }
    // The two server kinds are filtered differently: below version 1 a bundle with error
    // information is dropped, from version 1 on only POST bundles pass.
    if (m_configs.serverVersion < 1) {
        if (bundle.errInfo) {
            return;
        }
    } else if (bundle.method != QLatin1String("POST")) {
        return;
    }
    if (!bundle.ordInfo) {
        // An MT gateway reports a market order's fill only as the deal it made.
        if (m_configs.serverVersion >= 1 && bundle.tickets) {
            const bool byLots = m_settings.isTradeByLots();
            for (const Ticket &deal : *bundle.tickets) {
                // A deal for which no message can be made is skipped and the loop goes on with the
                // next. These messages already have their text, so they bypass toastOrderMsg.
                if (const std::optional<MtFillMessage> fill = MtFillMessage::of(deal, byLots)) {
                    deliverMessage(m_business, m_trades, m_settings, fill->text, fill->message, bundle.login,
                                   std::nullopt, false);
                }
            }
        }
        return;
    }
    const Order &info = *bundle.ordInfo;
    const std::optional<ExecutionReport> &report = bundle.report;

    if (info.method == Method::NEW) {
        // The order's own ticket id comes first, the referenced one stands in. The id decides
        // below whether this is a ticket's order or a working one.
        const QString ticketId = orPrefer(info.tktId, info.refTktId);
        V event = V::na;
        switch (info.execType) {
        case ExecType::New:
            // An MT gateway's new order record is a pending order it placed.
            if (m_configs.serverVersion >= 1) {
                event = V::enter;
            }
            break;
        case ExecType::PendingNew:
            event = V::enter;
            break;
        case ExecType::PendingCancel:
            event = V::cancel;
            break;
        case ExecType::PendingReplace:
            event = V::replace;
            break;
        default:
            break;
        }
        // Replacing a working order (not a ticket's stop-loss/take-profit
        // order) reports the cancel of the order it replaces first.
        if (event == V::replace && !poolHoldsTicket(m_business, info.acct, ticketId)) {
            // The cancel is told about the order held under the original id, before the message of
            // the replace itself. When the pool no longer has that order, only the replace is
            // told. The last argument marks the cancel as implied, for the toast policy.
            if (const std::optional<Order> replaced = poolOrder(m_business, info.acct, info.origClOrdId)) {
                toastOrderMsg(V::cancel, *replaced, bundle, ticketId, std::nullopt, true);
            }
        }
        toastOrderMsg(event, info, bundle, ticketId);
        return;
    }
    if (info.method != Method::PUT && !(info.method == Method::DEL && report)) {
        return;
    }
    // Only a PUT gets here without a report, since a DEL needs one to pass the test above. The
    // pool's order is preferred and the bundle's own information is the fallback.
    if (!report) {
        const QString key = orPrefer(info.clOrdId, info.tktId);
        toastOrderMsg(V::haveCanceled, poolOrder(m_business, info.acct, key).value_or(info), bundle,
                      QString());
        return;
    }
    const ExecutionReport &r = *report;
    const QString ticketId = orPrefer(r.tktId, r.refTktId);
    std::optional<Order> found = poolOrder(m_business, r.acct, orPrefer(r.clOrdId, r.tktId));
    // The pool may still hold the order under the id it had before a replace, so the original id
    // is tried second.
    if (!found) {
        found = poolOrder(m_business, r.acct, r.origClOrdId);
    }
    Order order = setNewOrder(found, r);
    // Also the result for an execution type that has no case of its own below.
    V event = V::haveCanceled;
    switch (r.execType) {
    case ExecType::Canceled:
        event = V::haveCanceled;
        // Must follow setNewOrder, which would keep the pool's old px and does not fill in px2 on
        // a known order.
        setReplaceSaveOrder(order, bundle.ordInfo);
        break;
    case ExecType::Replaced:
        event = V::haveReplaced;
        setReplaceSaveOrder(order, bundle.ordInfo);
        break;
    case ExecType::Rejected:
        event = V::rejected;
        // The refused request takes the place of the whole order built above, so the message tells
        // what was asked for and not the order that goes on working.
        if (std::optional<Order> pending = pendingRequest(m_business, r.acct, r.clOrdId)) {
            order = *pending;
        }
        break;
    case ExecType::PartialFill:
    case ExecType::Fill:
    case ExecType::Trade:
        // A fill is a fill whichever of its codes the server uses (the
        // history reads "1", "2" and "F" alike); taken for a cancel it would
        // read "X ... at Market" with no price.
        event = r.ordStatus == OrderStatus::PartiallyFilled || r.execType == ExecType::PartialFill
                    ? V::partFilled
                    : V::filled;
        // Rebuilt from the report alone because the merge keeps held numbers: with a lastQty of 2
        // held from an earlier fill and 3 reported now, the merged order would still say 2. When
        // either side says market, the merged order stays.
        if (info.ordType != OrderType::market && r.ordType != OrderType::market) {
            order = setNewOrder(std::nullopt, r);
        }
        break;
    case ExecType::TraceCancel:
        event = V::cancel;
        break;
    case ExecType::Allocated:
        event = V::allocated;
        break;
    case ExecType::Distributed:
        event = V::distributed;
        break;
    default:
        break;
    }
    toastOrderMsg(event, order, bundle, ticketId);
}

// Tells that a cancel or replace request was refused. The notice carries little about the order
// itself, so the pending request is looked up for the side, symbol and prices of the message.
void PlaceOrdersMsgManager::onExecutionOrdRejectData(const KorrinErrInfo &errInfo,
                                                     const std::optional<KorrinOrdRejInfo> &reject,
                                                     const std::optional<ReqConfirmInfo> &confirmation)
{
    const QString current = m_session.userInfo().account;
    if (reject && reject->acct == current) {
        stopOrderRequest();
    }
    if (!m_session.isLogin() || !reject || reject->acct != current) {
        return;
    }
    const KorrinOrdRejInfo &j = *reject;
    // This reason survives only when the response code below is neither "1" nor "2", and it is
    // shown only when no pending request is found.
    QString text = j.cxlRejRsn.value_or(QString());
    if (m_configs.serverVersion >= 1 && confirmation) {
        if (const std::optional<QString> message = OrderCommonFunction::mtMsgTicketRejectRequest(
                m_business, errInfo, *confirmation, m_settings.isTradeByLots())) {
            OrderCommonFunction::showMsg(notices(), m_settings, *message);
        }
        // Returns whether or not a text came back, so a gateway rejection with a confirmation does
        // not reach the message path below.
        return;
    }
    const QString error = errInfo.descInfo();
    V event = V::rejectCancel;
    const QString respTo = j.cxlRejRespTo.value_or(QString());
    if (respTo == QLatin1String("1")) {
        text = QStringLiteral("Cancel request rejected:") + error;
    } else if (respTo == QLatin1String("2")) {
        text = QStringLiteral("Cancel replace request rejected:") + error;
        event = V::rejectReplace;
    }
    std::optional<Order> order = pendingRequest(m_business, j.acct, j.clOrdId);
    // Without the request there is nothing to build a full message from. The text is only shown;
    // no entry is added to the latest messages, nothing goes to the sink and no sound plays.
    if (!order) {
        if (TradeNoticePresenter *presenter = notices()) {
            presenter->showToast(text, 3);
        }
        return;
    }
    const QString ticketId = orPrefer(order->tktId, order->refTktId);
    QString time = j.txTime;
    time.replace(QLatin1Char('-'), QLatin1Char(' '));
    // An unreadable time is now on the server's clock, as the readable ones are.
    order->txTime = TimeUtils::parseDateTime(time).value_or(serverNow(m_app));

    ExecutionAllData bundle;
    // Copied after txTime is set: this bundle has no report, so toastOrderMsg takes the message
    // time from here.
    bundle.ordInfo = *order;
    bundle.login = j.acct;
    if (poolHoldsTicket(m_business, j.acct, ticketId)) {
        toastOrderMsg(event, *order, bundle, ticketId, error);
        return;
    }
    // Without a held ticket the refusal is told in two messages, whatever the event chosen above.
    // For rejectCancel toastOrderMsg switches to the original order if the pool has it, while
    // rejectEnter keeps the request, so the first tells of the old order and the second of the new
    // one.
    toastOrderMsg(V::rejectCancel, *order, bundle, ticketId, error);
    toastOrderMsg(V::rejectEnter, *order, bundle, ticketId, error);
}

// Builds one message and delivers it. The order is taken by value because it gets a symbol and may
// be swapped for the original one. The steps depend on their sequence: ticket, order, side and
// quantity are settled first, then word and prices, then the text. p is the ticket id to look up,
// and errMsg is added at the end of the text.
void PlaceOrdersMsgManager::toastOrderMsg(ExecEventMsgType v, Order o, const ExecutionAllData &bundle,
                                          const QString &p, const std::optional<QString> &errMsg,
                                          bool impliedByReplace)
{
    const std::optional<ExecutionReport> &r = bundle.report;
    const std::optional<Order> &info = bundle.ordInfo;
    const ExecutionMode mode = executionModeFrom(m_session.executionMode());
    const auto findSymbol = [this](Order &order) {
        if (!order.symbol) {
            if (m_business) {
                order.symbol = m_business->findSymByName(order.sym);
            }
        }
    };

    // ---- preparation
    findSymbol(o);
    // A copy of the pool's ticket, or below the bundle's first one. Whether it is set decides
    // between an order message and a ticket message all the way down.
    std::optional<Ticket> ticket;
    bool listTicket = false;
    if (ZendraAMS *facade = ams(m_business)) {
        if (const TicketPtr held = facade->positionPool().getTicket(bundle.login, p)) {
            ticket = *held;
        }
    }
    const bool hasTicketList = bundle.tickets && !bundle.tickets->isEmpty();
    // A ticket the pool does not hold is taken from the bundle instead. An enter is left out, so
    // it stays a message about the order.
    if (!ticket && hasTicketList && v != V::enter) {
        ticket = bundle.tickets->first();
        listTicket = true;
    }
    const OrderTagType tag = r ? r->tagType : info ? info->tagType : OrderTagType::na;
    const ActionType action = actionOf(bundle);
    const TicketActionType w = ticketActionOf(action, tag);
    // Here the order passed in can be the cancel request. Swapping in the original has to happen
    // before type, side, quantity and symbol are read below, and the symbol is looked up again
    // because the new order may lack one.
    if ((v == V::cancel || v == V::rejectCancel) && !ticket) {
        if (std::optional<Order> original = poolOrder(m_business, o.acct, o.origClOrdId)) {
            o = *original;
            findSymbol(o);
        }
    }
    const QString y = typeWord(o.ordType);
    const bool threshold = o.ordType == OrderType::threshold;
    OrderSide side = o.side;
    // A threshold order trades against its ticket, so until it fills the message names the
    // ticket's side: a Sell threshold order reads "Buy". A fill keeps the side really traded, and
    // so does a message whose ticket came from the bundle with a close price.
    if (threshold && !isFill(v) && ticket && !(listTicket && ticket->clsPx != 0)) {
        side = o.side == OrderSide::buy ? OrderSide::sell : OrderSide::buy;
    }
    // The executed amount comes first, then the ordered one, then the order's last quantity, and
    // finally what the report says is left. With 100000 ordered, a report of 30000 filled gives
    // 30000, while a cancel reporting 0 gives 100000.
    double q = r && r->lastQty != 0 ? r->lastQty : (o.ordQty != 0 ? o.ordQty : o.lastQty);
    if (q == 0 && r && r->lvQty != 0) {
        q = r->lvQty;
    }

    // ---- word, head and prices
    const Numbers n(o.symbol);
    // f is the event's word, k the main price, u the second price of a threshold order, and h the
    // id that opens the text.
    QString f;
    double k = 0;
    double u = 0;
    QString h;
    if (!ticket) {
        f = orderWord(v);
        // A stop order is told at its stop price until it fills. Otherwise the order's price
        // counts, with the last price standing in for 0.
        k = o.ordType == OrderType::stop && !isFill(v) ? o.stopPx : (o.px != 0 ? o.px : o.lastPx);
        u = o.px2;
        h = QStringLiteral("Order#") + o.clOrdId;
    } else {
        h = QStringLiteral("Ticket#") + ticket->tktId;
        // The bundle's ticket is preferred for prices, as it can already carry the close price; id
        // and levels still come from the ticket chosen above.
        const Ticket &reference = hasTicketList ? bundle.tickets->first() : *ticket;
        if (!threshold) {
            // A limit or stop request on a ticket is told at the price it asks for, and so is a
            // distribution. Other events use the ticket's close price, or its open price while
            // there is none.
            const bool ownPrice =
                ((v == V::enter || v == V::rejected || v == V::replace || v == V::rejectReplace) &&
                 isLimitOrStop(o.ordType)) ||
                v == V::distributed;
            if (ownPrice) {
                k = o.ordType == OrderType::stop ? o.stopPx : (o.px != 0 ? o.px : o.lastPx);
            } else {
                k = reference.clsPx != 0 ? reference.clsPx : reference.opPx;
            }
        } else {
            k = hasTicketList ? (reference.clsPx != 0 ? reference.clsPx : reference.opPx) : ticket->opPx;
        }
        if (threshold && v == V::haveReplaced && info && info->ordType == OrderType::market) {
            // This return and the one for an empty word come before TicketModifyAction is fired,
            // so a message dropped here has no effect at all.
            return;
        }
        const auto [ticketSl, ticketTp] = ticketLevels(*ticket);
        const bool hasLevels = ticketSl != 0 || ticketTp != 0;
        // Picks the column of ticketWord. A replace on a ticket with levels gives column 3,
        // "Modify SL/TP", when the order sets a price, and column 4, "Replace", when both prices
        // are 0. haveCanceled is kept out of columns 2 and 3 because its words there are empty and
        // the message would be lost.
        int column = hasLevels ? 1 : 0;
        if (threshold) {
            if (!hasLevels && v != V::haveCanceled) {
                column = 2;
            } else if ((o.px != 0 || o.px2 != 0) && v != V::haveCanceled) {
                column = 3;
            } else {
                column = 4;
            }
        }
        f = ticketWord(v, column);
        // An empty cell means the event is not told for such a ticket, for example haveReplaced of
        // an order that is not a threshold order on a ticket with levels.
        if (f.isEmpty()) {
            return;
        }
    }

    // A fill is told at the price it happened at, as the history tells it:
    // the execution's last price, else its average. The order's own price is
    // only the limit it allowed (a market order with a slippage goes as a
    // limit and mostly fills better).
    if (isFill(v) && r) {
        // When both report prices are 0, the price found above stays.
        if (const double at = r->lastPx != 0 ? r->lastPx : r->avgPx; at != 0) {
            k = at;
        }
    }

    // ---- the text
    QString text = h + QLatin1Char(' ');
    // A limit or stop order names its action only once it fills, a threshold order also while no
    // ticket is known. The test below further limits it to ticket mode.
    const bool showsAction =
        o.ordType == OrderType::market || (!isLimitOrStop(o.ordType) && !ticket) || isFill(v);
    if (showsAction && w != TicketActionType::na && mode == ExecutionMode::ticket) {
        text += ticketActionText(w) + QLatin1Char(' ');
    }
    const bool ticketChange =
        (threshold && (v == V::replace || v == V::enter || v == V::cancel)) ||
        (o.ordType == OrderType::market && (v == V::enter || isFill(v) || v == V::rejectReplace));
    if (ticketChange) {
        // Fired before the duplicate check, so listeners hear of the change even when its text was
        // already told.
        m_events.fire(TicketModifyAction{.success = true, .tickId = p});
    }
    text += f + QLatin1Char(' ');
    QString sideWord;
    if (isFill(v)) {
        sideWord = side == OrderSide::buy ? QStringLiteral("Bought") : QStringLiteral("Sold");
    } else {
        sideWord = side == OrderSide::buy ? QStringLiteral("Buy") : QStringLiteral("Sell");
    }
    text += sideWord + QLatin1Char(' ');
    if (m_settings.isTradeByLots()) {
        // The lots stand before the plain amount. With a lot size of 100000, 200000 gives "2 lots
        // 200000" and 50000 gives "0.5 lot 50000"; exactly 1 is still "lot".
        const double lots = q / n.lotSize();
        text += Numbers::quantity(lots) + QLatin1Char(' ') +
                (lots > 1 ? QStringLiteral("lots") : QStringLiteral("lot")) + QLatin1Char(' ');
    }
    text += Numbers::quantity(q) + QLatin1Char(' ') + o.sym;

    // The order a cancel or replace took away, for its prices.
    const auto replacedOrder = [&]() {
        return poolOrder(m_business, o.acct, r ? r->origClOrdId : o.origClOrdId);
    };
    // A threshold order on a ticket shows no price until it fills, since its levels follow as SL
    // and TP. Without any price the part is left out too, except for an enter, which can still say
    // "Market".
    const bool showsPrice = (!ticket || !threshold || isFill(v)) && !(threshold && k == 0 && v != V::enter);
    if (showsPrice) {
        text += QStringLiteral(" at");
        if (o.ordType == OrderType::market) {
            text += QLatin1Char(' ') + (isFill(v) && k != 0 ? n.price(k) : y);
        } else if (threshold && v == V::enter && mode != ExecutionMode::position) {
            // Outside position mode an entered threshold order names no price of its own.
            text += QStringLiteral(" Market");
        } else if (threshold && mode == ExecutionMode::position && !isFill(v)) {
            // In position mode both prices are told around the type word. Once canceled or
            // replaced, they must be those of the order that went away, so the values found
            // earlier are discarded.
            if (v == V::haveCanceled || v == V::haveReplaced) {
                const std::optional<Order> replaced = replacedOrder();
                k = replaced ? replaced->px : 0;
                u = replaced ? replaced->px2 : 0;
            }
            if (k > 0 || u > 0) {
                text += QLatin1Char(' ') + n.price(k) + QLatin1Char(' ') + y + QLatin1Char(' ') + n.price(u);
            }
        } else if (threshold) {
            if (k > 0) {
                text += QLatin1Char(' ') + n.price(k);
            }
        } else {
            if (v == V::haveCanceled || v == V::haveReplaced) {
                // Without the replaced order in the pool, the price found earlier is kept.
                if (const std::optional<Order> replaced = replacedOrder()) {
                    k = o.ordType == OrderType::stop && !isFill(v)
                            ? replaced->stopPx
                            : (replaced->px != 0 ? replaced->px : replaced->lastPx);
                }
            }
            // A working order reads "at 1.1 Limit", a fill just "at 1.1", and an order without a
            // price "at Limit".
            if (k != 0) {
                text += QLatin1Char(' ') + n.price(k);
                if (!isFill(v)) {
                    text += QLatin1Char(' ') + y;
                }
            } else {
                text += QLatin1Char(' ') + y;
            }
        }
    }

    if (threshold && ticket) {
        // The levels the ticket has now, against those the order brings in px and px2.
        const auto [oldSl, oldTp] = ticketLevels(*ticket);
        QString newSl = n.slPrice(o.px);
        QString newTp = n.slPrice(o.px2);
        // A cancel takes the levels off, so the new ones read as zero whatever prices the order
        // still carries.
        if (v == V::haveCanceled) {
            newSl = n.slPrice(0);
            newTp = n.slPrice(0);
        }
        if (isFill(v)) {
            const Ticket *first = hasTicketList ? &bundle.tickets->first() : nullptr;
            // An order without levels that closed a ticket would read as zeros here, so the levels
            // of the closed ticket are told instead.
            if (first && first->clsPx != 0 && o.px == 0 && o.px2 == 0) {
                const auto [closedSl, closedTp] = ticketLevels(*first);
                text += QStringLiteral(" SL: ") + n.slPrice(closedSl) + QStringLiteral(" TP: ") +
                        n.slPrice(closedTp);
            } else {
                text += QStringLiteral(" SL: ") + newSl + QStringLiteral(" TP: ") + newTp;
            }
        } else if (v == V::haveCanceled || v == V::haveReplaced || v == V::enter || v == V::rejected) {
            // An outcome, an enter or a rejected execution shows only the new levels; the
            // remaining events show the old ones before the arrow as well.
            text += QStringLiteral(" -> SL: ") + newSl + QStringLiteral(" TP: ") + newTp;
        } else {
            text += QStringLiteral(" SL: ") + n.slPrice(oldSl) + QStringLiteral(" TP: ") + n.slPrice(oldTp) +
                    QStringLiteral(" -> SL: ") + newSl + QStringLiteral(" TP: ") + newTp;
        }
    } else if (!ticket && !isFill(v) && (o.sl > 0 || o.tp > 0)) {
        // Both levels are written as soon as one is set; the other then reads as zero.
        text += QStringLiteral(" SL: ") + n.slPrice(o.sl) + QStringLiteral(" TP: ") + n.slPrice(o.tp);
    }

    if (!o.execDst.isEmpty()) {
        text += QStringLiteral(" on ") + o.execDst;
    }
    QString tif;
    // For these events the order itself is asked first, since it is the one being taken away. For
    // the rest, the report comes first, then the order information, then the order. An empty name
    // moves on to the next source.
    if (v == V::cancel || v == V::rejectCancel || v == V::haveCanceled || v == V::haveReplaced) {
        tif = timeInForceName(o.tif);
    }
    if (tif.isEmpty() && r) {
        tif = timeInForceName(r->tif);
    }
    if (tif.isEmpty() && info) {
        tif = timeInForceName(info->tif);
    }
    if (tif.isEmpty()) {
        tif = timeInForceName(o.tif);
    }
    if (isFill(v)) {
        if (r) {
            text += QLatin1Char(' ') + r->mmid;
        }
    } else if (!tif.isEmpty()) {
        text += QLatin1Char(' ') + tif;
    }
    if (v == V::rejected && r) {
        text += QLatin1Char(' ') + r->errInfo.desc.value_or(QString());
    }
    if (errMsg) {
        text += QLatin1Char(' ') + *errMsg;
    }

    // ---- delivery
    if (bundle.login != m_session.userInfo().account) {
        return;
    }
    std::optional<QVariantMap> extra;
    if (r && (r->cumQty != 0 || r->lvQty != 0)) {
        // Goes with the text into the latest-message list. Two fills of 1000 can have the same
        // text, but their cumQty of 1000 and 2000 differ.
        extra = QVariantMap{{QStringLiteral("cumQty"), r->cumQty}, {QStringLiteral("leaveQty"), r->lvQty}};
    }

    auto message = std::make_shared<TradeMessageModel>();
    // Starts at the first place the symbol's name occurs: "Ticket#7 Filled Bought 1000 EURUSD at
    // 1.1" becomes "EURUSD at 1.1".
    message->lastMsg = text.mid(text.indexOf(o.sym));
    // The report's time wins over the order information's; with neither, the current UTC time is
    // used.
    const QDateTime time = r ? r->txTime : info ? info->txTime : AppClock::current().currentDateTimeUtc();
    message->timeText = TimeUtils::getFormatTimeByDate(time, kMessageTimeFormat);
    message->tradeQuantity = q;
    message->sideStr = sideWord;
    message->fullIdText = h;
    message->symbol = o.symbol;
    message->errorMsg = errMsg ? errMsg : r ? r->errInfo.desc : std::nullopt;
    // Derived from the displayed word, not from v. Changing a word in the tables can therefore
    // change the event type here, and with it the input of the toast policy.
    message->event = tradeEventTypeFrom(f);
    // The ticket actually found comes first, then the ids of the order and the report, and last
    // the id passed in.
    message->ticketId =
        fetchTicketId({ticket ? ticket->tktId : QString(), o.tktId, r ? r->tktId : QString(), p});
    message->orderId = o.clOrdId;
    message->orderType = o.ordType;
    message->action = action;
    message->tag = tag;
    // A repeat ends here, before the toast policy is asked. deliverMessage tests again because
    // gateway deals enter there directly.
    if (bundle.login != m_session.userInfo().account || m_trades.orderLatestMessageContain(text, extra)) {
        return;
    }
    // Decides about the on-screen toast only; the list entry, the sink and the sound follow
    // regardless.
    const bool toast = m_toastPolicy.toasts({.event = message->event,
                                             .orderType = o.ordType,
                                             .orderId = o.clOrdId,
                                             .replacedOrderId = o.origClOrdId,
                                             .impliedCancel = impliedByReplace});
    deliverMessage(m_business, m_trades, m_settings, text, message, bundle.login, extra, errMsg.has_value(),
                   toast);
}

// The last stage for both message routes. Nothing happens for another account or for a message
// already in the list, so repeating a call with the same text and extra is not meant to show it
// again.
void PlaceOrdersMsgManager::deliverMessage(const BusinessManager *business, TradeManager &trades,
                                           const SettingsDataManager &settings, const QString &text,
                                           const std::shared_ptr<TradeMessageModel> &message,
                                           const QString &login, const std::optional<QVariantMap> &extra,
                                           bool failed, bool toast)
{
    if (login != m_session.userInfo().account) {
        return;
    }
    if (trades.orderLatestMessageContain(text, extra)) {
        return;
    }
    // Has to come after the lookup above, which would otherwise find this very message and stop
    // it.
    trades.orderLatestMessageAdd(text, extra);
    if (toast) {
        toastTopMsg(notices(), business, settings, text);
    }
    if (m_sink) {
        m_sink->push(message, login);
    }
    if (settings.soundOrDefault()) {
        if (TradeNoticePresenter *presenter = notices()) {
            presenter->playSound(QString::fromLatin1(failed ? kFailedSound : kPlacedSound));
        }
    }
}

// Shows the toast only while the app is in the foreground and the setting allows it. These
// conditions do not hold back the sink or the sound in deliverMessage.
void PlaceOrdersMsgManager::toastTopMsg(TradeNoticePresenter *notices, const BusinessManager *business,
                                        const SettingsDataManager &settings, const QString &text)
{
    const ZendraClientBiz *client = business ? business->client() : nullptr;
    // Without a client the foreground state is unknown and counts as true.
    const bool foreground = !client || client->comm()->atForeground;
    if (!foreground || !settings.showOrderEntryMessageOrDefault()) {
        return;
    }
    if (notices) {
        notices->showTradeMessage(text);
    }
}
