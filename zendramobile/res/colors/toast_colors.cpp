#include "res/colors/toast_colors.h"

#include "res/argb.h"
#include "res/zd_color.h"

QColor ToastColors::toastBackground()
{
    return argbColor(0xC82A2C35);
}

QColor ToastColors::toastItemBackground()
{
    // The line colour of the desktop tables: a box that stands out from both themes' pages.
    return ZDColor::otherLineColor();
}
