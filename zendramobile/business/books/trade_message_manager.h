#pragma once

#include "bridge/mds/trade_message_manager_interface.h"
#include "business/common/hooks/trade_message_sink.h"
#include "business/common/trade_message/trade_message_interface.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/execution_report.h"
#include "zendra_mds/business/trade_history_request.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppUtils;
class BusinessManager;
class EventBus;
class Session;
class SettingsDataManager;
class TradeNoticePresenter;
struct TradeHistoryRecord;
class UserInfo;

// The trade messages of every login the trader used, for the messages page:
// the order-result messages as they happen, deposits and withdrawals, and
// the trade history of the current account, asked of the trading server in
// pages of 50 (newest first) inside a date window. Pushed messages stand
// first, history pages follow in the server's order.
//
// Every history answer is filed under the login its request asked for, and
// only while that login's list has not been cleared since the request went
// out; paging counts the entries received, so entries that make no message
// never make load-more ask for the same page again.
//
// Start-up makes the one of the run and hands it to the books and the
// history pages; emptied at sign-out (clearAll).
class TradeMessageManager : public QObject, public TradeMessageManagerInterface, public TradeMessageSink
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr qint64 kDefaultWindowSecs = 2'592'000; // 30 days

    using Observer = std::function<void(bool changed)>;
    // Sends one history request; the entries arrive later on the session's
    // trading-server events.
    using HistoryQuery = std::function<QCoro::Task<BizApiRet3>(TradeHistoryRequest)>;

    // The manager holds the trading-server client the history requests go
    // to (none without a query of their own); the session's, it outlives
    // this store (may be null: nothing is requested). The history windows
    // are read on the clock of the time zone `app` tells, which outlives
    // this store too, as do the account's preferences `settings` (the
    // order-entry message switch). The current account and the execution
    // mode are those of the signed-in state `session`; once it is gone (a
    // test's, between its cases) there is no current account. The history
    // answers come on `events`, the session's trading-server events, which
    // outlive this store. A deposit or withdrawal of the current account goes
    // on the trade-message stack of `notices` (the window's, from the
    // session's order-request slot; none: it is only kept).
    TradeMessageManager(BusinessManager *business, const AppUtils &app, const SettingsDataManager &settings,
                        Session &session, EventBus &events,
                        std::shared_ptr<TradeNoticePresenter> notices = nullptr);
    ~TradeMessageManager() override;

    // Listens for history answers; a second call changes nothing.
    void setup();
    // Stops listening.
    void unSubscribe();
    bool isSetUp() const { return m_subscribed; }

    // The first page of the current account's history (its messages go
    // first), or the next page.
    void refreshData(bool isLoadMore) override;
    // The window of the following requests: from `start` to 23:59:59 of
    // `end`'s calendar day (local time).
    void setupDate(const QDateTime &end, const QDateTime &start);

    void dealDepositedWithdrawn(const QString &currency, const QString &txTime, const QString &account,
                                int type, double value) override;
    void clearHeldBackTexts() override { pendingToasts.clear(); }
    void push(TradeMessagePtr message, const QString &login) override;

    void pushAll(const QList<TradeMessagePtr> &messages, const QString &login = QString());
    // Appends to, or replaces, the login's list (the current account's when empty).
    void addAll(const QList<TradeMessagePtr> &messages, const QString &login = QString());
    void reset(const QList<TradeMessagePtr> &messages, const QString &login = QString());
    // Without a login every list and count goes; with one, that login's.
    void clearData(const std::optional<QString> &account = std::nullopt);
    // Sign-out: stops listening, forgets every message, count and observer.
    void clearAll();

    QList<TradeMessagePtr> getMessages(const QString &login) const { return m_messageMap.value(login); }
    // The last answer for the login held a full page.
    bool canRequestMore(const QString &login) const;

    // The messages page's callback: true when messages changed, false when a
    // history request failed. Keyed by the observer, which ends it by going.
    void addObserver(QObject *observer, Observer callback);
    void removeObserver(QObject *observer);

    // (time, text, title) of a deposit or withdrawal: "USD 1,234.50", "Deposit".
    struct Transact
    {
        QString time;
        QString text;
        QString title;
    };
    static Transact depositedWithdrawn(const QString &currency, const QString &txTime, double amount);

    // The messages one history page makes, in the server's order.
    static QList<TradeMessagePtr> messagesOf(const QList<ExecutionReport> &reports, ExecutionMode mode);

    // Texts held back while the application was in the background.
    QStringList pendingToasts;

    // The window, as the messages page last set it (none: the default).
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;

    // Tests only: another sender of the history requests (nullptr restores
    // the trading-server client's).
    void setHistoryQuery(HistoryQuery query) { m_historyQuery = std::move(query); }

    int requestCount(const QString &login) const { return m_requestCountMap.value(login); }
    int entriesReceived(const QString &login) const { return m_receivedMap.value(login); }

private:
    struct Outstanding
    {
        QString login;
        int fetchOffset = 0;
        quint64 listGeneration = 0;
        quint64 allGeneration = 0;
    };

    void onHistory(const TradeHistoryRecord &record);
    void notify(bool changed);
    QString orCurrent(const QString &login) const;
    // The signed-in account, or a signed-out one once the state is gone.
    const UserInfo &user() const;

    bool m_subscribed = false;
    HistoryQuery m_historyQuery;
    BusinessManager *m_business = nullptr;
    const AppUtils &m_app;
    const SettingsDataManager &m_settings;
    QPointer<Session> m_session;
    EventBus &m_events;
    std::shared_ptr<TradeNoticePresenter> m_notices;
    QHash<QString, QList<TradeMessagePtr>> m_messageMap;
    QHash<QString, int> m_requestCountMap;
    QHash<QString, int> m_receivedMap;
    QHash<QString, int> m_lastPageSizeMap;
    // Bumped whenever a login's list is cleared; an answer to a request sent
    // before is dropped.
    QHash<QString, quint64> m_listGeneration;
    quint64 m_allGeneration = 0;
    QList<Outstanding> m_outstanding;
    std::map<QObject *, std::pair<QPointer<QObject>, Observer>> m_observers;
};

using TradeMessageManagerPtr = std::shared_ptr<TradeMessageManager>;
