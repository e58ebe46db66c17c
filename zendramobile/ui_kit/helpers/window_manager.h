#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class FramelessWindow;

// How the main window is first shown.
struct WindowOptions
{
    QSize size{1280, 800};
    bool center = true;
    bool backgroundTransparent = true;
    bool skipTaskbar = false;
    QString title;
    bool titleBarHidden = true;
};

// Receives the main window's events; every member is optional.
class WindowListener
{
public:
    virtual ~WindowListener() = default;
    virtual void onWindowFocus() {}
    virtual void onWindowBlur() {}
    virtual void onWindowResize() {}
    virtual void onWindowMaximize() {}
    virtual void onWindowUnmaximize() {}
    virtual void onWindowClose() {}
};

// Owns the borderless main window for the whole run and reports its events
// (focus, blur, resize, maximise, restore, close) to the registered listeners.
// Start-up makes the one the terminal uses and hands it to the application
// root, the start-up steps and the pages whose title bars carry the window
// buttons; a test makes its own.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    WindowManager() = default;
    // Deletes the window (see release()).
    ~WindowManager() override;

    // Deletes the window, forgets the listeners and clears the full-screen
    // flag, as a manager made anew starts (shut-down and tests); it must run
    // while the application object still exists.
    void release();

    // Makes the main window (hidden); later calls do nothing.
    void ensureInitialized();
    // The main window; nullptr before ensureInitialized().
    FramelessWindow *window() const;

    // Applies the options, lets the window lay itself out, then calls ready.
    void waitUntilReadyToShow(const WindowOptions &options, const std::function<void()> &ready);
    void show();
    void focus();
    bool isFocused() const;
    bool isMaximized() const;
    bool isVisible() const;
    void close();

    // The title bar's full-screen flag (false at start): the title bar shows
    // its maximise or its restore button by it.
    bool isFullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen);

    void addListener(WindowListener *listener);
    void removeListener(WindowListener *listener);

Q_SIGNALS:
    void fullScreenChanged(bool fullScreen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template<class Member>
    void notify(Member member);

    QPointer<FramelessWindow> m_window;
    QList<WindowListener *> m_listeners;
    bool m_fullScreen = false;
};
