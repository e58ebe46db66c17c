/*
 * Connects the charts to the shell by filling the session context with callbacks that make chart
 * models and panels, stop the local server and reload the bars. The callbacks keep a reference to
 * the context and look up the main model or manager when they run, so installing may come before
 * those exist, but the context must outlive the callbacks. Chart links and the Escape relay watch
 * the server weakly, while the context's server link and stop callbacks own it. uninstall()
 * empties those hooks and deletes the relay, which releases that ownership.
 */
#include "business/chart/ui/chart_registration.h"

#include "business/chart/chart_data_model.h"
#include "business/chart/ui/chart_panel_widget.h"
#include "business/common/back_office/af_url.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "business/wrapper/local_web_server_manager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// The native window reports the Escape key on the runner channel; our window
// is the native one, so its key presses go there directly.
class EscapeKeyRelay final : public QObject
{
public:
    using QObject::QObject;

    // The server whose native channel hears the key.
    void setServer(std::weak_ptr<LocalWebServerManager> server) { m_server = std::move(server); }

protected:
    // Watches the whole application's events and returns false on each path, so the key still
    // reaches the widget it was meant for. Qt delivers a key press to the window object before the
    // widget; the widget test drops that first delivery.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return false;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        // A key the focused widget leaves alone travels on to its parents as the
        // same event: report it once.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() &&
            (key != m_lastEvent || key->timestamp() != m_lastTimestamp)) {
            // The address alone can't identify a key press, because a later event may be built at
            // the same place in memory; the timestamp tells the two apart.
            m_lastEvent = key;
            m_lastTimestamp = key->timestamp();
            // With the server gone the key press is dropped here, though it still counts as seen.
            if (const std::shared_ptr<LocalWebServerManager> server = m_server.lock()) {
                server->onNativeCall(QStringLiteral("onKeyboardEvent"), QStringLiteral("VK_ESCAPE"));
            }
        }
        return false;
    }

private:
    std::weak_ptr<LocalWebServerManager> m_server;
    // Kept for comparison and never dereferenced: the event is usually destroyed soon after its
    // delivery.
    const QKeyEvent *m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
};

QPointer<EscapeKeyRelay> &escapeRelay()
{
    // The application object owns the relay. The QPointer turns null when either the application
    // or uninstall() deletes it, so a later install() makes a new one instead of using a dead
    // pointer.
    static QPointer<EscapeKeyRelay> relay;
    return relay;
}

} // namespace

void ChartRegistration::install(SessionContext &context, LocalWebServerManagerPtr server,
                                AppStateUtils &appState)
{
    // A weak reference lets the links and the relay outlast the server without keeping it running.
    const std::weak_ptr<LocalWebServerManager> weakServer = server;
    ChartLinks links;
    GlobalDataManager &global = context.globalData;
    links.changeChartLoadingStates = [&global](bool loading) {
        // The model is fetched per call, so a call made while there is no main model does nothing.
        if (const std::shared_ptr<MainDataModel> model = global.mainDataModel()) {
            model->onChartLoadingStatesChanged(loading);
        }
    };
    links.showBuySellButtonsByPage = [&global](bool show) {
        if (const std::shared_ptr<MainDataModel> model = global.mainDataModel()) {
            model->onShowBSBtnOnChartChanged(std::nullopt, show, std::nullopt);
        }
    };
    links.chartStorageUrl = [&context] {
        return AFUrl::chartStorageApi(*context.configs);
    };
    links.isPageOrigin = [weakServer](const QUrl &origin) {
        // Once the server is gone no origin counts as the page's.
        const std::shared_ptr<LocalWebServerManager> held = weakServer.lock();
        return held && held->isPageOrigin(origin);
    };
    links.lineActions = &context.chartPanelLines;
    links.serverEvents = &context.serverEvents;
    // Each chart model of this session gets the links; the maker keeps them.
    context.mainChart.makeChartDataModel = [&context, links = std::move(links)] {
        auto model = std::make_unique<ChartDataModel>(context.business, context.app, *context.configs,
                                                      *context.accountSettings, *context.session,
                                                      *context.preferencesStore);
        model->setLinks(links);
        return model;
    };
    context.mainChart.makeChartPanel = [&context, &appState](std::shared_ptr<MainDataModel> model,
                                                             QWidget *parent) {
        // The panel is handed out as a raw pointer and belongs to its Qt parent.
        return new ChartPanelWidget(context.globalData, std::move(model), context.chartPageGate,
                                    context.serverEvents, context.orderRequests, *context.accountSettings,
                                    *context.session, context.placeOrdersPresenter, context.business,
                                    appState, context.connectionStatus, parent);
    };
    context.chartServer = server;
    // This capture shares ownership, so the server can still be stopped here until uninstall()
    // clears the callback.
    context.logout.stopLocalWebServer = [server] {
        server->stopServer();
    };
    context.developerMenu.closeWebServer = [server] {
        server->stopServer();
    };

    context.developerMenu.reloadChartBars = [&context] {
        const std::shared_ptr<MainDataManager> main = context.globalData.mainDataManager();
        // Manager, main model and chart model may each be absent; any null along the way, or a
        // chart model of another type, ends the call without a reload.
        MainDataModel *model = main ? main->dataManager() : nullptr;
        if (auto *chart = model ? dynamic_cast<ChartDataModel *>(model->chartDataModel()) : nullptr) {
            chart->reloadChartBars(QStringLiteral("BookPanelMainView"), true);
        }
    };

    // One filter serves the application: a repeated install() keeps it and just points it at the
    // new server, so Escape isn't reported twice.
    if (!escapeRelay() && QCoreApplication::instance()) {
        escapeRelay() = new EscapeKeyRelay(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(escapeRelay());
    }
    if (escapeRelay()) {
        escapeRelay()->setServer(weakServer);
    }
}

void ChartRegistration::uninstall(SessionContext &context)
{
    context.mainChart.makeChartDataModel = nullptr;
    context.mainChart.makeChartPanel = nullptr;
    context.chartServer = nullptr;
    context.logout.stopLocalWebServer = nullptr;
    context.developerMenu.reloadChartBars = nullptr;
    context.developerMenu.closeWebServer = nullptr;
    // Deleting the relay also takes it out of the application's event filters; with no relay this
    // does nothing.
    delete escapeRelay();
}
