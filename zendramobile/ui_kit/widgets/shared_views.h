#pragma once

// Connects the shared views to the layers below them at start-up: the
// movable alert box becomes the program's alert (MovableAlertPresenter), the
// loading overlay covers HTTP requests that ask for it, and the language
// switch installs the overlay's own animation while Arabic is in force.
class SharedViews
{
public:
    static void install();
    // Tests only: takes every hook away again.
    static void uninstall();
};
