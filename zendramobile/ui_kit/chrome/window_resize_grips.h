#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// The resize grips of a borderless window: thin strips along its four edges
// and squares at its corners, above the content, with the matching cursors.
// A press on one hands the window to the platform's resize at those edges (a
// manual resize where the platform has none). Hidden while the window is
// maximised or full screen.
class WindowResizeGrips : public QObject
{
    Q_OBJECT
public:
    static constexpr int kEdge = 5;
    static constexpr int kCorner = 10;

    // Puts grips on the window (once; later calls answer the same grips).
    static WindowResizeGrips *install(QWidget *window);

    QList<QWidget *> grips() const;
    // The grip at the given edges (one edge, or two for a corner).
    QWidget *grip(Qt::Edges edges) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowResizeGrips(QWidget *window);

    void place();

    QPointer<QWidget> m_window;
    QList<QWidget *> m_grips;
};
