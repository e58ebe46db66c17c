/*
 * Builds one tickable symbol list per market-watch tab title and remembers how each symbol stood
 * at the start. The tabs come from the port, shown ones before hidden ones, and edits change only
 * the list until updateSymbolData() hands the choice back through the port. That opening state is
 * what marketChange() compares with and what restoreAction() returns to. Calling clear() drops the
 * list and the opening state together, and allSymbolList() builds both again on demand.
 */
#include "business/settings/market_view_model.h"

#include "bridge/mds/business_manager.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"

#include <QHash>
#include <QSet>

namespace {

// Tabs with equal titles share a group, which keeps the tab key of the first one. The returned
// reference holds only until the next append to the list.
SettingsSymbolListModel &groupTitled(QList<SettingsSymbolListModel> &groups, const MarketWatchTabView &tab)
{
    for (SettingsSymbolListModel &group : groups) {
        if (group.title == tab.title) {
            return group;
        }
    }
    groups.append(SettingsSymbolListModel{tab.title, tab.tabKey, {}, true});
    return groups.last();
}

} // namespace

bool SettingsSymbolListModel::selectAll() const
{
    // True for a group without symbols.
    return std::all_of(symbols.cbegin(), symbols.cend(),
                       [](const SettingsSymbolModel &s) { return s.selected; });
}

void SettingsSymbolListModel::setSelectAll(bool on)
{
    for (SettingsSymbolModel &symbol : symbols) {
        symbol.selected = on;
    }
}

MarketViewModel::MarketViewModel(GlobalDataManager &global, const MarketWatchPort &port,
                                 BusinessManager *business, QObject *parent)
    : QObject(parent)
    , m_global(global)
    , m_port(port)
    , m_business(business)
{}

MarketViewModel::~MarketViewModel() = default;

void MarketViewModel::onInit()
{
    m_allSymbolList = init();
}

QList<SettingsSymbolListModel> MarketViewModel::init()
{
    const MarketWatchPort &port = m_port;
    QList<SettingsSymbolListModel> groups;
    // Names already in each group (by title) and in the opening choice, so a
    // market watch of thousands of symbols opens without quadratic lookups.
    QHash<QString, QSet<QString>> inGroup;
    // The first state recorded for a name stays. Shown tabs are walked first, so a name found in
    // both kinds of tab is remembered as selected.
    const auto addOrigin = [this](const QString &name, bool selected) {
        if (!m_originIndex.contains(name)) {
            m_originIndex.insert(name, m_originSymbols.size());
            m_originSymbols.append({name, selected});
        }
    };
    for (const MarketWatchTabView &tab : port.usedTabs ? port.usedTabs() : QList<MarketWatchTabView>()) {
        SettingsSymbolListModel &group = groupTitled(groups, tab);
        // Valid for this pass only, since adding another title to the hash may move its sets.
        QSet<QString> &names = inGroup[group.title];
        for (const QString &name : tab.symbols) {
            group.symbols.append({name, true});
            names.insert(name);
            addOrigin(name, true);
        }
    }
    for (const MarketWatchTabView &tab : port.hiddenTabs ? port.hiddenTabs() : QList<MarketWatchTabView>()) {
        SettingsSymbolListModel &group = groupTitled(groups, tab);
        QSet<QString> &names = inGroup[group.title];
        for (const QString &name : tab.symbols) {
            // With A and B in a shown tab and B and C in a hidden one of the same title, the group
            // ends as A and B ticked and C unticked.
            if (!names.contains(name)) {
                names.insert(name);
                group.symbols.append({name, false});
            }
            addOrigin(name, false);
        }
    }
    // The list starts at the first group with a symbol.
    qsizetype first = 0;
    while (first < groups.size() && groups.at(first).symbols.isEmpty()) {
        ++first;
    }
    // Only leading empty groups are cut; later ones remain. If all are empty, the result is an
    // empty list.
    return groups.mid(first);
}

QList<SettingsSymbolListModel> &MarketViewModel::allSymbolList()
{
    if (!m_allSymbolList) {
        m_allSymbolList = init();
    }
    return *m_allSymbolList;
}

bool MarketViewModel::selectAll() const
{
    if (!m_allSymbolList) {
        return true;
    }
    return std::all_of(m_allSymbolList->cbegin(), m_allSymbolList->cend(),
                       [](const SettingsSymbolListModel &group) { return group.selectAll(); });
}

void MarketViewModel::setSelectAll(bool on)
{
    // Reaches every symbol, including those the current search filters out.
    for (SettingsSymbolListModel &group : allSymbolList()) {
        group.setSelectAll(on);
    }
    notify();
}

