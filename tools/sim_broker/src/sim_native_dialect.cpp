/*
 * Turns the simulator's symbols, quotes, accounts, orders, tickets and positions into the JSON
 * messages of the broker's own server, and turns incoming order messages back into requests.
 * Outgoing events enter through eventMessages, which picks one of three message forms; the general
 * form is execution, and that calls order, ticket and netPositions for its sections. Incoming text
 * runs through the small readers at the top of the file. The builders keep no state of their own:
 * they read the shared scenario and engine pointers, either of which may be null, and fall back to
 * a default then.
 */
#include "sim_native_dialect.h"

#include "sim_json.h"

#include <cmath>

namespace {

// Used where the protocol wants a figure as text. The order record sends its prices and quantities
// this way, while the execution report sends the same figures as JSON numbers, so the two must not
// be swapped.
QString num(double value)
{
    return SimJson::numberText(value);
}

// A member that is absent or not a string comes back as an empty string, because
// QJsonValue::toString() does no conversion; callers cannot tell those cases apart.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Reads an optional figure. The flag is only ever cleared here, never set, so a caller sets it to
// true once, chains several reads and tests it at the end: one bad member among many still shows.
double number(const QJsonObject &o, const char *key, bool *ok)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Absent, null and empty all mean "not given" and read as 0 without touching the flag. Text
    // that holds something but does not convert is the error case below.
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty())) {
        return 0;
    }
    const std::optional<double> d = SimJson::toDouble(v);
    if (!d) {
        *ok = false;
        return 0;
    }
    return *d;
}

// Only the first character counts: "1", "B" and "buy" give 1, while "2", "S" and "sell" give 2.
// Anything else, the empty string included, gives -1, and the caller decides whether a missing
// side is an error.
int side(const QString &code)
{
    if (code.startsWith(QLatin1Char('1')) || code.startsWith(QLatin1Char('B')) ||
        code.startsWith(QLatin1Char('b'))) {
        return 1;
    }
    if (code.startsWith(QLatin1Char('2')) || code.startsWith(QLatin1Char('S')) ||
        code.startsWith(QLatin1Char('s'))) {
        return 2;
    }
    return -1;
}

} // namespace

// Without a scenario, or for a symbol the scenario does not hold, the answer is "FOR", so order
// and execution records carry a security type in every case.
QString SimNativeDialect::symbolSecType(const QString &sym) const
{
    const SimSymbol *s = scenario ? scenario->symbol(sym) : nullptr;
    return s ? s->secTypeName() : QStringLiteral("FOR");
}

// Pairs each symbol with the feed's quote at the moment of the call. The same bid and ask fill
// both the "bod" and the "eod" members, so no separate start-of-day or end-of-day price exists
// here.
QJsonObject SimNativeDialect::symbolList(const QList<SimSymbol> &symbols, const SimQuoteFeed &feed) const
{
    QJsonArray list;
    for (const SimSymbol &s : symbols) {
        const SimQuote q = feed.quote(s.name);
        // The contract size goes out twice, as text in "contractSz" and as a number in "lotSize";
        // both must come from the same field.
        QJsonObject o{{QStringLiteral("sym"), s.name},
                      {QStringLiteral("secType"), s.secType},
                      {QStringLiteral("bodBid"), q.bid},
                      {QStringLiteral("bodAsk"), q.ask},
                      {QStringLiteral("eodBid"), q.bid},
                      {QStringLiteral("eodAsk"), q.ask},
                      {QStringLiteral("contractSz"), num(s.contractSize)},
                      {QStringLiteral("lotSize"), s.contractSize},
                      {QStringLiteral("minimumLot"), s.minLot},
                      {QStringLiteral("minQty"), s.minQty},
                      {QStringLiteral("maxQty"), s.maxQty},
                      {QStringLiteral("qtyDec"), s.qtyDec},
                      {QStringLiteral("dec"), s.digits},
                      {QStringLiteral("pip"), s.pip}};
        // Forex and metals spell their currencies in the name; the others carry them.
        if (s.secType != 3 || !s.name.contains(QLatin1Char('/'))) {
            // Both members are left out only when secType is 3 and the name has a slash. A secType
            // 3 symbol without a slash still carries them, as its name cannot be split into two
            // currencies.
            o.insert(QStringLiteral("baseCCY"), s.baseCcy);
            o.insert(QStringLiteral("termCCY"), s.termCcy);
        }
        o.insert(QStringLiteral("marginedCCY"), s.marginCcy);
        list.append(o);
    }
    return QJsonObject{{QStringLiteral("MT"), QStringLiteral("SymListReq")},
                       {QStringLiteral("CfgSymAry"), list}};
}

