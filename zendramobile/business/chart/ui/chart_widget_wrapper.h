#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class AppStateUtils;
class ChartPageGate;
class EventBus;
class QLabel;

#include "business/chart/chart_data_model.h"
#include "business/chart/ui/web_view_host.h"

// Puts one chart data model on screen: builds the page URL, makes the web-view
// host under the model's identity key and connects it to the model (controller,
// page messages, page loaded). It keeps the page alive: the page is rebuilt
// when the local chart server comes back at another address (resetWebServer),
// when the page removed its chart or its renderer ended (rebuildChart), and
// when a server check finds the page stale (checkChart); after a minute or
// more in the background the page is resumed, or rebuilt when it had removed
// its chart. When the web engine cannot start (the host says so, or page
// processes end again and again before any page loaded) the wrapper shows a
// message in the chart's place instead and makes no more pages. A page is
// started once the session's ChartPageGate (handed in) is open: a new main
// window holds it until its market watch shows the first prices.
class ChartWidgetWrapper : public QWidget
{
    Q_OBJECT
public:
    // Makes the page's host; tests hand in one that makes a fake without a web engine.
    using HostFactory = std::function<WebViewHost *(const QUrl &url, QWidget *parent)>;

    // `events` (the session's trading-server bus) tells it of the chart
    // server's restarts and checks, a removed chart, the reconnection and the
    // end of full screen; `appState` of a return from the background. Both
    // outlive the wrapper. Without `makeHost` the wrapper makes a WebViewHost.
    ChartWidgetWrapper(ChartDataModel *model, ChartPageGate &gate, EventBus &events, AppStateUtils &appState,
                       QWidget *parent = nullptr, HostFactory makeHost = {});
    ~ChartWidgetWrapper() override;

    ChartDataModel *model() const { return m_model; }
    WebViewHost *host() const { return m_host; }
    const QUrl &initialUrl() const { return m_initialUrl; }

    // Makes a new host when the model's identity key changed since the last one.
    void rebuild();
    // Rebuilds the page: new identity key, new host, held history sent again or fetched anew.
    void checkWrapper();
    void onRestartWebServer(bool forceReload = false, bool rebuildUrl = true);

    // Page processes that may end before any page loaded before the engine counts as failed.
    static constexpr int kRendererStartTries = 3;
    bool engineFailed() const { return m_engineMessage != nullptr; }
    // The message shown in the chart's place (nullptr while the engine works).
    QLabel *engineMessage() const { return m_engineMessage; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initUrl();
    void onEngineFailed(const QString &reason);
    void retranslateEngineMessage();
    QString timesText() const;
    QString listenerKey() const;

    QPointer<ChartDataModel> m_model;
    ChartPageGate &m_gate;
    EventBus &m_events;
    AppStateUtils &m_appState;
    HostFactory m_makeHost;
    QUrl m_initialUrl;
    QPointer<WebViewHost> m_host;
    quint64 m_hostKey = 0;
    // Page processes that ended in a row before a page finished loading.
    int m_rendererStartFailures = 0;
    bool m_pageLoadedOnce = false;
    QLabel *m_engineMessage = nullptr;
};
