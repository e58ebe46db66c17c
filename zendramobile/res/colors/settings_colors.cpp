#include "res/colors/settings_colors.h"

#include "res/argb.h"
#include "res/colors/sign_colors.h"
#include "res/current_theme.h"

QColor SettingsColors::applyActive()
{
    // The same as the sign-in settings' apply button.
    return SignColors::settingsApplyActive();
}

QColor SettingsColors::buttonText()
{
    // On the dark teal of the active APPLY in both themes: white reads there.
    return argbColor(0xFFFFFFFF);
}

QColor SettingsColors::greyText()
{
    return argbColor(CurrentTheme::isDark(), 0xFF8C8C94, 0xFF7A7A86);
}

QColor SettingsColors::menuSelectedBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF2B2B30, 0xFFE4E4EC);
}

QColor SettingsColors::stepperBorder()
{
    return argbColor(CurrentTheme::isDark(), 0xFF4A4A50, 0xFFCDCDD8);
}

QColor SettingsColors::sliderTrack()
{
    return argbColor(CurrentTheme::isDark(), 0xFF5A5A62, 0xFFC4C4D0);
}

QColor SettingsColors::sliderThumb()
{
    return argbColor(0xFF33B5E6);
}