QJsonObject SimNativeDialect::quote(const SimQuote &q) const
{
    const QJsonObject inner{{QStringLiteral("s"), q.sym},     {QStringLiteral("b"), q.bid},
                            {QStringLiteral("a"), q.ask},     {QStringLiteral("t"), SimJson::fixTime(q.time)},
                            {QStringLiteral("high"), q.high}, {QStringLiteral("low"), q.low},
                            {QStringLiteral("open"), q.open}, {QStringLiteral("close"), q.close}};
    return QJsonObject{{QStringLiteral("MT"), QStringLiteral("Q")}, {QStringLiteral("Q"), inner}};
}

// Builds a five-level book around a single quote, as the feed gives no depth of its own. The MT
// dialect inherits this method unchanged, which is why the day's prices branch on isMt() at the
// end.
QJsonObject SimNativeDialect::depth(const SimSymbol &symbol, const SimQuote &q) const
{
    QJsonArray bids;
    QJsonArray asks;
    // Levels lie half a spread apart. With a spread of 0 that would put all five levels on one
    // price, so one unit of the last decimal is used instead: 0.01 for a symbol with 2 digits.
    const double step = symbol.spread > 0 ? symbol.spread / 2 : 1.0 / std::pow(10.0, symbol.digits);
    for (int level = 0; level < 5; ++level) {
        // Size grows with the distance from the quote. A minQty of 1000 gives 100000 at the first
        // level and 500000 at the fifth.
        const double size = symbol.minQty * 100 * (level + 1);
        // Level 0 is the quote itself. With a bid of 1.1000 and a spread of 0.0002 the step is
        // 0.0001, so the bids run from 1.1000 down to 1.0996 while the asks climb by the same
        // step. Rounding to the symbol's digits drops the residue of the floating-point
        // arithmetic.
        bids.append(QJsonObject{{QStringLiteral("p"), SimJson::round(q.bid - step * level, symbol.digits)},
                                {QStringLiteral("s"), size},
                                {QStringLiteral("m"), QStringLiteral("SIM")}});
        asks.append(QJsonObject{{QStringLiteral("p"), SimJson::round(q.ask + step * level, symbol.digits)},
                                {QStringLiteral("s"), size},
                                {QStringLiteral("m"), QStringLiteral("SIM")}});
    }
    QJsonObject inner{{QStringLiteral("s"), q.sym},
                      {QStringLiteral("b"), bids},
                      {QStringLiteral("a"), asks},
                      {QStringLiteral("t"), SimJson::fixTime(q.time)}};
    // The same four prices travel in both forms: flat beside the book for the own server, grouped
    // under "day" with one-letter keys for MT.
    if (!isMt()) {
        inner.insert(QStringLiteral("high"), q.high);
        inner.insert(QStringLiteral("low"), q.low);
        inner.insert(QStringLiteral("open"), q.open);
        inner.insert(QStringLiteral("close"), q.close);
    } else {
        inner.insert(QStringLiteral("day"), QJsonObject{{QStringLiteral("h"), q.high},
                                                        {QStringLiteral("l"), q.low},
                                                        {QStringLiteral("o"), q.open},
                                                        {QStringLiteral("c"), q.close}});
    }
    return QJsonObject{{QStringLiteral("MT"), QStringLiteral("MD")}, {QStringLiteral("MD"), inner}};
}

