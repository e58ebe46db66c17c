#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

// The area of a caption that moves the window: pressing on it (where no
// control of the child takes the press) and moving hands the window to the
// platform's move (a manual move where the platform has none); a double
// click maximises the window or restores a maximised one. The controls of
// the child keep their own clicks.
class DragToMoveArea : public QWidget
{
    Q_OBJECT
public:
    explicit DragToMoveArea(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> m_child;
    std::optional<QPoint> m_pressGlobal;
    std::optional<QPoint> m_manualMoveFrom;
};
