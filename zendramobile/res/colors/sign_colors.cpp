/*
 * Supplies the sign-in colours and asks CurrentTheme at the call where a colour depends on the
 * theme, so a stored result goes stale after a switch.
 */
#include "res/colors/sign_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor SignColors::loadingPanelBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF080808, 0xFFF6F6FB);
}

QColor SignColors::loadingPanelBorder()
{
    return CurrentTheme::data().dividerColor;
}

QColor SignColors::loadingPanelText()
{
    return argbColor(CurrentTheme::isDark(), 0xFFFFFFFF, 0xFF3C3C42);
}

QColor SignColors::loadingBarBorder()
{
    return argbColor(CurrentTheme::isDark(), 0xFF295D71, 0xFFC9C9D6);
}

QColor SignColors::inputOutline()
{
    return argbColor(CurrentTheme::isDark(), 0xFF444444, 0xFFC9C9D6);
}

QColor SignColors::errorRed()
{
    return argbColor(0xFFFF0000);
}

QColor SignColors::settingsApplyActive()
{
    // SettingsColors::applyActive() returns this value too, so a change here also recolours the
    // settings window's button.
    return argbColor(0xFF215870);
}
