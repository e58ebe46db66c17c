/*
 * Creates the main window on demand, sizes and places it, and turns its Qt events into listener
 * calls. An event filter on the window feeds eventFilter(), which picks the matching callback and
 * hands it to notify(). Queries and commands on a window that does not exist yet answer false or
 * do nothing, while waitUntilReadyToShow() creates it first.
 */
#include "ui_kit/helpers/window_manager.h"

#include "ui_kit/helpers/frameless_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindowStateChangeEvent>

WindowManager::~WindowManager()
{
    release();
}

// May run twice, as the destructor calls it again after an explicit release: the window pointer
// clears itself on deletion, and a later ensureInitialized() can then make a new window.
void WindowManager::release()
{
    if (m_window) {
        // The window sends events while it is destroyed; the filter would
        // compare them through a pointer to the half-destroyed window.
        m_window->removeEventFilter(this);
        delete m_window;
    }
    m_listeners.clear();
    m_fullScreen = false;
}

void WindowManager::ensureInitialized()
{
    if (m_window) {
        return;
    }
    m_window = new FramelessWindow;
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->installEventFilter(this);
}

FramelessWindow *WindowManager::window() const
{
    return m_window;
}

void WindowManager::waitUntilReadyToShow(const WindowOptions &options, const std::function<void()> &ready)
{
    ensureInitialized();
    // The window is borderless from its creation; a system title bar is never shown.
    m_window->setWindowTitle(options.title);
    // Has to be set before the first show(), since the native window takes its translucency when
    // it is created.
    m_window->setAttribute(Qt::WA_TranslucentBackground, options.backgroundTransparent);
    m_window->setWindowFlag(Qt::Tool, options.skipTaskbar);
    QSize size = options.size;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The default 1280x800 on a screen with 1024x768 available becomes 1024x768.
        size = size.boundedTo(available.size());
        m_window->resize(size);
        if (options.center) {
            // For 1280x800 in an available area of 1920x1040 at the origin, the centre (959, 519)
            // less (640, 400) puts the corner at (319, 119).
            m_window->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    } else {
        m_window->resize(size);
    }
    m_window->ensurePolished();
    if (ready) {
        ready();
    }
}

void WindowManager::show()
{
    if (m_window) {
        m_window->show();
    }
}

void WindowManager::focus()
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
}

bool WindowManager::isFocused() const
{
    return m_window && m_window->isActiveWindow();
}

bool WindowManager::isMaximized() const
{
    return m_window && m_window->isMaximized();
}

bool WindowManager::isVisible() const
{
    return m_window && m_window->isVisible();
}

void WindowManager::close()
{
    if (m_window) {
        m_window->close();
    }
}

// Only records the flag and signals a real change; the window's own state is left alone.
void WindowManager::setFullScreen(bool fullScreen)
{
    if (m_fullScreen == fullScreen) {
        return;
    }
    m_fullScreen = fullScreen;
    Q_EMIT fullScreenChanged(fullScreen);
}

void WindowManager::addListener(WindowListener *listener)
{
    // Listeners are not owned, so each must be removed before it is destroyed.
    if (listener && !m_listeners.contains(listener)) {
        m_listeners.append(listener);
    }
}

void WindowManager::removeListener(WindowListener *listener)
{
    m_listeners.removeAll(listener);
}

// Walks a copy so that a callback may add or remove listeners. One removed during the round is
// skipped by the second check, and one added waits for the next event.
template<class Member>
void WindowManager::notify(Member member)
{
    const QList<WindowListener *> listeners = m_listeners;
    for (WindowListener *listener : listeners) {
        if (m_listeners.contains(listener)) {
            (listener->*member)();
        }
    }
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::WindowActivate:
        notify(&WindowListener::onWindowFocus);
        break;
    case QEvent::WindowDeactivate:
        notify(&WindowListener::onWindowBlur);
        break;
    case QEvent::Resize:
        notify(&WindowListener::onWindowResize);
        break;
    case QEvent::WindowStateChange: {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Both states are compared because other changes arrive here too: minimising a maximised
        // window keeps the maximised flag on both sides, so neither callback runs.
        const bool was = change->oldState().testFlag(Qt::WindowMaximized);
        const bool is = m_window->windowState().testFlag(Qt::WindowMaximized);
        if (is && !was) {
            notify(&WindowListener::onWindowMaximize);
        } else if (was && !is) {
            notify(&WindowListener::onWindowUnmaximize);
        }
        break;
    }
    case QEvent::Close:
        notify(&WindowListener::onWindowClose);
        break;
    default:
        break;
    }
    // The base filter returns false, so the window still handles the event, after the listeners
    // have heard of it.
    return QObject::eventFilter(watched, event);
}
