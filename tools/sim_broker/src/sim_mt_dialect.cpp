/*
 * Translates between the simulator's orders, tickets, deals and quotes and the JSON messages of an
 * MT server. Outgoing, eventMessages() picks a record builder for each part of an event and
 * envelope() wraps the record with the account's figures; incoming, parseOrderRequest() turns a
 * trade request into a SimOrderRequest. The scenario, feed and engine pointers are tested before
 * use, and neutral values stand in when one is null. Two units of volume are in play: orders and
 * requests use the version-dependent unit of qtyPerVolume(), positions and deals use lots.
 */
#include "sim_mt_dialect.h"

#include "sim_json.h"

#include <cmath>

namespace {

// "NEW" and an empty method both become "POST"; other engine methods pass unchanged.
QString methodOf(const QString &engineMethod)
{
    if (engineMethod == QLatin1String("NEW")) {
        return QStringLiteral("POST");
    }
    return engineMethod.isEmpty() ? QStringLiteral("POST") : engineMethod;
}

// Type "3", the stop order, starts at 4 and the others at 2, and a side other than 1 adds one: a
// sell stop is 4 + 1 = 5. parseOrderRequest() reads the same numbers back, so the two have to
// change together.
int pendingCmd(const SimOrder &o)
{
    const int base = o.type == QLatin1String("3") ? 4 : 2;
    return base + (o.side == 1 ? 0 : 1);
}

} // namespace

// The quantity behind one volume unit of an order. A contract of 100000 gives 100000 / 100 = 1000
// in version 4 and 100000 / 10000 = 10 otherwise. A contract size of zero or less gives 1, so
// callers can divide by the result.
double SimMtDialect::qtyPerVolume(const SimSymbol &symbol) const
{
    const double scale = m_mtVersion == 4 ? 100.0 : 10000.0;
    return symbol.contractSize > 0 ? symbol.contractSize / scale : 1.0;
}

QJsonObject SimMtDialect::symbolList(const QList<SimSymbol> &symbols, const SimQuoteFeed &feed) const
{
    QJsonArray list;
    QJsonObject quotes;
    for (const SimSymbol &s : symbols) {
        const double qpv = qtyPerVolume(s);
        QJsonArray sessions;
        for (int day = 0; day < 7; ++day) {
            QJsonArray daySessions;
            // Days 1 to 5 get one session from 0:00 to 24:00. Days 0 and 6 stay empty lists unless
            // the security type is 12, so the outer array has seven entries in either case.
            if (s.secType == 12 || (day > 0 && day < 6)) {
                daySessions.append(QJsonObject{{QStringLiteral("OpenHours"), 0},
                                               {QStringLiteral("OpenMinutes"), 0},
                                               {QStringLiteral("CloseHours"), 24},
                                               {QStringLiteral("CloseMinutes"), 0}});
            }
            sessions.append(daySessions);
        }
        // The volume limits round inwards, so a volume between lot_min and lot_max stays within
        // minQty and maxQty: at 1000 per volume unit, a minimum of 1500 becomes 2 and a maximum of
        // 9500 becomes 9.
        list.append(QJsonObject{{QStringLiteral("sym"), s.name},
                                {QStringLiteral("base_currency"), s.baseCcy},
                                {QStringLiteral("currency"), s.termCcy},
                                {QStringLiteral("margin_currency"), s.marginCcy},
                                {QStringLiteral("digits"), s.digits},
                                {QStringLiteral("lot_min"), qpv > 0 ? std::ceil(s.minQty / qpv) : 1},
                                {QStringLiteral("lot_max"), qpv > 0 ? std::floor(s.maxQty / qpv) : 1},
                                {QStringLiteral("contract_size"), s.contractSize},
                                {QStringLiteral("profit_mode"), s.secType == 3 ? 0 : 1},
                                {QStringLiteral("type"), s.secType == 3 ? 0 : s.secType},
                                {QStringLiteral("path"), s.mtPath.isEmpty() ? s.name : s.mtPath},
                                {QStringLiteral("margin_initial"), 100},
                                {QStringLiteral("margin_maintenance"), 50},
                                {QStringLiteral("session_trade"), sessions}});
        const SimQuote q = feed.quote(s.name);
        quotes.insert(s.name, QJsonObject{{QStringLiteral("bid"), q.bid}, {QStringLiteral("ask"), q.ask}});
    }
    return QJsonObject{{QStringLiteral("MT"), QStringLiteral("SymListReq")},
                       {QStringLiteral("ConSymbolAry"), list},
                       {QStringLiteral("SymbolsQuote"), quotes}};
}

