/*
 * Draws a level as a row of rising bars. The geometry comes from barRect, which the static paint
 * calls for each bar, so other painters can draw the same row without a widget; paintEvent
 * supplies the widget's own box, colours and direction.
 */
#include "business/common/connection/signal_bars_widget.h"

#include "res/colors/status_bar_colors.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QPainter>
#include <QtMath>

QColor SignalBarsWidget::Colors::unlitNow() const
{
    return unlit ? unlit() : CurrentTheme::data().disabledColor;
}

QColor SignalBarsWidget::Colors::litNow() const
{
    return lit ? lit() : StatusBarColors::signalFill();
}

SignalBarsWidget::SignalBarsWidget(SignalBarsShape shape, Colors colors, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_colors(std::move(colors))
{
    // The shape does not change after construction, so the size is set once.
    setFixedSize(sizeHint());
}

void SignalBarsWidget::setLevel(int level)
{
    if (m_level == level) {
        return;
    }
    m_level = level;
    update();
}

QRectF SignalBarsWidget::barRect(const QRectF &box, const SignalBarsShape &shape, int index, bool rtl)
{
    // With the status bar shape, bar 2 is 2 + 2.5 x 2 = 7 high and starts at 2 x (2.5 + 1.5) = 8.
    const double barHeight = shape.baseHeight + shape.step * index;
    const double start = index * (shape.barWidth + shape.gap);
    const double left = box.left() + RtlGeometry::left(rtl, box.width(), start, shape.barWidth);
    return QRectF(left, box.bottom() - barHeight, shape.barWidth, barHeight);
}

void SignalBarsWidget::paint(QPainter &painter, const QRectF &box, const SignalBarsShape &shape, int level,
                             const QColor &unlit, const QColor &lit, bool rtl)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < shape.count; ++i) {
        // Level 0 or less lights no bar, and a level at or above the count lights them all.
        painter.fillRect(barRect(box, shape, i, rtl), i < level ? lit : unlit);
    }
    painter.restore();
}

QSize SignalBarsWidget::sizeHint() const
{
    // Rounded up so that no bar is cut: the status bar shape, 18.5 by 12, asks for 19 by 12.
    return QSize(qCeil(m_shape.width()), qCeil(m_shape.height()));
}

void SignalBarsWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(0, 0, m_shape.width(), height());
    paint(painter, RtlGeometry::rect(this, box), m_shape, m_level, m_colors.unlitNow(), m_colors.litNow(),
          isRightToLeft());
}