QJsonObject SimNativeDialect::accountInfo(const SimAccount &account, const SimAccountValues &values,
                                          const QList<SimAccount> &linked) const
{
    // The two lower margin rates are derived from the account's rate and are not stored: a rate of
    // 10 sends 5 as "mntnMrgnRt" and 3 as "liqdMrgnRt", so they follow any change of the account's
    // rate.
    const QJsonObject setting{{QStringLiteral("login"), account.login},
                              {QStringLiteral("loginCate"), 2},
                              {QStringLiteral("domain"), account.domain},
                              {QStringLiteral("viewonly"), account.viewOnly},
                              {QStringLiteral("SettlCurrency"), account.currency},
                              {QStringLiteral("demo"), account.demo},
                              {QStringLiteral("minQtyOnOrdEntry"), 0},
                              {QStringLiteral("liqdMrgnRt"), account.marginRate * 0.3},
                              {QStringLiteral("mntnMrgnRt"), account.marginRate * 0.5},
                              {QStringLiteral("mrgnRt"), account.marginRate}};
    QJsonArray links;
    for (const SimAccount &l : linked) {
        links.append(QJsonObject{{QStringLiteral("login"), l.login}, {QStringLiteral("domain"), l.domain}});
    }
    // The timezone is an offset in minutes taken from the scenario; without a scenario it is 0.
    const QJsonObject common{{QStringLiteral("EnableLotTrading"), true},
                             {QStringLiteral("srvExecMode"), account.execMode},
                             {QStringLiteral("srvTz"), scenario ? scenario->serverTimezoneMinutes : 0}};
    return QJsonObject{
        {QStringLiteral("MT"), QStringLiteral("GetAcctInfo")}, {QStringLiteral("AcctSetting"), setting},
        {QStringLiteral("AcctVal"), acctValue(values)},        {QStringLiteral("LinkedAccts"), links},
        {QStringLiteral("Profile"), account.profile},          {QStringLiteral("CfgCommon"), common}};
}

// The full state of one order, with every member as a string, numbers and flags included. The
// method argument is passed through untouched and tells the receiver what to do with the record;
// execution takes it from the event. "execType" repeats the status here, and execution overwrites
// it for a newly accepted order.
QJsonObject SimNativeDialect::order(const SimOrder &o, const QString &method) const
{
    return QJsonObject{{QStringLiteral("method"), method},
                       {QStringLiteral("acct"), o.acct},
                       {QStringLiteral("clOrdId"), o.clOrdId},
                       {QStringLiteral("sym"), o.sym},
                       {QStringLiteral("secType"), symbolSecType(o.sym)},
                       {QStringLiteral("ordUser"), o.user},
                       {QStringLiteral("origOrdUser"), o.user},
                       {QStringLiteral("zdxClOrdId"), QStringLiteral("Z") + o.clOrdId},
                       {QStringLiteral("origClOrdId"), QString()},
                       {QStringLiteral("tktId"), o.tktId},
                       {QStringLiteral("refTktId"), o.tktType == 1 ? o.tktId : QString()},
                       {QStringLiteral("tag"), o.tag},
                       {QStringLiteral("execDst"), QStringLiteral("DUZO")},
                       {QStringLiteral("txTime"), SimJson::fixTime(o.txTime)},
                       {QStringLiteral("prnAgc"),
                        o.type == QLatin1String("U") ? QStringLiteral("true") : QStringLiteral("false")},
                       {QStringLiteral("side"), QString::number(o.side)},
                       {QStringLiteral("ordType"), o.type},
                       {QStringLiteral("ordStatus"), o.status},
                       {QStringLiteral("tif"), o.tif},
                       {QStringLiteral("tktType"), o.tktType < 0 ? QString() : QString::number(o.tktType)},
                       {QStringLiteral("execType"), o.status},
                       {QStringLiteral("execInst"), o.execInst},
                       {QStringLiteral("handInst"), QStringLiteral("1")},
                       {QStringLiteral("px"), num(o.px)},
                       {QStringLiteral("px2"), num(o.px2)},
                       {QStringLiteral("avgPx"), num(o.avgPx)},
                       {QStringLiteral("slpg"), num(o.slpg)},
                       {QStringLiteral("ordQty"), num(o.qty)},
                       {QStringLiteral("lvQty"), num(o.leaves())},
                       {QStringLiteral("cumQty"), num(o.cumQty)},
                       {QStringLiteral("filledQty"), num(o.cumQty)},
                       {QStringLiteral("sl"), num(o.sl)},
                       {QStringLiteral("tp"), num(o.tp)},
                       {QStringLiteral("stopPx"), num(o.stopPx)}};
}

