#pragma once

#include <QWidget>

class WindowManager;
class WindowToolbar;

// The window bar of the sign-in page: 40 high across the window, it moves
// the window when dragged; at its end a box 150 wide in the scaffold colour
// holds the window buttons (minimise, maximise or restore, close).
class SignTopBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kButtonsBoxWidth = 150;

    // The buttons act on the main window of `windows` (see WindowToolbar).
    explicit SignTopBar(WindowManager &windows, QWidget *parent = nullptr);

    WindowToolbar *windowToolbar() const { return m_toolbar; }
    QWidget *buttonsBox() const { return m_buttonsBox; }

private:
    void restyle();

    QWidget *m_buttonsBox = nullptr;
    WindowToolbar *m_toolbar = nullptr;
};
