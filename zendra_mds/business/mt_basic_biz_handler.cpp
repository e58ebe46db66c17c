/*
 * Routes an MT gateway's messages to the session's state and to the callback object. Replies,
 * symbol lists, execution reports, rejects and trade records are parsed into the shared types;
 * when an AmsFeed is present, it takes in orders and tickets before their callbacks run, so a
 * listener that asks it finds the new state. The account reply also sets serverInfo, whose time
 * zone the bar history uses later. An error leads to a new login, a forced logout or just a log
 * entry.
 */
#include "zendra_mds/business/mt_basic_biz_handler.h"

#include "zendra_mds/business/ams_feed.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/korrin_err_code.h"
#include "zendra_mds/business/market_data_service.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/wire_format_error.h"

MTBasicBizHandler::MTBasicBizHandler(AmsFeed *ams, std::shared_ptr<BizMsgHandler> bizMsgHandler,
                                     bool execModeKnown, MarketDataService *mds, int ackDelay,
                                     std::shared_ptr<Statistics> statistics, SymbolDict *symDict, int mtVer,
                                     QObject *parent)
    : BasicBizHandler(ams, std::move(bizMsgHandler), execModeKnown, mds, ackDelay, std::move(statistics),
                      symDict, parent)
{
    // The member is inherited and so can't stand in the initializer list; "this->" tells it from
    // the parameter of the same name.
    this->mtVer = mtVer;
}

KorrinErrInfo MTBasicBizHandler::readErrInfo(const std::optional<JsonObject> &object) const
{
    return KorrinErrInfo::fromKorrinMT(object);
}

void MTBasicBizHandler::onWsGetAcctInfoRead(const JsonObject &reply, AccountInfoPtr &account)
{
    serverInfo = ServerInfo::fromMT(reply);
    account = std::make_shared<AccountInfo>(AccountInfo::fromMT(reply));
}

BasicBizHandler::SymbolListReader MTBasicBizHandler::symbolListReader() const
{
    // The version is copied into the lambda and "this" is not captured, so the reader doesn't
    // depend on the handler while it runs.
    return [serverVersion = mtVer](const JsonObject &message) {
        const std::optional<JsonArray> list = message.optArray("ConSymbolAry");
        if (!list) {
            // A missing list is a format error, while an empty one passes and gives an empty
            // result.
            throw WireFormatError(QStringLiteral("the symbol list has no \"ConSymbolAry\""));
        }
        const JsonObject quotes = message.object("SymbolsQuote");
        QList<SymbolPtr> symbols;
        symbols.reserve(list->size());
        list->forEachObject("ConSymbolAry", [&symbols, &quotes, serverVersion](const JsonObject &item) {
            // The size before the append numbers the symbols 0, 1, 2 in list order, the order in
            // which MarketDataService lays out its entries.
            symbols.append(
                std::make_shared<Symbol>(Symbol::fromMT(int(symbols.size()), item, quotes, serverVersion)));
        });
        return symbols;
    };
}

void MTBasicBizHandler::onWsExecRp(const JsonObject &envelope)
{
    const std::optional<QString> methodText = envelope.optText("Method");
    const Method method = methodFrom(methodText.value_or(QString()));
    const AccountInfo info = AccountInfo::fromMT(envelope);
    MtTradeRecord record;
    // Without a "TradeRecord" the record stays empty: the bundle and the account values still go
    // out, and the order, ticket and deal steps below are skipped.
    if (const std::optional<JsonObject> trade = envelope.optObject("TradeRecord")) {
        record.parseSingleRecord(*trade, MtTradeRecord::recordMethod(method), mtVer, *m_symDict);
    }
    ExecutionAllData bundle;
    bundle.login = info.login;
    bundle.acctVal = info.value;
    if (!record.orders.isEmpty()) {
        // The bundle has room for one order; the complete list follows through onOpenOrder.
        bundle.ordInfo = record.orders.first();
    }
    // A market order's fill comes only as its deal and the position it made.
    if (!record.tickets.isEmpty() || !record.deals.isEmpty()) {
        bundle.tickets = record.tickets + record.deals;
    }
    bundle.method = methodText.value_or(QString());

    BizMsgHandler *callback = m_bizMsgHandler.get();
    // The bundle goes out first, before the account values and the separate order, ticket and deal
    // updates.
    callback->onExecutionData(bundle);
    applyAccountValues(info.value);
    if (!record.orders.isEmpty()) {
        // Without an AmsFeed nothing can be compared, so the orders are reported as unchanged.
        const auto [ordersChanged, ticketModified] =
            m_ams ? m_ams->onOpenOrder(record.orders, false) : std::pair<bool, bool>{false, false};
        callback->onOpenOrder(record.orders, false, ordersChanged, false);
    }
    if (!record.tickets.isEmpty()) {
        if (m_ams) {
            m_ams->onTicket(record.tickets, false);
        }
        callback->onTicket(record.tickets, false);
        // For the account in use, the partial update above is followed by the feed's whole ticket
        // list, sent with the same true flag as a full reply in onTradeRecord.
        if (currentAccount == bundle.login && m_ams) {
            const QList<Ticket> all = m_ams->getTicketInfo();
            m_ams->onTicket(all, true);
            callback->onTicket(all, true);
        }
    }
    if (!record.deals.isEmpty()) {
        callback->onMtTradeHistory(MtTradeHistory{record.deals}, false);
    }
}