QJsonObject SimMtDialect::quote(const SimQuote &q) const
{
    // Ticks carry the server's local time: an offset of 120 minutes adds 7200 seconds.
    // accountInfo() sends the same offset as `timezone`, so a client can undo the shift.
    const qint64 serverSeconds = secs(q.time) + (scenario ? scenario->serverTimezoneMinutes : 0) * 60LL;
    const QJsonObject inner{{QStringLiteral("s"), q.sym},
                            {QStringLiteral("b"), q.bid},
                            {QStringLiteral("a"), q.ask},
                            {QStringLiteral("t"), serverSeconds},
                            {QStringLiteral("day"), QJsonObject{{QStringLiteral("h"), q.high},
                                                                {QStringLiteral("l"), q.low},
                                                                {QStringLiteral("o"), q.open},
                                                                {QStringLiteral("c"), q.close}}}};
    return QJsonObject{{QStringLiteral("MT"), QStringLiteral("Q")}, {QStringLiteral("Q"), inner}};
}

QJsonObject SimMtDialect::userInfo(const SimAccount &account, const SimAccountValues &values) const
{
    // The login goes out as a number, the form parseOrderRequest() demands back; a login that is
    // not numeric would turn into 0.
    return QJsonObject{{QStringLiteral("login"), account.login.toLongLong()},
                       {QStringLiteral("enable_read_only"), account.viewOnly ? 1 : 0},
                       {QStringLiteral("balance"), values.balance}};
}

QJsonObject SimMtDialect::accountInfo(const SimAccount &account, const SimAccountValues &values,
                                      const QList<SimAccount> &) const
{
    return QJsonObject{
        {QStringLiteral("MT"), QStringLiteral("GetAcctInfo")},
        {QStringLiteral("UserInfo"), userInfo(account, values)},
        {QStringLiteral("ConGroup"), QJsonObject{{QStringLiteral("group"), QStringLiteral("demo\\sim")},
                                                 {QStringLiteral("currency"), account.currency}}},
        {QStringLiteral("MarginInfo"), QJsonObject{{QStringLiteral("margin"), values.requiredMargin}}},
        {QStringLiteral("UserProfile"), account.profile},
        {QStringLiteral("IsInverstor"), account.viewOnly},
        {QStringLiteral("ConCommon"),
         QJsonObject{{QStringLiteral("timezone"), scenario ? scenario->serverTimezoneMinutes : 0}}}};
}

QJsonObject SimMtDialect::orderRecord(const SimOrder &o) const
{
    const SimSymbol *s = scenario ? scenario->symbol(o.sym) : nullptr;
    const double qpv = s ? qtyPerVolume(*s) : 1.0;
    // Volume is the part of the order still open, in whole units: 50000 left at 1000 per unit is
    // 50. llround keeps a quotient a hair below 50 from being cut to 49. The price is the trigger
    // for a stop order and the limit for the rest.
    return QJsonObject{{QStringLiteral("recordflag"), QStringLiteral("Ord")},
                       {QStringLiteral("login"), o.acct.toLongLong()},
                       {QStringLiteral("order"), o.id},
                       {QStringLiteral("symbol"), o.sym},
                       {QStringLiteral("cmd"), pendingCmd(o)},
                       {QStringLiteral("volume"), qint64(std::llround(o.leaves() / qpv))},
                       {QStringLiteral("open_time"), secs(o.txTime)},
                       {QStringLiteral("open_price"), o.type == QLatin1String("3") ? o.stopPx : o.px},
                       {QStringLiteral("close_price"), 0},
                       {QStringLiteral("sl"), o.sl},
                       {QStringLiteral("tp"), o.tp},
                       {QStringLiteral("expiration"), 0},
                       {QStringLiteral("conv_rates1"), 1},
                       {QStringLiteral("comment"), o.tag}};
}

