/*
 * Builds the JSON requests for an MT gateway and hands them to postBody or postOrderRequest.
 * Placing, cancelling and replacing go through postTrade, which writes the common envelope and
 * lets the caller fill the "trade" object; the queries write their own envelopes. The coroutines
 * take their parameters mostly by value, which keeps them in the coroutine frame, so references to
 * them stay valid across a co_await. Refused input and unsupported queries return a failed result
 * without sending anything.
 */
#include "zendra_mds/business/mt_client_api.h"

#include "core/utils/app_clock.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/trade_history_request.h"
#include "zendra_mds/business/wire_decimal.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/wire_number.h"

#include <cmath>

namespace {

// Values for the "type" member of "trade", which tells the gateway what to do with the request.
constexpr int kTypeOpen = 66;
constexpr int kTypePending = 67;
constexpr int kTypeClose = 70;
constexpr int kTypeModify = 71;
constexpr int kTypeDelete = 72;

} // namespace

void MtClientApi::writeLogin(JsonWriter &writer, const QString &login) const
{
    // The login goes out as a number without quotes, although it is held as text.
    writer.bareInteger(login);
}

void MtClientApi::putPrice(JsonWriter &w, const char *key, double value)
{
    w.key(key).number(value);
}

void MtClientApi::putPrice(JsonWriter &w, const char *key, const Decimal &value)
{
    // The decimal's own text is written unquoted, so the price doesn't pass through a double and
    // pick up rounding.
    w.key(key).raw(wireDecimalText(value).toLatin1());
}

QCoro::Task<OrderRequestResult> MtClientApi::postTrade(const QString &acct,
                                                       const std::function<void(JsonWriter &)> &fill)
{
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("OrdReq");
    w.key("Tok").string(loginInfo.tok);
    w.key("RequestInfo").beginObject();
    w.key("login").bareInteger(acct);
    w.key("trade").beginObject();
    // The callback runs while "trade" is open and must close whatever it opens itself, or the
    // three endObject calls below would close the wrong levels. It runs before the first co_await,
    // while the caller's locals are still there.
    fill(w);
    w.endObject();
    w.endObject();
    w.endObject();
    OrderRequestResult result = co_await postOrderRequest(w);
    co_return result;
}

QCoro::Task<OrderRequestResult> MtClientApi::placeOrder(OrderDraft draft)
{
    // This type goes to the base class. The draft may be moved away here because the references
    // into it are taken further down.
    if (draft.type == OrderType::threshold) {
        OrderRequestResult native = co_await KorrinClientAPI::placeOrder(std::move(draft));
        co_return native;
    }
    const SymbolPtr &symbol = draft.symbol;
    if (!symbol) {
        co_return OrderRequestResult::failed(QStringLiteral("Symbol is required"));
    }
    const OrderSide side = draft.side;
    // The side is checked for a closing order too, although "cmd" is then not written.
    if (side != OrderSide::buy && side != OrderSide::sell) {
        co_return OrderRequestResult::failed(QStringLiteral("An MT order is a buy or a sell"));
    }
    const bool buy = side == OrderSide::buy;
    const qint64 volume = symbol->toMtVolume(draft.quantity.toDouble());
    const Decimal &sl = draft.stopLoss.price;
    const Decimal &tp = draft.takeProfit.price;
    const QString &tktId = draft.tktId;
    switch (draft.type) {
    case OrderType::market: {
        OrderRequestResult result = co_await postTrade(draft.acct, [&](JsonWriter &w) {
            w.key("volume").integer(volume);
            // A market order leaves out a stop loss or take profit of zero, whereas a pending
            // order below writes both in any case.
            if (!sl.isZero()) {
                putPrice(w, "sl", sl);
            }
            if (!tp.isZero()) {
                putPrice(w, "tp", tp);
            }
            // The ticket id decides between opening and closing. A close names the ticket under
            // "order" and sends neither "cmd" nor "symbol"; the volume written above applies to
            // both.
            if (tktId.isEmpty()) {
                w.key("type").integer(kTypeOpen);
                w.key("cmd").integer(buy ? 0 : 1);
                w.key("symbol").string(symbol->sym);
            } else {
                w.key("type").integer(kTypeClose);
                w.key("order").bareInteger(tktId);
            }
        });
        co_return result;
    }
    case OrderType::limit:
    case OrderType::stop: {
        const bool limit = draft.type == OrderType::limit;
        // The command joins kind and side: a sell limit gives 3, a buy stop gives 4. A market
        // order uses 0 and 1 for buy and sell.
        const int cmd = limit ? (buy ? 2 : 3) : (buy ? 4 : 5);
        // One "price" member serves both kinds, so the draft's limit or stop price is picked here.
        const Decimal &price = limit ? draft.limitPrice : draft.stopPrice;
        OrderRequestResult result = co_await postTrade(draft.acct, [&](JsonWriter &w) {
            w.key("type").integer(kTypePending);
            w.key("cmd").integer(cmd);
            w.key("symbol").string(symbol->sym);
            w.key("volume").integer(volume);
            putPrice(w, "price", price);
            putPrice(w, "sl", sl);
            putPrice(w, "tp", tp);
            w.key("expiration").integer(0);
        });
        co_return result;
    }
    // Threshold orders have already returned at the top; the case stands here so that the switch
    // names each type, and "na" falls through to the error.
    case OrderType::threshold:
    case OrderType::na:
        break;
    }
    co_return OrderRequestResult::failed(QStringLiteral("An order needs a type"));
}

