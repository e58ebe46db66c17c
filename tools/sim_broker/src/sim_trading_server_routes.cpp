// The REST routes of the simulated trading server, by "MT" type.
#include "sim_trading_server.h"

#include "sim_json.h"
#include "sim_order_acks.h"

#include <QJsonDocument>

#include <cmath>
#include <random>

namespace {

// Gives the login of the request's "UserInfo" as text, whether the JSON holds it as a number or a
// string, so it can be compared with the scenario's text logins.
QString requestLogin(const QJsonObject &message)
{
    return SimJson::toText(message.value(QLatin1String("UserInfo")).toObject().value(QLatin1String("login")));
}

// Folds b into a. The result depends on the order of the arguments, and the unsigned arithmetic
// wraps instead of overflowing. sendChart() chains it to make one random seed out of four values.
quint64 mix(quint64 a, quint64 b)
{
    return (a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2)));
}

} // namespace

// Fills the route table. The handlers share a pattern: check the request, answer with fail() and
// return on the first fault, otherwise answer the REST post with ok() and send larger data
// afterwards over the session's WebSocket. The lambdas capture nothing and reach the server
// through their argument, so a route may be replaced later with addRoute() under the same type.
void SimTradingServer::installRoutes()
{
    addRoute(QStringLiteral("GetAcctInfo"), [](SimTradingServer &s, Request &r) {
        const QJsonValue loginValue =
            r.message.value(QLatin1String("UserInfo")).toObject().value(QLatin1String("login"));
        // The JSON type of the login belongs to the dialect: an MT account must send a bare
        // number, the others a string. A login of "1001" in quotes is therefore a wrong value for
        // an MT account.
        if (r.account->isMt() ? !loginValue.isDouble() : !loginValue.isString()) {
            s.fail(r, SimError::WrongValue, QStringLiteral("UserInfo.login"));
            return;
        }
        const QString login = SimJson::toText(loginValue);
        const SimAccount *target = s.m_scenario.account(login);
        // An account that does not exist and one the session may not use get the same answer.
        if (!target || !s.mayAct(r, login)) {
            s.fail(r, SimError::Permission, login);
            return;
        }
        // The REST answer carries no data here; it only accepts the request, and the account
        // message follows as a push.
        s.ok(r);
        QList<SimAccount> linked;
        for (const QString &l : target->linkedLogins) {
            // Linked logins without an account in the scenario are left out and do not fail the
            // request.
            if (const SimAccount *a = s.m_scenario.account(l)) {
                linked.append(*a);
            }
        }
        // The dialect is that of the account asked about, not of the signed-in one, since a linked
        // account can be of another kind.
        s.pushToSession(*r.session,
                        s.dialectFor(*target).accountInfo(*target, s.m_engine.values(login), linked));
    });

    addRoute(QStringLiteral("SymListReq"), [](SimTradingServer &s, Request &r) {
        // Only MT accounts have the login's type checked here. The login itself is not used: the
        // list holds the scenario's symbols whoever asks.
        if (r.account->isMt() &&
            !r.message.value(QLatin1String("UserInfo")).toObject().value(QLatin1String("login")).isDouble()) {
            s.fail(r, SimError::WrongValue, QStringLiteral("UserInfo.login"));
            return;
        }
        s.ok(r);
        s.pushToSession(*r.session, r.dialect->symbolList(s.m_scenario.symbols, s.m_feed));
    });

    addRoute(QStringLiteral("QReq"), [](SimTradingServer &s, Request &r) {
        const std::optional<QJsonObject> q = SimJson::objectOrText(r.message.value(QLatin1String("QReq")));
        // The shape is checked before the session is touched, so a refused request leaves the
        // subscriptions as they were.
        if (!q || !q->value(QLatin1String("sym")).isArray()) {
            s.fail(r, SimError::WrongValue, QStringLiteral("QReq.sym must be a JSON array of names"));
            return;
        }
        // toInt() gives 0 for a missing member and for a number sent as text, and 0 fails the
        // range check below. Both members must therefore be sent as bare numbers.
        const int subType = q->value(QLatin1String("sub_type")).toInt();
        const int quoteType = q->value(QLatin1String("quote_type")).toInt();
        if ((subType != 1 && subType != 2) || (quoteType != 1 && quoteType != 2)) {
            s.fail(r, SimError::WrongValue, QStringLiteral("sub_type and quote_type are 1 or 2"));
            return;
        }
        QStringList names;
        QStringList unknown;
        // The names are sorted into known and unknown before one of them takes effect, because a
        // single bad name refuses the whole request. With EURUSD in the feed and XXX not,
        // ["EURUSD", 7, "XXX"] fails with the detail "?,XXX", the question mark standing for the
        // entry that is no string.
        for (const QJsonValue &v : q->value(QLatin1String("sym")).toArray()) {
            const QString name = v.toString();
            (v.isString() && s.m_feed.has(name) ? names : unknown)
                .append(v.isString() ? name : QStringLiteral("?"));
        }
        // An empty array is refused too, with an empty detail text. The check also holds for
        // unsubscribing.
        if (!unknown.isEmpty() || names.isEmpty()) {
            s.fail(r, SimError::InvalidSymbol, unknown.join(QLatin1Char(',')));
            return;
        }
        // A reference, so the changes below are made in the session itself. Quotes and depth are
        // kept in separate sets, and leaving one level does not touch the other.
        QSet<QString> &set = quoteType == 1 ? r.session->level1 : r.session->level2;
        QStringList added;
        for (const QString &name : names) {
            if (subType == 1) {
                // Only names that were not subscribed before get a snapshot. A name that comes
                // twice in one request is added once, because the first pass has already put it
                // into the set.
                if (!set.contains(name)) {
                    added.append(name);
                }
                set.insert(name);
            } else {
                set.remove(name);
            }
        }
        s.m_log(QStringLiteral("Quotes login=%1 %2 level %3: %4")
                    .arg(r.session->login,
                         subType == 1 ? QStringLiteral("subscribe") : QStringLiteral("unsubscribe"))
                    .arg(quoteType)
                    .arg(names.join(QLatin1Char(','))));
        // The answer goes out before the snapshots. After an unsubscribe the list of added names
        // is empty, so there is no name to send a price for.
        s.ok(r);
        // A new subscriber gets the current price at once, as a snapshot.
        s.sendSnapshots(r.session->token, *r.dialect, quoteType, added, 0);
    });

    addRoute(QStringLiteral("OpenOrdReq"), [](SimTradingServer &s, Request &r) {
        const QString login = requestLogin(r.message);
        // MT accounts get their working orders through "TradeHisReq" instead. This check comes
        // before the one for permission, so they see the unsupported message whatever login they
        // name.
        if (r.account->isMt()) {
            s.fail(r, SimError::UnsupportedMessage, r.type);
            return;
        }
        if (!s.mayAct(r, login)) {
            s.fail(r, SimError::Permission, login);
            return;
        }
        s.ok(r);
        QJsonArray list;
        for (const SimOrder &o : s.m_engine.openOrders(login)) {
            list.append(s.m_native.order(o, QStringLiteral("NEW")));
        }
        s.pushToSession(*r.session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("OpenOrdReq")},
                                                {QStringLiteral("OpenOrdAry"), list}});
    });

    addRoute(QStringLiteral("NetPosReq"), [](SimTradingServer &s, Request &r) {
        const QString login = requestLogin(r.message);
        if (r.account->isMt()) {
            s.fail(r, SimError::UnsupportedMessage, r.type);
            return;
        }
        // The login comes from the request and may differ from the session's own, so mayAct()
        // decides before the engine is asked.
        if (!s.mayAct(r, login)) {
            s.fail(r, SimError::Permission, login);
            return;
        }
        s.ok(r);
        QJsonArray list;
        for (const SimNetPosition &p : s.m_engine.positions(login)) {
            // One net position can become several entries of the array, hence the inner loop.
            for (const QJsonObject &o : s.m_native.netPositions(p)) {
                list.append(o);
            }
        }
        s.pushToSession(*r.session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("NetPosReq")},
                                                {QStringLiteral("PositionAry"), list}});
    });

    // Open to both kinds of account, unlike the two routes above. The tickets are written in the
    // native dialect in either case.
    addRoute(QStringLiteral("GetTickets"), [](SimTradingServer &s, Request &r) {
        const QString login = requestLogin(r.message);
        if (!s.mayAct(r, login)) {
            s.fail(r, SimError::Permission, login);
            return;
        }
        const QJsonObject query = r.message.value(QLatin1String("GetTickets")).toObject();
        s.ok(r);
        QJsonArray list;
        for (const SimTicket &t : s.m_engine.openTickets(login)) {
            list.append(s.m_native.ticket(t));
        }
        // A missing "inclCls", or one that is not a JSON boolean, counts as false, and only open
        // tickets are listed.
        if (query.value(QLatin1String("inclCls")).toBool()) {
            // The loop takes each ticket by value because its method is overwritten for the
            // answer; the engine's own record must keep what it has.
            for (SimTicket t : s.m_engine.closedTickets(login)) {
                t.method = QStringLiteral("NEW");
                list.append(s.m_native.ticket(t));
            }
        }
        s.pushToSession(*r.session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("GetTickets")},
                                                {QStringLiteral("TicketAry"), list}});
    });

    // Only the presence of the query is checked here. sendTradeHistory() does the check for
    // permission, as the login stands in a different place for each kind of account.
    addRoute(QStringLiteral("TradeHisReq"), [](SimTradingServer &s, Request &r) {
        const std::optional<QJsonObject> query =
            SimJson::objectOrText(r.message.value(QLatin1String("TradeHisReq")));
        if (!query) {
            s.fail(r, SimError::WrongValue, QStringLiteral("TradeHisReq object missing"));
            return;
        }
        s.sendTradeHistory(r, *query);
    });

    addRoute(QStringLiteral("ChartHisReq"), [](SimTradingServer &s, Request &r) {
        const std::optional<QJsonObject> chart =
            SimJson::objectOrText(r.message.value(QLatin1String("ChartHisReq")));
        // A query that cannot be read is a wrong value, a readable one with a name the feed lacks
        // is an invalid symbol. The short circuit keeps the missing query from being read.
        if (!chart || !s.m_feed.has(chart->value(QLatin1String("sym")).toString())) {
            s.fail(r, chart ? SimError::InvalidSymbol : SimError::WrongValue);
            return;
        }
        s.sendChart(r, *chart);
    });

    // One handler serves new orders, cancels, replacements and merges; the dialect's parser tells
    // them apart. The order of its steps matters to the client: the REST answer first, then the
    // acknowledgement or confirmation, and the resulting events last.
    const Route order = [](SimTradingServer &s, Request &r) {
        QString error;
        const std::optional<SimOrderRequest> parsed = r.dialect->parseOrderRequest(r.message, &error);
        if (!parsed) {
            s.fail(r, SimError::WrongValue, error);
            return;
        }
        // The permission check uses the account the parser found in the order, not the session's
        // login, since an order may be placed for a linked account.
        if (!s.mayAct(r, parsed->acct)) {
            s.fail(r, SimError::Permission, parsed->acct);
            return;
        }
        // The order as it arrived, so a run can be checked against what the
        // terminal showed.
        const QJsonValue body = r.message.contains(QLatin1String("RequestInfo"))
                                    ? r.message.value(QLatin1String("RequestInfo"))
                                    : r.message.value(r.type);
        s.m_log(QStringLiteral("Order login=%1 %2 %3")
                    .arg(parsed->acct, r.type,
                         QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact))));
        if (parsed->kind == SimOrderRequest::Merge) {
            // Tests read which tickets a merge named, in the request's order.
            s.m_log(QStringLiteral("Merge login=%1 tickets=%2")
                        .arg(parsed->acct, parsed->mergeTickets.join(QLatin1Char(','))));
        }
        // Read before submit(), so that the acknowledgement below describes the original order as
        // it stood before this request. It is empty when the request names no order the engine
        // knows.
        const std::optional<SimOrder> working = s.m_engine.order(parsed->acct, parsed->origClOrdId);
        const SimTradingEngine::Result result = s.m_engine.submit(*parsed);
        // A rejected order ends with the REST answer: no acknowledgement, confirmation or event is
        // pushed for it.
        if (result.error != SimError::None) {
            s.fail(r, result.error, result.errorText);
            return;
        }
        // The answer names an order id only if the engine returned one.
        s.ok(r, result.clOrdId.isEmpty() ? QJsonObject{}
                                         : QJsonObject{{QStringLiteral("clOrdId"), result.clOrdId}});
        // Native accounts first see the request as pending, ahead of the events that settle it. It
        // goes to every connection that sees the account, not only to the one that sent the order.
        // Not every request has such an acknowledgement.
        if (!r.dialect->isMt()) {
            if (const auto ack = SimOrderAcks::pendingRequest(s.m_native, *parsed, working)) {
                s.pushTo(parsed->acct, *ack);
            }
        }
        const QJsonObject requestInfo = r.message.value(QLatin1String("RequestInfo")).toObject();
        if (r.dialect->isMt() && !requestInfo.isEmpty()) {
            // The cast relies on isMt() being true only for a SimMtDialect. A further dialect that
            // answers true must derive from that class.
            const auto &mt = static_cast<const SimMtDialect &>(*r.dialect);
            const SimAccount *account = s.m_scenario.account(parsed->acct);
            if (account) {
                // The account values are read after submit(), so the confirmation already shows
                // the effect of the order. The request number is counted up with each
                // confirmation.
                s.pushTo(parsed->acct, mt.confirm(*account, s.m_engine.values(parsed->acct), requestInfo,
                                                  s.m_nextRequestId++));
            }
        }
        // For requests without "RequestInfo" the object passed along is empty, which is also the
        // default of publishEvents().
        s.publishEvents(result.events, requestInfo);
    };
    for (const char *type : {"OrdReq", "OrdCxlReq", "OrdCxlRepReq", "TktsMergeReq"}) {
        addRoute(QString::fromLatin1(type), order);
    }

    addRoute(QStringLiteral("SubsNews"), [](SimTradingServer &s, Request &r) {
        // A request without "Subscribe" subscribes; only an explicit false switches the news off.
        r.session->news = r.message.value(QLatin1String("Subscribe")).toBool(true);
        s.ok(r);
    });

    addRoute(QStringLiteral("SubsCalendar"), [](SimTradingServer &s, Request &r) {
        // As with the news, a missing "Subscribe" means true. The calendar rows are part of the
        // REST answer itself and are sent when switching off as well.
        r.session->calendar = r.message.value(QLatin1String("Subscribe")).toBool(true);
        const QDate today = QDate::currentDate();
        QJsonArray calendar;
        const char *const rows[][3] = {{"Non-Farm Payrolls", "US", "USD"},
                                       {"ECB Interest Rate Decision", "EU", "EUR"},
                                       {"CPI y/y", "GB", "GBP"}};
        int day = 0;
        // The day is counted up before use, so the first row is dated tomorrow. Asked on 10 March,
        // the rows fall on 11, 12 and 13 March at 13:30 UTC, which keeps the calendar ahead of the
        // current date without fixed dates.
        for (const auto &row : rows) {
            calendar.append(
                QJsonObject{{QStringLiteral("type"), QString::fromLatin1(row[0])},
                            {QStringLiteral("country"), QString::fromLatin1(row[1])},
                            {QStringLiteral("actual"), QStringLiteral("")},
                            {QStringLiteral("previous"), QStringLiteral("1.2%")},
                            {QStringLiteral("estimate"), QStringLiteral("1.3%")},
                            {QStringLiteral("date"),
                             QDateTime(today.addDays(++day), QTime(13, 30), Qt::UTC).toString(Qt::ISODate)}});
        }
        s.ok(r, QJsonObject{{QStringLiteral("Calendar"), calendar}});
    });

    // Only the domains of the signed-in account and of its linked accounts.
    addRoute(QStringLiteral("SubscribeToDomain"), [](SimTradingServer &s, Request &r) {
        const QString domain = SimJson::toText(r.message.value(QLatin1String("domain")));
        const SimAccount *own = s.m_scenario.account(r.session->login);
        // Domains are compared as text, so the request's value must match the usual decimal form
        // of an account's number. If the session's account is not in the scenario, the list stays
        // empty and each domain is refused.
        QStringList allowed;
        if (own) {
            allowed << QString::number(own->domain);
            for (const QString &login : own->linkedLogins) {
                if (const SimAccount *linked = s.m_scenario.account(login)) {
                    allowed << QString::number(linked->domain);
                }
            }
        }
        if (!allowed.contains(domain)) {
            s.m_log(QStringLiteral("SubscribeToDomain login=%1 domain=%2 -> refused")
                        .arg(r.session->login, domain));
            s.fail(r, SimError::Permission, QStringLiteral("domain ") + domain);
            return;
        }
        // The conversion cannot fail, because the text has just matched one made from a number.
        // sessionQuote() uses the value for the prices of this session from now on.
        r.session->domain = domain.toInt();
        s.m_log(QStringLiteral("SubscribeToDomain login=%1 domain=%2 -> ok").arg(r.session->login, domain));
        s.ok(r);
    });

    addRoute(QStringLiteral("ChgPwd"), [](SimTradingServer &s, Request &r) {
        const QJsonObject c = r.message.value(QLatin1String("ChgPwd")).toObject();
        const QJsonValue loginValue = c.value(QLatin1String("Login"));
        // The types are part of the contract: the login is a number, the flag a real boolean, and
        // an empty new password is refused.
        if (!loginValue.isDouble() || !c.value(QLatin1String("IsInvst")).isBool() ||
            c.value(QLatin1String("NewPwd")).toString().isEmpty()) {
            s.fail(r, SimError::WrongValue, QStringLiteral("Login and IsInvst are bare, NewPwd is required"));
            return;
        }
        const QString login = SimJson::toText(loginValue);
        SimAccount *account = s.m_scenario.account(login);
        // Stricter than mayAct(): a session can change the password of its own login only, not
        // that of a linked account.
        if (!account || login != r.session->login) {
            s.fail(r, SimError::Permission, login);
            return;
        }
        // The REST answer comes before the current password is compared. It says only that the
        // request was well formed; whether the password changed is told by the "ErrInfo" of the
        // push below.
        s.ok(r);
        const bool right = c.value(QLatin1String("CurPwd")).toString() == account->password;
        if (right) {
            // Written into the scenario's account, so the next comparison with account->password
            // uses the new one.
            account->password = c.value(QLatin1String("NewPwd")).toString();
        }
        // Logs the outcome, but neither of the passwords.
        s.m_log(
            QStringLiteral("ChgPwd login=%1 -> %2")
                .arg(login, right ? QStringLiteral("changed") : QStringLiteral("wrong current password")));
        s.pushToSession(
            *r.session,
            QJsonObject{{QStringLiteral("MT"), QStringLiteral("ChgPwd")},
                        {QStringLiteral("ErrInfo"),
                         r.dialect->errInfo(right ? SimError::None : SimError::InvalidLoginPassword)}});
    });

    // A certificate kept for another installation of the same login. The
    // server stores what it is given; the copy is never logged.
    addRoute(QStringLiteral("TransferCert"), [](SimTradingServer &s, Request &r) {
        const QString login = SimJson::toText(r.message.value(QLatin1String("login")));
        const QString digest = r.message.value(QLatin1String("transfer_pwd")).toString();
        const QString certificate = r.message.value(QLatin1String("cert_b64")).toString();
        // A session can leave a certificate under its own login only.
        if (login != r.session->login) {
            s.fail(r, SimError::Permission, login);
            return;
        }
        if (digest.isEmpty() || certificate.isEmpty()) {
            s.fail(r, SimError::WrongValue, QStringLiteral("transfer_pwd and cert_b64 are required"));
            return;
        }
        // Keeps one certificate per login; a second transfer replaces the first.
        s.m_transferredCerts.insert(login, QJsonObject{{QStringLiteral("transfer_pwd"), digest},
                                                       {QStringLiteral("cert_b64"), certificate}});
        s.m_log(QStringLiteral("TransferCert login=%1 -> kept (%2 characters)")
                    .arg(login)
                    .arg(certificate.size()));
        s.ok(r);
    });

    addRoute(QStringLiteral("ImportCert"), [](SimTradingServer &s, Request &r) {
        const QString login = SimJson::toText(r.message.value(QLatin1String("login")));
        const QJsonObject stored = s.m_transferredCerts.value(login);
        // The test for an empty entry must come first: with nothing stored and no "transfer_pwd"
        // in the request, both values would be undefined and compare as equal. Either failure
        // gives the same error.
        if (stored.isEmpty() ||
            stored.value(QLatin1String("transfer_pwd")) != r.message.value(QLatin1String("transfer_pwd"))) {
            s.m_log(QStringLiteral("ImportCert login=%1 -> refused").arg(login));
            s.fail(r, SimError::InvalidLoginPassword);
            return;
        }
        // The stored entry is not removed, so the same certificate can be imported again.
        s.ok(r, QJsonObject{{QStringLiteral("login"), login},
                            {QStringLiteral("cert_b64"), stored.value(QLatin1String("cert_b64"))}});
    });

    addRoute(QStringLiteral("QueryEvents"), [](SimTradingServer &s, Request &r) {
        // The login is taken from the session, and filters in the request are not read: the answer
        // always names "deposit_withdraw" as its event type.
        const QString login = r.session->login;
        s.ok(r);
        s.pushToSession(*r.session,
                        QJsonObject{{QStringLiteral("MT"), QStringLiteral("QueryEvents")},
                                    {QStringLiteral("QueryEvents"),
                                     QJsonObject{{QStringLiteral("event_types"),
                                                  QJsonArray{QStringLiteral("deposit_withdraw")}}}},
                                    {QStringLiteral("EventList"), s.events(login)}});
    });

    addRoute(QStringLiteral("GetAccessServerInfo"), [](SimTradingServer &s, Request &r) {
        // The list depends on the host the request came in on, which is why the host is passed
        // along.
        s.ok(r, QJsonObject{{QStringLiteral("AccessServerList"), s.accessServers(r.host)}});
    });

    // No ok() here: the answer may have to wait for the host's delay or not come at all, so
    // answerEcho() handles the exchange by itself.
    addRoute(QStringLiteral("Echo"), [](SimTradingServer &s, Request &r) { s.answerEcho(r); });
}

