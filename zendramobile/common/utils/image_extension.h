#pragma once

#include <QImage>
#include <QPixmap>

// Images whose meaning follows the reading direction (arrows, chevrons) are
// mirrored horizontally while the interface is laid out right to left.
class ImageExtension
{
public:
    static QImage localized(const QImage &image);
    static QPixmap localized(const QPixmap &pixmap);
};