// A ticket does not hold its own stop loss and take profit. They are looked up among the account's
// open orders on each call, so the record shows the protection in force when the message is built.
QJsonObject SimNativeDialect::ticket(const SimTicket &t) const
{
    double sl = 0;
    double tp = 0;
    if (engine) {
        for (const SimOrder &o : engine->openOrders(t.acct)) {
            // The protecting order has type "U", tktType 1 and this ticket's number; its px is the
            // stop loss and its px2 the take profit. The loop does not stop at a match, so if
            // several fit, the last one counts. With no match, or without an engine, both stay 0.
            if (o.tktType == 1 && o.tktId == t.tktId && o.type == QLatin1String("U")) {
                sl = o.px;
                tp = o.px2;
            }
        }
    }
    const QJsonObject summary{{QStringLiteral("closedPL"), t.clsPL},
                              {QStringLiteral("commission"), t.commission},
                              {QStringLiteral("openPL"), 0},
                              {QStringLiteral("swap"), t.swap},
                              {QStringLiteral("TP"), tp},
                              {QStringLiteral("SL"), sl}};
    return QJsonObject{{QStringLiteral("method"), t.method},
                       {QStringLiteral("sym"), t.sym},
                       {QStringLiteral("side"), QString::number(t.side)},
                       {QStringLiteral("acct"), t.acct},
                       {QStringLiteral("user"), t.acct},
                       {QStringLiteral("tktId"), t.tktId},
                       {QStringLiteral("opTm"), SimJson::fixTime(t.opTm)},
                       {QStringLiteral("TicketSummary"), summary},
                       {QStringLiteral("status"), t.status},
                       {QStringLiteral("opPx"), t.opPx},
                       {QStringLiteral("opQty"), t.opQty},
                       {QStringLiteral("opCnvRt"), 0},
                       {QStringLiteral("clsPx"), t.clsPx},
                       {QStringLiteral("clsPL"), t.clsPL},
                       {QStringLiteral("clsQty"), t.clsQty},
                       {QStringLiteral("opCmsn"), t.commission}};
}

