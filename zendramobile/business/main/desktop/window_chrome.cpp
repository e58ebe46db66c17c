/*
 * Sets up the shared views, then the resize grips of the main window.
 */
#include "business/main/desktop/window_chrome.h"

#include "business/main/desktop/window_resize_grips.h"
#include "common/widgets/shared_views.h"

void WindowChrome::install(QWidget *mainWindow)
{
    SharedViews::install();
    WindowResizeGrips::install(mainWindow);
}
