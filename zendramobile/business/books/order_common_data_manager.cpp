/*
 * Drives the refresh of a book page and the wait for its first list. Quotes only set
 * m_quoteTicked, and the settled signal then runs the derived book's timerAction once; a lot or
 * language setting change runs it directly. completeTimeout starts the wait, and a timeout leads
 * to a delayed re-query until onListReceived ends the wait or the retries run out. Nothing is
 * subscribed before initMethod, and clear or the destructor drops the subscriptions.
 */
#include "business/books/order_common_data_manager.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "core/utils/app_clock.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

// The random part makes the key unique to this instance, so dropping the key leaves other books'
// listeners on the same buses alone.
OrderCommonDataManager::OrderCommonDataManager(GlobalDataManager &global, OrderRequestSlot &requests,
                                               QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
                                               const SettingsDataManager &settings, Session &session,
                                               std::shared_ptr<BookActionHooks> hooks,
                                               BookPanelTitleType page, QObject *parent)
    : GlobalDataManagerItem(parent)
    , m_global(global)
    , m_requests(requests)
    , m_quotes(quotes)
    , m_events(events)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_hooks(std::move(hooks))
    , m_page(page)
    , m_key(QStringLiteral("book-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

OrderCommonDataManager::~OrderCommonDataManager()
{
    m_events.off(m_key);
    m_quotes.off(m_key);
    m_settings.changes().off(m_key);
}

void OrderCommonDataManager::initMethod()
{
    // The flags let initMethod run repeatedly without listening twice; clear resets them, so a
    // later call subscribes again.
    if (!m_quotesSubscribed) {
        m_quotesSubscribed = true;
        m_quotes.on(m_key, this, [this](const MarketData &data) { onQuote(data.symbol); });
        m_quotes.onSettled(m_key, this, [this] { onQuotesSettled(); });
    }
    if (!m_settingsSubscribed) {
        m_settingsSubscribed = true;
        m_settings.changes().on<UserSettingsChange>(m_key, this, [this](UserSettingsChange change) {
            if (change == UserSettingsChange::tradeByLot) {
                // Set before timerAction so the refresh can read it, and kept until the derived
                // book calls clearChangeFlags.
                m_lotsChanged = true;
            } else if (change == UserSettingsChange::language) {
                m_languageChanged = true;
            } else {
                return;
            }
            timerAction();
        });
    }
    if (!m_confirmSubscribed && m_configs.serverVersion > 0) {
        m_confirmSubscribed = true;
        m_events.on<ReqConfirmInfo>(m_key, this,
                                    [this](const ReqConfirmInfo &info) { orderReqConfirmAction(info); });
    }
}

void OrderCommonDataManager::setWatchedSymbols(const QSet<QString> &symbols)
{
    // The book is listed again on every refresh, mostly with the same symbols.
    if (symbols != m_watched) {
        // The cached answers were worked out against the old set, so both must change together.
        m_watched = symbols;
        m_watchedRecords.clear();
    }
}

void OrderCommonDataManager::onQuote(const SymbolPtr &symbol)
{
    // Only a quote of a watched symbol leads to a refresh: a book whose
    // symbols are quiet (or an empty one) does nothing while others tick.
    if (!symbol) {
        return;
    }
    bool watched = false;
    // A kept answer can be false as well; null means that no answer is kept for this record yet.
    if (const bool *known = m_watchedRecords.find(symbol.get())) {
        watched = *known;
    } else {
        ++m_quoteNameLookups;
        watched = m_watched.contains(symbol->sym);
        m_watchedRecords.keep(symbol, watched);
    }
    if (watched) {
        m_quoteTicked = true;
    }
}

void OrderCommonDataManager::onQuotesSettled()
{
    // The turn's quotes have all been delivered: the rows take them now, in
    // the same turn as the market watch, the strip and the title bar.
    if (!m_quoteTicked) {
        return;
    }
    timerAction();
    // Reset after the refresh, so quoteTicked() still reads true inside timerAction.
    m_quoteTicked = false;
}

bool OrderCommonDataManager::isCurrentPage() const
{
    return m_global.bookTabType == m_page;
}

bool OrderCommonDataManager::answerTimerRunning() const
{
    return m_answerTimer && m_answerTimer->isActive();
}

void OrderCommonDataManager::completeTimeout(std::function<void()> callback)
{
    // Ends an earlier wait first, so at most one answer timer runs at a time.
    cancelCompleteTimer();
    m_answerCallback = std::move(callback);
    m_answerTimer = new AppTimer(this);
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &AppTimer::timeout, this, &OrderCommonDataManager::onAnswerTimeout);
    m_answerTimer->start(kAnswerTimeoutMs);
}

void OrderCommonDataManager::cancelCompleteTimer()
{
    // A re-query already waiting on the clock is not stopped here; it compares its serial with
    // this one and gives up.
    ++m_waitSerial;
    if (m_answerTimer) {
        m_answerTimer->stop();
        m_answerTimer->deleteLater();
        m_answerTimer = nullptr;
    }
}

void OrderCommonDataManager::onAnswerTimeout()
{
    if (m_answerTimer) {
        // This runs from the timer's own signal, so the timer must not be deleted directly.
        m_answerTimer->deleteLater();
        m_answerTimer = nullptr;
    }
    if (m_answered) {
        return;
    }
    // A timeout counts as answered but not as received, so the page can leave its busy state while
    // a late list is still taken by onListReceived.
    m_answered = true;
    --m_retriesLeft;
    Q_EMIT answeredChanged(true);
    timeoutAndRequestOrderAgain(m_answerCallback);
}

void OrderCommonDataManager::timeoutAndRequestOrderAgain(std::function<void()> callback)
{
    if (callback) {
        callback();
    }
    // With 3 retries the count goes 2, 1, 0 over three timeouts, so the first two each lead to a
    // re-query and the third ends the attempts.
    if (m_retriesLeft <= 0) {
        return;
    }
    const quint64 serial = ++m_waitSerial;
    AppClock::singleShot(kRequeryDelayMs, this, [this, serial, callback] {
        if (serial != m_waitSerial || m_received) {
            return;
        }
        m_answered = false;
        Q_EMIT answeredChanged(false);
        if (callback) {
            callback();
        }
        // The wait starts before the request goes out, so a list that comes back at once still
        // ends it.
        completeTimeout(callback);
        requery();
    });
}

void OrderCommonDataManager::onListReceived()
{
    m_received = true;
    cancelCompleteTimer();
    if (!m_answered) {
        m_answered = true;
        Q_EMIT answeredChanged(true);
    }
}

void OrderCommonDataManager::showCountIncrease(int rowCount)
{
    // With 25 rows the count goes 10, 20, 25.
    m_showCount = std::min(m_showCount + kShowCountStep, rowCount);
}

void OrderCommonDataManager::calculateVisibleItems(double offset, double viewportHeight)
{
    // Rows cut off at either edge count as visible: offset 100 and height 440 give rows 2 to 12,
    // 11 in all. The window is not limited to the row count here; VisibleArea::rowsToRefresh takes
    // care of that.
    m_area.startIndex = int(std::floor(offset / kRowHeight));
    m_area.lastIndex = int(std::ceil((offset + viewportHeight) / kRowHeight)) - 1;
    m_area.totalCount = m_area.lastIndex - m_area.startIndex + 1;
}

double OrderCommonDataManager::scrollBySlideDistance(double offset, double maxScrollExtent)
{
    // std::clamp needs an upper bound that is not below the lower one, so a negative extent is
    // taken as 0.
    return std::clamp(offset + 0.1, 0.0, std::max(maxScrollExtent, 0.0));
}

void OrderCommonDataManager::scrollBottomToLoadMore(bool mounted, double offset, double maxScrollExtent,
                                                    double viewportHeight, int rowCount,
                                                    const std::function<void()> &callback)
{
    if (mounted && !m_loadingMore && m_showCount < rowCount) {
        // A list with an extent of 0 counts as being at the bottom, so it grows by one step on
        // each call until all rows are shown.
        m_loadingMore = offset >= maxScrollExtent;
        if (m_loadingMore) {
            showCountIncrease(rowCount);
            m_loadingMore = false;
            if (callback) {
                callback();
            }
        }
    }
    calculateVisibleItems(offset, viewportHeight);
}

void OrderCommonDataManager::redrawTradeLevels() const
{
    const std::shared_ptr<MainDataManager> main = m_global.mainDataManager();
    if (main && main->dataModel()) {
        main->dataModel()->showTradeLevels();
    }
}

void OrderCommonDataManager::clear()
{
    m_events.off(m_key);
    m_quotes.off(m_key);
    m_settings.changes().off(m_key);
    m_quotesSubscribed = false;
    m_settingsSubscribed = false;
    m_confirmSubscribed = false;
    m_quoteTicked = false;
    cancelCompleteTimer();
    m_watched.clear();
    m_watchedRecords.clear();
}
