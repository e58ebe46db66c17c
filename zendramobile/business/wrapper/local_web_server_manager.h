#pragma once

#include "business/wrapper/local_web_server.h"
#include "ui_kit/helpers/chart_server_link.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

class AppStateUtils;
class AppUtils;
class EventBus;

// Keeps the local chart web server for the whole run: starts it at start-up,
// checks it after sign-in and whenever the connection was lost, restarts it
// when it is gone, tells the chart views through the trading server's bus it
// is made with whether their page must be rebuilt (resetWebServer: new
// address) or only checked (checkChart), and stops it at log-out. It also takes the calls of
// the native runner channel (Escape, focus and blur of the main window, log
// lines), which on this platform come from our own window.
//
// A restart asks for the port it had, without sharing it; when another socket
// holds that port by then, it binds a new one and the check fires the reset.
//
// Start-up makes the one the terminal runs and hands it to the charts'
// registration, which installs it as the shell's link to the server; a test
// makes its own. Its server stops when it goes. The focus and blur calls go
// to the foreground state it is made with, which outlives it; the address it
// runs under is kept in the application information it is made with, which
// outlives it too, as does the bus.
class LocalWebServerManager : public ChartServerLink
{
public:
    // The Qt resource folder of the chart page.
    static inline const QString kDefaultAssetRoot = QStringLiteral(":/assets/chart");

    LocalWebServerManager(AppStateUtils &appState, AppUtils &app, EventBus &events);
    LocalWebServerManager(const LocalWebServerManager &) = delete;
    LocalWebServerManager &operator=(const LocalWebServerManager &) = delete;

    // The folder the next server serves from (tests use a folder of their own).
    void setAssetRoot(const QString &root) { m_assetRoot = root; }

    // Stops a running server (finished before the new bind), binds again and
    // answers the URL, or none when no port could be bound.
    std::optional<QString> start(bool force);
    QCoro::Task<QString> start() override;
    // True when the server came back under another URL (resetWebServer fired);
    // false when it is running under the stored URL (checkChart fired) or no
    // port could be bound (nothing fired, the stored URL stays).
    bool check(const QString &reason, bool forceRestart = true, bool isOptional = true);
    void checkWebServer(const QString &reason, bool forceRestart = true, bool isOptional = true) override
    {
        check(reason, forceRestart, isOptional);
    }
    void stopServer();

    // nullptr before the first start.
    LocalWebServer *server() const { return m_server.get(); }
    // Page messages count only when they come from the page this server
    // serves: http://127.0.0.1 at the server's current port.
    bool isPageOrigin(const QUrl &origin) const;

    // The native runner channel: every call is answered with an empty success.
    // "onKeyboardEvent" "VK_ESCAPE" fires exitFullScreen; "onWindowsEvent"
    // "focus:outer" / "blur:outer" tell the foreground state; "onLog" logs.
    void onNativeCall(const QString &method, const QVariant &argument);
    bool nativeChannelReady() const { return m_nativeChannelReady; }

private:
    AppStateUtils &m_appState;
    AppUtils &m_app;
    EventBus &m_events;
    QString m_assetRoot = kDefaultAssetRoot;
    std::unique_ptr<LocalWebServer> m_server;
    bool m_nativeChannelReady = false;
};

using LocalWebServerManagerPtr = std::shared_ptr<LocalWebServerManager>;
