/*
 * Flips images horizontally under dRTL; the mode is read on each call, so results made before a
 * change must be made again.
 */
#include "common/utils/image_extension.h"

#include "app/global/app_configs.h"

#include <QTransform>

namespace {

bool rightToLeft()
{
    return AppConfigs::instance().directionMode == DirectionMode::dRTL;
}

} // namespace

QImage ImageExtension::localized(const QImage &image)
{
    return rightToLeft() ? image.mirrored(true, false) : image;
}

QPixmap ImageExtension::localized(const QPixmap &pixmap)
{
    return rightToLeft() ? pixmap.transformed(QTransform::fromScale(-1, 1)) : pixmap;
}