// One net position becomes four records: types 1 and 2 for the open buy and sell sides, 3 and 4
// for the closed ones. All four are sent even when a quantity is 0.
QList<QJsonObject> SimNativeDialect::netPositions(const SimNetPosition &p) const
{
    // The average price lands in a different member by type: "openAvgPx" for types 1 and 2,
    // "clsAvgPx" for 3 and 4, where "openAvgPx" is then 0.
    auto entry = [&p](int type, double qty, double avg, double traded, double pl) {
        QJsonObject o{{QStringLiteral("method"), QStringLiteral("PUT")},
                      {QStringLiteral("acct"), p.acct},
                      {QStringLiteral("sym"), p.sym},
                      {QStringLiteral("type"), type},
                      {QStringLiteral("openAvgPx"), type <= 2 ? avg : 0.0},
                      {QStringLiteral("openRefPx"), 0},
                      {QStringLiteral("qty"), qty},
                      {QStringLiteral("qtyTraded"), traded},
                      {QStringLiteral("clsPL"), pl},
                      {QStringLiteral("commission"), 0}};
        if (type > 2) {
            o.insert(QStringLiteral("clsAvgPx"), avg);
            o.insert(QStringLiteral("clsRefPx"), 0);
        }
        return o;
    };
    // An open side has its own traded quantity and no profit of its own, hence the 0. A closed
    // side passes its quantity twice, since all of it has been traded, and carries the realised
    // profit.
    return {entry(1, p.buyQty, p.buyAvg, p.buyTraded, 0), entry(2, p.sellQty, p.sellAvg, p.sellTraded, 0),
            entry(3, p.closeBuyQty, p.closeBuyAvg, p.closeBuyQty, p.closeBuyPL),
            entry(4, p.closeSellQty, p.closeSellAvg, p.closeSellQty, p.closeSellPL)};
}

