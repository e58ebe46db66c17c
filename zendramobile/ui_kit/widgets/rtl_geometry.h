#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The one place where custom painting and placing turns start/end positions
// into physical ones. Views describe a box by its distance from the start edge
// (the left, or the right in right-to-left layout); these helpers give the
// physical rectangle, so every paintEvent mirrors the same way.
class RtlGeometry
{
public:
    static bool isRtl(const QWidget *widget);

    // Physical left of a box `width` wide that lies `start` from the start
    // edge of a container `containerWidth` wide.
    static qreal left(bool rtl, qreal containerWidth, qreal start, qreal width);
    // The logical rectangle (x measured from the start edge) made physical.
    static QRectF rect(bool rtl, qreal containerWidth, const QRectF &logical);
    // The same inside a widget, by the widget's own direction and width.
    static QRectF rect(const QWidget *widget, const QRectF &logical);

    // Turns the painter half a turn about the vertical axis through the box's
    // centre, so that what is drawn into the box next appears mirrored.
    static void mirror(QPainter &painter, const QRectF &box);
};
