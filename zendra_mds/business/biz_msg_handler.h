#pragma once

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/event.h"
#include "zendra_mds/business/execution_all_data.h"
#include "zendra_mds/business/execution_report.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/korrin_ord_rej_info.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/mt_trade_record.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/req_confirm_info.h"
#include "zendra_mds/business/server_info.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/business/trade_history_request.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

class LoginInfo;

// Everything the trading-server client learns, told to the application. The
// application implements it once (the business message handler); the client
// calls it on the UI thread, synchronously inside the handling of one message
// or timer, and never expects it to throw.
//
// No operation has default arguments: the flags are always passed, so an
// override cannot silently disagree with the interface about them.
class BizMsgHandler
{
public:
    virtual ~BizMsgHandler() = default;

    // ---- login and connection --------------------------------------------
    virtual void onLoginInitSequence(LoginInitSequences step) = 0;
    // The REST login answered "encryption": "certificate"; none when the
    // token cannot be decrypted.
    virtual QCoro::Task<std::optional<QString>> onDecryptToken(QString encryptedToken) = 0;
    // A diagnostic line, masked with loginInfo when given; error level when abnormal.
    virtual void onPrintDbgMsg(const QString &text, bool isAbnormal, const LoginInfo *loginInfo) = 0;
    virtual void onCheckWebServer(bool isOptional, const QString &reason) = 0;
    virtual void onReLoginToREST(const QString &token) = 0;
    virtual void onReconnectingWebsocket() = 0;
    virtual void onWebsocketStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason) = 0;
    virtual void onWebsocketLogin() = 0;
    virtual void onWebsocketLogout() = 0;
    virtual void onServerStatus(const std::optional<QString> &quote, const std::optional<QString> &trade) = 0;

    // ---- account and reference data ----------------------------------------
    virtual void onServerInfo(const ServerInfo &info) = 0;
    virtual void onAccountInfo(const AccountInfoPtr &info, bool isRequest) = 0;
    // After a reconnection with the symbols already known: query open
    // orders, tickets and net positions again.
    virtual void onRequestOrder() = 0;
    virtual void onSymbolInfo(const QList<SymbolPtr> &symbols) = 0;

    // ---- market data (quotes and depth, chart history, MT confirmations) ----
    virtual void onMarketData(const MarketData &data) = 0;
    virtual void onMarketData(const ChartData &chart) = 0;
    virtual void onMarketData(const ReqConfirmInfo &confirmation) = 0;

    // ---- orders, tickets, positions -----------------------------------------
    virtual void onOpenOrder(const QList<Order> &orders, bool isRequest, bool ordChange,
                             bool ticketModify) = 0;
    virtual void onTicket(const QList<Ticket> &tickets, bool isRequest) = 0;
    // Execution reports pass false; the reply to a query passes none.
    virtual void onNetPosition(const QList<NetPosition> &positions, std::optional<bool> isRequest) = 0;
    virtual void onEvent(const QList<Event> &events, const QStringList &eventTypes) = 0;
    virtual void onExecutionData(const ExecutionAllData &data) = 0;
    virtual void onTradeHistory(const TradeHistoryRequest &request,
                                const QList<ExecutionReport> &reports) = 0;
    virtual void onMtTradeHistory(const MtTradeHistory &history, bool isRequest) = 0;
    virtual void depositedWithdrawn(const QString &currency, const QString &txTime, const QString &account,
                                    int type, double value) = 0;

    // ---- refusals and errors -----------------------------------------------
    virtual void onRejectData(const KorrinErrInfo &errInfo) = 0;
    // A refused order, cancel or cancel-replace request, for the order-entry
    // messages (the native cancel reject, or the refused MT order request with
    // its confirmation).
    virtual void onExecutionOrdRejectData(const KorrinErrInfo &errInfo,
                                          const std::optional<KorrinOrdRejInfo> &reject,
                                          const std::optional<ReqConfirmInfo> &confirmation) = 0;
    virtual void onCertRejectData(const KorrinErrInfo &errInfo, std::optional<bool> importCertFromKorrin) = 0;
    virtual void onChangePassword(const std::optional<KorrinErrInfo> &errInfo) = 0;
    virtual void onNews(const QVariantMap &message) = 0;
    virtual void forceLogout(const KorrinErrInfo &errInfo) = 0;
    // Signs in to the back office again; answers whether that worked.
    virtual QCoro::Task<bool> onLoginToBO() = 0;
};
