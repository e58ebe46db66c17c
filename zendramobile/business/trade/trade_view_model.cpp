/*
 * Controls the market watch: which rows are shown in normal, search and delete mode, which symbol
 * is expanded, and how additions and removals reach the stored lists, the chart and the back
 * office. onReady builds the list model, whose rebuild callback resets the mode, picks the
 * expanded symbol, refreshes the search rows and queues the chart's update. Edits go through
 * TradeManager, which keeps the JSON and uploads it, while the symbols are moved between the shown
 * and hidden tabs in memory. Before onReady the lists are empty.
 */
#include "business/trade/trade_view_model.h"

#include "business/common/buses/settings_changed_event_bus.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/storage/session.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");

} // namespace

// Null while there is no main data manager, so callers test the result before using the chart.
MainDataModel *TradeViewModel::mainChartModel() const
{
    const std::shared_ptr<MainDataManager> manager = m_global.mainDataManager();
    return manager ? manager->dataManager() : nullptr;
}

TradeViewModel::TradeViewModel(GlobalDataManager &global, SymbolModelChanges &symbolChanges, QuoteHub &quotes,
                               EventBus &events, TradeManager &trades, ConnectedStatusCode &connection,
                               const AppConfigs &configs, Session &session, EventBus &settingsChanges)
    : m_global(global)
    , m_symbolChanges(symbolChanges)
    , m_quotes(quotes)
    , m_events(events)
    , m_trades(trades)
    , m_connection(connection)
    , m_configs(configs)
    , m_session(session)
    , m_settingsChanges(settingsChanges)
    , m_settingsKey(QStringLiteral("TradeViewModel"))
{}

TradeViewModel::~TradeViewModel()
{
    m_settingsChanges.off(m_settingsKey);
    if (m_tradeListViewModel) {
        m_tradeListViewModel->clear();
        delete m_tradeListViewModel;
    }
}

void TradeViewModel::onReady()
{
    if (m_tradeListViewModel) {
        return;
    }
    m_tradeListViewModel = new TradeListViewModel(
        [self = QPointer<TradeViewModel>(this)](bool value) {
            if (self) {
                self->onListsRebuilt(value);
            }
        },
        m_symbolChanges, m_quotes, m_events, m_trades, m_connection, m_configs, m_session, this);
    m_tradeListViewModel->start();
    EventBus &settings = m_settingsChanges;
    settings.off(m_settingsKey);
    settings.on<QString>(m_settingsKey, this, [this](const QString &text) {
        if (text == SettingsEvent::settingsMarketWatchChanged) {
            notify();
        }
    });
}

// ---- lists -------------------------------------------------------------------------------

QList<TradeListModelPtr> TradeViewModel::usedTradeList() const
{
    if (!m_tradeListViewModel) {
        return {};
    }
    const QList<TradeListModelPtr> &tabs = m_tradeListViewModel->usedTabs;
    // Only the leading tabs with index 0, the favorites, are cut off: indexes 0, 1, 2 leave 1 and
    // 2. A tab with index 0 further back would stay.
    qsizetype leading = 0;
    while (leading < tabs.size() && tabs.at(leading)->index() == 0) {
        ++leading;
    }
    return tabs.mid(leading);
}

QList<TradeListModelPtr> TradeViewModel::unUseTradeList() const
{
    return m_tradeListViewModel ? m_tradeListViewModel->unUseTabs : QList<TradeListModelPtr>();
}

QList<SymbolModelPtr> TradeViewModel::useSymbolModels() const
{
    QList<SymbolModelPtr> models;
    for (const TradeListModelPtr &tab : usedTradeList()) {
        models.append(tab->symbols);
    }
    return models;
}

TradeListModelPtr TradeViewModel::favoriteListModel() const
{
    if (!m_tradeListViewModel) {
        return nullptr;
    }
    for (const TradeListModelPtr &tab : std::as_const(m_tradeListViewModel->usedTabs)) {
        if (tab->index() == 0) {
            return tab;
        }
    }
    return nullptr;
}

