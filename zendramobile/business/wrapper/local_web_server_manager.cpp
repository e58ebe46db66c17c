/*
 * Keeps the chart server running and the stored address in step with it. check compares the server
 * with chartServerUrl; when they differ it goes through start, stores the address it gets and,
 * unless binding failed, fires resetWebServer or checkChart on the bus. start by itself touches
 * neither the stored address nor the bus. The native channel's calls and the page-origin test are
 * separate entry points.
 */
#include "business/wrapper/local_web_server_manager.h"

#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "core/utils/log_utils.h"
#include "ui_kit/helpers/app_state_utils.h"

namespace {

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

LocalWebServerManager::LocalWebServerManager(AppStateUtils &appState, AppUtils &app, EventBus &events)
    : m_appState(appState)
    , m_app(app)
    , m_events(events)
{}

std::optional<QString> LocalWebServerManager::start(bool force)
{
    // Set before binding, so the channel counts as ready even when no port can be had.
    m_nativeChannelReady = true;
    if (m_server) {
        m_server->stop(force);
    } else {
        m_server = std::make_unique<LocalWebServer>(m_assetRoot);
    }
    const quint16 port = m_server->port();
    LocalWebServer::Started started = m_server->start(port);
    // A new server has port 0, so a second try would ask for the same thing and is left out. A
    // server last bound to 40123 asks for 40123 first and falls back to 0 when that fails.
    if (!started.ok() && port != 0) {
        Log::e(QStringLiteral("=====startChartJsServer===== port ") + QString::number(port) +
                   QStringLiteral(" cannot be had again, binding a new one"),
               started.error);
        started = m_server->start(0);
    }
    if (!started.ok()) {
        Log::e(QStringLiteral("=====startChartJsServer===== failed"), started.error);
        return std::nullopt;
    }
    return started.url;
}

QCoro::Task<QString> LocalWebServerManager::start()
{
    co_return start(false).value_or(QString());
}

bool LocalWebServerManager::check(const QString &reason, bool forceRestart, bool isOptional)
{
    QString &stored = m_app.chartServerUrl;
    Log::d(QStringLiteral("=====checkChartJsServer===== ") + stored + QStringLiteral(", (frc, opt):(") +
           flagText(forceRestart) + QStringLiteral(", ") + flagText(isOptional) +
           QStringLiteral(") ==== reason=") + reason);
    // Stays true for a server that exists but does not listen, which leads to the restart below.
    bool different = true;
    if (m_server && !m_server->isListening()) {
        Log::e(QStringLiteral("=====checkChartJsServer===== ") + stored + QStringLiteral(" ==== shutdown"),
               QStringLiteral("the server is not listening"));
    } else {
        different = !m_server || m_server->initialUrl() != stored;
        Log::d(QStringLiteral("=====checkChartJsServer===== ") + stored + QStringLiteral(" ==== ") +
               (different ? QStringLiteral("to restart") : QStringLiteral("ok")));
    }
    if (different) {
        // stored is a reference into m_app and is overwritten below, so the old address is copied
        // for the comparison.
        const QString before = stored;
        const std::optional<QString> url = start(true);
        if (!url) {
            return false;
        }
        stored = *url;
        // The token lasts as long as the server object, so a rebind to the same port gives the
        // same address and ends in checkChart.
        if (stored != before) {
            m_events.fire(WSMsgType::resetWebServer);
            return true;
        }
    }
    m_events.fire(WSMsgType::checkChart);
    return false;
}

void LocalWebServerManager::stopServer()
{
    if (m_server) {
        m_server->stop(true);
    }
}

bool LocalWebServerManager::isPageOrigin(const QUrl &origin) const
{
    // QUrl answers -1 for an address without a port, which equals no bound port, so such an origin
    // is refused.
    const std::optional<quint16> port = m_server ? m_server->boundPort() : std::nullopt;
    return port && origin.scheme() == QLatin1String("http") && origin.host() == QLatin1String("127.0.0.1") &&
           origin.port() == int(*port);
}

void LocalWebServerManager::onNativeCall(const QString &method, const QVariant &argument)
{
    // A non-string argument is dropped, whatever the method.
    if (argument.typeId() != QMetaType::QString) {
        return;
    }
    const QString text = argument.toString();
    if (method == QLatin1String("onKeyboardEvent")) {
        if (text == QLatin1String("VK_ESCAPE")) {
            m_events.fire(WSMsgType::exitFullScreen);
        }
    } else if (method == QLatin1String("onWindowsEvent")) {
        Log::d(QStringLiteral("win32 -> ") + text);
        if (text == QLatin1String("focus:outer")) {
            m_appState.onAppForegroundChanged(true);
        } else if (text == QLatin1String("blur:outer")) {
            m_appState.onAppForegroundChanged(false);
        }
    } else if (method == QLatin1String("onLog")) {
        Log::d(QStringLiteral("win32 -> ") + text);
    }
}
