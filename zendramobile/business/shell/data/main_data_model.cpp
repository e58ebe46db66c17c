/*
 * Keeps the main chart, its symbol tabs, the price model and the trade lines on one symbol,
 * m_title. A tab action changes the list or the selected index; updateChartPanel() then compares
 * the selected symbol with the title and, when they differ, moves the title, requests history and
 * swaps the price model. Quotes, orders and tickets are filtered by the title before they reach
 * the chart. The chart and the hooks may be absent, so their uses are guarded. Views hear
 * updated() for a full rebuild and updatedWithId() for a part such as the prices.
 */
#include "business/shell/data/main_data_model.h"

#include "app/global/app_configs.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/data/main_chart_hooks.h"
#include "core/models/throttle.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/time_utils.h"

#include <QPointer>

#include <exception>

namespace {

// The attached symbol's name wins; the record's own sym text counts only when no symbol is
// attached.
template<class Record>
QString symbolNameOf(const Record &record)
{
    return record.symbol ? record.symbol->sym : record.sym;
}

// Keeps the order of the records. The callers take an empty result as the sign to remove their
// lines.
template<class Record>
QList<Record> ofSymbol(const QList<Record> &records, const QString &name)
{
    QList<Record> kept;
    for (const Record &record : records) {
        if (symbolNameOf(record) == name) {
            kept.append(record);
        }
    }
    return kept;
}

} // namespace

MainDataModel::MainDataModel(const MainChartHooks &hooks, const AppConfigs &configs,
                             SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                             const QString &symbol, QObject *parent)
    : QObject(parent)
    , m_hooks(hooks)
    , m_configs(configs)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_title(symbol)
    , m_symbolDeleteTimer(new AppTimer(this))
    , m_chartPanelSymbols(hooks, session, preferences)
    , m_quoteThrottle(new Throttle([this]() { applyLatestQuote(); }, this))
{
    m_symbolDeleteTimer->setSingleShot(true);
    // Fires when no tab was added within the wait after the last one went, and ends the keeping of
    // the chart view. A tab added in time stops the timer in onSymbolEdited().
    connect(m_symbolDeleteTimer, &AppTimer::timeout, this, [this]() {
        m_keepChartWhileEmpty = false;
        m_chartLoading = true;
        update();
    });

    if (hooks.makeChartDataModel) {
        m_chart = hooks.makeChartDataModel();
    }
    if (hooks.makeSymbolModel) {
        // nullptr asks for the empty model, which stays in place when initSymbolModel() below does
        // not find the title's symbol.
        m_symModel = hooks.makeSymbolModel(nullptr);
    }
    if (m_chart) {
        // Only the small order-entry charts hide the page's settings button.
        m_chart->setHideSettingsButton(false);
    }
    // The account's settings arrive with the sign-in, before the main window
    // makes this model: the buy and sell strip follows them from the start.
    m_showBSBtnOnChartBySettings = m_accountSettings.showBSBtnOnChartOrDefault();
    m_showBSBtnOnChartByUsersSelf = m_accountSettings.expandBSBtnOnChartOrDefault();
    m_accountSettings.changes().on<QString>(listenerKey(), this, [this](const QString &event) {
        if (event == SettingsEvent::settingsChartValueChanged) {
            onChartSettingsChanged();
        }
    });
    initSymbolModel(m_title);
}

// The settings listener captures this object, so it has to be taken off before the object is gone.
MainDataModel::~MainDataModel()
{
    m_accountSettings.changes().off(listenerKey());
}

// The object's address makes the key distinct for each living model and the same at every call, so
// off() names the listener that the constructor registered.
QString MainDataModel::listenerKey() const
{
    return QStringLiteral("MainDataModel") + QString::number(reinterpret_cast<quintptr>(this));
}

void MainDataModel::cancelSubscriptions()
{
    m_accountSettings.changes().off(listenerKey());
}

void MainDataModel::setTitle(const QString &title)
{
    if (m_title == title) {
        return;
    }
    m_title = title;
    Q_EMIT titleChanged(title);
}