QList<std::shared_ptr<TradeSymbolInterface>> TradeViewModel::currentTradeList() const
{
    if (!m_tradeListViewModel) {
        return {};
    }
    // These rows date from the last rebuild and include hidden symbols, so that a search can find
    // one to add. The search text is not applied here; searchResult decides it row by row.
    if (m_editMode == TradeEditMode::search) {
        return m_allRows;
    }
    QList<std::shared_ptr<TradeSymbolInterface>> rows;
    for (const TradeListModelPtr &tab : usedTradeList()) {
        rows.append(tab);
        if (tab->isExpanded) {
            for (const SymbolModelPtr &model : std::as_const(tab->symbols)) {
                rows.append(model);
            }
        }
    }
    return rows;
}

// Tab headers pass whatever the text is, and without a text every row does. The text "eur" matches
// EUR/USD.
bool TradeViewModel::searchResult(const TradeSymbolInterface &row) const
{
    if (row.isTab() || !m_searchText) {
        return true;
    }
    const auto &model = static_cast<const SymbolModel &>(row);
    return model.name().contains(*m_searchText, Qt::CaseInsensitive);
}

// Lists the symbols of collapsed tabs too, each shown tab followed by the hidden symbols of the
// tab with the same title. A hidden tab whose title matches no shown tab is left out.
void TradeViewModel::rebuildAllRows()
{
    m_allRows.clear();
    const QList<TradeListModelPtr> hidden = unUseTradeList();
    for (const TradeListModelPtr &tab : usedTradeList()) {
        m_allRows.append(tab);
        for (const SymbolModelPtr &model : std::as_const(tab->symbols)) {
            m_allRows.append(model);
        }
        const QString title = tab->title();
        const auto found = std::find_if(hidden.cbegin(), hidden.cend(),
                                        [&title](const TradeListModelPtr &h) { return h->title() == title; });
        if (found != hidden.cend()) {
            for (const SymbolModelPtr &model : std::as_const((*found)->symbols)) {
                m_allRows.append(model);
            }
        }
    }
}

// ---- rebuilds ----------------------------------------------------------------------------

void TradeViewModel::onListsRebuilt(bool value)
{
    m_isLoaded = true;
    if (!value) {
        return;
    }
    // The mode and the expanded symbol are settled before the views are told, and scrollOffset
    // needs the symbol that chooseExpandedSymbol has just picked.
    resetMode();
    chooseExpandedSymbol();
    notify();
    Q_EMIT scrollRequested(scrollOffset());
    // Early enough after notify: resetMode has ended the search, and currentTradeList reads
    // m_allRows only in search mode.
    rebuildAllRows();
    // The chart follows in a turn of its own: its first page starts the web
    // engine, which takes longer than the rows, so the rows are painted first.
    QMetaObject::invokeMethod(
        this,
        [this, generation = ++m_chartGeneration] {
            // Two rebuilds in quick succession queue two turns, say 4 and 5. The first to run
            // finds the counter at 5 and stops, so the chart is set up once.
            if (generation != m_chartGeneration) {
                return; // a newer rebuild's turn follows
            }
            initChartPanelSymbols();
            if (MainDataModel *chart = mainChartModel()) {
                chart->setDefaultSymbol();
            }
        },
        Qt::QueuedConnection);
}

// The selection is looked up by name, so it survives a rebuild that brings new model objects.
void TradeViewModel::chooseExpandedSymbol()
{
    const QList<TradeListModelPtr> used = usedTradeList();
    const QString wanted = m_selectedSymbol ? m_selectedSymbol->name() : kEurUsd;
    SymbolModelPtr chosen;
    for (const TradeListModelPtr &tab : used) {
        if ((chosen = tab->symbolNamed(wanted))) {
            break;
        }
    }
    // The fallback to the first symbol is for a start without a selection, and it looks only in
    // the first tab. If a symbol was selected but its name is gone, chosen stays null and the
    // selection is cleared.
    if (!chosen && !m_selectedSymbol && !used.isEmpty() && !used.first()->symbols.isEmpty()) {
        chosen = used.first()->symbols.first();
    }
    if (chosen) {
        chosen->setIsExpanded(true);
    }
    m_selectedSymbol = chosen;
}

// Counts rows within the symbol's own tab, header included: position 3 gives 4 times kRowHeight.
// The first symbol gives 0, which keeps the header in view, and so does having no selection.
int TradeViewModel::scrollOffset() const
{
    if (!m_selectedSymbol) {
        return 0;
    }
    const QString name = m_selectedSymbol->name();
    for (const TradeListModelPtr &tab : usedTradeList()) {
        for (qsizetype j = 0; j < tab->symbols.size(); ++j) {
            if (tab->symbols.at(j)->name() == name) {
                return j == 0 ? 0 : int(j + 1) * kRowHeight;
            }
        }
    }
    return 0;
}

