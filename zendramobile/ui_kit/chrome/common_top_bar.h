#pragma once

#include <QWidget>

#include <functional>

class AppConfigs;
class QUrl;
class WindowManager;
class WindowToolbar;

// The caption pieces shared by the title bar of the main window and the bar
// of the sign-in page: the window buttons, the white-label logo, and the
// maximise and full-screen switching. All window operations act on the
// top-level window of the view that asks (the main window of the given
// manager when none is given).
class CommonTopBar
{
public:
    static constexpr int kLogoBase = 39;

    // The manager's flag that the window is maximised (false at start): the
    // middle window button shows the restore icon while it is true. The
    // application's window-event listener keeps it in step with the window.
    static bool isFullScreen(const WindowManager &windows);
    static void setIsFullScreen(WindowManager &windows, bool value);

    // The row of the three window buttons, packed towards the end; they act
    // on the main window of `windows` when they stand in no window of their own.
    static WindowToolbar *windowToolbar(WindowManager &windows, QWidget *parent = nullptr);
    // The edition's logo, 39 x the index-logo ratios; a click opens the
    // white-label site ("wl_site" of `configs`, which outlives the logo) when
    // it is a web address, through `openUrl` when one is given (tests), else
    // in the system's browser.
    static QWidget *wlIconWidget(const AppConfigs &configs, QWidget *parent = nullptr,
                                 std::function<bool(const QUrl &)> openUrl = {});

    // Sets the flag to the opposite of `isMaximized`, then restores a
    // maximised window or maximises another; answers the new flag.
    static bool toggleMaximize(WindowManager &windows, bool isMaximized, QWidget *window = nullptr);
    // Enters or leaves full screen (the chart's full-screen mode) for the
    // top-level window of `window`; answers the value.
    static bool toggleFullScreen(bool fullScreen, QWidget &window);
    static void minimize(WindowManager &windows, QWidget *window = nullptr);
    // Closing the main window ends the program (its window-close event).
    static void close(WindowManager &windows, QWidget *window = nullptr);

    // The window to act on: the given view's top-level window, else the main window.
    static QWidget *targetWindow(WindowManager &windows, QWidget *window);
};
