#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The background of the books' hover tip bubbles: the box as a square-cornered
// rectangle with a pointer 16 wide and 8 high below the middle of its bottom
// edge.
class RectWithTriangleIndicatorPainter
{
public:
    static constexpr double kPointerHalfWidth = 8;
    static constexpr double kPointerHeight = 8;

    explicit RectWithTriangleIndicatorPainter(QColor color)
        : m_color(color)
    {}

    // The filled outline for a box.
    static QPainterPath path(const QRectF &box);
    void paint(QPainter &painter, const QRectF &box) const;

private:
    QColor m_color;
};
