#pragma once

#include <QImage>
#include <QPixmap>

// Images whose meaning follows the reading direction (arrows, chevrons) are
// mirrored horizontally while the interface is laid out right to left; the
// caller passes the direction of the view that shows them.
class ImageExtension
{
public:
    static QImage localized(const QImage &image, Qt::LayoutDirection direction);
    static QPixmap localized(const QPixmap &pixmap, Qt::LayoutDirection direction);
};
