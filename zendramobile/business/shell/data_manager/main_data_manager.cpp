/*
 * Builds the chart model of one window, gives it a time-stamped tag, and takes it down again.
 * Construction makes the tag and model first, because the tabs, the big-chart setting and the
 * optional history query are then applied to that model. Clearing raises a flag that stops the
 * model being handed out as active, while the manager itself keeps the object.
 */
#include "business/shell/data_manager/main_data_manager.h"

#include "business/shell/data/main_data_model.h"
#include "business/shell/global_data_manager.h"
#include "core/utils/app_clock.h"

#include <algorithm>

MainDataManager::MainDataManager(const MainChartHooks &hooks, const AppConfigs &configs,
                                 SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                                 const QString &symbol, bool queryChart, const QStringList &symbols)
{
    addLookupInstance(hooks, configs, accountSettings, session, preferences, symbol);
    MainDataModel &model = *m_dataManager;
    model.chartPanelSymbols().symbols.append(symbols);
    if (ChartDataModelApi *chart = model.chartDataModel()) {
        chart->setBigChart(true);
    }
    if (queryChart) {
        model.queryChartCommand(toString() + QStringLiteral("@onMainDataManagerInit"));
    }
}

MainDataManager::~MainDataManager() = default;

std::function<void()> MainDataManager::languageListener(const GlobalDataManager &global)
{
    // The model is looked up at each call, so a replaced manager's new model gets the language and
    // a cleared one is skipped.
    return [&global] {
        if (const std::shared_ptr<MainDataModel> main = global.mainDataModel()) {
            main->onLanguageChanged();
        }
    };
}

void MainDataManager::addLookupInstance(const MainChartHooks &hooks, const AppConfigs &configs,
                                        SettingsDataManager &accountSettings, Session &session,
                                        SpUtils &preferences, const QString &symbol)
{
    // Two managers made within one millisecond (the main window and the
    // order-entry window) must not share a tag: the later takes the next one.
    static qint64 lastStamp = 0;
    // Calls at 1000, 1000 and, after the clock steps back, 990 give the stamps 1000, 1001 and
    // 1002.
    lastStamp = std::max(AppClock::current().currentMSecsSinceEpoch(), lastStamp + 1);
    m_observerTag = kModule + symbol + QString::number(lastStamp);
    m_dataManager =
        std::make_shared<MainDataModel>(hooks, configs, accountSettings, session, preferences, symbol);
}

void MainDataManager::removeLookupInstance()
{
    *m_cleared = true;
}

QString MainDataManager::title() const
{
    return m_dataManager->title();
}

void MainDataManager::setTitle(const QString &title)
{
    m_dataManager->setTitle(title);
}

void MainDataManager::onSymbolChanged(const QString &name)
{
    setTitle(name);
    m_dataManager->initSymbolModel(name);
}

void MainDataManager::clear()
{
    m_dataManager->cancelSubscriptions();
    // Raised before the model empties itself, so whoever asks for the active model during that
    // step gets nullptr.
    removeLookupInstance();
    m_dataManager->clear();
}
