#pragma once

// The main window's events by position; only focus, maximize, unmaximize and
// resize are relayed to listeners.
enum class WindowsEvent {
    blur = 0,
    focus = 1,
    minimize = 2,
    maximize = 3,
    unmaximize = 4,
    restore = 5,
    move = 6,
    resize = 7,
    close = 8,
};

const char *windowsEventName(WindowsEvent event);