QJsonObject SimMtDialect::positionRecord(const SimTicket &t) const
{
    const SimSymbol *s = scenario ? scenario->symbol(t.sym) : nullptr;
    const double contract = s && s->contractSize > 0 ? s->contractSize : 1.0;
    double price = t.clsPx;
    double profit = 0;
    // An open ticket is valued at the price that would close it now, bid for a buy and ask for a
    // sell. A buy of 10000 opened at 1.1000 with the bid at 1.1010 shows 0.0010 * 10000 = 10; for
    // a sell the sign turns. A closed ticket (status 2) keeps its closing price and booked result.
    // Without a feed an open one shows clsPx and a profit of 0.
    if (feed && t.status != 2) {
        const SimQuote q = feed->quote(t.sym);
        price = t.side == 1 ? q.bid : q.ask;
        profit = (price - t.opPx) * t.opQty * (t.side == 1 ? 1 : -1);
    }
    return QJsonObject{{QStringLiteral("recordflag"), QStringLiteral("Pos")},
                       {QStringLiteral("login"), t.acct.toLongLong()},
                       {QStringLiteral("position"), t.tktId.toLongLong()},
                       {QStringLiteral("symbol"), t.sym},
                       {QStringLiteral("cmd"), t.side == 1 ? 0 : 1},
                       // Position and deal records count volume in lots.
                       {QStringLiteral("volume"), (t.status == 2 ? t.clsQty : t.opQty) / contract},
                       {QStringLiteral("open_time"), secs(t.opTm)},
                       {QStringLiteral("close_time"), secs(t.clsTm)},
                       {QStringLiteral("open_price"), t.opPx},
                       {QStringLiteral("close_price"), price},
                       {QStringLiteral("conv_rates1"), 1},
                       {QStringLiteral("profit"), t.status == 2 ? t.clsPL : profit},
                       {QStringLiteral("commission"), t.commission},
                       {QStringLiteral("storage"), t.swap},
                       {QStringLiteral("sl"), t.sl},
                       {QStringLiteral("tp"), t.tp},
                       {QStringLiteral("status"), t.status},
                       {QStringLiteral("comment"), QString()}};
}

QJsonObject SimMtDialect::dealRecord(const SimDeal &d) const
{
    const SimSymbol *s = scenario ? scenario->symbol(d.sym) : nullptr;
    // The divisor that turns quantity into lots: 10000 of a contract of 100000 is 0.1. For an
    // unknown symbol or a contract size of zero it is 1, and the quantity is sent as it is.
    const double contract = s && s->contractSize > 0 ? s->contractSize : 1.0;
    return QJsonObject{{QStringLiteral("recordflag"), QStringLiteral("Deal")},
                       {QStringLiteral("login"), d.acct.toLongLong()},
                       {QStringLiteral("deal"), d.deal},
                       {QStringLiteral("position"), d.position},
                       {QStringLiteral("symbol"), d.sym},
                       {QStringLiteral("cmd"), d.cmd},
                       {QStringLiteral("entry"), d.entry},
                       {QStringLiteral("volume"), d.qty / contract},
                       {QStringLiteral("open_time"), secs(d.openTime)},
                       {QStringLiteral("close_time"), secs(d.time)},
                       {QStringLiteral("open_price"), d.openPrice},
                       {QStringLiteral("close_price"), d.price},
                       {QStringLiteral("profit"), d.profit},
                       {QStringLiteral("commission"), 0},
                       {QStringLiteral("storage"), 0},
                       {QStringLiteral("conv_rates1"), 1},
                       {QStringLiteral("comment"), d.comment}};
}

// Common wrapper for order, position and deal records: `recordflag` inside the record tells which
// one it is, `method` what happened to it. Balance and margin travel with each record, so a client
// can refresh the account from any of them.
QJsonObject SimMtDialect::envelope(const QString &method, const QJsonObject &record,
                                   const SimAccount &account, const SimAccountValues &values) const
{
    return QJsonObject{
        {QStringLiteral("MT"), QStringLiteral("ExecRp")},
        {QStringLiteral("Method"), method},
        {QStringLiteral("TradeRecord"), record},
        {QStringLiteral("UserInfo"), userInfo(account, values)},
        {QStringLiteral("MarginInfo"), QJsonObject{{QStringLiteral("margin"), values.requiredMargin}}},
        {QStringLiteral("ConGroup"), QJsonObject{{QStringLiteral("group"), QStringLiteral("demo\\sim")},
                                                 {QStringLiteral("currency"), account.currency}}}};
}

