#include "ui_kit/widgets/overlay_layer.h"

#include "core/utils/log_utils.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

QWidget *OverlayLayer::hostFor(QWidget *context)
{
    if (!context) {
        return PageNavigator::appNavigator();
    }
    if (PageNavigator *navigator = PageNavigator::of(context)) {
        return navigator;
    }
    return context->window();
}

OverlayLayer *OverlayLayer::open(QWidget *context, QWidget *content)
{
    return open(context, content, QRegion());
}

OverlayLayer *OverlayLayer::open(QWidget *context, QWidget *content, const QRegion &painted)
{
    QWidget *host = hostFor(context);
    if (!host) {
        Log::e(QStringLiteral("OverlayLayer: no view to show the overlay on"));
        delete content;
        return nullptr;
    }
    return new OverlayLayer(host, content, painted);
}

OverlayLayer::OverlayLayer(QWidget *host, QWidget *content, const QRegion &painted)
    : QWidget(host)
    , m_host(host)
    , m_content(content)
    , m_focusBefore(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("overlayLayer"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    setGeometry(host->rect());
    // Before the layer shows: a mask set later repaints the window beneath it.
    setPaintedRegion(painted);
    host->installEventFilter(this);
    if (auto *navigator = qobject_cast<PageNavigator *>(host)) {
        // Registered so that pages pushed while the layer is open go beneath it.
        navigator->addOverlay(this);
    } else {
        show();
        raise();
    }
    setFocus(Qt::PopupFocusReason);
    // Assistive tools meet the layer while it holds the focus itself: it is
    // called what its content is called, or what the content's first label
    // reads, once the content has its texts.
    QTimer::singleShot(0, this, [this] {
        if (!accessibleName().isEmpty() || !m_content) {
            return;
        }
        QString name = m_content->accessibleName();
        const QList<QLabel *> labels = m_content->findChildren<QLabel *>();
        for (auto it = labels.cbegin(); name.isEmpty() && it != labels.cend(); ++it) {
            name = (*it)->text();
        }
        setAccessibleName(name);
    });
}

void OverlayLayer::close()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    QWidget *focus = QApplication::focusWidget();
    const bool heldFocus = focus && (focus == this || isAncestorOf(focus));
    if (!mask().isEmpty()) {
        // Hidden, a widget has its whole rectangle repainted beneath it;
        // shrunk, only what its mask showed.
        resize(0, 0);
    }
    hide();
    if (heldFocus && m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled()) {
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
    keepPointerOff(false);
    if (m_host) {
        m_host->removeEventFilter(this);
    }
    deleteLater();
    Q_EMIT closed();
}

void OverlayLayer::setPaintedRegion(const QRegion &region)
{
    if (region.isEmpty()) {
        clearMask();
    } else {
        setMask(region);
    }
    updatePointerWatch();
}

void OverlayLayer::setHoldsPointer(bool holds)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !holds);
    updatePointerWatch();
}

void OverlayLayer::updatePointerWatch()
{
    keepPointerOff(!mask().isEmpty() && holdsPointer() && !m_closing && m_host);
}

void OverlayLayer::keepPointerOff(bool on)
{
    if (on == m_pointerFilter) {
        return;
    }
    m_pointerFilter = on;
    if (!on) {
        for (const Watched &watched : std::as_const(m_watched)) {
            if (!watched.widget) {
                continue;
            }
            if (watched.widget != m_host) {
                watched.widget->removeEventFilter(this);
            }
            if (watched.replacedCursor) {
                if (watched.hadOwnCursor) {
                    watched.widget->setCursor(watched.ownCursor);
                } else {
                    watched.widget->unsetCursor();
                }
            }
        }
        m_watched.clear();
        m_watchedViews.clear();
        return;
    }
    // The host's views, less this layer's and those of layers opened on it
    // (they lie above or hold the pointer themselves).
    const QList<OverlayLayer *> layers = m_host->findChildren<OverlayLayer *>(Qt::FindDirectChildrenOnly);
    const auto onALayer = [this, &layers](QWidget *widget) {
        return std::any_of(layers.cbegin(), layers.cend(), [widget](OverlayLayer *layer) {
            return layer == widget || layer->isAncestorOf(widget);
        });
    };
    watchOne(m_host);
    const QList<QWidget *> views = m_host->findChildren<QWidget *>();
    for (QWidget *view : views) {
        if (!onALayer(view)) {
            watchOne(view);
        }
    }
}

