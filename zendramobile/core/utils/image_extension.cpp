/*
 * Flips images left to right for right-to-left layouts and returns them unchanged otherwise.
 */
#include "core/utils/image_extension.h"

#include <QTransform>

QImage ImageExtension::localized(const QImage &image, Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? image.mirrored(true, false) : image;
}

QPixmap ImageExtension::localized(const QPixmap &pixmap, Qt::LayoutDirection direction)
{
    // QPixmap has no mirrored(), so a horizontal scale of -1 does the flip.
    return direction == Qt::RightToLeft ? pixmap.transformed(QTransform::fromScale(-1, 1)) : pixmap;
}
