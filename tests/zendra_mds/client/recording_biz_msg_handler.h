/*
 * Stands in for the user interface behind the trading-server client. Callbacks append their name
 * to one ordered list, and those whose arguments matter also append them to a typed list, so a
 * test can check both the order and the content after feeding a message. The two coroutines answer
 * from fields that a test sets beforehand. Nothing here is cleared by itself: a test that wants a
 * fresh start clears the lists it reads.
 */
#pragma once

#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/login_info.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

// Remembers every callback of the trading-server client, in order, by name,
// with the arguments the tests look at.
class RecordingBizMsgHandler : public BizMsgHandler
{
public:
    // Status changes and log lines are kept out of this list and go only to statuses and
    // debugLines, so a test can compare the whole list without them getting in between.
    QStringList calls;
    QList<LoginInitSequences> stages;
    QList<std::tuple<ConnectionStatus, ConnectionStatus, QString>> statuses;
    QStringList debugLines;
    QList<MarketData> quotes;
    QList<ChartData> charts;
    QList<SymbolPtr> symbols;
    QList<AccountInfoPtr> accountInfos;
    // Shared by the three reject callbacks and forceLogout(); the name in calls tells which one an
    // entry came from. A password change adds its name but no entry here.
    QList<KorrinErrInfo> errors;
    QList<ExecutionAllData> executions;
    QStringList reLoginTokens;
    // The answer of onDecryptToken(); unset unless a test fills it, which gives the caller
    // std::nullopt.
    std::optional<QString> decryptedToken;
    bool boLoginSucceeds = true;
    int boLogins = 0;

    // Counts exact names: "onMarketData" does not include "onMarketData(chart)" or
    // "onMarketData(confirm)".
    int count(const QString &name) const { return int(calls.count(name)); }
    // Looks through the whole history for a change into the given state, whatever state it came
    // from. An empty prefix accepts any reason.
    bool sawStatus(ConnectionStatus to, const QString &reasonPrefix) const
    {
        for (const auto &[from, state, reason] : statuses) {
            if (state == to && reason.startsWith(reasonPrefix)) {
                return true;
            }
        }
        return false;
    }

    void onLoginInitSequence(LoginInitSequences step) override
    {
        calls << QStringLiteral("onLoginInitSequence");
        stages << step;
    }
    QCoro::Task<std::optional<QString>> onDecryptToken(QString) override
    {
        calls << QStringLiteral("onDecryptToken");
        // There is no co_await in this body, so the task is finished as soon as the call returns.
        co_return decryptedToken;
    }
    void onPrintDbgMsg(const QString &text, bool, const LoginInfo *loginInfo) override
    {
        // With login info the line is stored masked, as getProtectedLog() returns it; without it,
        // the text is kept word for word.
        debugLines << (loginInfo ? loginInfo->getProtectedLog(text) : text);
    }
    void onCheckWebServer(bool, const QString &) override { calls << QStringLiteral("onCheckWebServer"); }
    void onReLoginToREST(const QString &token) override
    {
        calls << QStringLiteral("onReLoginToREST");
        reLoginTokens << token;
    }
    void onReconnectingWebsocket() override { calls << QStringLiteral("onReconnectingWebsocket"); }
    void onWebsocketStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason) override
    {
        statuses << std::make_tuple(from, to, reason);
    }
    void onWebsocketLogin() override { calls << QStringLiteral("onWebsocketLogin"); }
    void onWebsocketLogout() override { calls << QStringLiteral("onWebsocketLogout"); }
    void onServerStatus(const std::optional<QString> &, const std::optional<QString> &) override
    {
        calls << QStringLiteral("onServerStatus");
    }
    void onServerInfo(const ServerInfo &) override { calls << QStringLiteral("onServerInfo"); }
    void onAccountInfo(const AccountInfoPtr &info, bool) override
    {
        calls << QStringLiteral("onAccountInfo");
        accountInfos << info;
    }
    void onRequestOrder() override { calls << QStringLiteral("onRequestOrder"); }
    void onSymbolInfo(const QList<SymbolPtr> &list) override
    {
        calls << QStringLiteral("onSymbolInfo");
        // Replaced, not appended: after two symbol lists only the second is left here, while calls
        // holds two entries.
        symbols = list;
    }
    void onMarketData(const MarketData &data) override
    {
        calls << QStringLiteral("onMarketData");
        quotes << data;
    }
    void onMarketData(const ChartData &chart) override
    {
        // The suffix keeps the overloads apart in calls, since they share one C++ name.
        calls << QStringLiteral("onMarketData(chart)");
        charts << chart;
    }
    void onMarketData(const ReqConfirmInfo &) override { calls << QStringLiteral("onMarketData(confirm)"); }
    void onOpenOrder(const QList<Order> &, bool, bool, bool) override
    {
        calls << QStringLiteral("onOpenOrder");
    }
    void onTicket(const QList<Ticket> &, bool) override { calls << QStringLiteral("onTicket"); }
    void onNetPosition(const QList<NetPosition> &, std::optional<bool>) override
    {
        calls << QStringLiteral("onNetPosition");
    }
    void onEvent(const QList<Event> &, const QStringList &) override { calls << QStringLiteral("onEvent"); }
    void onExecutionData(const ExecutionAllData &data) override
    {
        calls << QStringLiteral("onExecutionData");
        executions << data;
    }
    void onTradeHistory(const TradeHistoryRequest &, const QList<ExecutionReport> &) override
    {
        calls << QStringLiteral("onTradeHistory");
    }
    void onMtTradeHistory(const MtTradeHistory &, bool) override
    {
        calls << QStringLiteral("onMtTradeHistory");
    }
    void depositedWithdrawn(const QString &, const QString &, const QString &, int, double) override
    {
        calls << QStringLiteral("depositedWithdrawn");
    }
    void onRejectData(const KorrinErrInfo &errInfo) override
    {
        calls << QStringLiteral("onRejectData");
        errors << errInfo;
    }
    void onExecutionOrdRejectData(const KorrinErrInfo &errInfo, const std::optional<KorrinOrdRejInfo> &,
                                  const std::optional<ReqConfirmInfo> &) override
    {
        calls << QStringLiteral("onExecutionOrdRejectData");
        errors << errInfo;
    }
    void onCertRejectData(const KorrinErrInfo &errInfo, std::optional<bool>) override
    {
        calls << QStringLiteral("onCertRejectData");
        errors << errInfo;
    }
    void onChangePassword(const std::optional<KorrinErrInfo> &) override
    {
        calls << QStringLiteral("onChangePassword");
    }
    void onNews(const QVariantMap &) override { calls << QStringLiteral("onNews"); }
    void forceLogout(const KorrinErrInfo &errInfo) override
    {
        calls << QStringLiteral("forceLogout");
        errors << errInfo;
    }
    QCoro::Task<bool> onLoginToBO() override
    {
        calls << QStringLiteral("onLoginToBO");
        // Counted before the answer, so sign-ins that are told to fail count too.
        ++boLogins;
        co_return boLoginSucceeds;
    }
};
