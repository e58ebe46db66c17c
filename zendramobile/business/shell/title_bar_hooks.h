#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class GlobalDataManagerItem;
class QWidget;

// One symbol row of the market watch as the title bar's place-order entry
// reads it.
struct MarketWatchSymbolRow
{
    QString name;
    // The row marked selected in the market watch.
    bool selected = false;
};

// What the title bar opens of the subsystems built after it, held by the
// session context. Each subsystem fills in its own members at start-up; a
// member left empty makes the bar show nothing there (no account strip) or
// open nothing (the menu closes and nothing follows), never fail. Views made
// here are taken over by the bar.
struct TitleBarHooks
{
    // Account page: the account strip of the title bar, given the account
    // page's data manager (AccountMTHeaderInfoWidget when `mt`, else
    // AccountHeaderInfoWidget).
    std::function<QWidget *(bool mt, std::shared_ptr<GlobalDataManagerItem> accountPageDataManager)>
        makeAccountStrip;
    // Settings: the account switcher panel (AccountListPage), given
    // the action that closes it.
    std::function<QWidget *(std::function<void()> close)> makeAccountListPage;
    // Settings: the settings window (SettingsPage) at its market-watch
    // panel, as the content of a modal overlay that fills the window.
    std::function<QWidget *()> makeSettingsPage;
    // Settings: shows the About panel (SettingsAboutWidget) over the window
    // that holds the context.
    std::function<void(QWidget *context)> showAbout;
    // Order entry: the order ticket (PlaceOrderEntryWidget) for a symbol, as
    // the content of a modal overlay that fills the window.
    std::function<QWidget *(const QString &symbol)> makePlaceOrderEntry;
    // Market watch: the symbol rows shown now (TradeViewModel.currentTradeList,
    // tab rows left out), in order.
    std::function<QList<MarketWatchSymbolRow>()> currentTradeSymbols;
    // Market watch: whether the name is a key of the global symbol map
    // (only those can be traded from the title bar).
    std::function<bool(const QString &name)> isInSymbolMap;
};
