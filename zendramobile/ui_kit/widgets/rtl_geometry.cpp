/*
 * Turns distances from the start edge into physical ones: in right-to-left layout a box 300 wide
 * at start 20 of 800 has its left at 480.
 */
#include "ui_kit/widgets/rtl_geometry.h"

#include <QPainter>
#include <QWidget>

bool RtlGeometry::isRtl(const QWidget *widget)
{
    return widget && widget->layoutDirection() == Qt::RightToLeft;
}

qreal RtlGeometry::left(bool rtl, qreal containerWidth, qreal start, qreal width)
{
    return rtl ? containerWidth - start - width : start;
}

QRectF RtlGeometry::rect(bool rtl, qreal containerWidth, const QRectF &logical)
{
    return QRectF(left(rtl, containerWidth, logical.x(), logical.width()), logical.y(), logical.width(),
                  logical.height());
}

QRectF RtlGeometry::rect(const QWidget *widget, const QRectF &logical)
{
    // Without a widget the direction counts as left-to-right, so the width of 0 is not used.
    return rect(isRtl(widget), widget ? widget->width() : 0, logical);
}

void RtlGeometry::mirror(QPainter &painter, const QRectF &box)
{
    const qreal axis = box.center().x();
    painter.translate(axis, 0);
    painter.scale(-1, 1);
    painter.translate(-axis, 0);
}
