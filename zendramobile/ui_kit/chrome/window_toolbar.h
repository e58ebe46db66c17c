#pragma once

#include <QWidget>

class CustomWlImage;
class HoverColorWidget;
class WindowManager;

// The three window buttons of a caption, from start to end: minimise,
// maximise or restore, close. Each is 48 wide and as high as the bar, with
// its 14 x 14 icon centred; the pointer over it fills it with its hover
// colour (red behind a white cross for close). Each has an accessible name in
// the language on show; the middle one says maximise or restore as its icon does.
class WindowToolbar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 48;
    static constexpr int kIconSize = 14;
    static constexpr int kDefaultHeight = 40;

    // The buttons act on the toolbar's own window, else on the main window of
    // `windows`, whose full-screen flag the middle one shows; it outlives the toolbar.
    explicit WindowToolbar(WindowManager &windows, QWidget *parent = nullptr);

    HoverColorWidget *minimizeButton() const { return m_minimize; }
    HoverColorWidget *maximizeButton() const { return m_maximize; }
    HoverColorWidget *closeButton() const { return m_close; }
    // The icon the middle button shows now.
    QString maximizeIconPath() const;

    QSize sizeHint() const override;

private:
    void restyle();
    // What assistive tools call the buttons, in the language on show.
    void rename();

    WindowManager &m_windows;
    HoverColorWidget *m_minimize = nullptr;
    HoverColorWidget *m_maximize = nullptr;
    HoverColorWidget *m_close = nullptr;
    CustomWlImage *m_minimizeIcon = nullptr;
    CustomWlImage *m_maximizeIcon = nullptr;
    CustomWlImage *m_closeIcon = nullptr;
    CustomWlImage *m_closeHoverIcon = nullptr;
};
