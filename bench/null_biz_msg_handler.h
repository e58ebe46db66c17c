/*
 * Answers the client's callbacks without doing work, so handler time stays out of a benchmark's
 * figures. Notifications return at once. The two callbacks that return a coroutine task must still
 * produce a value, so they complete with a negative answer and leave no awaiting caller hanging.
 * The debug message callback is the exception: it ends the process.
 */
#pragma once

#include "zendra_mds/business/biz_msg_handler.h"

// The application's callbacks, all ignored: the benchmarks override the ones they measure.
class NullBizMsgHandler : public BizMsgHandler
{
public:
    void onLoginInitSequence(LoginInitSequences) override {}
    // Completes without awaiting anything; the caller gets an empty optional, so no decrypted
    // text.
    QCoro::Task<std::optional<QString>> onDecryptToken(QString) override { co_return std::nullopt; }
    // A benchmark run must not take a failure path: stop at once.
    void onPrintDbgMsg(const QString &text, bool, const LoginInfo *) override
    {
        // qFatal aborts the process after logging. Passing the text through "%s" keeps percent
        // signs in it from being read as format specifiers.
        qFatal("%s", qPrintable(text));
    }
    void onCheckWebServer(bool, const QString &) override {}
    void onReLoginToREST(const QString &) override {}
    void onReconnectingWebsocket() override {}
    void onWebsocketStatus(ConnectionStatus, ConnectionStatus, const QString &) override {}
    void onWebsocketLogin() override {}
    void onWebsocketLogout() override {}
    void onServerStatus(const std::optional<QString> &, const std::optional<QString> &) override {}
    void onServerInfo(const ServerInfo &) override {}
    void onAccountInfo(const AccountInfoPtr &, bool) override {}
    void onRequestOrder() override {}
    void onSymbolInfo(const QList<SymbolPtr> &) override {}
    // These overloads share one name: a subclass overriding one hides the others for calls made
    // through its own type, while calls through BizMsgHandler still reach them.
    void onMarketData(const MarketData &) override {}
    void onMarketData(const ChartData &) override {}
    void onMarketData(const ReqConfirmInfo &) override {}
    void onOpenOrder(const QList<Order> &, bool, bool, bool) override {}
    void onTicket(const QList<Ticket> &, bool) override {}
    void onNetPosition(const QList<NetPosition> &, std::optional<bool>) override {}
    void onEvent(const QList<Event> &, const QStringList &) override {}
    void onExecutionData(const ExecutionAllData &) override {}
    void onTradeHistory(const TradeHistoryRequest &, const QList<ExecutionReport> &) override {}
    void onMtTradeHistory(const MtTradeHistory &, bool) override {}
    void depositedWithdrawn(const QString &, const QString &, const QString &, int, double) override {}
    void onRejectData(const KorrinErrInfo &) override {}
    void onExecutionOrdRejectData(const KorrinErrInfo &, const std::optional<KorrinOrdRejInfo> &,
                                  const std::optional<ReqConfirmInfo> &) override
    {}
    void onCertRejectData(const KorrinErrInfo &, std::optional<bool>) override {}
    void onChangePassword(const std::optional<KorrinErrInfo> &) override {}
    void onNews(const QVariantMap &) override {}
    void forceLogout(const KorrinErrInfo &) override {}
    // Like the token callback, finishes at once; an awaiting caller reads false.
    QCoro::Task<bool> onLoginToBO() override { co_return false; }
};