// Reduces the chart's names to those still shown in the market watch. If none is left, the
// selected symbol takes their place; if the market watch shows no symbols at all, the chart gets
// an empty list.
void TradeViewModel::initChartPanelSymbols()
{
    MainDataModel *chart = mainChartModel();
    QStringList names;
    // The shown symbols are walked in place: a copy of thousands of shared
    // models costs more than the walk.
    const QList<TradeListModelPtr> tabs = usedTradeList();
    const bool anyShown = std::any_of(tabs.cbegin(), tabs.cend(),
                                      [](const TradeListModelPtr &tab) { return !tab->symbols.isEmpty(); });
    if (anyShown) {
        if (chart) {
            const QStringList &chartNames = chart->chartPanelSymbols().symbols;
            QSet<QString> listed;
            for (const TradeListModelPtr &tab : tabs) {
                for (const SymbolModelPtr &model : std::as_const(tab->symbols)) {
                    if (model->sym() && chartNames.contains(*model->sym())) {
                        listed.insert(*model->sym());
                    }
                }
            }
            // Walking the chart's names keeps their order: a chart with C, A, X and a market watch
            // showing A, B, C gives C, A.
            for (const QString &name : chartNames) {
                if (listed.contains(name)) {
                    names.append(name);
                }
            }
        }
        if (names.isEmpty() && m_selectedSymbol) {
            names = {m_selectedSymbol->name()};
        }
    }
    m_session.setChartIndexInSymbols(chartSymbolIndexFrom(names, m_session.userInfo().chartIndexInSymbols));
    if (chart) {
        chart->onSetSymbols(names);
    }
}

int TradeViewModel::chartSymbolIndexFrom(const QStringList &names, int storedIndex)
{
    return ChartPanelSymbols::selectedIndexFor(names, storedIndex);
}

// ---- modes -------------------------------------------------------------------------------

void TradeViewModel::updateListModel(const TradeListModelPtr &tab)
{
    tab->isExpanded = !tab->isExpanded;
    notify();
}

void TradeViewModel::searchAction(const QString &text)
{
    if (text.isEmpty()) {
        m_searchText.reset();
        m_editMode = TradeEditMode::normal;
    } else {
        m_searchText = text;
        m_editMode = TradeEditMode::search;
    }
    notify();
}

void TradeViewModel::cancelSearchMode()
{
    m_searchText.reset();
    m_editMode = TradeEditMode::normal;
    notify();
}

void TradeViewModel::startDeleteMode()
{
    m_editMode = TradeEditMode::delete_;
    notify();
}

void TradeViewModel::cancelDeleteMode()
{
    m_editMode = TradeEditMode::normal;
    notify();
}

// Does not notify, unlike cancelSearchMode; onListsRebuilt does so once the rest of its state is
// ready.
void TradeViewModel::resetMode()
{
    m_searchText.reset();
    m_editMode = TradeEditMode::normal;
}

// Keeps at most one symbol expanded. The old one is collapsed first, so opening the symbol that is
// already selected leaves it expanded.
void TradeViewModel::openSymbol(const SymbolModelPtr &model)
{
    if (m_selectedSymbol) {
        m_selectedSymbol->setIsExpanded(false);
    }
    model->setIsExpanded(true);
    m_selectedSymbol = model;
    notify();
}

void TradeViewModel::closeSymbol(const SymbolModelPtr &model)
{
    if (m_selectedSymbol) {
        m_selectedSymbol->setIsExpanded(false);
    }
    model->setIsExpanded(false);
    m_selectedSymbol.reset();
    notify();
}

// ---- edits -------------------------------------------------------------------------------

void TradeViewModel::collectionSymbolModel(const QString &name)
{
    TradeManager &manager = m_trades;
    manager.setFavoritesArr({name});
    notify();
    // setFavoritesArr toggles, so the list is asked which way it went; only a name that has left
    // the favorites is reported to the port.
    if (!manager.favoritesArr().contains(name)) {
        manager.port().removeSymName(name, EssentialSymbolType::favorite);
    }
}

