#pragma once

#include "business/wrapper/wrapper_controller.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>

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
    ChartWebPage(QWebEngineProfile *profile, QUrl origin, QObject *parent = nullptr);

    // Whether a request for `url` may load in this page.
    static bool sameOrigin(const QUrl &url, const QUrl &origin);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    QUrl m_origin;
};

// The WrapperController of one web-view host: scripts run in its page; once
// the host is gone, scripts complete at once without running.
class WebViewWrapperController : public WrapperController
{
    Q_OBJECT
public:
    explicit WebViewWrapperController(QWebEnginePage *page, QObject *parent = nullptr);

    void runJavaScript(const QString &script, ScriptDone done) override;
    void onResume() override;
    void detach() { m_page = nullptr; }
    bool attached() const { return m_page != nullptr; }

private:
    QPointer<QWebEnginePage> m_page;
};

// Shows one chart page: a QWebEngineView with a transparent background on the
// page's own URL, the page's messages passed on through the web channel. The
// owner (the chart view wrapper) hears:
//
//     WebViewHost host(url, &owner);
//     host.onStateInit = [&](WrapperController *c) { model.setController(c); };   // nullptr at disposal
//     host.onMessage = [&](const QString &text, const QUrl &origin) { model.onMessageReceived(text, origin);
//     }; host.onPageFinished = [&] { model.setWrapperLoaded(true); }; host.onRendererGone = [&] { ... };   //
//     the page's process ended: rebuild host.onEngineFailed = [&](const QString &reason) { ... };   // no web
//     engine: show a message host.start();
class WebViewHost : public QWidget
{
    Q_OBJECT
public:
    explicit WebViewHost(QUrl url, QWidget *parent = nullptr);
    ~WebViewHost() override;

    std::function<void(WrapperController *controller)> onStateInit;
    std::function<void(const QString &message, const QUrl &origin)> onMessage;
    std::function<void()> onPageFinished;
    std::function<void()> onRendererGone;
    // The web engine cannot start here (WebEngineStart::startFailure): no page is made.
    std::function<void(const QString &reason)> onEngineFailed;

    // Creates the controller, tells onStateInit, then loads the page; tells
    // onEngineFailed instead when the web engine cannot start.
    virtual void start();

    const QUrl &chartUrl() const { return m_chartUrl; }
    WrapperController *controller() const { return m_controller; }
    QWebEngineView *view() const { return m_view; }
    ChartWebPage *page() const { return m_page; }

    // The profile of every chart page: in memory only (no cache, cookies or
    // storage on disk), shared for the whole run.
    static QWebEngineProfile *profile();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString describe() const;

    QUrl m_chartUrl;
    QWebEngineView *m_view = nullptr;
    ChartWebPage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    ChartPageBridge *m_bridge = nullptr;
    WebViewWrapperController *m_controller = nullptr;
    bool m_loaded = false;
};
