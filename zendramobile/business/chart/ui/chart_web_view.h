#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <optional>

class QWidget;

// The chart page's browser view, as the chart's web-engine module makes it.
// The module is loaded when the first chart page is made, so that neither the
// start nor the sign-in maps or starts the web engine; this header is all the
// program and the module share (no web-engine type crosses it), and the
// module links nothing of the program: what it has to say goes through Events.
class ChartWebView
{
public:
    struct Events
    {
        // A message the page posted through its channel, with the page's URL.
        std::function<void(const QString &message, const QUrl &pageUrl)> message;
        std::function<void(bool ok)> loadFinished;
        // The page's process ended.
        std::function<void(int status, int exitCode)> rendererGone;
        // A line for the program's log.
        std::function<void(bool error, const QString &line)> log;
    };
    // A script's result: its text when it answered a string, none otherwise.
    using ScriptDone = std::function<void(std::optional<QString> result)>;

    virtual ~ChartWebView() = default;

    // The view's widget, a child of the parent given at creation (deleting it deletes the view).
    virtual QWidget *widget() = 0;
    // Loads the page; navigation stays on `url`'s origin.
    virtual void load(const QUrl &url) = 0;
    virtual void runJavaScript(const QString &script, ScriptDone done) = 0;
    // Brings a page the browser put to sleep back to active.
    virtual void resume() = 0;

    // Whether a request for `url` may load in a page of `origin` (scheme, host and port).
    static bool sameOrigin(const QUrl &url, const QUrl &origin)
    {
        return url.scheme() == origin.scheme() && url.host() == origin.host() &&
               url.port() == origin.port() && !origin.host().isEmpty();
    }
};

// The module's entry: its plugin object answers this interface.
class ChartWebViewFactory
{
public:
    virtual ~ChartWebViewFactory() = default;
    virtual ChartWebView *createView(const QUrl &origin, ChartWebView::Events events, QWidget *parent) = 0;
};

#define ChartWebViewFactory_iid "app.zendra.ChartWebViewFactory/1"
Q_DECLARE_INTERFACE(ChartWebViewFactory, ChartWebViewFactory_iid)
