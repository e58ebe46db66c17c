#pragma once

#include <QColor>

// Colours of the toasts.
class ToastColors
{
public:
    // The box of a plain toast (UIUtils::showToast): the same dark box in both
    // themes, 0xFF2A2C35 at alpha 200 of 255.
    static QColor toastBackground();
    // One message box of the order-entry message stack (ToastDesktopWidget).
    static QColor toastItemBackground();
};
