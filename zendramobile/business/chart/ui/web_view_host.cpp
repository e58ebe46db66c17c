/*
 * Puts one chart page on screen inside a plain widget and reports to its owner through callbacks,
 * so onStateInit and the others have to be set before start(). That call checks that the engine
 * can run, gets the view factory, wires the view's events to the callbacks, hands out the
 * controller and loads the URL last. The controller reaches the view only while its widget pointer
 * is set, and the destructor clears that pointer before deleting the view. An event filter on the
 * page's widgets turns Tab into a step out of the chart and drives the focus ring.
 */
#include "business/chart/ui/web_view_host.h"

#include "business/chart/ui/chart_web_module.h"
#include "business/chart/ui/chart_web_view.h"
#include "business/chart/ui/web_engine_start.h"
#include "core/languages/message_utils.h"
#include "core/utils/log_utils.h"

#include "res/colors/common_widgets_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

const QString kLogPrefix = QStringLiteral("--------------windows chart webView--------------------");

// Path, query, fragment and user info are left out. A URL without an explicit port answers -1,
// which setPort takes as no port, so no default port is filled in.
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

// Once the pointer is null, runJavaScript answers std::nullopt and onResume does nothing, so the
// raw m_view is no longer touched.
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
    // The line break before the closing part ends a trailing // comment in the script, which would
    // otherwise swallow the return and the braces.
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

// The owner hears nullptr while the controller still exists, already detached. The controller is a
// child of this host and is deleted later, by the base class. Without a started view, m_view is
// null and the delete does nothing.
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
    // A second call after success changes nothing. After an engine failure m_view is still null,
    // so start() can be tried again.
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
        // Only the first successful load reaches onPageFinished; later loads of the same view are
        // silent, and a failed one leaves the flag as it was.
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
    // The owner gets the controller before load() below, so it is already in place when the page's
    // first message arrives.
    if (onStateInit) {
        onStateInit(m_controller);
    }
    m_view->setGeometry(rect());
    m_view->show();
    watchKeys(m_view);
    connect(&Message::instance(), &Message::languageChanged, this, &WebViewHost::renameChart);
    view->load(m_chartUrl);
}

namespace {

// The ring over the page while it has the focus: blind to the pointer.
class PageFocusRing final : public QWidget
{
public:
    explicit PageFocusRing(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("chartFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        constexpr qreal width = 2;
        QPainter painter(this);
        QPen pen(CommonWidgetsColors::focusRing());
        pen.setWidthF(width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so the rectangle moves in by half its width. In a 100
        // by 50 widget it runs from (1, 1) to (99, 49), and the 2 wide stroke ends exactly at the
        // edges.
        painter.drawRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
};

} // namespace

// Walks the widget tree below the object. Calling it again for the same object is harmless, as Qt
// moves an installed filter instead of adding it twice.
void WebViewHost::watchKeys(QObject *object)
{
    // The page's widgets come and go with the renderer: each new one is watched
    // too, and is called "Chart" for assistive tools (the stop has no name of its own).
    object->installEventFilter(this);
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        widget->setAccessibleName(Message::text(QStringLiteral("chart")));
    }
    for (QObject *child : object->children()) {
        if (child->isWidgetType()) {
            watchKeys(child);
        }
    }
}

void WebViewHost::renameChart()
{
    if (!m_view) {
        return;
    }
    const QString name = Message::text(QStringLiteral("chart"));
    m_view->setAccessibleName(name);
    for (QWidget *widget : m_view->findChildren<QWidget *>()) {
        widget->setAccessibleName(name);
    }
}

void WebViewHost::showFocusRing(bool shown)
{
    if (!m_focusRing) {
        m_focusRing = new PageFocusRing(this);
    }
    m_focusRing->setGeometry(rect());
    m_focusRing->setVisible(shown);
    // Raised on each showing, because page widgets created after the ring would otherwise lie
    // above it.
    if (shown) {
        m_focusRing->raise();
    }
}

// Follows the window's focus chain from the page's widget until a stop accepts the focus. Coming
// back to the page means a full circle without one, and the guard ends a chain that never does.
bool WebViewHost::leavePage(bool backward)
{
    QWidget *page = m_view;
    if (!page) {
        return false;
    }
    QWidget *next = page;
    for (int guard = 0; guard < 10000; ++guard) {
        next = backward ? next->previousInFocusChain() : next->nextInFocusChain();
        if (!next || next == page) {
            return false;
        }
        // The host, the page's inner widgets and the ring are all passed over; stopping at one of
        // them would keep the focus in the chart.
        const bool inside = next == this || isAncestorOf(next);
        if (!inside && next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) &&
            next->window() == window()) {
            next->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool WebViewHost::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto *added = static_cast<QChildEvent *>(event)->child(); added && added->isWidgetType()) {
            watchKeys(added);
        }
        break;
    case QEvent::FocusIn:
        showFocusRing(true);
        break;
    case QEvent::FocusOut: {
        // Qt has already set the new focus widget when FocusOut arrives. A move between two
        // widgets of the page therefore keeps the ring, while a null or outside widget hides it.
        QWidget *focus = QApplication::focusWidget();
        showFocusRing(focus && m_view && (focus == m_view || m_view->isAncestorOf(focus)));
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Combinations such as Ctrl+Tab are left alone. Shift is not in the mask, since it only
        // selects the direction.
        if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            break;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed, so the key comes here as a press and not to the page.
            event->accept();
            return true;
        }
        // Shift+Tab may come as Key_Backtab or as Key_Tab with Shift held; both go backward.
        const bool backward = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        // When no other stop takes the focus, the key is not consumed and goes on to the page.
        if (leavePage(backward)) {
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// No layout manages the view or the ring, so both are fitted by hand; either may still be missing,
// before start() or before the first focus.
void WebViewHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
    if (m_focusRing) {
        m_focusRing->setGeometry(rect());
    }
}
