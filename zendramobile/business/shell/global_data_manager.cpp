/*
 * Holds the session's page managers and view models, makes several of them on first request and
 * tears them down together. Page items come from registered factories and stay held until
 * released; the factories remain, so a later request makes a new item. The panel model is tied to
 * the main chart by a callback that captures this object, so the callback is removed whenever the
 * panel model is replaced or this object ends. Teardown empties the member before it clears the
 * old object.
 */
#include "business/shell/global_data_manager.h"

#include "business/common/connection/access_server_view_model.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"

#include <utility>

// A factory set while its item is already held takes effect only after that item is released.
void GlobalDataManager::setFactory(Item item, Factory factory)
{
    m_factories[index(item)] = std::move(factory);
}

GlobalDataManager::GlobalDataManager() = default;

GlobalDataManager::~GlobalDataManager()
{
    // A panel model a view still holds drops nothing on this manager's chart.
    if (m_chartAndBooksPanelModel) {
        m_chartAndBooksPanelModel->showOnChart = nullptr;
    }
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::item(Item which)
{
    std::shared_ptr<GlobalDataManagerItem> &held = m_items[index(which)];
    if (held) {
        return held;
    }
    const Factory &factory = m_factories[index(which)];
    if (!factory) {
        return nullptr;
    }
    // A factory that answers nullptr leaves the slot empty, so the next request runs it again.
    held = factory();
    return held;
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::accountPageDataManager()
{
    return item(Item::accountPageDataManager);
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::menuSettingsViewModel()
{
    return item(Item::menuSettingsViewModel);
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::tradeViewModelDesktop()
{
    return item(Item::tradeViewModelDesktop);
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::priceAlertViewModel()
{
    return item(Item::priceAlertViewModel);
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::orderManager()
{
    return item(Item::orderManager);
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::ticketManager()
{
    return item(Item::ticketManager);
}

std::shared_ptr<GlobalDataManagerItem> GlobalDataManager::positionManager()
{
    return item(Item::positionManager);
}

void GlobalDataManager::release(Item which)
{
    // Taken out first: a clear that reaches back here finds nothing held.
    if (const std::shared_ptr<GlobalDataManagerItem> held = std::exchange(m_items[index(which)], nullptr)) {
        held->clear();
    }
}

std::shared_ptr<ChartAndBooksPanelModel> GlobalDataManager::chartAndBooksPanelModel()
{
    if (m_chartAndBooksPanelModel) {
        return m_chartAndBooksPanelModel;
    }
    // Goes through the setter because that is where the new model gets its showOnChart callback.
    setChartAndBooksPanelModel(std::make_shared<ChartAndBooksPanelModel>());
    return m_chartAndBooksPanelModel;
}

void GlobalDataManager::setChartAndBooksPanelModel(std::shared_ptr<ChartAndBooksPanelModel> model)
{
    // Without this check, setting the held model again would clear it and then put it back.
    if (model == m_chartAndBooksPanelModel) {
        return;
    }
    if (const auto held = std::exchange(m_chartAndBooksPanelModel, nullptr)) {
        held->showOnChart = nullptr;
        held->clear();
    }
    m_chartAndBooksPanelModel = std::move(model);
    if (m_chartAndBooksPanelModel) {
        // A symbol dropped over the chart goes to this session's main chart.
        m_chartAndBooksPanelModel->showOnChart = [this](const QString &symbol) {
            // The manager is looked up at each drop, so one set after the panel model is used too.
            // The answer is false when there is no main chart to take the symbol.
            MainDataModel *chart = m_mainDataManager ? m_mainDataManager->dataManager() : nullptr;
            if (chart) {
                chart->changeSymbol(symbol);
            }
            return chart != nullptr;
        };
    }
}

std::shared_ptr<MainDataModel> GlobalDataManager::mainDataModel() const
{
    return m_mainDataManager ? m_mainDataManager->activeModel() : nullptr;
}

std::shared_ptr<AccessServerViewModel> GlobalDataManager::accessServerViewModel()
{
    if (!m_accessServerViewModel && m_accessServerMaker) {
        m_accessServerViewModel = m_accessServerMaker();
    }
    return m_accessServerViewModel;
}

void GlobalDataManager::renewAccessServerViewModel()
{
    // The new prober is made before the setter stops the old one. Without a maker the held prober
    // stays as it is.
    if (m_accessServerMaker) {
        setAccessServerViewModel(m_accessServerMaker());
    }
}

void GlobalDataManager::setAccessServerViewModel(std::shared_ptr<AccessServerViewModel> prober)
{
    if (prober == m_accessServerViewModel) {
        return;
    }
    if (const auto previous = std::exchange(m_accessServerViewModel, nullptr)) {
        previous->stopAndClear();
    }
    m_accessServerViewModel = std::move(prober);
}

void GlobalDataManager::clear()
{
    // The chart manager is taken out first, so mainDataModel() already answers nullptr while its
    // model is being cleared.
    if (const auto main = std::exchange(m_mainDataManager, nullptr)) {
        main->clear();
    }
    // Passing nullptr runs only the setter's teardown half, and does nothing when no model is
    // held.
    setChartAndBooksPanelModel(nullptr);
    release(Item::accountPageDataManager);
    release(Item::orderManager);
    release(Item::ticketManager);
    release(Item::positionManager);
    release(Item::menuSettingsViewModel);
    release(Item::tradeViewModelDesktop);
    keepPageManagers = false;
    bookTabIndex = 0;
    setAccessServerViewModel(nullptr);
    release(Item::priceAlertViewModel);
}

void GlobalDataManager::endSession()
{
    // Clearing alone keeps bookTabType; only the end of the session puts it back to the order tab.
    clear();
    bookTabType = BookPanelTitleType::order;
}