bool MainDataModel::symbolDeleteTimerActive() const
{
    return m_symbolDeleteTimer->isActive();
}

void MainDataModel::update()
{
    Q_EMIT updated();
}

void MainDataModel::update(const QString &id)
{
    Q_EMIT updatedWithId(id);
}

void MainDataModel::setSymModel(std::shared_ptr<SymbolModelApi> model)
{
    m_symModel = std::move(model);
}

// Answers the symbol found, or nullptr. An unknown name leaves the former price model in place,
// which is why applyLatestQuote() compares the model's name with the title before writing prices.
SymbolPtr MainDataModel::initSymbolModel(const QString &name)
{
    const MainChartHooks &hooks = m_hooks;
    SymbolPtr symbol = hooks.findSymByName ? hooks.findSymByName(name) : nullptr;
    if (symbol && hooks.makeSymbolModel) {
        setSymModel(hooks.makeSymbolModel(symbol));
    }
    return symbol;
}

// Requests the current title's history with loadAnother false; the change of symbol in
// updateChartPanel() passes true.
void MainDataModel::queryChartCommand(const QString &source)
{
    if (m_chart) {
        m_chart->queryChartCommand(m_title, source, false, m_chart->days(), m_chart->groupSize(),
                                   m_chart->chartType());
    }
}

// The symbol work runs only when the selected tab's symbol differs from the title, so choosing a
// second tab of the same symbol just rebuilds the views. With no tab selected the name is empty,
// and the price model becomes the empty one, or none without the hook.
void MainDataModel::updateChartPanel()
{
    const QString symbol = m_chartPanelSymbols.getSymbol();
    if (symbol != m_title) {
        if (!symbol.isEmpty()) {
            // The old symbol's lines go before the title moves on.
            onSymbolNameChanged(true);
        }
        setTitle(symbol);
        if (m_chart) {
            m_chart->queryChartCommand(symbol, toString(), true, m_chart->days(), m_chart->groupSize(),
                                       m_chart->chartType());
        }
        if (!symbol.isEmpty()) {
            initSymbolModel(symbol);
        } else {
            const auto &make = m_hooks.makeSymbolModel;
            setSymModel(make ? make(nullptr) : nullptr);
        }
    }
    update();
    update(kPriceViewsUpdateId);
}

// Selects the first tab that holds the symbol. Otherwise count() is passed, one past the last tab,
// which onSymbolEdited() takes as an append: with three tabs the new one gets index 3.
void MainDataModel::changeSymbol(const QString &name)
{
    const int index = int(m_chartPanelSymbols.symbols.indexOf(name));
    if (index >= 0) {
        onSymbolClicked(index);
    } else {
        onSymbolEdited(m_chartPanelSymbols.count(), name);
    }
}

// An index outside the list is not refused; getSymbol() answers an empty name for it, so the panel
// is treated as having no symbol.
void MainDataModel::onSymbolClicked(int index)
{
    m_session.userInfo().chartIndexInSymbols = index;
    updateChartPanel();
}

// An index within the list replaces that tab, and one from count() upwards appends. Giving a tab
// the name it already has returns before anything is stored, selected or reset.
void MainDataModel::onSymbolEdited(int index, const QString &name)
{
    if (index < 0 || name.isEmpty()) {
        return;
    }
    if (index < m_chartPanelSymbols.count()) {
        if (m_chartPanelSymbols.symbols.at(index) == name) {
            return;
        }
        m_chartPanelSymbols.onChange(index, name);
    } else {
        m_chartPanelSymbols.onAdd(name);
    }
    // Drops what the former symbol's answers left in these flags, so that onChartHisDataUpdated()
    // judges the new symbol's history afresh. This comes before updateChartPanel(), which sends
    // the request.
    m_chartDataEmpty = false;
    m_chartDataReceived = false;
    if (m_chartPanelSymbols.count() == 1) {
        // A tab right after the last one went: the kept chart view is reused.
        cancelSymbolDeleteTimer();
        m_keepChartWhileEmpty = false;
    }
    updateChartPanel();
}

