#pragma once

#include "business/chart/ui/chart_web_view.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

// The web channel object of the chart page: the page posts every message as
// the JSON text {"key": ..., "value": ...} through chartHost.postMessage.
class ChartPageBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public Q_SLOTS:
    void postMessage(const QString &message) { Q_EMIT messageReceived(message); }

Q_SIGNALS:
    void messageReceived(const QString &message);
};

// The browser page of one chart. It stays on the page's own origin: a link to
// another web address opens in the system browser, every other navigation away
// is refused; pop-up windows are refused; every feature permission (camera,
// microphone, location, notifications, ...) is denied without asking.
class ChartWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    // origin: scheme, host and port of the chart page ("http://127.0.0.1:40123").
    ChartWebPage(QWebEngineProfile *profile, QUrl origin, ChartWebView::Events *events,
                 QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    void log(bool error, const QString &line) const;

    QUrl m_origin;
    ChartWebView::Events *m_events;
};

// One chart page on screen: a QWebEngineView with a transparent background
// filling this widget, the page's messages passed on through the web channel.
class ChartWebPageView final : public QWidget, public ChartWebView
{
    Q_OBJECT
public:
    ChartWebPageView(const QUrl &origin, ChartWebView::Events events, QWidget *parent);
    ~ChartWebPageView() override;

    QWidget *widget() override { return this; }
    void load(const QUrl &url) override;
    void runJavaScript(const QString &script, ScriptDone done) override;
    void resume() override;

    // The profile of every chart page: in memory only (no cache, cookies or
    // storage on disk), shared for the whole run.
    static QWebEngineProfile *profile();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ChartWebView::Events m_events;
    ChartWebPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QWebChannel *m_channel = nullptr;
    ChartPageBridge *m_bridge = nullptr;
};

// The module's plugin object.
class ChartWebViewPlugin : public QObject, public ChartWebViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ChartWebViewFactory_iid)
    Q_INTERFACES(ChartWebViewFactory)
public:
    ChartWebView *createView(const QUrl &origin, ChartWebView::Events events, QWidget *parent) override;
};