QJsonObject SimMtDialect::confirm(const SimAccount &account, const SimAccountValues &values,
                                  const QJsonObject &requestInfo, qint64 requestId) const
{
    // The trade is echoed as it was sent, while the two prices are the current quote of its symbol
    // and not the price asked for.
    const QJsonObject trade = requestInfo.value(QLatin1String("trade")).toObject();
    const SimQuote q = feed ? feed->quote(trade.value(QLatin1String("symbol")).toString()) : SimQuote{};
    return QJsonObject{{QStringLiteral("MT"), QStringLiteral("ReqConfirm")},
                       {QStringLiteral("RequestInfo"),
                        QJsonObject{{QStringLiteral("trade"), trade},
                                    {QStringLiteral("balance"), values.balance},
                                    {QStringLiteral("manager"), 0},
                                    {QStringLiteral("id"), requestId},
                                    {QStringLiteral("time"), QDateTime::currentSecsSinceEpoch()},
                                    {QStringLiteral("credit"), 0},
                                    {QStringLiteral("login"), account.login.toLongLong()},
                                    {QStringLiteral("prices0"), q.bid},
                                    {QStringLiteral("group"), QStringLiteral("demo\\sim")},
                                    {QStringLiteral("prices1"), q.ask}}}};
}

QJsonObject SimMtDialect::reject(SimError error, const QString &detail, const QJsonObject &requestInfo) const
{
    QJsonObject message{{QStringLiteral("MT"), QStringLiteral("Reject")},
                        {QStringLiteral("ErrInfo"), errInfo(error, detail)}};
    // The request goes back inside the rejection so that the sender can tell which one failed;
    // with no request at hand the member is left out.
    if (!requestInfo.isEmpty()) {
        message.insert(QStringLiteral("ReferenceMsg"),
                       QJsonObject{{QStringLiteral("MT"), QStringLiteral("OrdReq")},
                                   {QStringLiteral("RequestInfo"), requestInfo}});
    }
    return message;
}

// Messages leave in a fixed order: the pending order, then the tickets, then the deals. A
// rejection is the whole answer, so it returns before a record is built.
QList<QJsonObject> SimMtDialect::eventMessages(const SimEvent &event, const SimAccount &account,
                                               const SimAccountValues &values,
                                               const QJsonObject &requestInfo) const
{
    QList<QJsonObject> out;
    if (event.kind == SimEvent::CancelReject) {
        out.append(reject(event.error, event.errorText, requestInfo));
        return out;
    }
    if (event.report && event.report->execType == QLatin1String("8")) {
        out.append(reject(event.report->error, event.report->errorText, requestInfo));
        return out;
    }
    // Market orders never rest on an MT server; only pending orders have records.
    if (event.order && !event.orderMethod.isEmpty() && event.order->type != QLatin1String("1") &&
        event.order->tktType != 1) {
        // A filled order is no longer pending, so its record goes out as "DEL" whatever method the
        // engine gave. Orders of tktType 1, which close a position, get no order record, just like
        // market orders.
        const bool filled = event.report && event.report->execType == QLatin1String("2");
        out.append(envelope(filled ? QStringLiteral("DEL") : methodOf(event.orderMethod),
                            orderRecord(*event.order), account, values));
    }
    for (const SimTicket &t : event.tickets) {
        out.append(envelope(methodOf(t.method), positionRecord(t), account, values));
    }
    for (const SimDeal &d : event.deals) {
        out.append(envelope(QStringLiteral("POST"), dealRecord(d), account, values));
    }
    return out;
}

