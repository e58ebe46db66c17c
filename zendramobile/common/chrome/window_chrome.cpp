/*
 * Sets up the shared views, then the main window's resize grips.
 */
#include "common/chrome/window_chrome.h"

#include "common/chrome/window_resize_grips.h"
#include "common/widgets/shared_views.h"

void WindowChrome::install(QWidget *mainWindow)
{
    SharedViews::install();
    WindowResizeGrips::install(mainWindow);
}
