/*
 * Runs one chart page in an embedded Qt WebEngine view and carries messages and scripts between
 * that page and the host's owner. start() does the work in a fixed order: it checks the engine,
 * makes the page on the shared profile, hands the script controller to the owner, attaches the web
 * channel, connects the signals and loads the URL last. Text from the page goes through the bridge
 * object to onMessage; scripts for the page go through the controller, which holds the page
 * weakly. The destructor cuts these ties before it deletes the view and then the page.
 */
#include "business/chart/desktop/web_view_host.h"

#include "business/chart/desktop/web_engine_start.h"
#include "core/utils/log_utils.h"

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
QWebEngineScript webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QWebEngineScript script;
    if (!file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("WebViewHost: the web channel script is missing"));
        // The empty script is still inserted by profile(), so a missing resource stops nothing
        // here: pages load, but without the channel client, and the log is the one sign of it.
        return script;
    }
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QUrl originOf(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}

} // namespace

// ---- ChartWebPage

ChartWebPage::ChartWebPage(QWebEngineProfile *profile, QUrl origin, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_origin(std::move(origin))
{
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
    // Qt keeps a permission request pending until it is answered, so the denial is sent back
    // explicitly for the same origin and feature.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &securityOrigin, QWebEnginePage::Feature feature) {
                Log::d(QStringLiteral("WebView permission requested '") + QString::number(int(feature)) +
                       QStringLiteral("' by ") + securityOrigin.toString() + QStringLiteral(": denied"));
                setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
}

bool ChartWebPage::sameOrigin(const QUrl &url, const QUrl &origin)
{
    // The last test makes an origin without a host match nothing, not even an equally empty URL.
    return url.scheme() == origin.scheme() && url.host() == origin.host() && url.port() == origin.port() &&
           !origin.host().isEmpty();
}

// Frames follow the same rule as the main page; isMainFrame changes just the log text. A clicked
// https link opens in the system browser and still returns false here, while a script's redirect
// to the same address is merely logged.
bool ChartWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (sameOrigin(url, m_origin)) {
        return true;
    }
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (web && type == NavigationTypeLinkClicked) {
        QDesktopServices::openUrl(url);
    } else {
        Log::d(kLogPrefix + QStringLiteral(" navigation refused to ") + url.toString() +
               (isMainFrame ? QString() : QStringLiteral(" (frame)")));
    }
    return false;
}

QWebEnginePage *ChartWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    Log::d(kLogPrefix + QStringLiteral(" pop-up window refused"));
    // A null page makes Qt drop the request, so no second page arises that would lack the origin
    // rule above.
    return nullptr;
}

void ChartWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                            int lineNumber, const QString &sourceID)
{
    const QString line = QStringLiteral("Javascript console: ") + message + QStringLiteral(" (") +
                         QUrl(sourceID).fileName() + u':' + QString::number(lineNumber) + u')';
    if (level == ErrorMessageLevel) {
        Log::e(line);
    } else {
        Log::d(line);
    }
}

// ---- WebViewWrapperController

WebViewWrapperController::WebViewWrapperController(QWebEnginePage *page, QObject *parent)
    : WrapperController(parent)
    , m_page(page)
{}

void WebViewWrapperController::runJavaScript(const QString &script, ScriptDone done)
{
    // Null after detach() or once the page is deleted. The callback then runs before this method
    // returns, not later as in a real run, and gets the same nullopt as a script that succeeded.
    if (!m_page) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    // The script runs inside a function so that an exception comes back as the
    // result (text) instead of being lost; a normal run answers null.
    const QString wrapped = QStringLiteral("(function(){try{") + script +
                            QStringLiteral("\n;return null;}catch(e){return String((e&&e.stack)||e);}})()");
    // The line break put after the script keeps a closing // comment in it from swallowing the end
    // of the wrapper.
    m_page->runJavaScript(wrapped, QWebEngineScript::MainWorld, [done](const QVariant &result) {
        if (!done) {
            return;
        }
        // Text means the catch branch ran, and null from a normal run is not a string. A script
        // that itself returns a string would be reported as an error too.
        if (result.typeId() == QMetaType::QString) {
            done(result.toString());
        } else {
            done(std::nullopt);
        }
    });
}

