#include "business/chart/ui/web_view_host.h"

#include "business/chart/ui/chart_web_module.h"
#include "business/chart/ui/chart_web_view.h"
#include "business/chart/ui/web_engine_start.h"
#include "core/utils/log_utils.h"

#include <QResizeEvent>

namespace {

const QString kLogPrefix = QStringLiteral("--------------windows chart webView--------------------");

QUrl originOf(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}

} // namespace

// ---- WebViewWrapperController

WebViewWrapperController::WebViewWrapperController(ChartWebView *view, QObject *parent)
    : WrapperController(parent)
    , m_view(view)
    , m_widget(view->widget())
{}

void WebViewWrapperController::detach()
{
    m_widget = nullptr;
}

void WebViewWrapperController::runJavaScript(const QString &script, ScriptDone done)
{
    if (!m_widget) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    // The script runs inside a function so that an exception comes back as the
    // result (text) instead of being lost; a normal run answers null.
    const QString wrapped = QStringLiteral("(function(){try{") + script +
                            QStringLiteral("\n;return null;}catch(e){return String((e&&e.stack)||e);}})()");
    m_view->runJavaScript(wrapped, std::move(done));
}

void WebViewWrapperController::onResume()
{
    if (!m_widget) {
        return;
    }
    m_view->resume();
    Log::d(QStringLiteral("WebViewWrapperController ====== Call methodChannel.invokeMethod('resume')."));
}

// ---- WebViewHost

WebViewHost::WebViewHost(QUrl url, QWidget *parent)
    : QWidget(parent)
    , m_chartUrl(std::move(url))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("chartWebViewHost"));
}

WebViewHost::~WebViewHost()
{
    if (m_controller) {
        m_controller->detach();
    }
    if (onStateInit) {
        onStateInit(nullptr);
    }
    // The view's events call back into this host: it goes first.
    delete m_view;
}

QString WebViewHost::describe() const
{
    return QStringLiteral("WebViewHost(") + m_chartUrl.toString(QUrl::RemoveQuery) + u')';
}

void WebViewHost::start()
{
    if (m_view) {
        return;
    }
    // Making a page is what starts the engine; one that cannot start would end the process.
    std::optional<QString> failure = WebEngineStart::startFailure();
    ChartWebViewFactory *factory = nullptr;
    if (!failure) {
        factory = ChartWebModule::factory();
        if (!factory) {
            failure = ChartWebModule::loadError();
        }
    }
    if (failure) {
        Log::e(kLogPrefix + describe() + QStringLiteral(" the web engine cannot start: ") + *failure);
        if (onEngineFailed) {
            onEngineFailed(*failure);
        }
        return;
    }
    ChartWebView::Events events;
    events.message = [this](const QString &message, const QUrl &pageUrl) {
        if (onMessage) {
            onMessage(message, pageUrl);
        }
    };
    events.loadFinished = [this](bool ok) {
        if (!ok) {
            Log::e(kLogPrefix + describe() + QStringLiteral(" onLoadError: the page did not load"));
            return;
        }
        if (!m_loaded) {
            m_loaded = true;
            if (onPageFinished) {
                onPageFinished();
            }
        }
    };
    events.rendererGone = [this](int status, int exitCode) {
        Log::e(kLogPrefix + describe() + QStringLiteral(" renderer ended, status ") +
               QString::number(status) + QStringLiteral(", code ") + QString::number(exitCode));
        if (onRendererGone) {
            onRendererGone();
        }
    };
    events.log = [](bool error, const QString &line) {
        if (error) {
            Log::e(line);
        } else {
            Log::d(line);
        }
    };
    ChartWebView *view = factory->createView(originOf(m_chartUrl), std::move(events), this);
    m_view = view->widget();
    m_controller = new WebViewWrapperController(view, this);
    if (onStateInit) {
        onStateInit(m_controller);
    }
    m_view->setGeometry(rect());
    m_view->show();
    view->load(m_chartUrl);
}

void WebViewHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
}
