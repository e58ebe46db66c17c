/*
 * Reads a window's focus chain, sorts its Tab stops by owning part, and relinks them in that
 * order.
 */
#include "ui_kit/widgets/focus_order.h"

#include <QWidget>

namespace FocusOrder {

namespace {

bool isStop(const QWidget *widget)
{
    // A widget with a focus proxy hands its focus on, so it is no stop itself.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

} // namespace

QList<QWidget *> stops(const QList<QWidget *> &parts)
{
    QList<QWidget *> present;
    for (QWidget *part : parts) {
        if (part) {
            present << part;
        }
    }
    if (present.isEmpty()) {
        return {};
    }
    // The stops in the focus chain's order, each given to its innermost part.
    QList<QList<QWidget *>> grouped(present.size());
    // Only the first part's window is walked, so parts in another window add no stops.
    QWidget *start = present.first()->window();
    QWidget *widget = start;
    do {
        int owner = -1;
        for (int i = 0; i < present.size(); ++i) {
            QWidget *part = present.at(i);
            const bool holds = part == widget || part->isAncestorOf(widget);
            // Parts holding the same widget are nested, so a later one wins only when it lies
            // inside the current owner.
            if (holds && (owner < 0 || present.at(owner)->isAncestorOf(part))) {
                owner = i;
            }
        }
        if (owner >= 0 && isStop(widget)) {
            grouped[owner] << widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    QList<QWidget *> ordered;
    for (const QList<QWidget *> &group : std::as_const(grouped)) {
        ordered << group;
    }
    return ordered;
}

void chain(const QList<QWidget *> &parts)
{
    // The list is complete before the first setTabOrder, which relinks the chain that stops()
    // walks.
    const QList<QWidget *> ordered = stops(parts);
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        QWidget::setTabOrder(ordered.at(i - 1), ordered.at(i));
    }
}

} // namespace FocusOrder
