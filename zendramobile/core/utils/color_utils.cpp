/*
 * Inverts a colour channel by channel in 8-bit values: (255, 100, 0) becomes (0, 155, 255).
 */
#include "core/utils/color_utils.h"

QColor ColorUtils::getColorInverse(const QColor &color)
{
    const QRgb argb = color.rgba();
    return QColor::fromRgba(qRgba(255 - qRed(argb), 255 - qGreen(argb), 255 - qBlue(argb), qAlpha(argb)));
}