void MainDataModel::onSymbolDelete(int index)
{
    // An exception from the steps below is logged and goes no further. Steps finished before it,
    // such as taking the tab out of the list, are not rolled back.
    try {
        m_chartPanelSymbols.onDelete(index);
        m_chartLoading = false;
        if (m_chartPanelSymbols.count() == 0) {
            m_chartDataEmpty = false;
            m_chartDataReceived = false;
            cancelSymbolDeleteTimer();
            // Set before updateChartPanel() notifies the views, so that their rebuild with an
            // empty tab list already finds the chart marked as kept.
            m_keepChartWhileEmpty = true;
            m_symbolDeleteTimer->start(kKeepChartWhileEmptyMs);
        }
        updateChartPanel();
    } catch (const std::exception &error) {
        Log::e(toString() + QStringLiteral(" onSymbolDelete "), QString::fromUtf8(error.what()));
    } catch (...) {
        Log::e(toString() + QStringLiteral(" onSymbolDelete "), QStringLiteral("unknown error"));
    }
}

void MainDataModel::cancelSymbolDeleteTimer()
{
    m_symbolDeleteTimer->stop();
}

// Fills an empty tab list only. Index 0 then equals count(), so onSymbolEdited() appends. If the
// market watch has no name to offer yet, nothing happens, and onSymbolDataUpdated() tries again
// when later symbol data does not contain the title.
void MainDataModel::setDefaultSymbol()
{
    if (m_chartPanelSymbols.count() > 0) {
        return;
    }
    const QString name = m_chartPanelSymbols.defaultSymbolName();
    if (!name.isEmpty()) {
        onSymbolEdited(0, name);
    }
}

void MainDataModel::onSetSymbols(const QStringList &names)
{
    m_chartPanelSymbols.onSetSymbols(names);
    updateChartPanel();
    // Replacing the list leaves the interests alone, so the shown symbol's interest is added here,
    // once updateChartPanel() has put that symbol in the title.
    const auto &addInterest = m_hooks.addChartInterest;
    if (addInterest && !m_title.isEmpty()) {
        addInterest(m_title);
    }
}

void MainDataModel::onSymbolScrolling(bool canScrollToStart, bool canScrollToEnd)
{
    // Collects both comparisons, so a stream of scroll events causes a rebuild only when a flag
    // flips, and one rebuild when both do.
    bool changed = false;
    if (m_canScrollToStart != canScrollToStart) {
        m_canScrollToStart = canScrollToStart;
        changed = true;
    }
    if (m_canScrollToEnd != canScrollToEnd) {
        m_canScrollToEnd = canScrollToEnd;
        changed = true;
    }
    if (changed) {
        update();
    }
}

// Brings the ask line and the trade lines to what the settings ask for. removeLine overrides the
// settings and takes them all away; updateChartPanel() uses that while the title is still the old
// symbol. Without a price model the ask line is requested at 0.
void MainDataModel::onSymbolNameChanged(bool removeLine)
{
    if (m_chart) {
        if (!m_accountSettings.showAskPriceLineOrDefault() || removeLine) {
            m_chart->removeAskPriceLine();
        } else {
            m_chart->addAskPriceLine(m_symModel ? m_symModel->ask() : 0);
        }
    }
    showTradeLevels(removeLine);
}

// With levels on, fetches the current lists through the hooks and hands them to the handlers
// below. A missing order list leaves the drawn order lines alone, whereas an empty list removes
// them.
void MainDataModel::showTradeLevels(bool removeLine)
{
    if (!m_accountSettings.showTradeLevelsOrDefault() || removeLine) {
        if (m_chart) {
            m_chart->removeAllOrderLines();
            m_chart->removeAllTicketLines();
        }
        return;
    }
    const MainChartHooks &hooks = m_hooks;
    if (hooks.registeredOrders) {
        if (const std::optional<QList<Order>> orders = hooks.registeredOrders()) {
            onOrdersDataChanged(*orders);
        }
    }
    if (hooks.ticketManagerTickets) {
        onTicketsDataChanged(hooks.ticketManagerTickets());
    }
}

