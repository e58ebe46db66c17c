#pragma once

#include <QMarginsF>
#include <QRectF>

// Insets given by the start and end edges (left and right in left-to-right
// layout, right and left in right-to-left layout) and top and bottom.
struct EdgeInsets
{
    double start = 0;
    double top = 0;
    double end = 0;
    double bottom = 0;

    static EdgeInsets all(double value) { return {value, value, value, value}; }
    static EdgeInsets symmetric(double horizontal, double vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }

    double horizontal() const { return start + end; }
    double vertical() const { return top + bottom; }

    QMarginsF physical(bool rtl) const
    {
        return rtl ? QMarginsF(end, top, start, bottom) : QMarginsF(start, top, end, bottom);
    }
    QRectF deflate(const QRectF &rect, bool rtl) const { return rect.marginsRemoved(physical(rtl)); }

    bool operator==(const EdgeInsets &other) const = default;
};
