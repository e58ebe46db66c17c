/*
 * Picks each colour from a dark and light pair by asking CurrentTheme anew on each call, so a
 * colour kept by a caller does not follow a later theme switch.
 */
#include "res/zd_color.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor ZDColor::thumbColor()
{
    // The first byte is the opacity: 0x99 is 60 % in the dark theme and 0x4D about 30 % in the
    // light one, over the same grey.
    return argbColor(CurrentTheme::isDark(), 0x99777777, 0x4D777777);
}

QColor ZDColor::primaryButtonTextColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFFFFFFFF, 0xFFF7F7F9);
}

QColor ZDColor::expandListHoverColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF223033, 0xFFE4E4EB);
}

QColor ZDColor::primaryGreenColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF33FF00, 0xFF18B004);
}

QColor ZDColor::orderButtonHoverColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF215870, 0xFF1DA2BB);
}

QColor ZDColor::otherSecondTextColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF666666, 0xFF79798E);
}

QColor ZDColor::otherLineColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF222222, 0xFFE7E7EE);
}

QColor ZDColor::otherThirdTextColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFFB9B9B9, 0xFF505059);
}

QColor ZDColor::loadingBackgroundColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF111111, 0xFFDEDEE6);
}

QColor ZDColor::copyrightColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF313332, 0xFF6A6A7A);
}

QColor ZDColor::loadingProgressColor()
{
    // Only the dark value is translucent, at 0x40 or about 25 %.
    return argbColor(CurrentTheme::isDark(), 0x40295D71, 0xFFE7E7EE);
}