void MainDataModel::onOrdersDataChanged(const QList<Order> &orders)
{
    if (!m_chart) {
        return;
    }
    // The handler needs the complete order list, not just the changes. When nothing in it belongs
    // to the title, the removal below is what takes the last order's line off the chart.
    const QList<Order> shown = ofSymbol(orders, m_title);
    if (shown.isEmpty()) {
        m_chart->removeAllOrderLines();
    } else {
        m_chart->addAllOrderLines(shown);
    }
}

void MainDataModel::onTicketsDataChanged(const QList<Ticket> &tickets)
{
    if (!m_chart) {
        return;
    }
    const QList<Ticket> shown = ofSymbol(tickets, m_title);
    if (shown.isEmpty()) {
        m_chart->removeAllTicketLines();
    } else {
        m_chart->addAllTicketLines(shown);
    }
}

void MainDataModel::setBsFlag(bool &flag, bool value)
{
    if (flag != value) {
        flag = value;
        Q_EMIT bsButtonFlagsChanged();
    }
}

// An absent argument leaves its flag as it is. The combined visibility is read before and after,
// so updated() fires at most once and only when the outcome changes, while bsButtonFlagsChanged()
// fires for each flag that flips.
void MainDataModel::onShowBSBtnOnChartChanged(std::optional<bool> bySettings, std::optional<bool> byTrJs,
                                              std::optional<bool> byUser)
{
    const bool before = showBSBtnOnChart();
    if (bySettings) {
        setBsFlag(m_showBSBtnOnChartBySettings, *bySettings);
    }
    if (byTrJs) {
        setBsFlag(m_showBSBtnOnChartByTrJs, *byTrJs);
    }
    if (byUser) {
        setBsFlag(m_showBSBtnOnChartByUsersSelf, *byUser);
    }
    if (before != showBSBtnOnChart()) {
        update();
    }
}

QCoro::Task<> MainDataModel::onExpandBSBtnOnChartChanged(bool value)
{
    m_accountSettings.expandBSBtnOnChart = value;
    // Copied into the coroutine, so the callable lives through the wait even if the hook is
    // replaced meanwhile.
    const auto save = m_hooks.saveAccountPreference;
    if (!save) {
        co_return;
    }
    // The model may be destroyed while the save is awaited; the QPointer is then null and no
    // member is touched. The setting is written before the save, but the flag follows only once
    // the save was accepted.
    QPointer<MainDataModel> self(this);
    const bool saved = co_await save();
    if (self && saved) {
        setBsFlag(m_showBSBtnOnChartByUsersSelf, value);
    }
}

void MainDataModel::onChartLoadingStatesChanged(bool loading)
{
    if (m_chartLoading != loading) {
        m_chartLoading = loading;
        update();
    }
}

void MainDataModel::onTimeZoneChanged()
{
    const int timeZone = m_hooks.serverTimeZone ? m_hooks.serverTimeZone() : TimeUtils::kDefaultTimeZone();
    // Compared with the chart's own zone, so an unchanged offset sends nothing to the chart.
    if (m_chart && m_chart->timeZone() != timeZone) {
        m_chart->updateChartTimeZone(timeZone);
    }
}

