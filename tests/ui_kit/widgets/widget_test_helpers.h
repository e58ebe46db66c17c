#pragma once

#include "res/current_theme.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

// Pointer events sent straight to a view, with the buttons held stated, so
// that hover and drag code sees exactly what a real pointer gives it.
namespace WidgetTest {

inline void enter(QWidget *widget, QPointF at = {1, 1})
{
    QEnterEvent event(at, widget->mapTo(widget->window(), at.toPoint()), widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

inline void mouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
                  Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, at, widget->mapTo(widget->window(), at.toPoint()), widget->mapToGlobal(at),
                      button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget *widget, QPointF at)
{
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
}

inline void moveHeld(QWidget *widget, QPointF at)
{
    mouse(widget, QEvent::MouseMove, at, Qt::LeftButton, Qt::NoButton);
}

inline void release(QWidget *widget, QPointF at)
{
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

inline void click(QWidget *widget, QPointF at)
{
    press(widget, at);
    release(widget, at);
}

inline void doubleClick(QWidget *widget, QPointF at)
{
    press(widget, at);
    release(widget, at);
    mouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    release(widget, at);
}

// A press at `from` on the view, a move to `to` (in the view's coordinates
// at the time of the press) and the release there.
inline void drag(QWidget *widget, QPointF from, QPointF to)
{
    const QPointF globalFrom = widget->mapToGlobal(from);
    const QPointF globalTo = globalFrom + (to - from);
    QMouseEvent down(QEvent::MouseButtonPress, from, from, globalFrom, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent move(QEvent::MouseMove, to, to, globalTo, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, to, to, globalTo, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// What the view paints, on a transparent ground (no window background).
inline QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor pixel(QWidget *widget, QPoint at)
{
    return render(widget).pixelColor(at);
}

// How many fully opaque pixels the image has, or -1 when one of them is not
// of the colour (a drawing painted in one colour).
inline int opaquePixelsAllOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() != 255) {
                continue;
            }
            if (c.rgb() != color.rgb()) {
                return -1;
            }
            ++count;
        }
    }
    return count;
}

// Colours equal but for rounding of a translucent pixel.
inline bool nearlyEqual(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

inline void showTheme(bool dark)
{
    CurrentTheme::instance().show(dark);
}

} // namespace WidgetTest
