#include "res/colors/toast_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor ToastColors::toastBackground()
{
    return argbColor(0xC82A2C35);
}

QColor ToastColors::toastItemBackground()
{
    return argbColor(CurrentTheme::isDark(), 0xFF222222, 0xFFE7E7EE);
}