// Works in three steps: the common fields, then those the trade type needs, then the checks that
// concern new orders. `error` is written without a test for null, so the caller has to pass one.
std::optional<SimOrderRequest> SimMtDialect::parseOrderRequest(const QJsonObject &message,
                                                               QString *error) const
{
    const QString mt = message.value(QLatin1String("MT")).toString();
    if (mt != QLatin1String("OrdReq") || !message.contains(QLatin1String("RequestInfo"))) {
        // Threshold orders and ticket merges travel in the own server's form on both.
        return SimNativeDialect::parseOrderRequest(message, error);
    }
    const QJsonObject info = message.value(QLatin1String("RequestInfo")).toObject();
    const QJsonValue loginValue = info.value(QLatin1String("login"));
    if (!loginValue.isDouble()) {
        *error = QStringLiteral("\"login\" must be a bare number");
        return std::nullopt;
    }
    const QJsonObject trade = info.value(QLatin1String("trade")).toObject();
    const QJsonValue typeValue = trade.value(QLatin1String("type"));
    if (!typeValue.isDouble()) {
        *error = QStringLiteral("\"trade\".\"type\" missing");
        return std::nullopt;
    }
    SimOrderRequest r;
    r.acct = SimJson::toText(loginValue);
    r.user = r.acct;
    r.sym = trade.value(QLatin1String("symbol")).toString();
    const int type = typeValue.toInt();
    // A missing command becomes -1, which the opening types refuse, instead of 0, which would pass
    // as a buy.
    const int cmd = trade.value(QLatin1String("cmd")).toInt(-1);
    const double price = trade.value(QLatin1String("price")).toDouble();
    r.sl = trade.value(QLatin1String("sl")).toDouble();
    r.tp = trade.value(QLatin1String("tp")).toDouble();
    const QJsonValue orderValue = trade.value(QLatin1String("order"));
    const QJsonValue volumeValue = trade.value(QLatin1String("volume"));
    // A missing order number is allowed, as opening requests have no use for one, and gives an
    // empty id.
    if (!orderValue.isUndefined() && !orderValue.isDouble()) {
        *error = QStringLiteral("\"order\" must be a bare number");
        return std::nullopt;
    }
    const QString orderId = SimJson::toText(orderValue);

    // Turns volume into quantity, the reverse of orderRecord(): 50 at 1000 per unit is 50000. The
    // symbol is an argument because a close may take it from the ticket. A volume that is not a
    // number counts as 0 here and is refused after the switch.
    auto volumeToQty = [&](const QString &sym) -> double {
        const SimSymbol *s = scenario ? scenario->symbol(sym) : nullptr;
        return s ? volumeValue.toDouble() * qtyPerVolume(*s) : volumeValue.toDouble();
    };

    switch (type) {
    case 66: // open at market
        r.kind = SimOrderRequest::New;
        r.type = QStringLiteral("1");
        r.side = cmd == 0 ? 1 : cmd == 1 ? 2 : -1;
        r.tktType = 0;
        r.qty = volumeToQty(r.sym);
        break;
    case 70: { // close a position at market
        r.kind = SimOrderRequest::New;
        r.type = QStringLiteral("1");
        // Zero rather than -1, so the check for a negative side lets the request through; tktId
        // says which position is meant.
        r.side = 0;
        r.tktType = 1;
        r.tktId = orderId;
        const std::optional<SimTicket> t = engine ? engine->ticket(r.acct, orderId) : std::nullopt;
        // The ticket's own symbol wins over the one sent and has to be settled before the volume
        // is converted, since the contract size depends on it. Without an engine or a matching
        // ticket the sent symbol stays.
        r.sym = t ? t->sym : r.sym;
        r.qty = volumeToQty(r.sym);
        break;
    }
    case 67: // pending order
        r.kind = SimOrderRequest::New;
        // Commands 2 and 3 are limit orders, 4 and 5 stop orders; the even ones buy, the odd ones
        // sell. Another command, say 7, also falls into type "3", but its side of -1 gets it
        // refused below.
        r.type = cmd == 2 || cmd == 3 ? QStringLiteral("2") : QStringLiteral("3");
        r.side = cmd == 2 || cmd == 4 ? 1 : cmd == 3 || cmd == 5 ? 2 : -1;
        if (r.type == QLatin1String("2")) {
            r.px = price;
        } else {
            r.stopPx = price;
        }
        r.tktType = 0;
        r.qty = volumeToQty(r.sym);
        break;
    case 72:
        r.kind = SimOrderRequest::Cancel;
        r.origClOrdId = orderId;
        break;
    case 71:
        // A change names the order and carries the new price, with `sl` and `tp` already read
        // above; it takes no volume from the request.
        r.kind = SimOrderRequest::Replace;
        r.origClOrdId = orderId;
        r.px = price;
        break;
    default:
        *error = QStringLiteral("unknown trade type ") + QString::number(type);
        return std::nullopt;
    }
    // These checks wait until the kind is known, because a cancel or a replace rightly comes
    // without a side and a volume.
    if (r.kind == SimOrderRequest::New && r.side < 0) {
        *error = QStringLiteral("unknown trade command ") + QString::number(cmd);
        return std::nullopt;
    }
    if (r.kind == SimOrderRequest::New && !volumeValue.isDouble()) {
        *error = QStringLiteral("\"volume\" must be a number");
        return std::nullopt;
    }
    return r;
}
