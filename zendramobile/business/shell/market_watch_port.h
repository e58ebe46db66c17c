#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One tab of the market watch as the settings' symbol choice reads it.
struct MarketWatchTabView
{
    QString title;  // the tab's title for the settings ("FX" for Forex)
    QString tabKey; // key of its names in "default_symbol_list" ("unkonwn" when none)
    QStringList symbols;
};

// What the settings need of the market watch (the symbol choice of the
// settings window, the account switch). The session context holds it;
// start-up fills it in with the market watch's side. An empty member reads as
// no tabs, or does nothing.
struct MarketWatchPort
{
    // The tabs in use without the favourites, and the hidden tabs, in order.
    std::function<QList<MarketWatchTabView>()> usedTabs;
    std::function<QList<MarketWatchTabView>()> hiddenTabs;
    // Puts one group's choice into the running market watch: the selected
    // names are marked shown and become the symbols of the used tab with that
    // key (sorted by name), the others are marked hidden and become the
    // symbols of the hidden tab with that key. Names the market watch does not
    // know are left out.
    std::function<void(const QString &tabKey, const QStringList &selected, const QStringList &unselected)>
        applyGroup;
    // TradeManager.updateSymbolArr: the stored "default_symbol_list" becomes
    // the entries ("name_tabKey"), saved locally and marked for upload.
    std::function<void(const QStringList &entries)> updateSymbolArr;
    // TradeManager.uploadData: sends the stored list when it is marked.
    std::function<void()> uploadData;
    // TradeViewModel.getBoSymbolListForDesktop after an account switch:
    // no selected symbol, and the back office's list again (old sign-in process).
    std::function<void()> reloadAfterAccountSwitch;
};
