#pragma once

#include "business/wrapper/wrapper_controller.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class ChartWebView;

// The WrapperController of one web-view host: scripts run in its page; once
// the host is gone, scripts complete at once without running.
class WebViewWrapperController : public WrapperController
{
    Q_OBJECT
public:
    explicit WebViewWrapperController(ChartWebView *view, QObject *parent = nullptr);

    void runJavaScript(const QString &script, ScriptDone done) override;
    void onResume() override;
    void detach();
    bool attached() const { return m_widget != nullptr; }

private:
    ChartWebView *m_view;
    // The view's widget: the view is gone with it.
    QPointer<QWidget> m_widget;
};

// Shows one chart page: the chart's web view (from the web-engine module,
// loaded with the first page) on the page's own URL, the page's messages
// passed on. The owner (the chart view wrapper) hears:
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
    // The web engine cannot start here (WebEngineStart::startFailure, or its
    // module would not load): no page is made.
    std::function<void(const QString &reason)> onEngineFailed;

    // Creates the controller, tells onStateInit, then loads the page; tells
    // onEngineFailed instead when the web engine cannot start.
    virtual void start();

    const QUrl &chartUrl() const { return m_chartUrl; }
    WrapperController *controller() const { return m_controller; }
    // The browser view's widget (none before start()).
    QWidget *view() const { return m_view; }

    // The keyboard's way through the chart: the page is one Tab stop. Tab
    // (Shift+Tab) inside it goes on to the next (previous) stop of the window
    // instead of through the page's own elements, and the page shows the
    // focus ring while it has the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Moves the focus out of the page, forwards or back; answers whether a
    // stop took it.
    bool leavePage(bool backward);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString describe() const;
    void watchKeys(QObject *object);
    void renameChart();
    void showFocusRing(bool shown);
    QWidget *m_focusRing = nullptr;

    QUrl m_chartUrl;
    QPointer<QWidget> m_view;
    WebViewWrapperController *m_controller = nullptr;
    bool m_loaded = false;
};