// Assembles one message from whatever the event holds. Each section is added only if its part of
// the event is present, so an event may carry a report, an order, tickets, positions and money
// together or just one of them. A null values pointer leaves the account figures out.
QJsonObject SimNativeDialect::execution(const SimEvent &event, const SimAccountValues *values) const
{
    QJsonObject message{{QStringLiteral("MT"), QStringLiteral("ExecRp")},
                        {QStringLiteral("Login"), event.login},
                        {QStringLiteral("txTime"), SimJson::fixTime(event.time)}};
    // A negative action type means none, and the member is then omitted instead of being sent as a
    // negative number.
    if (event.actionType >= 0) {
        message.insert(QStringLiteral("ActionType"), event.actionType);
    }
    if (event.report) {
        const SimExecReport &r = *event.report;
        const SimOrder &o = r.order;
        // The report speaks of the order as it stands after the event. A ticket number in the
        // report wins over the one in the order, and an event without an order method is reported
        // as "NEW".
        QJsonObject p{{QStringLiteral("method"),
                       event.orderMethod.isEmpty() ? QStringLiteral("NEW") : event.orderMethod},
                      {QStringLiteral("acct"), o.acct},
                      {QStringLiteral("ordUser"), o.user},
                      {QStringLiteral("origOrdUser"), o.user},
                      {QStringLiteral("ordId"), o.clOrdId},
                      {QStringLiteral("clOrdId"), o.clOrdId},
                      {QStringLiteral("origClOrdId"), r.origClOrdId},
                      {QStringLiteral("tktId"), r.tktId.isEmpty() ? o.tktId : r.tktId},
                      {QStringLiteral("refTktId"), o.tktType == 1 ? o.tktId : QString()},
                      {QStringLiteral("orderTag"), o.tag},
                      {QStringLiteral("execDst"), QStringLiteral("DUZO")},
                      {QStringLiteral("execType"), r.execType},
                      {QStringLiteral("ordStatus"), r.ordStatus},
                      {QStringLiteral("side"), QString::number(o.side)},
                      {QStringLiteral("ordType"), o.type},
                      {QStringLiteral("txTime"), SimJson::fixTime(event.time)},
                      {QStringLiteral("tif"), o.tif},
                      {QStringLiteral("px"), o.px},
                      {QStringLiteral("px2"), o.px2},
                      {QStringLiteral("stopPx"), o.stopPx},
                      {QStringLiteral("avgPx"), o.avgPx},
                      {QStringLiteral("ordQty"), o.qty},
                      {QStringLiteral("lvQty"), o.leaves()},
                      {QStringLiteral("cumQty"), o.cumQty},
                      {QStringLiteral("lastPx"), r.lastPx},
                      {QStringLiteral("lastQty"), r.lastQty},
                      {QStringLiteral("sl"), o.sl},
                      {QStringLiteral("tp"), o.tp},
                      {QStringLiteral("sym"), o.sym},
                      {QStringLiteral("secType"), symbolSecType(o.sym)},
                      {QStringLiteral("commission"), 0},
                      {QStringLiteral("convRate"), 1}};
        // Present when the event changed an existing order: the receiver gets the old prices and
        // quantity beside the new ones above.
        if (r.before) {
            const SimOrder &b = *r.before;
            p.insert(QStringLiteral("OrigOrderRef"),
                     QJsonObject{{QStringLiteral("sym"), b.sym},
                                 {QStringLiteral("sl"), b.sl},
                                 {QStringLiteral("tp"), b.tp},
                                 {QStringLiteral("px"), b.px},
                                 {QStringLiteral("px2"), b.px2},
                                 {QStringLiteral("ordQty"), b.qty},
                                 {QStringLiteral("ordType"), b.type},
                                 {QStringLiteral("side"), QString::number(b.side)},
                                 {QStringLiteral("tif"), b.tif},
                                 {QStringLiteral("execDst"), QStringLiteral("DUZO")},
                                 {QStringLiteral("refMsgType"), QStringLiteral("OrdCxlRepReq")}});
        }
        // The error sits inside the report here, whereas a refused cancel carries it at the top
        // level of its own message.
        if (r.error != SimError::None) {
            p.insert(QStringLiteral("ErrInfo"), errInfo(r.error, r.errorText));
        }
        message.insert(QStringLiteral("ExecRp"), p);
        message.insert(QStringLiteral("Comment"), r.comment);
        if (!r.refEvent.isEmpty()) {
            p.insert(QStringLiteral("RefEvent"), r.refEvent);
            // QJsonObject has value semantics, so the message already holds a copy of the report
            // from before "RefEvent" was added. Without this second insert the new member would be
            // lost.
            message.insert(QStringLiteral("ExecRp"), p);
        }
    }
    // The order record needs an explicit method. An event without one still gets its report, under
    // the default "NEW", but no "OrdInfo".
    if (event.order && !event.orderMethod.isEmpty()) {
        QJsonObject info = order(*event.order, event.orderMethod);
        // Only the order record is changed to "A". The report in the same message keeps "0", and
        // "ordStatus" stays as the order has it.
        if (event.orderMethod == QLatin1String("NEW") && event.report &&
            event.report->execType == QLatin1String("0")) {
            // An order taken in is pending until the server has worked it.
            info.insert(QStringLiteral("execType"), QStringLiteral("A"));
        }
        message.insert(QStringLiteral("OrdInfo"), info);
    }
    if (!event.tickets.isEmpty()) {
        QJsonArray list;
        for (const SimTicket &t : event.tickets) {
            list.append(ticket(t));
        }
        message.insert(QStringLiteral("TicketAry"), list);
    }
    if (!event.positions.isEmpty()) {
        QJsonArray list;
        for (const SimNetPosition &p : event.positions) {
            // The four records of each position go into one flat array, so two positions give
            // eight entries.
            for (const QJsonObject &o : netPositions(p)) {
                list.append(o);
            }
        }
        message.insert(QStringLiteral("PositionAry"), list);
    }
    if (event.money) {
        const SimMoney &m = *event.money;
        // Amounts are text with exactly two decimals: 12.5 becomes "12.50".
        const QString amount = QString::number(m.amount, 'f', 2);
        const QString number = QString::number(m.ticketNumber);
        // Runs after the report section, so for an event with both a report and money the kind of
        // the money movement replaces the report's comment.
        message.insert(QStringLiteral("Comment"), m.kind);
        if (m.kind == QLatin1String("Dividend")) {
            const QJsonObject base{{QStringLiteral("Side"), QString::number(m.side)},
                                   {QStringLiteral("AmountPerUnit"), num(m.perUnit)},
                                   {QStringLiteral("Qty"), num(m.qty)},
                                   {QStringLiteral("Symbol"), m.sym}};
            message.insert(QStringLiteral("DIVIDEND"),
                           QJsonObject{{QStringLiteral("Amount"), amount},
                                       {QStringLiteral("Amount2"), amount},
                                       {QStringLiteral("ExchangeRate"), QStringLiteral("1")},
                                       {QStringLiteral("Type"), QStringLiteral("Cash")},
                                       {QStringLiteral("TicketNumber"), number},
                                       {QStringLiteral("CCY"), m.ccy},
                                       {QStringLiteral("CCY2"), m.ccy},
                                       {QStringLiteral("base"), base}});
        } else {
            // The kind doubles as the member name. From eventMessages, a movement other than a
            // dividend gets this far only if the event's own kind is not Money; otherwise it has
            // left as a "DepoWthd" message.
            message.insert(m.kind, QJsonObject{{QStringLiteral("Amount"), amount},
                                               {QStringLiteral("CCY"), m.ccy},
                                               {QStringLiteral("TicketNumber"), number}});
        }
    }
    if (values) {
        message.insert(QStringLiteral("AcctVal"), acctValue(*values));
    }
    return message;
}

