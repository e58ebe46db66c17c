#include "business/common/connection/signal_arc_painter.h"

#include <QPainter>
#include <QPen>

SignalArcPainter::SignalArcPainter(QColor backgroundColor, QColor activeColor, int level)
    : m_backgroundColor(std::move(backgroundColor))
    , m_activeColor(std::move(activeColor))
    , m_level(level)
{}

void SignalArcPainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(size.width() / 2, size.height() / 2);
    // Qt counts angles counter-clockwise from 3 o'clock in 1/16 degree: the
    // upper quarter from the upper left (135) to the upper right (45) is a
    // start of 135 and a clockwise sweep of 90.
    constexpr int kStart = 135 * 16;
    constexpr int kSweep = -90 * 16;
    for (int arc = 0; arc < kArcs; ++arc) {
        const double radius = (size.height() - 8.0 * arc) / 2;
        QPen pen(arcColor(arc), kStrokeWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        if (radius < 1) {
            // The innermost arc is a dot: a round cap on a point.
            painter.drawPoint(QPointF(centre.x(), centre.y() - radius));
        } else {
            painter.drawArc(circle, kStart, kSweep);
        }
    }
    painter.restore();
}
