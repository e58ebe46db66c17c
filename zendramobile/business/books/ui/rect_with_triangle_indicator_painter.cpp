/*
 * Fills a bubble outline in one colour, the box and its pointer joined into a single path.
 */
#include "business/books/ui/rect_with_triangle_indicator_painter.h"

#include <QPainter>

QPainterPath RectWithTriangleIndicatorPainter::path(const QRectF &box)
{
    QPainterPath outline;
    outline.addRect(box);
    const double middle = box.center().x();
    const double bottom = box.bottom();
    // For a box 100 wide and 30 high at the origin, the pointer runs from (42, 30) over (50, 38)
    // to (58, 30).
    QPainterPath pointer;
    pointer.moveTo(middle - kPointerHalfWidth, bottom);
    pointer.lineTo(middle, bottom + kPointerHeight);
    pointer.lineTo(middle + kPointerHalfWidth, bottom);
    pointer.closeSubpath();
    return outline.united(pointer);
}

void RectWithTriangleIndicatorPainter::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(box), m_color);
    painter.restore();
}
