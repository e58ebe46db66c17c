#pragma once

// Finds the controls assistive tools cannot name: every control under a view
// that is shown and that the keyboard reaches (a Tab stop) or the mouse
// presses (a view with a tap action, a button), whose accessible name, as a
// screen reader asks for it, is empty. A plain scroll area is a container,
// not a control, though Tab may stop on it; a web view's page names its own
// controls.
//
//     const QStringList unnamed = AccessibleWalk::unnamedControls(window);
//     QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));

#include "ui_kit/widgets/hover_widget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

namespace AccessibleWalk {

// "Class#objectName" from the root down to the widget, for the failure text.
inline QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        QString part = QString::fromLatin1(at->metaObject()->className());
        if (!at->objectName().isEmpty()) {
            part += u'#' + at->objectName();
        }
        parts.prepend(part);
        if (at == root) {
            break;
        }
    }
    return parts.join(u'/');
}

inline bool isControl(const QWidget *widget)
{
    // A plain scroll area holds controls; it is not one (item views are).
    if (widget->metaObject() == &QScrollArea::staticMetaObject) {
        return false;
    }
    // A web page tells assistive tools about its own controls.
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up->inherits("QWebEngineView")) {
            return false;
        }
    }
    if (const auto *hover = qobject_cast<const HoverWidget *>(widget)) {
        return hover->hasTapAction();
    }
    if (qobject_cast<const QAbstractButton *>(widget)) {
        return true;
    }
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

inline QString nameOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

inline QStringList unnamedControls(QWidget *root)
{
    QStringList found;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->isVisible() && isControl(widget) && nameOf(widget).isEmpty()) {
            found << pathOf(widget, root);
        }
    }
    return found;
}

} // namespace AccessibleWalk
