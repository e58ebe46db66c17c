#pragma once

class LoadingOverlay;

// Connects the shared views to the layers below them at start-up: the
// movable alert box becomes the program's alert (MovableAlertPresenter), the
// loading overlay covers HTTP requests that ask for it, and the language
// switch installs the overlay's own animation while Arabic is in force.
class SharedViews
{
public:
    // The overlay is the one the terminal shows; it outlives the install.
    static void install(LoadingOverlay &overlay);
    // Tests only: takes every hook away again.
    static void uninstall();
};
