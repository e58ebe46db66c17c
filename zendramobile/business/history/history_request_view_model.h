#pragma once

#include "business/history/date_range_type.h"
#include "business/history/history_records.h"
#include "core/network/cancel_token.h"
#include "zendra_mds/business/trade_history_request.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class AppTimer;
class BusinessManager;
class EventBus;
class HistoryPresenter;
class HttpUtils;
class Session;
class SpUtils;
struct HttpResponse;
struct MtTradeHistory;

// The closed trades and money movements of the current account for one date
// range, one page at a time, with the totals of the range. On the own server
// the back office's "ClosedTickets" report pages and totals them; on an MT
// gateway the trading server's trade history answers the whole range on the
// trading server's events bus and the totals are summed here.
//
// A failed request (no answer, a time-out, a body that is not a JSON object)
// keeps the rows, totals and paging shown before and asks for the "request
// failed" toast; a reply to a request that a newer one replaced is dropped.
class HistoryRequestViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kRefreshDelayMs = 500;
    // An MT history answer that never comes ends the loading after this.
    static constexpr int kMtAnswerTimeoutMs = 30000;
    static inline const QString devModeKey = QStringLiteral("GLOBAL_DEV_MODE");

    // Sends one MT history request (tests replace the trading-server client's).
    using MtQuery = std::function<void(const TradeHistoryRequest &)>;
    using Complete = std::function<void(bool success, const QString &message)>;

    // The manager holds the trading-server client (symbol records, MT
    // requests); the session's, it outlives the model (may be null). The
    // client's answers and notices come on `events` (the session's
    // serverEvents), which outlives the model. The back-office reads go through http, which outlives the
    // model too, as does the run's configuration, which tells an MT gateway from the own server, the
    // signed-in state, whose shown account the requests ask for, and the preferences store, whose developer
    // switch shows the refresh's toasts. The presenter (none: the HTTP layer's toasts are left alone) quiets
    // those toasts around the model's own requests.
    HistoryRequestViewModel(BusinessManager *business, EventBus &events, HttpUtils &http,
                            const AppConfigs &configs, const Session &session, const SpUtils &preferences,
                            std::shared_ptr<HistoryPresenter> presenter = nullptr, QObject *parent = nullptr);
    ~HistoryRequestViewModel() override;

    // First request (day range, no toast) and the bus subscriptions.
    void onReady();
    // Requests page `selectedPage` (1 when none) of the range.
    void queryDataByDate(bool showToast, DateRangeType rangeType, std::optional<QDateTime> startDate = {},
                         std::optional<QDateTime> endDate = {}, std::optional<int> selectedPage = {},
                         Complete complete = {});
    // The first page of the current range again, 500 ms after the last call.
    void refreshData();
    // Ends the model: rows dropped, subscriptions, timers and requests ended.
    void release();

    const QList<HistoryRow> &rows() const { return m_rows; }
    const std::optional<HistoryTotalModel> &totals() const { return m_totals; }
    std::optional<HistoryPageModel> &pageInfo() { return m_pageInfo; }
    const std::optional<HistoryPageModel> &pageInfo() const { return m_pageInfo; }
    bool isLoading() const { return m_isLoading; }
    bool isToday() const { return m_isToday; }
    DateRangeType rangeType() const { return m_rangeType; }
    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    int requestPage() const { return m_requestPage; }
    bool refreshPending() const;

    // The symbol filter as typed; none until the trader types.
    std::optional<QString> symbol;
    // The page chosen in the pager, 1-based.
    int currentPage = 1;
    // The History tab's rebuild.
    std::function<void()> onComplete;

    // Tests: another sender of MT requests (empty restores the client's).
    void setMtQuery(MtQuery query) { m_mtQuery = std::move(query); }
    // The trade row of a "Ticket" record; the symbol's record (lot size,
    // digits) comes from the client `business` holds, when there is one.
    static MessageHistoryModel tradeRow(const BusinessManager *business, const HistoryDataModel &record);
    // Rows and totals of an MT answer, the symbol filter applied.
    static QList<HistoryRow> mtRows(const BusinessManager *business, const MtTradeHistory &history,
                                    const std::optional<QString> &symbol, HistoryTotalModel &totals);

Q_SIGNALS:
    // The loading flag, rows or totals changed.
    void changed();
    // A text for the trader (the page shows it as a toast).
    void toastRequested(const QString &text);

private:
    void requestData(int page, bool showToast, Complete complete);
    QCoro::Task<> requestBackOffice(quint64 attempt, bool showToast, Complete complete);
    void handleReply(const HttpResponse &response, bool showToast, const Complete &complete);
    void requestDataFromMT(const QDateTime &start, const QDateTime &end, int fetchOffset);
    void onMtHistory(const MtTradeHistory &history);
    void finish(bool success, const QString &message, bool showToast, const Complete &complete);

    BusinessManager *m_business = nullptr;
    EventBus &m_events;
    HttpUtils &m_http;
    const AppConfigs &m_configs;
    const Session &m_session;
    const SpUtils &m_preferences;
    std::shared_ptr<HistoryPresenter> m_presenter;
    QString m_busKey;
    QList<HistoryRow> m_rows;
    std::optional<HistoryTotalModel> m_totals;
    std::optional<HistoryPageModel> m_pageInfo;
    bool m_isLoading = false;
    bool m_isToday = false;
    bool m_subscribed = false;
    bool m_released = false;
    DateRangeType m_rangeType = DateRangeType::day;
    QDateTime m_startDate;
    QDateTime m_endDate;
    int m_requestPage = 1;
    quint64 m_attempt = 0;
    CancelTokenPtr m_cancelToken;
    AppTimer *m_refreshTimer;
    AppTimer *m_mtTimeout;
    MtQuery m_mtQuery;
};