// Builds the "EventList" of "QueryEvents" out of the engine's history of the account.
QJsonArray SimTradingServer::events(const QString &login) const
{
    QJsonArray list;
    for (const SimEvent &e : m_engine.history(login)) {
        // Orders and executions carry no money part and are skipped, and so are dividends, which
        // are money but neither deposit nor withdrawal.
        if (!e.money || e.money->kind == QLatin1String("Dividend")) {
            continue;
        }
        list.append(
            QJsonObject{{QStringLiteral("type"), QStringLiteral("deposit_withdraw")},
                        {QStringLiteral("detail"),
                         QJsonObject{{QStringLiteral("cur"), e.money->ccy},
                                     {QStringLiteral("txTime"), SimJson::fixTime(e.time)},
                                     {QStringLiteral("val"), SimJson::numberText(e.money->amount)},
                                     {QStringLiteral("method"), QStringLiteral("NEW")},
                                     {QStringLiteral("acct"), login},
                                     {QStringLiteral("tktId"), QString::number(e.money->ticketNumber)},
                                     {QStringLiteral("status"), 2}}}});
    }
    return list;
}

// Answers a history query in one of two forms. MT accounts get orders, positions and deals
// together, limited by a number of days; the others get one page of the event history, cut by time
// window, offset and count.
void SimTradingServer::sendTradeHistory(Request &r, const QJsonObject &query)
{
    if (r.account->isMt()) {
        // The gateway answers every trade query with one "TradeRecord" message.
        const QString login = SimJson::toText(query.value(QLatin1String("login")));
        // A login that is not a bare number is a wrong value even if its text would name a
        // permitted account.
        if (!query.value(QLatin1String("login")).isDouble() || !mayAct(r, login)) {
            fail(r,
                 query.value(QLatin1String("login")).isDouble() ? SimError::Permission : SimError::WrongValue,
                 QStringLiteral("TradeHisReq.login"));
            return;
        }
        // "closed" leaves out the first block below and "open" the second; any other text, like
        // the default "all", runs both.
        const QString criteria = query.value(QLatin1String("query_criteria")).toString(QStringLiteral("all"));
        const auto &mt = static_cast<const SimMtDialect &>(*r.dialect);
        QJsonArray records;
        if (criteria != QLatin1String("closed")) {
            for (const SimOrder &o : m_engine.openOrders(login)) {
                // Either condition alone is enough to leave an order out of the records.
                if (o.type != QLatin1String("1") && o.tktType != 1) {
                    records.append(mt.orderRecord(o));
                }
            }
            for (const SimTicket &t : m_engine.openTickets(login)) {
                records.append(mt.positionRecord(t));
            }
        }
        if (criteria != QLatin1String("open")) {
            // The window ends at "to", or now if it is missing, and reaches back at least one day.
            // Both edges count: with to = 1000000 and days = 2, deals from second 827200 to second
            // 1000000 are listed.
            const qint64 to = query.value(QLatin1String("to")).toInteger(QDateTime::currentSecsSinceEpoch());
            const qint64 days = qMax<qint64>(1, query.value(QLatin1String("days")).toInteger(1));
            for (const SimDeal &d : m_engine.deals(login)) {
                const qint64 t = d.time.toSecsSinceEpoch();
                if (t <= to && t >= to - days * 86400) {
                    records.append(mt.dealRecord(d));
                }
            }
        }
        ok(r);
        pushToSession(*r.session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("TradeRecord")},
                                              {QStringLiteral("TradeHisReq"), query},
                                              {QStringLiteral("Method"), QStringLiteral("NEW")},
                                              {QStringLiteral("PositionsCommission"), QJsonObject{}},
                                              {QStringLiteral("TradeRecordAry"), records}});
        return;
    }
    const QJsonArray accounts = query.value(QLatin1String("acctList")).toArray();
    // Only the first account of "acctList" is served; without a list the login of "UserInfo"
    // counts.
    const QString login = accounts.isEmpty() ? requestLogin(r.message) : SimJson::toText(accounts.first());
    if (!mayAct(r, login)) {
        fail(r, SimError::Permission, login);
        return;
    }
    // The window is read on the server's own wall clock (the terminal sends
    // its day as the server's status-bar clock shows it); events are kept in
    // UTC.
    const qint64 zoneShift = -m_scenario.serverTimezoneMinutes * 60LL;
    // A missing or unreadable time gives no value, which leaves that side of the window open in
    // the filter below.
    auto windowEdge = [&](QLatin1String member) -> std::optional<QDateTime> {
        const std::optional<QDateTime> wallClock = SimJson::parseFixTime(query.value(member).toString());
        return wallClock ? std::optional(wallClock->addSecs(zoneShift)) : std::nullopt;
    };
    const std::optional<QDateTime> start = windowEdge(QLatin1String("startTime"));
    const std::optional<QDateTime> end = windowEdge(QLatin1String("endTime"));
    const QJsonValue offsetValue = query.value(QLatin1String("fetchOffset"));
    const QJsonValue countValue = query.value(QLatin1String("fetchCnt"));
    if (!offsetValue.isDouble() || !countValue.isDouble() ||
        !query.value(QLatin1String("sorting")).isString()) {
        fail(r, SimError::WrongValue, QStringLiteral("fetchOffset, fetchCnt and sorting are required"));
        return;
    }
    QList<SimEvent> items;
    for (const SimEvent &e : m_engine.history(login)) {
        if ((!start || e.time >= *start) && (!end || e.time <= *end)) {
            items.append(e);
        }
    }
    // The order is settled before the page is cut, so the offset counts in the order the client
    // asked for. Any text containing "desc", in upper or lower case, reverses the list.
    if (query.value(QLatin1String("sorting"))
            .toString()
            .contains(QLatin1String("desc"), Qt::CaseInsensitive)) {
        std::reverse(items.begin(), items.end());
    }
    // The offset counts from 1, the newest entry (0 is read as 1 too).
    const int offset = qMax(1, offsetValue.toInt()) - 1;
    // A negative count is read as 0 and gives an empty page. An offset of 21 with a count of 20
    // covers the indexes 20 to 39, and an offset past the end gives an empty list, not an error.
    const int count = qMax(0, countValue.toInt());
    QJsonArray list;
    for (int i = offset; i < items.size() && i < offset + count; ++i) {
        QJsonObject item = m_native.execution(items[i], nullptr);
        if (items[i].money && items[i].money->kind != QLatin1String("Dividend")) {
            // A money movement of the history is named by its kind.
            item.insert(QStringLiteral("MT"), items[i].money->kind);
        }
        list.append(item);
    }
    ok(r);
    pushToSession(*r.session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("TradeHisReq")},
                                          {QStringLiteral("TradeHisReq"), query},
                                          {QStringLiteral("ExecRpAry"), list}});
}

