/*
 * Turns a left press and release on one view into a call, using an event filter on that view. The
 * press arms m_pressed; the release disarms it and runs the action if the pointer is still inside.
 */
#include "ui_kit/helpers/tap_detector.h"

#include <QMouseEvent>
#include <QWidget>

TapDetector *TapDetector::attach(QWidget *view, std::function<void()> onTap)
{
    return view ? new TapDetector(view, std::move(onTap)) : nullptr;
}

TapDetector::TapDetector(QWidget *view, std::function<void()> onTap)
    : QObject(view)
    , m_view(view)
    , m_onTap(std::move(onTap))
{
    view->installEventFilter(this);
}

bool TapDetector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        // A left press is consumed here; another button disarms the detector and passes through.
        return m_pressed;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
        m_pressed = false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the pressed view even after the pointer has left it, so dragging
        // out cancels the tap.
        if (mouse->button() == Qt::LeftButton && m_view->rect().contains(mouse->position().toPoint()) &&
            m_onTap) {
            // The action may delete the view and this detector with it.
            const std::function<void()> onTap = m_onTap;
            onTap();
        }
        // No member may be touched after the action has run.
        return true;
    }
    return false;
}
