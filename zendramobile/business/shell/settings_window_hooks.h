#pragma once

#include <functional>

class QWidget;

// What the features beside the settings open of the settings window, held by
// the session context (SessionContext::settingsWindow). The settings'
// registration fills in the members; a member left empty makes its
// control open nothing.
struct SettingsWindowHooks
{
    // Order entry: the settings window at its order page, as a dialog over
    // the window that holds the context.
    std::function<void(QWidget *context)> showOrderSettings;
};
