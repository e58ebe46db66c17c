/*
 * Connects the shared views first, then puts the grips on the window; a null window gets no grips.
 */
#include "ui_kit/chrome/window_chrome.h"

#include "ui_kit/chrome/window_resize_grips.h"
#include "ui_kit/widgets/shared_views.h"

void WindowChrome::install(QWidget *mainWindow, LoadingOverlay &overlay, HttpHooks &http,
                           const AppConfigs &configs)
{
    SharedViews::install(overlay, http, configs);
    WindowResizeGrips::install(mainWindow);
}
