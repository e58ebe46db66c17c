#pragma once

#include "bridge/mds/symbol_record_cache.h"
#include "business/books/book_table_types.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/global_data_manager_item.h"
#include "zendra_mds/business/req_confirm_info.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class AppConfigs;
class AppTimer;
class BookActionHooks;
class EventBus;
class OrderRequestSlot;
class QuoteHub;
class Session;
class SettingsDataManager;
struct ChartPanelBooks;

// What the three books (working orders, tickets, positions) share: the quote,
// settings and MT confirmation subscriptions, the refresh of the live cells
// once the quotes of a turn in which a watched symbol ticked have all been
// delivered (the same turn the market watch, the positions strip and the
// title bar take them; nothing while only other symbols tick), which runs
// only when the book's tab is current, the 20 s wait for the book's first
// list with its re-queries, the watched symbols, the page's visible-row
// window and show count. Every timer runs on AppClock, so tests drive it
// with a ManualClock.
class OrderCommonDataManager : public GlobalDataManagerItem
{
    Q_OBJECT
public:
    static constexpr int kAnswerTimeoutMs = 20'000;
    static constexpr int kRequeryDelayMs = 300;
    static constexpr int kRetries = 3;
    static constexpr int kShowCountStep = 10;
    static constexpr double kRowHeight = 44;

    // The manager is the session's (the book tab on show, the main chart),
    // and so are the order-request slot the page's requests go through, the
    // quotes that refresh its rows, the trading server's events the book's
    // lists and MT confirmations come on, the run's configuration, the
    // account's preferences and the signed-in state the book reads; all
    // outlive this one. The book's questions, panels and trading guards go
    // through `hooks` (the session's), which the page's views are handed too;
    // none: nothing is asked, nothing opens and the guards let everything
    // through.
    OrderCommonDataManager(GlobalDataManager &global, OrderRequestSlot &requests, QuoteHub &quotes,
                           EventBus &events, const AppConfigs &configs, const SettingsDataManager &settings,
                           Session &session, std::shared_ptr<BookActionHooks> hooks, BookPanelTitleType page,
                           QObject *parent = nullptr);
    ~OrderCommonDataManager() override;

    GlobalDataManager &global() const { return m_global; }
    OrderRequestSlot &requests() const { return m_requests; }
    // The session's trading-server events, for the page's views.
    EventBus &events() const { return m_events; }
    const AppConfigs &configs() const { return m_configs; }
    const SettingsDataManager &accountSettings() const { return m_settings; }
    Session &session() const { return m_session; }
    const std::shared_ptr<BookActionHooks> &actionHooks() const { return m_hooks; }

    // Quotes and settings (once each), and on an MT gateway the request
    // confirmations.
    void initMethod();
    // (Re)starts the 20 s wait for the book's list; the callback tells the
    // page that the answered state changed.
    void completeTimeout(std::function<void()> callback);
    void cancelCompleteTimer();
    void showCountIncrease(int rowCount);

    // The page's scroll position: recomputes the visible window of 44 px rows.
    void calculateVisibleItems(double offset, double viewportHeight);
    // The offset the page jumps to so its list lays out again: 0.1 px further,
    // kept within the scroll extent.
    static double scrollBySlideDistance(double offset, double maxScrollExtent);
    // At the bottom of the list grows the show count, then runs `callback`
    // (the page rebuilds); the window is recomputed in any case.
    void scrollBottomToLoadMore(bool mounted, double offset, double maxScrollExtent, double viewportHeight,
                                int rowCount, const std::function<void()> &callback);

    // Refreshes the live cells and notifies (the book panel chose this page).
    virtual void upgradeDataAndUpdateWidget() = 0;

    // Ends the shared subscriptions and timers.
    void clear() override;

    bool answered() const { return m_answered; }
    bool received() const { return m_received; }
    bool languageChanged() const { return m_languageChanged; }
    bool lotsChanged() const { return m_lotsChanged; }
    int retriesLeft() const { return m_retriesLeft; }
    int showCount() const { return m_showCount; }
    VisibleArea visibleArea() const { return m_area; }
    const QSet<QString> &watchedSymbols() const { return m_watched; }
    bool quoteTicked() const { return m_quoteTicked; }
    // Quotes whose symbol was looked up by name (once per symbol record
    // while the watched symbols stay the same).
    qint64 quoteNameLookups() const { return m_quoteNameLookups; }
    bool answerTimerRunning() const;
    // The book panel shows this book's page.
    bool isCurrentPage() const;

Q_SIGNALS:
    // The answered state changed (busy indicator against the table).
    void answeredChanged(bool answered);

protected:
    // The book's refresh on a tick or a settings change, only while its page
    // is current.
    virtual void timerAction() = 0;
    // Asks the trading server for the book's list again.
    virtual void requery() = 0;
    virtual void orderReqConfirmAction(const ReqConfirmInfo &) {}

    // A list arrived: received, answered, the wait ends.
    void onListReceived();
    void setWatchedSymbols(const QSet<QString> &symbols);
    void clearChangeFlags()
    {
        m_languageChanged = false;
        m_lotsChanged = false;
    }
    QString listenerKey() const { return m_key; }

    // The chart's line action guard and trade levels, shared by the orders
    // and the tickets books.
    void redrawTradeLevels() const;

private:
    void onQuote(const SymbolPtr &symbol);
    void onQuotesSettled();
    void onAnswerTimeout();
    void timeoutAndRequestOrderAgain(std::function<void()> callback);

    GlobalDataManager &m_global;
    OrderRequestSlot &m_requests;
    QuoteHub &m_quotes;
    EventBus &m_events;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::shared_ptr<BookActionHooks> m_hooks;
    BookPanelTitleType m_page;
    QString m_key;
    QPointer<AppTimer> m_answerTimer;
    std::function<void()> m_answerCallback;
    bool m_languageChanged = false;
    bool m_lotsChanged = false;
    bool m_answered = false;
    bool m_received = false;
    bool m_quotesSubscribed = false;
    bool m_settingsSubscribed = false;
    bool m_confirmSubscribed = false;
    QSet<QString> m_watched;
    // Whether a symbol record's name is watched, so a quote finds it without the name.
    SymbolRecordCache<bool> m_watchedRecords;
    qint64 m_quoteNameLookups = 0;
    bool m_quoteTicked = false;
    bool m_loadingMore = false;
    int m_showCount = 10;
    VisibleArea m_area;
    int m_retriesLeft = kRetries;
    // Counts waits, so a re-query of an ended wait does nothing.
    quint64 m_waitSerial = 0;
};
