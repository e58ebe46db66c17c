#pragma once

#include <functional>

class QWidget;

// What the features beside the settings open of the settings window. The
// settings fill in the members at start-up; a member left empty makes its
// control open nothing.
struct SettingsWindowHooks
{
    // Order entry: the settings window at its order page, as a dialog over
    // the window that holds the context.
    std::function<void(QWidget *context)> showOrderSettings;

    static SettingsWindowHooks &instance();
    static void resetForTest();
};
