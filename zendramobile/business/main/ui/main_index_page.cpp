/*
 * Assembles the main page: a title bar on top, the chart and books panel in the middle and the
 * status bar at the bottom. initState first creates the data manager and registers it with the
 * session's global managers; the widgets are built on top of these. The panel lives as long as the
 * body, while the two bars are deleted and made anew whenever the panel model reports a change of
 * full-screen chart. After the first frame a one-shot timer checks whether the chart has received
 * data and, if not, queries it once more.
 */
#include "business/main/ui/main_index_page.h"

#include "business/main/server_clock.h"
#include "business/main/ui/bottom_status_bar_widget.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/shell/chart_and_books_panel.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/data/chart_panel_symbols.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "ui_kit/chrome/drag_to_move_area.h"

#include <QVBoxLayout>

namespace {

const QString kWatchdogSourceSuffix = QStringLiteral("@queryChartCommandTerminator");

// The watchdog's last resort: the chart's state goes to the log, and a chart
// that has shown no data yet asks for its history again.
void crownQueryChartCommand(MainDataModel &model, const QString &source)
{
    const auto flag = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    Log::d(QStringLiteral("=====checkChartJsSdk===== chartWrapperLoaded:") + flag(model.chartDataModel()) +
           QStringLiteral(" symbol:") + model.title() + QStringLiteral(" chartDataReceived:") +
           flag(model.chartDataReceived()) + QStringLiteral(" chartDataEmpty:") +
           flag(model.chartDataEmpty()) + QStringLiteral(" chartLoading:") + flag(model.chartLoading()));
    // The state is logged in either case; only a chart without received data is queried, so one
    // that already works isn't loaded twice.
    if (!model.chartDataReceived()) {
        Log::d(QStringLiteral(
            "WARNING!!! To call queryChartCommandTerminator, while NO MarketData and NO ChartHisReq."));
        model.queryChartCommand(source);
    }
}

} // namespace

MainIndexPage::MainIndexPage(SessionContext &context, WindowManager &windows, QWidget *parent)
    : MainState(context.business, context.quotes, context.serverEvents, *context.configs, *context.session,
                *context.preferencesStore, context.mainClient, &context.tradeMessages, parent)
    , m_context(context)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("mainIndexPage"));
    // Must precede building: buildPopScopeChild connects to m_panelModel and hands m_dataManager
    // to the title bar, and both are set here.
    initState();
    build();
}

MainIndexPage::~MainIndexPage()
{
    // The views inside go first, as they would before their page: the panel
    // gives its model back before the session's views and managers end.
    delete m_body;
    m_context.globalData.endSession();
    cancelChartWatchdog();
    dispose();
    m_viewState.dispose();
}

int MainIndexPage::correctedChartIndex(const QStringList &symbols, int storedIndex)
{
    return ChartPanelSymbols::selectedIndexFor(symbols, storedIndex);
}

QString MainIndexPage::stateText() const
{
    // Drops the lowest four bits of the address and keeps the next twenty as five hex digits: an
    // address of 0xA30 becomes 0xA3 and prints as "000a3". The text labels the page in logs and
    // query sources; it isn't guaranteed to be unique.
    const auto hash = quintptr(this) >> 4;
    return QStringLiteral("_MainIndexPageState#") +
           QString::number(hash & 0xFFFFF, 16).rightJustified(5, QLatin1Char('0'));
}

void MainIndexPage::initState()
{
    QStringList symbols = ChartPanelSymbols::load(*m_context.session, *m_context.preferencesStore);
    UserInfo &user = m_context.session->userInfo();
    // In memory only: the stored index changes when the trader adds or removes a tab.
    user.chartIndexInSymbols = correctedChartIndex(symbols, user.chartIndexInSymbols);
    const int index = user.chartIndexInSymbols;
    // The range check stays although the index was just corrected: with an empty list no index is
    // valid, and the manager then gets an empty symbol instead of an out-of-range read.
    const QString symbol = index >= 0 && index < symbols.size() ? symbols.at(index) : QString();

    m_dataManager = std::make_shared<MainDataManager>(m_context.mainChart, *m_context.configs,
                                                      *m_context.accountSettings, *m_context.session,
                                                      *m_context.preferencesStore, symbol, true, symbols);
    symbols.clear();
    m_context.session->mainTabTag = m_dataManager->observerTag();

    GlobalDataManager &global = m_context.globalData;
    // Set before the lookups below, so that whatever they create can already find this page's data
    // manager.
    global.setMainDataManager(m_dataManager);
    // Found or made now, in this order, so every view of the window reaches them.
    m_panelModel = global.chartAndBooksPanelModel();
    global.menuSettingsViewModel();
    global.accountPageDataManager();
    global.tradeViewModelDesktop();

    initPostFrame([this] { onPostFrame(); });
    m_viewState.initState();
}

