/*
 * Supplies the title bar, menu and badge colours; the box and menu backgrounds follow CurrentTheme
 * at the call, while the line, lock and badge colours are the same in both themes.
 */
#include "res/colors/title_bar_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor TitleBarColors::hoverBoxBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF223033, 0xFFC3C3D5);
}

QColor TitleBarColors::hoverBoxLine()
{
    return argbColor(0xFF33B5E6);
}

QColor TitleBarColors::lockedTint()
{
    return argbColor(0xFFFFA500);
}

QColor TitleBarColors::menuBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF000000, 0xFFF7F7F9);
}

QColor TitleBarColors::liveBadge()
{
    return argbColor(0xFF2BB05F);
}

QColor TitleBarColors::demoBadgeBorder()
{
    return argbColor(0xFFD1A515);
}

QColor TitleBarColors::demoBadgeText()
{
    return argbColor(0xFFBF976B);
}