void WebViewWrapperController::onResume()
{
    if (!m_page) {
        return;
    }
    // A frozen or discarded page runs no scripts until it is active again.
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    Log::d(QStringLiteral("WebViewWrapperController ====== Call methodChannel.invokeMethod('resume')."));
}

// ---- WebViewHost

QWebEngineProfile *WebViewHost::profile()
{
    // The application object owns the profile, so the weak pointer turns null when the application
    // deletes it instead of dangling.
    static QPointer<QWebEngineProfile> shared;
    if (!shared) {
        // No storage name: an off-the-record profile that writes nothing to disk.
        shared = new QWebEngineProfile(QCoreApplication::instance());
        shared->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        shared->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        shared->scripts()->insert(webChannelScript());
    }
    return shared;
}

// No engine work happens here, which leaves the owner time to set the callbacks before start(),
// where some of them are called at once.
WebViewHost::WebViewHost(QUrl url, QWidget *parent)
    : QWidget(parent)
    , m_chartUrl(std::move(url))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("chartWebViewHost"));
}

WebViewHost::~WebViewHost()
{
    // The controller is a child and outlives this body, so it must let go of the page first;
    // scripts sent from now on complete without running.
    if (m_controller) {
        m_controller->detach();
    }
    // The bridge and the page can still emit while things are torn down, and their handlers would
    // use a half-destroyed host.
    if (m_bridge) {
        disconnect(m_bridge, nullptr, this, nullptr);
    }
    if (m_page) {
        disconnect(m_page, nullptr, this, nullptr);
    }
    if (onStateInit) {
        onStateInit(nullptr);
    }
    // The view is a child and goes with the host; the page must go before the profile.
    delete m_view;
    // The page was made without a parent, so it has to be deleted by hand.
    delete m_page;
}

QString WebViewHost::describe() const
{
    return QStringLiteral("WebViewHost(") + m_chartUrl.toString(QUrl::RemoveQuery) + u')';
}

void WebViewHost::start()
{
    // A second call changes nothing. After an engine failure m_page is still null, so start() may
    // be tried again.
    if (m_page) {
        return;
    }
    // Making a page is what starts the engine; one that cannot start would end the process.
    if (const std::optional<QString> failure = WebEngineStart::startFailure()) {
        Log::e(kLogPrefix + describe() + QStringLiteral(" the web engine cannot start: ") + *failure);
        if (onEngineFailed) {
            onEngineFailed(*failure);
        }
        return;
    }
    m_page = new ChartWebPage(profile(), originOf(m_chartUrl));
    m_controller = new WebViewWrapperController(m_page, this);
    if (onStateInit) {
        onStateInit(m_controller);
    }

    m_bridge = new ChartPageBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("chartHost"), m_bridge);
    // This must be the world the client script is injected into; in another one that script would
    // not find the transport.
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    connect(m_bridge, &ChartPageBridge::messageReceived, this, [this](const QString &message) {
        if (onMessage && m_page) {
            // The address is the page's at delivery, so the owner can check where a message came
            // from.
            onMessage(message, m_page->url());
        }
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        Log::d(kLogPrefix + describe() + QStringLiteral(" urlChange to ") + url.toString(QUrl::RemoveQuery));
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) {
            Log::e(kLogPrefix + describe() + QStringLiteral(" onLoadError: the page did not load"));
            return;
        }
        // loadFinished comes after each load, but the owner hears of the first good one alone:
        // fail, succeed, reload gives one onPageFinished call.
        if (!m_loaded) {
            m_loaded = true;
            if (onPageFinished) {
                onPageFinished();
            }
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                Log::e(kLogPrefix + describe() + QStringLiteral(" renderer ended, status ") +
                       QString::number(int(status)) + QStringLiteral(", code ") + QString::number(exitCode));
                // Nothing here reloads the page, and m_loaded stays set, so recovery takes a new
                // host. The callback runs inside the page's own signal; deleting the host directly
                // in it would destroy the sender.
                if (onRendererGone) {
                    onRendererGone();
                }
            });

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    // Resizes before start() found no view to size, so the current size is applied now.
    m_view->setGeometry(rect());
    m_view->show();
    m_page->load(m_chartUrl);
}

void WebViewHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
}