QWidget *MainIndexPage::buildPopScopeChild()
{
    // A repeated call returns the same body, so the panel isn't built twice and
    // fullScreenChartChanged isn't connected a second time.
    if (m_body) {
        return m_body;
    }
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("mainIndexBody"));
    m_body = body;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_panel = new ChartAndBooksPanel(m_context, body);
    // The stretch of 1 gives the panel the height the bars leave, and the whole column while they
    // are gone.
    m_column->addWidget(m_panel, 1);
    if (m_panelModel) {
        connect(m_panelModel.get(), &ChartAndBooksPanelModel::fullScreenChartChanged, this,
                &MainIndexPage::rebuildBars);
    }
    // Makes the first pair of bars; the signal above only reports later changes.
    rebuildBars();
    return body;
}

void MainIndexPage::rebuildBars()
{
    if (!m_column) {
        return;
    }
    // Without a panel model there is no full-screen state to follow, so the bars are shown.
    const bool showBars = !m_panelModel || !m_panelModel->fullScreenChart();
    // Deleting a widget also takes it out of the column, so the inserts below can't leave two sets
    // of bars. Anything a bar keeps in its own members is lost here and starts afresh in the new
    // one.
    delete m_titleBarArea;
    delete m_statusBar;
    if (!showBars) {
        return;
    }
    m_titleBar = new TopTitleBarWidget(m_context.titleBar, m_context.globalData, m_windows,
                                       *m_context.configs, *m_context.accountSettings, *m_context.session,
                                       m_context.serverEvents, m_dataManager);
    m_titleBarArea = new DragToMoveArea(m_titleBar, m_body);
    m_column->insertWidget(0, m_titleBarArea);
    // The offset is passed as a function, so it is asked for at each call and not fixed when the
    // bar is built. The lambda holds its own copy of the business value and doesn't refer to the
    // page.
    m_statusBar = new BottomStatusBarWidget(
        m_context.globalData, *m_context.accountSettings, *m_context.session, m_context.serverEvents,
        m_context.connectionStatus, *m_context.appState,
        [business = m_context.business] { return ServerClock::currentServerOffset(business); }, m_body);
    m_column->addWidget(m_statusBar);
    // Shown now rather than at the layout's next pass.
    m_titleBarArea->show();
    m_statusBar->show();
}

void MainIndexPage::onPostFrame()
{
    // Ends an earlier watchdog first, so a second call restarts the wait and leaves one timer
    // running, not two.
    cancelChartWatchdog();
    m_chartWatchdogTimer = new AppTimer(this);
    m_chartWatchdogTimer->setSingleShot(true);
    connect(m_chartWatchdogTimer, &AppTimer::timeout, this, &MainIndexPage::onChartWatchdog);
    m_chartWatchdogTimer->start(kChartWatchdogMs);
}

void MainIndexPage::onChartWatchdog()
{
    // The manager may have no chart model when the timer fires; then there is nothing to query and
    // only the timer is released.
    if (MainDataModel *model = m_dataManager ? m_dataManager->dataManager() : nullptr) {
        crownQueryChartCommand(*model, stateText() + kWatchdogSourceSuffix);
    }
    cancelChartWatchdog();
}

void MainIndexPage::cancelChartWatchdog()
{
    if (m_chartWatchdogTimer) {
        m_chartWatchdogTimer->stop();
        // Deferred because onChartWatchdog runs inside this timer's own timeout signal, where
        // deleting the sender at once would pull it away under the emission. Clearing the pointer
        // makes a further cancel, such as the destructor's, do nothing.
        m_chartWatchdogTimer->deleteLater();
        m_chartWatchdogTimer = nullptr;
    }
}
