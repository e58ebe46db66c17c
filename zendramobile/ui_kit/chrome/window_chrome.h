#pragma once

struct HttpHooks;
class AppConfigs;
class LoadingOverlay;
class QWidget;

// What the main window needs from the shared views at start-up: the shared
// dialogs and the loading overlay connected (SharedViews), and the resize
// grips of the borderless window. The captions themselves (drag area, logo,
// window buttons) belong to the page bars that show them.
class WindowChrome
{
public:
    // The overlay covers the window's requests; it outlives the window, as
    // does the HTTP client whose hooks show and dismiss it; the shared views
    // read the language in force in `configs`.
    static void install(QWidget *mainWindow, LoadingOverlay &overlay, HttpHooks &http,
                        const AppConfigs &configs);
};
