#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The borderless main window: no system title bar or frame, a transparent
// background that the content paints, and the native move, resize, maximise
// and minimise behaviour reached through the seams below. The title bar (drag
// area and window buttons) and the resize grips are views of their own that
// the main window's chrome installs with setTitleBar() and calls back into.
class FramelessWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FramelessWindow(QWidget *parent = nullptr);

    // The view above the content (drag area and window buttons); replaces and
    // deletes the previous one. nullptr removes it.
    void setTitleBar(QWidget *titleBar);
    QWidget *titleBar() const { return m_titleBar; }
    // The page area; replaces and deletes the previous one.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Hands a press on the drag area to the platform, which moves the window
    // with the pointer. Answers false when the platform cannot.
    bool startSystemMove();
    // The same for a press on a resize grip at the given edges.
    bool startSystemResize(Qt::Edges edges);
    // Double-click on the drag area: maximise, or restore a maximised window.
    void toggleMaximized();

private:
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_titleBar;
    QPointer<QWidget> m_content;
};
