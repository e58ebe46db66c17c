#pragma once

#include <QWidget>

class WindowToolbar;

// The caption pieces shared by the title bar of the main window and the bar
// of the sign-in page: the window buttons, the white-label logo, and the
// maximise and full-screen switching. All window operations act on the
// top-level window of the view that asks (the main window when none is given).
class CommonTopBar
{
public:
    static constexpr int kLogoBase = 39;

    // The application-wide flag that the window is maximised (false at start):
    // the middle window button shows the restore icon while it is true. The
    // application's window-event listener keeps it in step with the window.
    static bool isFullScreen();
    static void setIsFullScreen(bool value);
    // Emits fullScreenChanged(bool) whenever the flag changes.
    static QObject *isFullScreenNotifier();

    // The row of the three window buttons, packed towards the end.
    static WindowToolbar *windowToolbar(QWidget *parent = nullptr);
    // The edition's logo, 39 x the index-logo ratios; a click opens the
    // white-label site ("wl_site") when it is a web address.
    static QWidget *wlIconWidget(QWidget *parent = nullptr);

    // Sets the flag to the opposite of `isMaximized`, then restores a
    // maximised window or maximises another; answers the new flag.
    static bool toggleMaximize(bool isMaximized, QWidget *window = nullptr);
    // Enters or leaves full screen (the chart's full-screen mode); answers the value.
    static bool toggleFullScreen(bool fullScreen, QWidget *window = nullptr);
    static void minimize(QWidget *window = nullptr);
    // Closing the main window ends the program (its window-close event).
    static void close(QWidget *window = nullptr);

    // The window to act on: the given view's top-level window, else the main window.
    static QWidget *targetWindow(QWidget *window);
};
