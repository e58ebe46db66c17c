/*
 * Colours that differ by theme ask CurrentTheme on each call, so callers should not keep them
 * across a switch.
 */
#include "res/colors/common_widgets_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"
#include "res/zd_color.h"

QColor CommonWidgetsColors::hoverButtonNormal()
{
    return argbColor(CurrentTheme::isDark(), 0xFF183F50, 0xFFB6B6D0);
}

QColor CommonWidgetsColors::hoverButtonTitle()
{
    return argbColor(0xFFFFFFFF);
}

QColor CommonWidgetsColors::listSearchSelected()
{
    return argbColor(0xFF071B22);
}

QColor CommonWidgetsColors::listSearchRowHover()
{
    return ZDColor::expandListHoverColor();
}

QColor CommonWidgetsColors::bottomSheetBarrier()
{
    // Alpha 0x8A is 138 of 255, about 54 % black.
    return argbColor(0x8A000000);
}

QColor CommonWidgetsColors::scrollBarTrack()
{
    // 0x0D is about 5 %: white on dark, black on light.
    return argbColor(CurrentTheme::isDark(), 0x0DFFFFFF, 0x0D000000);
}

QColor CommonWidgetsColors::focusRing()
{
    return argbColor(CurrentTheme::isDark(), 0xFF4FC3F7, 0xFF1565C0);
}