void OverlayLayer::watchBeneath(QWidget *widget)
{
    if (widget == this || isAncestorOf(widget)) {
        return;
    }
    watchOne(widget);
    const QList<QWidget *> views = widget->findChildren<QWidget *>();
    for (QWidget *view : views) {
        watchOne(view);
    }
}

void OverlayLayer::watchOne(QWidget *widget)
{
    // A view deleted since leaves its address behind for a new one.
    const auto known = m_watchedViews.constFind(widget);
    if (known != m_watchedViews.cend() && m_watched.at(*known).widget) {
        return;
    }
    m_watchedViews.insert(widget, m_watched.size());
    Watched watched;
    watched.widget = widget;
    // The host keeps its filter (for its size) and its cursor: the layers
    // on it inherit that.
    if (widget != m_host) {
        widget->installEventFilter(this);
        // A view without a cursor of its own shows its parent's: the pages
        // and the views that set one take the layer's.
        if (widget->parentWidget() == m_host || widget->testAttribute(Qt::WA_SetCursor)) {
            watched.replacedCursor = true;
            watched.hadOwnCursor = widget->testAttribute(Qt::WA_SetCursor);
            watched.ownCursor = widget->cursor();
            widget->setCursor(cursor());
        }
    }
    m_watched.append(watched);
}

bool OverlayLayer::isPointerBeneath(QObject *watched, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::ToolTip:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    if (!m_host || m_closing || !isVisible() || !holdsPointer()) {
        return false;
    }
    // Only the host and the views found beneath the layer are watched, all
    // widgets; one moved out of the host since is left alone.
    auto *widget = static_cast<QWidget *>(watched);
    return widget == m_host || m_host->isAncestorOf(widget);
}

bool OverlayLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Filters sit on the host and on the views beneath the layer only, so
    // every watched object is a widget; it is looked at for pointer events
    // and added views only.
    if (m_pointerFilter && isPointerBeneath(watched, event)) {
        event->accept();
        // The application gave the view its click or wheel focus before
        // filters hear of the event: the layer takes it back.
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus != this && !isAncestorOf(focus)) {
            setFocus(Qt::PopupFocusReason);
        }
        return true;
    }
    if (m_pointerFilter && event->type() == QEvent::ChildPolished) {
        // A view added beneath while the layer shows (a page pushed, a row's
        // editor): polished views only, and those are widgets.
        auto *child = static_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
        if (watched != m_host || !qobject_cast<OverlayLayer *>(child)) {
            watchBeneath(child);
        }
    }
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
    }
    return QWidget::eventFilter(watched, event);
}

bool OverlayLayer::event(QEvent *event)
{
    if (event->type() == QEvent::CursorChange) {
        for (const Watched &watched : std::as_const(m_watched)) {
            if (watched.widget && watched.replacedCursor) {
                watched.widget->setCursor(cursor());
            }
        }
    }
    return QWidget::event(event);
}

void OverlayLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content) {
        m_content->setGeometry(rect());
    }
}

// The layer swallows what its content leaves, so nothing reaches the page.
void OverlayLayer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void OverlayLayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void OverlayLayer::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void OverlayLayer::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

bool OverlayLayer::focusNextPrevChild(bool next)
{
    QList<QWidget *> chain;
    for (QWidget *widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this) &&
            widget->isEnabled()) {
            chain << widget;
        }
    }
    if (chain.isEmpty()) {
        return true;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0) {
        to = next ? 0 : chain.size() - 1;
    } else {
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    }
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void OverlayLayer::keyPressEvent(QKeyEvent *event)
{
    // Modal: a key the content leaves goes no further.
    event->accept();
    if (m_passingKey || !m_content) {
        return;
    }
    m_passingKey = true;
    QCoreApplication::sendEvent(m_content, event);
    m_passingKey = false;
    event->accept();
}