// Invents the bars of a chart: a random walk backwards from the current price, seeded so that the
// same question gets the same curve, then sent as one message to MT accounts or in chunks to the
// others.
void SimTradingServer::sendChart(Request &r, const QJsonObject &chart)
{
    const QString sym = chart.value(QLatin1String("sym")).toString();
    const bool daily = chart.value(QLatin1String("type")).toString() == QLatin1String("0");
    // The days must arrive as text and the group size as a number. The wrong JSON type gives 0 and
    // is refused by the check below; daily charts need no group size.
    const int days = chart.value(QLatin1String("days")).toString().toInt();
    const int groupSize = chart.value(QLatin1String("groupSize")).toInt();
    if (days <= 0 || (!daily && groupSize <= 0)) {
        fail(r, SimError::WrongValue, QStringLiteral("days and groupSize must be positive"));
        return;
    }
    const int minutes = daily ? 1440 : groupSize;
    // Two days of 60-minute bars make 2 * 1440 / 60 = 48 bars. The division drops an incomplete
    // bar.
    int count = daily ? days : days * 1440 / minutes;
    if (r.account->isMt() && chart.contains(QLatin1String("amount"))) {
        count = chart.value(QLatin1String("amount")).toInt();
    }
    // Also catches a negative "amount", which could not be the size of the list below, and limits
    // how much one request can make the server compute.
    count = qBound(0, count, 20000);
    QDateTime end = QDateTime::currentDateTimeUtc();
    if (const std::optional<QDateTime> t =
            SimJson::parseFixTime(chart.value(QLatin1String("endTime")).toString())) {
        end = *t;
    }
    const QJsonObject refPos = chart.value(QLatin1String("ref_pos")).toObject();
    // The position of the last bar takes precedence over "endTime", and that over the current
    // time.
    if (refPos.contains(QLatin1String("last_bar_t"))) {
        end = QDateTime::fromSecsSinceEpoch(refPos.value(QLatin1String("last_bar_t")).toInteger(), Qt::UTC);
    }
    const qint64 step = qint64(minutes) * 60;
    // Rounds the end down to the start of its bar: with 15-minute bars, 10:37 becomes 10:30.
    // Requests within the same bar thus share the seed below.
    const qint64 last = end.toSecsSinceEpoch() / step * step;
    const SimSymbol *symbol = m_scenario.symbol(sym);
    // The number of bars is left out of the seed on purpose of stability: bars are drawn newest
    // first, so a longer request with the same end and current price repeats the bars of a shorter
    // one and adds older ones.
    std::mt19937_64 rng(
        mix(mix(m_scenario.seed, SimJson::stableHash(sym)), mix(quint64(last), quint64(minutes))));
    std::normal_distribution<double> normal(0.0, 1.0);
    // The spread of a random walk grows with the square root of time, so bars of four times the
    // length move twice as far. A name known to the feed but not to the scenario gets the fallback
    // values.
    const double vol = (symbol ? symbol->volatility : 0.0001) * std::sqrt(double(minutes));
    const int digits = symbol ? symbol->digits : 5;

    // Bars are made backwards from the current price so the newest bar meets the live quotes.
    struct Bar
    {
        qint64 t;
        double o, h, l, c, v;
    };
    QList<Bar> bars(count);
    double close = m_feed.quote(sym).mid();
    for (int i = count - 1; i >= 0; --i) {
        // The exponential keeps the price positive. High and low start from the larger and the
        // smaller of open and close, so the bar always encloses both.
        const double open = close * std::exp(vol * normal(rng));
        const double high = qMax(open, close) * (1 + std::fabs(vol * normal(rng)) / 2);
        const double low = qMin(open, close) * (1 - std::fabs(vol * normal(rng)) / 2);
        // The newest bar starts at `last` and each earlier one a step before: three hourly bars
        // lie at last - 7200, last - 3600 and last. Rounding applies to the stored values only and
        // does not build up along the walk.
        bars[i] = {last - qint64(count - 1 - i) * step, SimJson::round(open, digits),
                   SimJson::round(high, digits),        SimJson::round(low, digits),
                   SimJson::round(close, digits),       double(100 + (rng() % 900))};
        // The open of this bar is the close of the one before it, so neighbouring bars join
        // without a gap.
        close = open;
    }
    ok(r);
    // A copy, so the pushes below do not depend on the entry in the session table.
    const SimSession session = *r.session;
    if (r.account->isMt()) {
        // MT bar times are seconds on the server's clock: at +120 minutes, 7200 is added to each.
        // The other accounts get their times from UTC without this shift.
        const qint64 shift = m_scenario.serverTimezoneMinutes * 60LL;
        QJsonArray list;
        for (const Bar &b : bars) {
            list.append(QJsonObject{{QStringLiteral("o"), b.o},
                                    {QStringLiteral("c"), b.c},
                                    {QStringLiteral("h"), b.h},
                                    {QStringLiteral("l"), b.l},
                                    {QStringLiteral("v"), b.v},
                                    {QStringLiteral("t"), b.t + shift}});
        }
        pushToSession(session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("ChartHisData")},
                                           {QStringLiteral("ChartHisReq"), chart},
                                           {QStringLiteral("RateInfoAry"), list}});
        return;
    }
    // At least 1, since a chunk size of 0 would keep the loop from advancing. With 450 bars and a
    // size of 200 the messages hold 200, 200 and 50 bars.
    const int chunk = qMax(1, m_scenario.chartChunkSize);
    for (int i = 0; i < bars.size(); i += chunk) {
        QJsonArray list;
        for (int j = i; j < qMin(int(bars.size()), i + chunk); ++j) {
            const Bar &b = bars[j];
            list.append(QJsonObject{
                {QStringLiteral("o"), b.o},
                {QStringLiteral("c"), b.c},
                {QStringLiteral("h"), b.h},
                {QStringLiteral("l"), b.l},
                {QStringLiteral("v"), b.v},
                {QStringLiteral("t"), SimJson::barTime(QDateTime::fromSecsSinceEpoch(b.t, Qt::UTC))}});
        }
        pushToSession(session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("ChartHisReq")},
                                           {QStringLiteral("ChartHisReq"), chart},
                                           {QStringLiteral("ChartDataAry"), list}});
    }
    // The end of a request: one empty bar.
    const QJsonObject empty{{QStringLiteral("o"), 0}, {QStringLiteral("c"), 0},
                            {QStringLiteral("h"), 0}, {QStringLiteral("l"), 0},
                            {QStringLiteral("v"), 0}, {QStringLiteral("t"), QString()}};
    // Has to be sent last, as it marks the chart as complete. With no bars at all the loop sends
    // nothing, and this message is the whole chart answer.
    pushToSession(session, QJsonObject{{QStringLiteral("MT"), QStringLiteral("ChartHisReq")},
                                       {QStringLiteral("ChartHisReq"), chart},
                                       {QStringLiteral("ChartDataAry"), QJsonArray{empty}}});
}