// Moves the symbol from its hidden tab to the shown tab with the same sort key and selects it
// there. The key is appended for splitItem, so "EUR/USD" from tab FX becomes "EUR/USD_FX". A name
// found in no hidden tab goes on without a key.
void TradeViewModel::addSymbolModel(const QString &name)
{
    QString item = name;
    const QList<TradeListModelPtr> used = usedTradeList();
    for (const TradeListModelPtr &hidden : unUseTradeList()) {
        const SymbolModelPtr model = hidden->symbolNamed(name);
        if (!model) {
            continue;
        }
        // The local shared pointer keeps the model alive between the two lists.
        hidden->symbols.removeOne(model);
        const QString key = hidden->sortKey();
        const auto target = std::find_if(used.cbegin(), used.cend(),
                                         [&key](const TradeListModelPtr &t) { return t->sortKey() == key; });
        if (target != used.cend()) {
            model->setIsUsed(true);
            if (m_selectedSymbol) {
                m_selectedSymbol->setIsExpanded(false);
            }
            model->setIsExpanded(true);
            m_selectedSymbol = model;
            QList<SymbolModelPtr> &symbols = (*target)->symbols;
            symbols.prepend(model);
            std::stable_sort(
                symbols.begin(), symbols.end(),
                [](const SymbolModelPtr &a, const SymbolModelPtr &b) { return a->name() < b->name(); });
        }
        item = name + QLatin1Char('_') + key;
        break;
    }
    TradeManager &manager = m_trades;
    // setSymbolArr toggles: this adds the name only as long as the stored list of that tab does
    // not hold it yet.
    manager.setSymbolArr({item});
    manager.uploadData();
    notify();
    cancelSearchMode();
    if (MainDataModel *chart = mainChartModel()) {
        chart->setDefaultSymbol();
    }
    manager.port().addSymName(name, EssentialSymbolType::market);
}

// The back office goes first: it is sent the list without the symbol, while the tabs and the
// stored list change only after it has accepted. Until the answer the row stays and is marked as
// being removed; after a failure it stays as it was.
void TradeViewModel::removeSymbolModel(const QString &name)
{
    QString item;
    SymbolModelPtr model;
    for (const TradeListModelPtr &tab : usedTradeList()) {
        if ((model = tab->symbolNamed(name))) {
            item = name + QLatin1Char('_') + tab->sortKey();
            break;
        }
    }
    if (model) {
        model->setIsRemoving(true);
    }
    TradeManager &manager = m_trades;
    const QVariantMap json = manager.symbolDictAfterDeleteSymbolArr({item});
    manager.uploadData(json, [self = QPointer<TradeViewModel>(this), name, item, model](bool ok) {
        // Runs before the test of ok and self, so the mark also goes after a failure or when the
        // controller no longer exists.
        if (model) {
            model->setIsRemoving(false);
        }
        if (!ok || !self) {
            return;
        }
        // The tabs are read again and the symbol is looked up by name, since a rebuild during the
        // upload may have replaced both.
        const QList<TradeListModelPtr> used = self->usedTradeList();
        const QList<TradeListModelPtr> hidden = self->unUseTradeList();
        for (const TradeListModelPtr &tab : used) {
            const SymbolModelPtr shown = tab->symbolNamed(name);
            if (!shown) {
                continue;
            }
            tab->symbols.removeOne(shown);
            const QString key = tab->sortKey();
            const auto target =
                std::find_if(hidden.cbegin(), hidden.cend(),
                             [&key](const TradeListModelPtr &h) { return h->sortKey() == key; });
            if (target != hidden.cend()) {
                shown->setIsUsed(false);
                (*target)->symbols.append(shown);
            }
            break;
        }
        TradeManager &manager = self->m_trades;
        manager.deleteSymbolArr({item});
        self->notify();
        manager.port().removeSymName(name, EssentialSymbolType::market);
    });
}

// With the selection dropped, the next rebuild starts from EUR/USD or the first symbol and does
// not look for the old name.
void TradeViewModel::getBoSymbolListForDesktop()
{
    m_selectedSymbol.reset();
    if (!m_session.isNewLoginProcess && m_tradeListViewModel) {
        m_tradeListViewModel->getBoSymbolList();
    }
}

void TradeViewModel::clear()
{
    // The search rows and the selection share ownership of the tabs and symbols, so they are
    // released here as well.
    m_allRows.clear();
    m_settingsChanges.off(m_settingsKey);
    m_selectedSymbol.reset();
    if (m_tradeListViewModel) {
        m_tradeListViewModel->clear();
        delete m_tradeListViewModel;
    }
}