// Chooses the form of the message: a refused cancel or replace, a money movement, or the general
// execution message. Each path returns exactly one message. The order of the tests matters, as the
// last form takes whatever the first two let through. The account and the request info are not
// read here.
QList<QJsonObject> SimNativeDialect::eventMessages(const SimEvent &event, const SimAccount &account,
                                                   const SimAccountValues &values, const QJsonObject &) const
{
    Q_UNUSED(account);
    if (event.kind == SimEvent::CancelReject) {
        // The event may come without an order. A default-constructed one then stands in, so the
        // order numbers below have its default value and the access cannot fail.
        const SimOrder o = event.order.value_or(SimOrder{});
        const QJsonObject rej{{QStringLiteral("cxlRejRespTo"), event.cxlRejRespTo},
                              {QStringLiteral("clOrdId"), QString()},
                              {QStringLiteral("origClOrdId"), o.clOrdId},
                              {QStringLiteral("txTime"), SimJson::fixTime(event.time)},
                              {QStringLiteral("ordId"), o.clOrdId},
                              {QStringLiteral("acct"), event.login},
                              {QStringLiteral("cxlRejRsn"), SimErrors::text(event.error, false)}};
        return {QJsonObject{{QStringLiteral("MT"), QStringLiteral("OrdCxlRej")},
                            {QStringLiteral("Login"), event.login},
                            {QStringLiteral("OrdCxlRej"), rej},
                            {QStringLiteral("ErrInfo"), errInfo(event.error, event.errorText)}}};
    }
    // Dividends are excluded because they have their own section in execution, with the quantity
    // and amount per unit that "DepoWthd" has no member for.
    if (event.kind == SimEvent::Money && event.money && event.money->kind != QLatin1String("Dividend")) {
        const SimMoney &m = *event.money;
        const QJsonObject d{{QStringLiteral("val"), num(m.amount)},
                            {QStringLiteral("cur"), m.ccy},
                            {QStringLiteral("txTime"), SimJson::fixTime(event.time)},
                            {QStringLiteral("acct"), event.login},
                            {QStringLiteral("type"), QStringLiteral("1")}};
        return {QJsonObject{{QStringLiteral("MT"), QStringLiteral("DepoWthd")},
                            {QStringLiteral("AcctVal"), acctValue(values)},
                            {QStringLiteral("DepoWthd"), d}}};
    }
    // The conditional operator binds more loosely than the "or", so the account figures go along
    // if the event asks for them or if it is a money event. A dividend changes the balance and
    // therefore sends them even without withValues.
    return {execution(event, event.withValues || event.kind == SimEvent::Money ? &values : nullptr)};
}