void MainDataModel::onThemeModeChanged()
{
    if (m_chart) {
        m_chart->updateChartTheme(m_configs.isDark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
}

void MainDataModel::onLanguageChanged()
{
    if (m_chart) {
        m_chart->updateChartLanguage(m_configs.language);
    }
}

void MainDataModel::onMarketDataUpdated(const MarketData &quote)
{
    if (!quote.symbol || quote.symbol->sym != m_title) {
        return;
    }
    // Only the newest quote is kept: of five that arrive before the throttle fires, the first four
    // are overwritten and the fifth is applied.
    m_latestQuote = quote;
    m_quoteThrottle->request();
}

void MainDataModel::applyLatestQuote()
{
    if (!m_latestQuote) {
        return;
    }
    // Empties the slot before the quote is used, so a later run without a new quote ends at the
    // test above, and one that comes in during the calls below waits for its own run.
    const MarketData quote = std::move(*m_latestQuote);
    m_latestQuote.reset();
    // The title may have changed since the quote came in.
    if (!quote.symbol || quote.symbol->sym != m_title) {
        return;
    }
    if (m_chart) {
        m_chart->updateChartBarData(quote);
    }
    // The price model may still belong to another symbol when the lookup found none, and must not
    // take this quote's prices. The chart has its bar by then.
    if (!m_symModel || m_symModel->name() != m_title) {
        return;
    }
    if (!quote.asks.isEmpty()) {
        const double ask = quote.asks.first().p;
        m_symModel->setAsk(ask);
        if (m_chart && m_accountSettings.showAskPriceLineOrDefault()) {
            m_chart->addAskPriceLine(ask);
        }
    }
    if (!quote.bids.isEmpty()) {
        m_symModel->setBid(quote.bids.first().p);
    } else if (quote.asks.isEmpty()) {
        return;
    }
    update(kPriceViewsUpdateId);
    m_symModel->updateBSObs();
}

// The first record that matches the title is used to make the price model anew, and the rest are
// passed over. Without a match the default symbol gets its chance, which has an effect only while
// there are no tabs.
void MainDataModel::onSymbolDataUpdated(const QList<SymbolPtr> &symbols)
{
    for (const SymbolPtr &symbol : symbols) {
        if (symbol && symbol->sym == m_title) {
            const auto &make = m_hooks.makeSymbolModel;
            if (make) {
                setSymModel(make(symbol));
            }
            update();
            return;
        }
    }
    setDefaultSymbol();
}

// Without a chart the chunk is judged by itself: it counts as having bars when it is not an end
// mark and holds at least one.
void MainDataModel::onChartHistoryChunk(const ChartData &data)
{
    // A reply whose first message already marks its end has no bars.
    const bool hasBars =
        m_chart ? m_chart->updateByChartHis(data) : !data.isEndOfReqMark() && !data.bars.isEmpty();
    onChartHisDataUpdated(data, hasBars);
}

void MainDataModel::onChartHisDataUpdated(const ChartData &data, bool hasBars)
{
    bool notify = false;
    if (!m_chartDataReceived && hasBars) {
        m_chartDataReceived = true;
        notify = true;
    }
    const bool loadMoreAnswer = m_chart && m_chart->loadMoreRequestId() == data.request.reqId;
    // Equality means that the flag contradicts the answer: no bars while m_chartDataEmpty is false
    // turns it true, and bars while it is true turn it false. A load-more answer is left out,
    // since finding no older bars does not make the chart empty. The return keeps a first answer
    // with bars from notifying twice.
    if (hasBars == m_chartDataEmpty && !loadMoreAnswer) {
        m_chartDataEmpty = !hasBars;
        update();
        return;
    }
    if (notify) {
        update();
    }
}

void MainDataModel::onChartSettingsChanged()
{
    if (m_chart) {
        m_chart->updateChartUI();
    }
    onSymbolNameChanged();
    // nullopt leaves the m_showBSBtnOnChartByTrJs flag untouched, because the account's settings
    // decide only the other two.
    onShowBSBtnOnChartChanged(m_accountSettings.showBSBtnOnChartOrDefault(), std::nullopt,
                              m_accountSettings.expandBSBtnOnChartOrDefault());
}

void MainDataModel::clear()
{
    m_quoteThrottle->cancel();
    m_latestQuote.reset();
    // Emptied in memory without a store, so the stored tab list stays as it was.
    m_chartPanelSymbols.symbols.clear();
    cancelSymbolDeleteTimer();
    if (m_chart) {
        m_chart->clear();
    }
}