QCoro::Task<OrderRequestResult> MtClientApi::cancelOrder(CancelOrderRequest request)
{
    const QString &acct = request.acct;
    const QString &origClOrdId = request.origClOrdId;
    OrderRequestResult result = co_await postTrade(acct, [&](JsonWriter &w) {
        w.key("type").integer(kTypeDelete);
        // The order is named by origClOrdId, the id of the order to be removed and not that of the
        // cancel request.
        w.key("order").bareInteger(origClOrdId);
    });
    co_return result;
}

QCoro::Task<OrderRequestResult> MtClientApi::replaceOrder(QString acct, Order *order)
{
    if (!order) {
        co_return OrderRequestResult::failed(QStringLiteral("Order is required"));
    }
    // The request is built from a copy, so the caller's pointer is not read again once the order
    // has been copied.
    const Order copy = *order;
    OrderRequestResult result = co_await postTrade(acct, [&](JsonWriter &w) {
        w.key("type").integer(kTypeModify);
        w.key("order").bareInteger(copy.clOrdId);
        putPrice(w, "price", copy.px);
        w.key("expiration").integer(0);
        putPrice(w, "sl", copy.sl);
        putPrice(w, "tp", copy.tp);
    });
    co_return result;
}

QCoro::Task<BizApiRet3> MtClientApi::querySymbolList()
{
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("SymListReq");
    w.key("Tok").string(loginInfo.tok);
    w.key("UserInfo").beginObject();
    // The login comes from the session's credentials; the other queries here are given theirs by
    // the caller.
    w.key("login").bareInteger(loginInfo.account);
    w.endObject();
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> MtClientApi::queryOpenOrders(QString)
{
    // Answered at once without a request. On MT the open orders and tickets arrive through
    // queryTickets and its "TradeRecord" reply.
    co_return BizApiRet3{false, QStringLiteral("MT doesn't support queryOpenOrders"), {}};
}

QCoro::Task<BizApiRet3> MtClientApi::queryNetPosition(QString)
{
    co_return BizApiRet3{false, QStringLiteral("MT doesn't support queryNetPosition"), {}};
}

QCoro::Task<BizApiRet3> MtClientApi::queryAccountInfo(QString login)
{
    if (m_basicBiz) {
        // Reset before the request goes out; after the co_await it could overwrite a value set
        // while the reply was on its way.
        m_basicBiz->accountInfoQueried = false;
    }
    JsonWriter w;
    w.beginObject();
    w.key("read_profile_from_bo_tbl").boolean(true);
    w.key("MT").string("GetAcctInfo");
    w.key("Tok").string(loginInfo.tok);
    w.key("UserInfo").beginObject();
    w.key("login").bareInteger(login);
    w.key("mtSrvId").string(loginInfo.mtSrvId);
    w.endObject();
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> MtClientApi::queryTickets(QString login, QString closedUntil)
{
    // "yyyy/MM/dd", cut at fixed positions.
    const int year = closedUntil.mid(0, 4).toInt();
    const int month = closedUntil.mid(5, 2).toInt();
    const int day = closedUntil.mid(8, 2).toInt();
    const QDate date(year, month, day);
    // Text that is no number gives 0, and QDate knows no year, month or day 0, so a short or
    // garbled date is refused here along with one such as month 13.
    if (!date.isValid()) {
        co_return refused(QStringLiteral("not a date: ") + closedUntil);
    }
    // The range reaches back to 1970-01-01 and ends with the last second of the given day:
    // "1970/01/11" gives 10 days and an end of 950399.
    const qint64 days = QDate(1970, 1, 1).daysTo(date);
    const qint64 to = (QDateTime(date, QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch()) / 1000;
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("TradeHisReq");
    w.key("Tok").string(loginInfo.tok);
    w.key("TradeHisReq").beginObject();
    w.key("login").bareInteger(login);
    w.key("days").integer(days);
    w.key("to").integer(to);
    w.key("query_criteria").string("open");
    w.endObject();
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> MtClientApi::queryTradeHistory(TradeHistoryRequest request)
{
    if (request.acctList.isEmpty()) {
        co_return customErrorBizApiRet3(QStringLiteral("No account to query"));
    }
    // Whole days, cut off: 36 hours count as 1. Twelve hours give 0 and a reversed range a
    // negative number, and both are raised to 1.
    qint64 days = request.startTime.secsTo(request.endTime) / 86400;
    if (days <= 0) {
        days = 1;
    }
    const qint64 to = request.endTime.toMSecsSinceEpoch() / 1000;
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("TradeHisReq");
    w.key("Tok").string(loginInfo.tok);
    w.key("TradeHisReq").beginObject();
    // One request covers one account, so the list's first entry is used and the others are
    // ignored. The check at the top makes first() valid.
    w.key("login").bareInteger(request.acctList.first());
    w.key("days").integer(days);
    w.key("to").integer(to);
    // onTradeRecord reads this criterion from the echoed request and then reports the deals,
    // leaving open orders and tickets untouched.
    w.key("query_criteria").string("closed");
    w.endObject();
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> MtClientApi::queryChart(ChartRequest request, QString orgTag, bool paging)
{
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("ChartHisReq");
    w.key("Tok").string(loginInfo.tok);
    // The text is inserted as it is, so toMTString must give a complete JSON value.
    w.key("ChartHisReq").raw(request.toMTString(paging));
    w.endObject();
    BizApiRet3 result = co_await postBody(w, orgTag + QStringLiteral(", MTMode-ChartHisReq"));
    co_return result;
}
