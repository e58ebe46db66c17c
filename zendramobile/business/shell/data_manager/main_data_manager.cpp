#include "business/shell/data_manager/main_data_manager.h"

#include "app/global/messages_controller.h"
#include "business/common/view_model_registry.h"
#include "business/shell/data/main_data_model.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"

MainDataManager::MainDataManager(const MainChartHooks &hooks, const QString &symbol, bool queryChart,
                                 const QStringList &symbols)
{
    addLookupInstance(hooks, symbol);
    MainDataModel &model = *m_dataManager;
    model.chartPanelSymbols().symbols.append(symbols);
    if (ChartDataModelApi *chart = model.chartDataModel()) {
        chart->setBigChart(true);
    }
    if (queryChart) {
        model.queryChartCommand(toString() + QStringLiteral("@onMainDataManagerInit"));
    }
    // A language switch reaches whichever model is the main window's at that moment.
    MessagesController::setMainLanguageChangedListener([]() {
        if (auto main = ViewModelRegistry::instance().find<MainDataModel>(Session::instance().mainTabTag)) {
            main->onLanguageChanged();
        }
    });
}

MainDataManager::~MainDataManager() = default;

void MainDataManager::addLookupInstance(const MainChartHooks &hooks, const QString &symbol)
{
    // Two managers made within one millisecond for one symbol (the main window
    // and the order-entry window) must not share a tag.
    qint64 stamp = AppClock::current().currentMSecsSinceEpoch();
    ViewModelRegistry &registry = ViewModelRegistry::instance();
    do {
        m_observerTag = kModule + symbol + QString::number(stamp++);
    } while (registry.isRegistered<MainDataModel>(m_observerTag));
    m_dataManager = registry.put(std::make_shared<MainDataModel>(hooks, symbol), m_observerTag);
}

void MainDataManager::removeLookupInstance()
{
    ViewModelRegistry::instance().removeInstance(m_observerTag, m_dataManager.get());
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
    removeLookupInstance();
    m_dataManager->clear();
}