void MarketViewModel::searchAction(const QString &text)
{
    m_searchText = text;
    notify();
}

bool MarketViewModel::searchResult(const SettingsSymbolModel &symbol) const
{
    if (!m_searchText || m_searchText->trimmed().isEmpty()) {
        // A blank search lets everything through; otherwise case is ignored, so "usd" finds
        // "EURUSD".
        return true;
    }
    // Matched as typed: a leading or trailing space is part of the pattern.
    return symbol.symbol.toLower().contains(m_searchText->toLower());
}

const SettingsSymbolModel *MarketViewModel::origin(const QString &name) const
{
    const auto found = m_originIndex.constFind(name);
    // Points into the opening list, so it must not be kept across init() or clear(). Null means
    // the name was not there at the start.
    return found == m_originIndex.cend() ? nullptr : &m_originSymbols.at(found.value());
}

bool MarketViewModel::marketChange() const
{
    if (!m_allSymbolList) {
        return false;
    }
    for (const SettingsSymbolListModel &group : *m_allSymbolList) {
        for (const SettingsSymbolModel &symbol : group.symbols) {
            // Compared by name, so ticking a symbol off and on again counts as no change.
            const SettingsSymbolModel *opening = origin(symbol.symbol);
            if (opening && opening->selected != symbol.selected) {
                return true;
            }
        }
    }
    return false;
}

void MarketViewModel::restoreAction()
{
    if (m_allSymbolList) {
        for (SettingsSymbolListModel &group : *m_allSymbolList) {
            for (SettingsSymbolModel &symbol : group.symbols) {
                if (const SettingsSymbolModel *opening = origin(symbol.symbol)) {
                    // Returns to the opening ticks, which need not mean everything selected.
                    symbol.selected = opening->selected;
                }
            }
        }
    }
    notify();
}

void MarketViewModel::updateSymbolData(std::function<void()> callBack)
{
    const MarketWatchPort &port = m_port;
    const bool hasGroup = m_allSymbolList && !m_allSymbolList->isEmpty();
    if (!hasGroup) {
        // Nothing was offered, so nothing was chosen: the stored list and the
        // quote subscription stay as they are.
        Log::d(QStringLiteral("market-watch choice: no group, nothing applied"));
        if (callBack) {
            callBack();
        }
        return;
    }
    // Entries are kept per group and names once overall: A ticked in groups with keys x and y
    // gives the entries A_x and A_y but a single name A.
    QStringList entries;
    QStringList names;
    QSet<QString> seen;
    for (const SettingsSymbolListModel &group : *m_allSymbolList) {
        QStringList selected;
        QStringList unselected;
        for (const SettingsSymbolModel &symbol : group.symbols) {
            if (symbol.selected) {
                selected << symbol.symbol;
                entries << symbol.symbol + QLatin1Char('_') + group.tabKey;
                if (!seen.contains(symbol.symbol)) {
                    seen.insert(symbol.symbol);
                    names << symbol.symbol;
                }
            } else {
                unselected << symbol.symbol;
            }
        }
        // Each port step is optional and skipped when unset. All groups are applied before the
        // default symbol is set, the entries are passed on and the upload starts.
        if (port.applyGroup) {
            port.applyGroup(group.tabKey, selected, unselected);
        }
    }
    if (const std::shared_ptr<MainDataManager> main = m_global.mainDataManager()) {
        if (MainDataModel *model = main->dataManager()) {
            model->setDefaultSymbol();
        }
    }
    if (port.updateSymbolArr) {
        port.updateSymbolArr(entries);
    }
    if (port.uploadData) {
        port.uploadData();
    }
    // Called before the subscription below and regardless of whether a client is there to take it.
    if (callBack) {
        callBack();
    }
    if (m_business) {
        if (m_business->client()) {
            if (EssentialSymbolSubscribe *subscribe = m_business->symbolSubscribe()) {
                // Takes the names without duplicates or tab keys, in the order in which they first
                // appear in the groups.
                subscribe->setSymNames(names, EssentialSymbolType::market);
            }
        }
    }
}

void MarketViewModel::clear()
{
    if (m_allSymbolList) {
        for (SettingsSymbolListModel &group : *m_allSymbolList) {
            group.symbols.clear();
        }
    }
    m_allSymbolList.reset();
    m_searchText.reset();
    // The index holds positions in this list, so both have to be emptied together.
    m_originSymbols.clear();
    m_originIndex.clear();
}
