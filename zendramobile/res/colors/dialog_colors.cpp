/*
 * The box follows the current theme; the veil is the same in both.
 */
#include "res/colors/dialog_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor DialogColors::alertBoxBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF141F25, 0xFFEEEEF3);
}

QColor DialogColors::alertVeil()
{
    // Black at 30 %.
    return argbColor(0x4D000000);
}