void MTBasicBizHandler::onReject(const JsonObject &message, const std::optional<KorrinErrInfo> &errInfo)
{
    // A reject for an unsupported message type is dropped without telling the listeners, as is one
    // without error information.
    if (!errInfo || errInfo->code == errCode(KorrinMTErrCode::UNSUPT_MSGTYPE)) {
        return;
    }
    const std::optional<JsonObject> reference = message.optObject("ReferenceMsg");
    if (reference && reference->text("MT") == QLatin1String("OrdReq")) {
        const KorrinOrdRejInfo reject = KorrinOrdRejInfo::fromMT(message, *errInfo);
        std::optional<ReqConfirmInfo> confirmation;
        if (const std::optional<JsonObject> requestInfo = reference->optObject("RequestInfo")) {
            confirmation = ReqConfirmInfo::fromJson(*requestInfo);
        } else {
            throw WireFormatError(QStringLiteral("a refused \"OrdReq\" without \"RequestInfo\""));
        }
        // A refused order is reported here together with its request, and the return keeps it from
        // also going to onRejectData.
        m_bizMsgHandler->onExecutionOrdRejectData(*errInfo, reject, confirmation);
        return;
    }
    m_bizMsgHandler->onRejectData(*errInfo);
}

void MTBasicBizHandler::unhandledWsMsg(const QString &type, const JsonObject &message)
{
    if (type == QLatin1String("ChartHisData")) {
        // The zone is turned from minutes into milliseconds: 180 gives 10800000.
        const ChartData chart = ChartData::fromMT(message, qint64(serverInfo.srvTz) * 60000);
        m_bizMsgHandler->onMarketData(chart);
        // The end mark must follow the bars, since it closes the same request for the listener.
        m_bizMsgHandler->onMarketData(ChartData::endOfRequestMark(chart.request));
        return;
    }
    if (type == QLatin1String("TradeRecord")) {
        onTradeRecord(message);
    }
}

void MTBasicBizHandler::onTradeRecord(const JsonObject &envelope)
{
    const JsonObject echo = envelope.object("TradeHisReq");
    const MtTradeRecord record = MtTradeRecord::fromTradeRecordMsg(envelope, *m_symDict, mtVer);
    // The echoed request tells what the lists stand for: "open" covers orders and tickets,
    // "closed" the deals, and a missing criterion counts as "all".
    const QString criteria = echo.optText("query_criteria").value_or(QStringLiteral("all"));
    const bool all = criteria == QLatin1String("all");
    if (all || criteria == QLatin1String("open")) {
        if (m_ams) {
            m_ams->onOpenOrder(record.orders, true);
        }
        // The lists replace the former ones here, so the change flag is a fixed true instead of
        // the feed's answer.
        m_bizMsgHandler->onOpenOrder(record.orders, true, true, false);
        if (m_ams) {
            m_ams->onTicket(record.tickets, true);
        }
        m_bizMsgHandler->onTicket(record.tickets, true);
    }
    // A "closed" reply skips the block above. Its empty order and ticket lists would otherwise
    // pass for a full update and wipe the open ones.
    if (all || criteria == QLatin1String("closed")) {
        m_bizMsgHandler->onMtTradeHistory(MtTradeHistory{record.deals}, true);
    }
}

void MTBasicBizHandler::dealWithErrInfo(const std::optional<KorrinErrInfo> &errInfo,
                                        const QVariantMap &messageMap, std::optional<bool>,
                                        const QString &msgType)
{
    if (!errInfo) {
        return;
    }
    logErrInfo(*errInfo, messageMap, msgType);
    const bool connected = loginStatus != ConnectionStatus::disconnected;
    // Both the message type and the "reqFrom" mark must match; a login refusal from elsewhere
    // doesn't count as the answer to a new login.
    const bool reLoginReply =
        msgType == QLatin1String("restData") &&
        messageMap.value(QStringLiteral("reqFrom")).toString() == QLatin1String("re-login");
    const KorrinMTErrCode member = korrinMTErrCodeFrom(errInfo->code);
    switch (member) {
    case KorrinMTErrCode::NOTREADY:
        // A disconnected session is left alone, so a late error doesn't start a login by itself.
        if (connected) {
            reLogin();
        }
        break;
    case KorrinMTErrCode::MSG_WRONGVALUE:
        // The code alone is not enough: a new login starts only if the description also contains
        // the text belonging to the code.
        if (connected && errInfo->desc && errInfo->desc->contains(errText(member))) {
            reLogin();
        }
        break;
    case KorrinMTErrCode::USER_TEMPBLOCK:
    case KorrinMTErrCode::MT_INVALIDNTSPWD:
        // These two end the session only as the answer to a re-login; in other replies they are
        // just logged.
        if (reLoginReply) {
            forceLogout(*errInfo);
        }
        break;
    case KorrinMTErrCode::PWDISCHNAGED:
    case KorrinMTErrCode::USERISDELETED:
    case KorrinMTErrCode::DISABLED_ACCOUNT:
        // Unlike the cases above, this needs neither a live connection nor a certain kind of
        // reply.
        forceLogout(*errInfo);
        break;
    default:
        break;
    }
}
