#include "res/colors/about_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor AboutColors::bottomBar()
{
    return argbColor(CurrentTheme::isDark(), 0xFF040404, 0xFFF7F7F9);
}

QColor AboutColors::buttonText()
{
    // The light theme's caption is dark: a near-white one on the grey button
    // could hardly be read (1.6:1; this one is 6:1).
    return argbColor(CurrentTheme::isDark(), 0xFFFFFFFF, 0xFF3C3C42);
}

QColor AboutColors::buttonBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF183F50, 0xFFC0C0D4);
}
