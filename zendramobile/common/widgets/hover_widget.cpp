#include "common/widgets/hover_widget.h"

#include "common/utils/app_clock.h"

#include <QApplication>
#include <QMouseEvent>

HoverWidget::HoverWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

HoverWidget::~HoverWidget() = default;

void HoverWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void HoverWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void HoverWidget::setHovered(bool hovered)
{
    if (m_hovered == hovered) {
        return;
    }
    m_hovered = hovered;
    hoverChanged();
    update();
    Q_EMIT hoveredChanged(hovered);
}

void HoverWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void HoverWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    if (m_doubleClickPending) {
        // The release that ends a double click.
        m_doubleClickPending = false;
        return;
    }
    if (!rect().contains(event->position().toPoint()) || !tapEnabled()) {
        return;
    }
    if (!m_onDoubleTap) {
        runTap();
        return;
    }
    if (!m_singleTapDelay) {
        m_singleTapDelay = new AppTimer(this);
        m_singleTapDelay->setSingleShot(true);
        connect(m_singleTapDelay, &AppTimer::timeout, this, &HoverWidget::runTap);
    }
    m_singleTapDelay->start(QApplication::doubleClickInterval());
}

void HoverWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    if (!m_onDoubleTap) {
        // Without a double-tap action the second click is a tap of its own.
        mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_doubleClickPending = true;
    if (m_singleTapDelay) {
        m_singleTapDelay->stop();
    }
    if (tapEnabled()) {
        m_onDoubleTap();
    }
}

void HoverWidget::runTap()
{
    if (m_onTap) {
        // A copy: the action may replace or delete this view.
        const std::function<void()> onTap = m_onTap;
        onTap();
    }
}
