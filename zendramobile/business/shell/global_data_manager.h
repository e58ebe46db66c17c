#pragma once

#include "business/common/view_model_registry.h"
#include "business/shell/global_data_manager_item.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class AccessServerViewModel;
class ChartAndBooksPanelModel;
class MainDataManager;
class MainDataModel;

// The tabs of the book panel, in the panel's order.
enum class BookPanelTitleType {
    order,
    ticket,
    position,
    message,
    account,
    history,
    priceAlert,
    news,
    economic
};

// Holds the main window's shared view models and page data managers from
// their first use until log-out, so every view of the window reaches the same
// instance of each. The session context holds the one the terminal uses and
// hands it on with itself:
//
//     context.globalData.chartAndBooksPanelModel()->marketWidth();
//     context.globalData.endSession();   // log-out, main window disposal
//
// Items that belong to later subsystems are made by the factory their
// subsystem's registration installs (setFactory); while none is installed the
// getter answers nullptr and callers do nothing.
class GlobalDataManager final
{
public:
    enum class Item {
        accountPageDataManager,
        menuSettingsViewModel,
        tradeViewModelDesktop,
        priceAlertViewModel,
        orderManager,
        ticketManager,
        positionManager,
    };
    static constexpr int kItemCount = 7;
    using Factory = std::function<std::shared_ptr<GlobalDataManagerItem>()>;

    // Installed by the registration of the subsystem that owns the item.
    void setFactory(Item item, Factory factory);

    GlobalDataManager();
    ~GlobalDataManager();
    GlobalDataManager(const GlobalDataManager &) = delete;
    GlobalDataManager &operator=(const GlobalDataManager &) = delete;

    // Getters: the held item, else a new one from the installed factory.
    std::shared_ptr<GlobalDataManagerItem> accountPageDataManager();
    std::shared_ptr<GlobalDataManagerItem> menuSettingsViewModel();
    std::shared_ptr<GlobalDataManagerItem> tradeViewModelDesktop();
    std::shared_ptr<GlobalDataManagerItem> priceAlertViewModel();
    std::shared_ptr<GlobalDataManagerItem> orderManager();
    std::shared_ptr<GlobalDataManagerItem> ticketManager();
    std::shared_ptr<GlobalDataManagerItem> positionManager();
    // The held item without making one.
    std::shared_ptr<GlobalDataManagerItem> heldItem(Item item) const { return m_items[index(item)]; }

    // Releases (the book pages, the account page): clear the held manager and
    // forget it; nothing when none is held.
    void releaseAccountPageDataManager() { release(Item::accountPageDataManager); }
    void releaseOrderManager() { release(Item::orderManager); }
    void releaseTicketManager() { release(Item::ticketManager); }
    void releasePositionManager() { release(Item::positionManager); }

    // The held panel model, else a new one held from now on.
    std::shared_ptr<ChartAndBooksPanelModel> chartAndBooksPanelModel();
    // The held panel model without making one; nullptr outside a main window.
    std::shared_ptr<ChartAndBooksPanelModel> heldChartAndBooksPanelModel() const
    {
        return m_chartAndBooksPanelModel;
    }
    // A different model than the held one clears the held one first; nullptr
    // (the panel's disposal) only clears.
    void setChartAndBooksPanelModel(std::shared_ptr<ChartAndBooksPanelModel> model);

    // Set by the main window page; nullptr before and after it.
    std::shared_ptr<MainDataManager> mainDataManager() const { return m_mainDataManager; }
    // The main window's chart model: the held manager's until its clear, else nullptr.
    std::shared_ptr<MainDataModel> mainDataModel() const;
    void setMainDataManager(std::shared_ptr<MainDataManager> manager)
    {
        m_mainDataManager = std::move(manager);
    }

    // Makes an access-server prober; start-up installs one whose probers
    // follow the terminal's foreground state. While none is installed there
    // is no prober.
    using AccessServerMaker = std::function<std::shared_ptr<AccessServerViewModel>()>;
    void setAccessServerMaker(AccessServerMaker maker) { m_accessServerMaker = std::move(maker); }
    // The prober every view of the window shares, made on first use.
    std::shared_ptr<AccessServerViewModel> accessServerViewModel();
    // Holds a new prober in place of the held one (each sign-in).
    void renewAccessServerViewModel();
    // Stops and clears the held prober (timers, requests, listeners) before
    // holding the given one; handing over the held one again changes nothing.
    void setAccessServerViewModel(std::shared_ptr<AccessServerViewModel> prober);

    // The book pages' data managers and models that outlive their views while
    // the chart is full screen (messages, news, economic calendar, trade
    // history), found again by type and tag when the page comes back.
    ViewModelRegistry pageModels;

    // True once the chart went full screen: book pages then keep their
    // managers when they go. Only clear() sets it back.
    bool keepPageManagers = false;
    // The selected tab of the book panel, written by the panel.
    int bookTabIndex = 0;
    BookPanelTitleType bookTabType = BookPanelTitleType::order;

    // The log-out teardown, in its fixed order: main chart, panel layout,
    // account page, orders, tickets, positions, settings, market watch, the
    // flags (bookTabType stays), the prober, price alerts.
    void clear();
    // The end of a session (log-out, the main window's disposal): clear(),
    // and the book tab back to its first; the factories stay for the next.
    void endSession();

private:
    static constexpr int index(Item item) { return static_cast<int>(item); }
    std::shared_ptr<GlobalDataManagerItem> item(Item item);
    void release(Item item);

    std::array<Factory, kItemCount> m_factories;
    std::array<std::shared_ptr<GlobalDataManagerItem>, kItemCount> m_items;
    std::shared_ptr<ChartAndBooksPanelModel> m_chartAndBooksPanelModel;
    std::shared_ptr<MainDataManager> m_mainDataManager;
    AccessServerMaker m_accessServerMaker;
    std::shared_ptr<AccessServerViewModel> m_accessServerViewModel;
};
