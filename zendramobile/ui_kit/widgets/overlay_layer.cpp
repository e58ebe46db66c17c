#include "ui_kit/widgets/overlay_layer.h"

#include "core/utils/log_utils.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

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
    QWidget *host = hostFor(context);
    if (!host) {
        Log::e(QStringLiteral("OverlayLayer: no view to show the overlay on"));
        delete content;
        return nullptr;
    }
    return new OverlayLayer(host, content);
}

OverlayLayer::OverlayLayer(QWidget *host, QWidget *content)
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
    hide();
    if (heldFocus && m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled()) {
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
    if (m_host) {
        m_host->removeEventFilter(this);
    }
    deleteLater();
    Q_EMIT closed();
}

bool OverlayLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
    }
    return QWidget::eventFilter(watched, event);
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