// Checks the form of a request, not its sense: whether the symbol, order or ticket exists is not
// tested here. On failure the result is nullopt and the reason is in *error, which must point to a
// string because it is written without a null test.
std::optional<SimOrderRequest> SimNativeDialect::parseOrderRequest(const QJsonObject &message,
                                                                   QString *error) const
{
    const QString mt = message.value(QLatin1String("MT")).toString();
    // The message type is also the name of the member that holds the body: with "MT" set to
    // "OrdCxlReq" the request is read from "OrdCxlReq".
    const std::optional<QJsonObject> body = SimJson::objectOrText(message.value(mt));
    if (!body) {
        *error = QStringLiteral("\"") + mt + QStringLiteral("\" object missing");
        return std::nullopt;
    }
    const QJsonObject &o = *body;
    // Stops at the first member of the wrong type, whether or not it is used below: "qty": "1000"
    // passes, "qty": 1000 is refused. A missing member is not noticed here and later reads as
    // empty or 0. Merge requests are exempt.
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Every member of the own server's order objects is a JSON string.
        if (mt != QLatin1String("TktsMergeReq") && !it.value().isString()) {
            *error = QStringLiteral("member \"") + it.key() + QStringLiteral("\" must be a string");
            return std::nullopt;
        }
    }
    SimOrderRequest r;
    r.acct = text(o, "acct");
    r.user = text(o, "user");
    r.sym = text(o, "sym");
    bool ok = true;
    // Returns before the side and the prices are read, so a merge request cannot fail on them.
    if (mt == QLatin1String("TktsMergeReq")) {
        r.kind = SimOrderRequest::Merge;
        // Empty parts are dropped: "12,,15," gives the two tickets 12 and 15, and an empty text
        // gives an empty list.
        r.mergeTickets = text(o, "tktNo").split(QLatin1Char(','), Qt::SkipEmptyParts);
        return r;
    }
    // May be -1 at this point. That must not leave the method: a new order is refused for it
    // below, and for the other kinds it is turned into 0.
    r.side = side(text(o, "side"));
    r.type = text(o, "type");
    r.tif = text(o, "tif");
    r.tag = text(o, "orgOrdTag");
    r.qty = number(o, "qty", &ok);
    r.px = number(o, "px", &ok);
    r.px2 = number(o, "px2", &ok);
    r.stopPx = number(o, "stopPx", &ok);
    r.sl = number(o, "sl", &ok);
    r.tp = number(o, "tp", &ok);
    r.slpg = number(o, "slpg", &ok);
    r.execInst = text(o, "execInst");
    r.origClOrdId = text(o, "orgClOrdId");
    const QString tktType = text(o, "tktType");
    // Any text other than "1" or "0", including none at all, gives -1 for "not stated", which
    // keeps it apart from a real 0.
    r.tktType = tktType == QLatin1String("1") ? 1 : tktType == QLatin1String("0") ? 0 : -1;
    r.tktId = text(o, "tktNo");
    // One test covers the seven reads above, because each of them can only clear the flag.
    if (!ok) {
        *error = QStringLiteral("a price or quantity is not a number");
        return std::nullopt;
    }
    if (mt == QLatin1String("OrdCxlReq")) {
        r.kind = SimOrderRequest::Cancel;
    } else if (mt == QLatin1String("OrdCxlRepReq")) {
        r.kind = SimOrderRequest::Replace;
    } else {
        // Every message type that is not a merge, cancel or replace ends up here and is treated as
        // a new order, so the caller must pass in order messages only.
        r.kind = SimOrderRequest::New;
        // Only a new order must name its side; a cancel or replace points to an existing order
        // through "orgClOrdId".
        if (r.side < 0) {
            *error = QStringLiteral("side must be 1 or 2");
            return std::nullopt;
        }
    }
    // Reached with -1 only by a cancel or replace. In the finished request 0 stands for "no side
    // given", so callers see 0, 1 or 2 and never the reader's -1.
    if (r.side < 0) {
        r.side = 0;
    }
    return r;
}
