/*
 * Gives the same dark and light pairs as ZDColor under a second class name, chosen for the current
 * theme on each call; the two classes share no code, so a colour changed in one has to be changed
 * in the other to keep them equal.
 */
#include "res/zd_color_desktop.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor ZDColorDesktop::thumbColor()
{
    // Translucent in both themes, so the thumb's final shade depends on what is painted beneath
    // it.
    return argbColor(CurrentTheme::isDark(), 0x99777777, 0x4D777777);
}

QColor ZDColorDesktop::primaryButtonTextColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFFFFFFFF, 0xFFF7F7F9);
}

QColor ZDColorDesktop::expandListHoverColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF223033, 0xFFE4E4EB);
}

QColor ZDColorDesktop::primaryGreenColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF33FF00, 0xFF18B004);
}

QColor ZDColorDesktop::orderButtonHoverColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF215870, 0xFF1DA2BB);
}

QColor ZDColorDesktop::otherSecondTextColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF666666, 0xFF79798E);
}

QColor ZDColorDesktop::otherLineColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF222222, 0xFFE7E7EE);
}

QColor ZDColorDesktop::otherThirdTextColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFFB9B9B9, 0xFF505059);
}

QColor ZDColorDesktop::loadingBackgroundColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF111111, 0xFFDEDEE6);
}

QColor ZDColorDesktop::copyrightColor()
{
    return argbColor(CurrentTheme::isDark(), 0xFF313332, 0xFF6A6A7A);
}

QColor ZDColorDesktop::loadingProgressColor()
{
    // Translucent in the dark theme, opaque in the light one.
    return argbColor(CurrentTheme::isDark(), 0x40295D71, 0xFFE7E7EE);
}
