/*
 * Supplies the status bar and server-list colours from three sources: fixed values, pairs chosen
 * by CurrentTheme at the call, and colours owned by ZDColor or the theme record. Changing one of
 * the latter at its source changes it here too.
 */
#include "res/colors/status_bar_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"
#include "res/zd_color.h"

QColor StatusBarColors::signalFill()
{
    return ZDColor::primaryGreenColor();
}

QColor StatusBarColors::mapArrowTint()
{
    return argbColor(CurrentTheme::isDark(), 0xFF444444, 0xFF9797A6);
}

QColor StatusBarColors::serverDownDot()
{
    return argbColor(0xFFFF8E0E);
}

QColor StatusBarColors::runningDot()
{
    return argbColor(0xFF008000);
}

QColor StatusBarColors::selectedCityDot()
{
    return argbColor(0xFF2CCF03);
}

QColor StatusBarColors::compactSignalFill()
{
    // Its own green, separate from signalFill(), so the compact and desktop lists can be
    // recoloured apart.
    return argbColor(0xFF2BB05F);
}

QColor StatusBarColors::compactSelectedText()
{
    return argbColor(0xFF196AF1);
}

QColor StatusBarColors::accessListTitleLine()
{
    // The light theme draws the divider colour instead.
    return CurrentTheme::isDark() ? argbColor(0xFF2E2E2E) : CurrentTheme::data().dividerColor;
}
