/*
 * Fills the port's callbacks with lambdas that reach the market watch and the trade manager. The
 * market watch is looked up anew at each call, so a callback may run while there is none: the
 * reads then give empty lists and the reload does nothing. A group change arrives as a tab key and
 * symbol names, which are resolved to models through the symbol map and then replace the lists of
 * the tabs with that key.
 */
#include "startup/market_watch_link.h"

#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_list_model.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_view_model.h"

#include <algorithm>

namespace {

std::shared_ptr<TradeViewModel> marketWatch(const GlobalDataManager &global)
{
    // Null when the item held is missing or of another type, so callers check the result.
    return std::dynamic_pointer_cast<TradeViewModel>(
        global.heldItem(GlobalDataManager::Item::tradeViewModelDesktop));
}

QList<MarketWatchTabView> viewsOf(const QList<TradeListModelPtr> &tabs)
{
    QList<MarketWatchTabView> views;
    for (const TradeListModelPtr &tab : tabs) {
        MarketWatchTabView view{tab->titleForWeb(), tab->sortKey(), {}};
        for (const SymbolModelPtr &symbol : tab->symbols) {
            // A null symbol gives an empty name instead of being left out, so positions in the
            // view match those in the tab.
            view.symbols << (symbol ? symbol->name() : QString());
        }
        views << view;
    }
    return views;
}

TradeListModelPtr tabKeyed(const QList<TradeListModelPtr> &tabs, const QString &key)
{
    for (const TradeListModelPtr &tab : tabs) {
        if (tab->sortKey() == key) {
            return tab;
        }
    }
    return nullptr;
}

// A name without a model in the map is skipped, so a tab can end with fewer symbols than names
// were given.
void applyGroup(const SymbolMap &symbols, const std::shared_ptr<TradeViewModel> &controller,
                const QString &tabKey, const QStringList &selected, const QStringList &unselected)
{
    QList<SymbolModelPtr> shown;
    QList<SymbolModelPtr> hidden;
    for (const QString &name : selected) {
        if (const SymbolModelPtr model = symbols.value(name)) {
            model->setIsUsed(true);
            shown << model;
        }
    }
    for (const QString &name : unselected) {
        if (const SymbolModelPtr model = symbols.value(name)) {
            model->setIsUsed(false);
            hidden << model;
        }
    }
    // The used flags are already set here, with or without a market watch; only the tabs need the
    // controller.
    if (!controller) {
        return;
    }
    if (const TradeListModelPtr tab = tabKeyed(controller->unUseTradeList(), tabKey)) {
        // The list is replaced, not merged: a symbol named in neither list is gone from the tab.
        // The hidden tab keeps the caller's order, the used tab is sorted.
        tab->symbols = hidden;
        tab->update();
    }
    if (const TradeListModelPtr tab = tabKeyed(controller->usedTradeList(), tabKey)) {
        // By name, code unit by code unit: upper case before lower case.
        std::stable_sort(shown.begin(), shown.end(), [](const SymbolModelPtr &a, const SymbolModelPtr &b) {
            return QString::compare(a->name(), b->name(), Qt::CaseSensitive) < 0;
        });
        tab->symbols = shown;
        tab->update();
    }
}

} // namespace

void MarketWatchLink::install(MarketWatchPort &port, GlobalDataManager &global, TradeManager &trades)
{
    port.usedTabs = [&global] {
        const std::shared_ptr<TradeViewModel> controller = marketWatch(global);
        return controller ? viewsOf(controller->usedTradeList()) : QList<MarketWatchTabView>();
    };
    port.hiddenTabs = [&global] {
        const std::shared_ptr<TradeViewModel> controller = marketWatch(global);
        return controller ? viewsOf(controller->unUseTradeList()) : QList<MarketWatchTabView>();
    };
    port.applyGroup = [&global, &trades](const QString &tabKey, const QStringList &selected,
                                         const QStringList &unselected) {
        applyGroup(trades.symbols(), marketWatch(global), tabKey, selected, unselected);
    };
    port.updateSymbolArr = [&trades](const QStringList &entries) {
        trades.updateSymbolArr(entries);
    };
    port.uploadData = [&trades] {
        trades.uploadData();
    };
    port.reloadAfterAccountSwitch = [&global] {
        if (const std::shared_ptr<TradeViewModel> controller = marketWatch(global)) {
            controller->getBoSymbolListForDesktop();
        }
    };
}
