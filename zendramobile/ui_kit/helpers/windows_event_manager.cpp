/*
 * Passes resize, maximise, restore and focus events from the window manager to callbacks stored by
 * key, and ends the application when the window closes. The constructor registers the object and
 * the destructor takes it off again. Loss of focus is not relayed.
 */
#include "ui_kit/helpers/windows_event_manager.h"

#include "core/utils/log_utils.h"

#include <QCoreApplication>

const char *windowsEventName(WindowsEvent event)
{
    // Without a default label the compiler can warn of an enumerator left out; a value outside the
    // enum gives an empty text.
    switch (event) {
    case WindowsEvent::blur:
        return "blur";
    case WindowsEvent::focus:
        return "focus";
    case WindowsEvent::minimize:
        return "minimize";
    case WindowsEvent::maximize:
        return "maximize";
    case WindowsEvent::unmaximize:
        return "unmaximize";
    case WindowsEvent::restore:
        return "restore";
    case WindowsEvent::move:
        return "move";
    case WindowsEvent::resize:
        return "resize";
    case WindowsEvent::close:
        return "close";
    }
    return "";
}

WindowsEventManager::WindowsEventManager(WindowManager &windows)
    : m_windows(&windows)
{
    windows.addListener(this);
}

WindowsEventManager::~WindowsEventManager()
{
    // The window manager may have gone first (released at shut-down).
    if (m_windows) {
        m_windows->removeListener(this);
    }
}

void WindowsEventManager::addListener(std::function<void(WindowsEvent)> listener, const QString &key)
{
    m_listeners.add(key, std::move(listener));
}

void WindowsEventManager::removeListener(const QString &key)
{
    m_listeners.remove(key);
}

void WindowsEventManager::onWindowResize()
{
    m_listeners.notify(WindowsEvent::resize);
}

void WindowsEventManager::onWindowMaximize()
{
    m_listeners.notify(WindowsEvent::maximize);
}

void WindowsEventManager::onWindowUnmaximize()
{
    m_listeners.notify(WindowsEvent::unmaximize);
}

void WindowsEventManager::onWindowFocus()
{
    if (m_windows && m_windows->isFocused()) {
        m_listeners.notify(WindowsEvent::focus);
    }
}

void WindowsEventManager::onWindowClose()
{
    Log::d(QStringLiteral("The main window is closing."));
    // Only tells the event loop to end: the call returns, the close event is handled to its end,
    // and exec() then returns 0.
    QCoreApplication::exit(0);
}
