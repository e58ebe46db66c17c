/*
 * Turns a drag on the wrapped child's free area into a move of the top-level window. A left press
 * records where it began, and moves stay without effect until the pointer has gone the platform's
 * drag distance. Then the platform is asked to take over, and when it refuses the window follows
 * the pointer step by step from m_manualMoveFrom. A release clears both points.
 */
#include "ui_kit/chrome/drag_to_move_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

DragToMoveArea::DragToMoveArea(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("dragToMoveArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
    }
}

QSize DragToMoveArea::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QWidget::sizeHint();
}

QSize DragToMoveArea::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QWidget::minimumSizeHint();
}

void DragToMoveArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_pressGlobal = event->globalPosition().toPoint();
    m_manualMoveFrom.reset();
}

void DragToMoveArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressGlobal || !event->buttons().testFlag(Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint global = event->globalPosition().toPoint();
    QWidget *target = window();
    if (m_manualMoveFrom) {
        // Moves by the step since the last event: a window at x 100 with the pointer going from 50
        // to 57 lands at 107, and 57 becomes the next base.
        target->move(target->pos() + global - *m_manualMoveFrom);
        m_manualMoveFrom = global;
        return;
    }
    if ((global - *m_pressGlobal).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    QWindow *handle = target->windowHandle();
    if (handle && handle->startSystemMove()) {
        // The platform moves the window from here on and takes the pointer.
        m_pressGlobal.reset();
        return;
    }
    // The press is kept, so a later move of the same drag tries the platform again.
    if (target->isMaximized() || target->isFullScreen()) {
        return;
    }
    // The first step covers the whole way since the press, so the window catches up with the
    // distance spent on the threshold.
    target->move(target->pos() + global - *m_pressGlobal);
    m_manualMoveFrom = global;
}

void DragToMoveArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressGlobal.reset();
    m_manualMoveFrom.reset();
    QWidget::mouseReleaseEvent(event);
}

void DragToMoveArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // With no press on record, moving while the button is still down does not drag the window.
    m_pressGlobal.reset();
    // The title bar's flag follows through the window's maximise events.
    QWidget *target = window();
    if (target->isMaximized()) {
        target->showNormal();
    } else {
        target->showMaximized();
    }
}
