#include "res/colors/about_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor AboutColors::bottomBar()
{
    return argbColor(CurrentTheme::isDark(), 0xFF040404, 0xFFF7F7F9);
}

QColor AboutColors::buttonText()
{
    return argbColor(CurrentTheme::isDark(), 0xFFFFFFFF, 0xFFF7F7F9);
}

QColor AboutColors::buttonBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF183F50, 0xFFC0C0D4);
}
