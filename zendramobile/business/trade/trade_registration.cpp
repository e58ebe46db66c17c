/*
 * Connects the market watch to the rest of the program by storing lambdas in the context's hooks
 * and in BusinessManager. Each lambda reads the trade manager or the current controller when it is
 * called, not when it is installed, so its answers follow later changes to the tabs. The lambdas
 * hold context and trades by reference, so both must outlive the use of the hooks.
 */
#include "business/trade/trade_registration.h"

#include "bridge/mds/business_manager.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_view_model.h"

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");

// Prefers EUR/USD in any tab, then the first symbol of the first tab that has one, leaving out
// index 0, the favorites, and then the first key of the symbol map. Empty if that map is empty as
// well.
QString defaultSymbolName(const TradeManager &trades)
{
    const QList<TradeListModelPtr> &tabs = trades.tradeLists;
    for (const TradeListModelPtr &tab : tabs) {
        if (tab->symbolNamed(kEurUsd)) {
            return kEurUsd;
        }
    }
    for (const TradeListModelPtr &tab : tabs) {
        if (tab->index() != 0 && !tab->symbols.isEmpty()) {
            return tab->symbols.first()->name();
        }
    }
    const QStringList names = trades.symbols().keys();
    return names.isEmpty() ? QString() : names.first();
}

// The rows follow currentTradeList, so outside search mode the symbols of a collapsed tab are
// missing. No controller gives no rows.
QList<MarketWatchSymbolRow> currentTradeSymbols(const GlobalDataManager &global)
{
    const auto controller = std::dynamic_pointer_cast<TradeViewModel>(
        global.heldItem(GlobalDataManager::Item::tradeViewModelDesktop));
    QList<MarketWatchSymbolRow> rows;
    if (!controller) {
        return rows;
    }
    const SymbolModelPtr &selected = controller->selectedSymbol();
    for (const auto &row : controller->currentTradeList()) {
        if (row->isTab()) {
            continue;
        }
        // The cast holds because a row is either a tab header or a SymbolModel.
        const auto &model = static_cast<const SymbolModel &>(*row);
        rows.append({model.name(), selected && selected->serial() == model.serial()});
    }
    return rows;
}

} // namespace

void TradeRegistration::install(SessionContext &context, BusinessManager &business, TradeManager &trades)
{
    context.globalData.setFactory(GlobalDataManager::Item::tradeViewModelDesktop, [&context, &trades] {
        auto controller = std::make_shared<TradeViewModel>(
            context.globalData, context.symbolChanges, context.quotes, context.serverEvents, trades,
            context.connectionStatus, *context.configs, *context.session, context.accountSettings->changes());
        // Builds and starts the list model; until then the controller's lists are empty.
        controller->onReady();
        return controller;
    });
    business.setSymbolMapLookup([&trades](const QString &name) -> SymbolPtr {
        const SymbolModelPtr model = trades.symbols().value(name);
        return model ? model->symbol() : nullptr;
    });
    MainChartHooks &chart = context.mainChart;
    chart.makeSymbolModel = [&context, &trades](const SymbolPtr &symbol) -> std::shared_ptr<SymbolModelApi> {
        return SymbolModel::fromSym(symbol, *context.configs, *context.session, &context.symbolChanges,
                                    &trades);
    };
    chart.defaultSymbolName = [&trades] {
        return defaultSymbolName(trades);
    };
    // Favorites add no names of their own, as usedTradeList cuts their tab off the front. A name
    // in several of the other tabs is returned once.
    chart.allSymbolNameList = [&context] {
        const auto controller = std::dynamic_pointer_cast<TradeViewModel>(
            context.globalData.heldItem(GlobalDataManager::Item::tradeViewModelDesktop));
        QStringList names;
        if (controller) {
            for (const TradeListModelPtr &tab : controller->usedTradeList()) {
                for (const auto &symbol : tab->symbols) {
                    names.append(symbol ? symbol->name() : QString());
                }
            }
        }
        names.removeDuplicates();
        // By character code: upper-case letters before lower-case ones.
        std::sort(names.begin(), names.end());
        return names;
    };
    TitleBarHooks &titleBar = context.titleBar;
    titleBar.currentTradeSymbols = [&context] {
        return currentTradeSymbols(context.globalData);
    };
    titleBar.isInSymbolMap = [&trades](const QString &name) {
        return trades.symbols().contains(name);
    };
    context.logout.clearTradeManager = [&trades] {
        trades.clear();
    };
}
