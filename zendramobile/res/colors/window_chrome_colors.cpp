/*
 * Supplies the colours of window buttons and floating-panel frames, with the theme read at the
 * call where it matters.
 */
#include "res/colors/window_chrome_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

namespace {

constexpr double kFrameBorderOpacity = 0.6;

} // namespace

QColor WindowChromeColors::windowButtonHover()
{
    return argbColor(CurrentTheme::isDark(), 0xFF223033, 0xFFC3C3D5);
}

QColor WindowChromeColors::closeButtonHover()
{
    return argbColor(0xFFFE0000);
}

QColor WindowChromeColors::closeIconHover()
{
    return argbColor(0xFFFFFFFF);
}

QColor WindowChromeColors::frameBorder()
{
    QColor color = argbColor(CurrentTheme::isDark(), 0xFF575757, 0xFFE7E7EE);
    // Replaces the full alpha of the 0xFF prefix by 0.6, so a painter must not apply the opacity
    // again.
    color.setAlphaF(float(kFrameBorderOpacity));
    return color;
}
