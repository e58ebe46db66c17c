/*
 * Paints a rounded bar near the top of the widget and decides whether mouse presses and releases
 * stop there. barRect() computes the bar from the current width, so it stays centred after a
 * resize, and a theme change triggers a repaint that reads the colour again.
 */
#include "ui_kit/widgets/operate_gesture_widget.h"

#include "res/current_theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kRadius = 2;

} // namespace

OperateGestureWidget::OperateGestureWidget(bool absorbTaps, QWidget *parent)
    : QWidget(parent)
    , m_absorbTaps(absorbTaps)
{
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

QRectF OperateGestureWidget::barRect() const
{
    // A width of 100 puts the left edge at (100 - 50) / 2 = 25.
    return QRectF((width() - kBarWidth) / 2, kBarTop, kBarWidth, kBarHeight);
}

QSize OperateGestureWidget::sizeHint() const
{
    return QSize(qCeil(kBarWidth), qCeil(kBarTop + kBarHeight));
}

void OperateGestureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CurrentTheme::data().colorScheme.secondary);
    painter.drawRoundedRect(barRect(), kRadius, kRadius);
}

void OperateGestureWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_absorbTaps) {
        event->accept();
    } else {
        // QWidget's own handler ignores the event, which lets it travel on to the parent.
        QWidget::mousePressEvent(event);
    }
}

void OperateGestureWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_absorbTaps) {
        event->accept();
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}
