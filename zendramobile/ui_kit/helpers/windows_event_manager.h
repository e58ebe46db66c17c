#pragma once

#include "core/utils/keyed_listeners.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/helpers/windows_event.h"

#include <QPointer>

#include <functional>

// Relays the main window's events to listeners kept under the registering
// object's identity text. It listens to the window manager it is made with
// for as long as it lives; start-up makes it with the application root and
// hands it in.
class WindowsEventManager : public WindowListener
{
public:
    explicit WindowsEventManager(WindowManager &windows);
    WindowsEventManager(const WindowsEventManager &) = delete;
    WindowsEventManager &operator=(const WindowsEventManager &) = delete;

    void addListener(std::function<void(WindowsEvent)> listener, const QString &key);
    void removeListener(const QString &key);

    void onWindowResize() override;
    void onWindowMaximize() override;
    void onWindowUnmaximize() override;
    // Relays focus only while the window really has it (a late activation
    // event after the focus moved on is dropped).
    void onWindowFocus() override;
    // Quits through the event loop; the entry's shut-down then saves what is
    // pending (preferences, record store, log) before the process ends.
    void onWindowClose() override;

    ~WindowsEventManager() override;

private:
    QPointer<WindowManager> m_windows;
    KeyedListeners<std::function<void(WindowsEvent)>> m_listeners;
};
