/*
 * Hosts the chart's web page in a Qt WebEngine view and links it to the program through callbacks.
 * A view owns its page, a web channel and a bridge object; messages from the page come in over the
 * channel, and scripts go out through runJavaScript. Views share one in-memory profile, which also
 * injects the channel's client script. The page class decides on navigation, pop-ups and
 * permissions, and reports through the same callbacks as the view.
 */
#include "business/chart/ui/web_view/chart_web_view_module.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QResizeEvent>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

const QString kLogPrefix = QStringLiteral("--------------windows chart webView--------------------");

// The web channel's client script, from Qt's own resources; injected before
// the page's scripts run, in the page's world.
QWebEngineScript webChannelScript(QString *error)
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QWebEngineScript script;
    // Failure is told through the error text alone; the script returned with it is empty, so the
    // caller must look at the text first.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("WebViewHost: the web channel script is missing");
        return script;
    }
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the main frame gets the client script; embedded frames do not.
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

// ---- ChartWebPage

ChartWebPage::ChartWebPage(QWebEngineProfile *profile, QUrl origin, ChartWebView::Events *events,
                           QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_origin(std::move(origin))
    , m_events(events)
{
    // Goes with the translucent view and host widget: what lies behind shows through wherever the
    // page paints nothing.
    setBackgroundColor(Qt::transparent);
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &securityOrigin, QWebEnginePage::Feature feature) {
                log(false, QStringLiteral("WebView permission requested '") + QString::number(int(feature)) +
                               QStringLiteral("' by ") + securityOrigin.toString() +
                               QStringLiteral(": denied"));
                // The request is answered at once, so the page gets a refusal and does not wait
                // for a prompt.
                setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
}

void ChartWebPage::log(bool error, const QString &line) const
{
    // m_events points into the view that made this page, so the page must not outlive it; the
    // view's destructor deletes the page while its members still exist.
    if (m_events->log) {
        m_events->log(error, line);
    }
}

// Only the page's own origin loads here, in frames as well. A clicked http or https link to
// another place opens in the system's browser and is still refused in this page. Anything else,
// such as a script's redirect to another origin, is refused and logged.
bool ChartWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (ChartWebView::sameOrigin(url, m_origin)) {
        return true;
    }
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (web && type == NavigationTypeLinkClicked) {
        QDesktopServices::openUrl(url);
    } else {
        log(false, kLogPrefix + QStringLiteral(" navigation refused to ") + url.toString() +
                       (isMainFrame ? QString() : QStringLiteral(" (frame)")));
    }
    return false;
}

QWebEnginePage *ChartWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    log(false, kLogPrefix + QStringLiteral(" pop-up window refused"));
    return nullptr;
}

void ChartWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                            int lineNumber, const QString &sourceID)
{
    const QString line = QStringLiteral("Javascript console: ") + message + QStringLiteral(" (") +
                         QUrl(sourceID).fileName() + u':' + QString::number(lineNumber) + u')';
    log(level == ErrorMessageLevel, line);
}

// ---- ChartWebPageView

QWebEngineProfile *ChartWebPageView::profile()
{
    // The profile belongs to the application object, so that must exist first. The QPointer turns
    // null when the application deletes the profile, and a later call would then make a new one
    // and not use a dangling pointer.
    static QPointer<QWebEngineProfile> shared;
    if (!shared) {
        // No storage name: an off-the-record profile that writes nothing to disk.
        shared = new QWebEngineProfile(QCoreApplication::instance());
        shared->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        shared->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QString error;
        QWebEngineScript script = webChannelScript(&error);
        if (error.isEmpty()) {
            shared->scripts()->insert(script);
        } else {
            // A missing script does not stop the chart: pages still load, but without the
            // channel's client injected.
            qWarning("%s", qPrintable(error));
        }
    }
    return shared;
}

ChartWebPageView::ChartWebPageView(const QUrl &origin, ChartWebView::Events events, QWidget *parent)
    : QWidget(parent)
    , m_events(std::move(events))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The page has no parent, so the destructor has to delete it. Passing the address of m_events
    // works because the member is already filled and stays in place for the view's whole life.
    m_page = new ChartWebPage(profile(), origin, &m_events);
    m_bridge = new ChartPageBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("chartHost"), m_bridge);
    // The world must be the one the client script is injected into and runJavaScript uses; in
    // another world the page's scripts would not see the channel.
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    connect(m_bridge, &ChartPageBridge::messageReceived, this, [this](const QString &message) {
        if (m_events.message && m_page) {
            // The page's current address goes along with the message, so the receiver can tell
            // where it came from.
            m_events.message(message, m_page->url());
        }
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (m_events.log) {
            // The query part is cut off before the address reaches the log.
            m_events.log(false,
                         kLogPrefix + QStringLiteral(" urlChange to ") + url.toString(QUrl::RemoveQuery));
        }
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_events.loadFinished) {
            m_events.loadFinished(ok);
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (m_events.rendererGone) {
                    m_events.rendererGone(int(status), exitCode);
                }
            });
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    m_view->setGeometry(rect());
}

ChartWebPageView::~ChartWebPageView()
{
    // Signals sent while the page is torn down must not reach the callbacks, whose receivers may
    // be going away too.
    disconnect(m_bridge, nullptr, this, nullptr);
    disconnect(m_page, nullptr, this, nullptr);
    // The view first, then the page it shows (which must go before the profile).
    delete m_view;
    delete m_page;
}

void ChartWebPageView::load(const QUrl &url)
{
    m_page->load(url);
}

void ChartWebPageView::runJavaScript(const QString &script, ScriptDone done)
{
    // The result arrives later, through the callback. Only a string is passed on: a script that
    // ends in the number 5 gives nullopt, just as one without a result does.
    m_page->runJavaScript(script, QWebEngineScript::MainWorld,
                          [done = std::move(done)](const QVariant &result) {
                              if (!done) {
                                  return;
                              }
                              if (result.typeId() == QMetaType::QString) {
                                  done(result.toString());
                              } else {
                                  done(std::nullopt);
                              }
                          });
}

void ChartWebPageView::resume()
{
    // Brings a frozen or discarded page back to life; a discarded one is loaded again by the
    // engine.
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void ChartWebPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // There is no layout, so the inner view follows the host's size only through this line.
    m_view->setGeometry(rect());
}

// ---- ChartWebViewPlugin

ChartWebView *ChartWebViewPlugin::createView(const QUrl &origin, ChartWebView::Events events, QWidget *parent)
{
    // The parent owns the new view; with a null parent the caller has to delete it.
    return new ChartWebPageView(origin, std::move(events), parent);
}
