/*
 * Adds typed copies of the callback arguments to the textual trail of its base, for tests that
 * check contents and not just order. Each override calls FeedRecorder first, so the inherited
 * records stay complete, and then appends to its own list. Tests usually note a list's size, send
 * a request and wait until the list has grown.
 */
#pragma once

#include "feed_recorder.h"

#include "zendra_mds/business/execution_report.h"
#include "zendra_mds/business/korrin_ord_rej_info.h"
#include "zendra_mds/business/mt_trade_record.h"
#include "zendra_mds/business/req_confirm_info.h"
#include "zendra_mds/business/trade_history_request.h"

#include <optional>

// Stands in for the order-entry message manager and the history views: keeps
// every refused request with all its arguments and every history reply.
class OrderEntryRecorder : public FeedRecorder
{
public:
    // Both optionals are kept as they arrived, because their presence is part of what tests check:
    // a refused native cancel has no confirmation, a refused MT order has one.
    struct Refusal
    {
        KorrinErrInfo errInfo;
        std::optional<KorrinOrdRejInfo> reject;
        std::optional<ReqConfirmInfo> confirmation;
    };
    struct HistoryPage
    {
        TradeHistoryRequest request;
        QList<ExecutionReport> reports;
    };

    QList<Refusal> refusals;
    QList<HistoryPage> historyPages;
    QList<MtTradeHistory> mtHistories;
    // currency|txTime|account|type|value of every deposit or withdrawal.
    QStringList moneyMovements;

    void onExecutionOrdRejectData(const KorrinErrInfo &errInfo, const std::optional<KorrinOrdRejInfo> &reject,
                                  const std::optional<ReqConfirmInfo> &confirmation) override
    {
        FeedRecorder::onExecutionOrdRejectData(errInfo, reject, confirmation);
        refusals.append({errInfo, reject, confirmation});
    }
    void onTradeHistory(const TradeHistoryRequest &request, const QList<ExecutionReport> &reports) override
    {
        FeedRecorder::onTradeHistory(request, reports);
        historyPages.append({request, reports});
    }
    void depositedWithdrawn(const QString &currency, const QString &txTime, const QString &account, int type,
                            double value) override
    {
        FeedRecorder::depositedWithdrawn(currency, txTime, account, type, value);
        // QString::number writes a double with up to six significant digits, so 250 becomes "250"
        // and -100 becomes "-100".
        moneyMovements
            << QStringList{currency, txTime, account, QString::number(type), QString::number(value)}.join(
                   QLatin1Char('|'));
    }
    void onMtTradeHistory(const MtTradeHistory &history, bool isRequest) override
    {
        FeedRecorder::onMtTradeHistory(history, isRequest);
        mtHistories.append(history);
    }
};
