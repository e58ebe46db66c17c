/*
 * Holds child views with their anchors and turns each anchor into a rectangle again when a view is
 * added, the field is resized, the layout direction flips or a view gets a layout request. Outside
 * clicks take two steps: the press notes whether it missed the views, and the release runs the
 * action.
 */
#include "business/common/connection/anchored_overlay_field.h"

#include "ui_kit/widgets/rtl_geometry.h"

#include <QEvent>
#include <QMouseEvent>

AnchoredOverlayField::AnchoredOverlayField(std::function<void()> onOutside, QWidget *parent)
    : QWidget(parent)
    , m_onOutside(std::move(onOutside))
{}

void AnchoredOverlayField::addAnchored(QWidget *view, Anchor anchor)
{
    if (!view) {
        return;
    }
    view->setParent(this);
    view->installEventFilter(this);
    m_entries.append({view, anchor});
    // Reparenting hides a widget, so it has to be shown again.
    view->show();
    relayout();
}

void AnchoredOverlayField::removeAnchored(QWidget *view)
{
    // Entries whose view was destroyed elsewhere have a null QPointer and are dropped here too.
    m_entries.removeIf([view](const Entry &entry) { return entry.view == view || !entry.view; });
    if (view) {
        view->removeEventFilter(this);
        view->hide();
        view->deleteLater();
    }
}

bool AnchoredOverlayField::holds(const QWidget *view) const
{
    for (const Entry &entry : m_entries) {
        if (entry.view == view) {
            return true;
        }
    }
    return false;
}

QRect AnchoredOverlayField::placement(const QSize &fieldSize, bool rtl, const QSize &viewSize,
                                      const Anchor &anchor)
{
    double width = viewSize.width();
    double left = 0;
    // In a field 400 wide, a fillWidth view with maxWidth 300 gets width 300 and left 50.
    if (anchor.horizontal == Horizontal::centre) {
        width = anchor.fillWidth ? fieldSize.width() : width;
        if (anchor.maxWidth) {
            width = std::min(width, *anchor.maxWidth);
        }
        left = (fieldSize.width() - width) / 2;
    } else {
        // This is the distance from the start edge, before mirroring: an end offset of 10 with
        // width 100 in a field 400 wide gives 290.
        const double start = anchor.horizontal == Horizontal::start
                                 ? anchor.horizontalOffset
                                 : fieldSize.width() - anchor.horizontalOffset - width;
        left = RtlGeometry::left(rtl, fieldSize.width(), start, width);
    }
    const double height = viewSize.height();
    const double top = anchor.vertical == Vertical::top ? anchor.verticalOffset
                                                        : fieldSize.height() - anchor.verticalOffset - height;
    return QRectF(left, top, width, height).toRect();
}

void AnchoredOverlayField::relayout()
{
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.view) {
            // A widget without a size hint reports -1 by -1, which the minimum size raises to a
            // usable value.
            const QSize wanted = entry.view->sizeHint()
                                     .expandedTo(entry.view->minimumSize())
                                     .boundedTo(entry.view->maximumSize());
            entry.view->setGeometry(placement(size(), isRightToLeft(), wanted, entry.anchor));
        }
    }
}

void AnchoredOverlayField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AnchoredOverlayField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A flip swaps the start and end sides without a resize, so resizeEvent would not catch it.
    if (event->type() == QEvent::LayoutDirectionChange) {
        relayout();
    }
}

bool AnchoredOverlayField::eventFilter(QObject *watched, QEvent *event)
{
    // A view whose own layout was invalidated receives this event; it is only observed here and
    // still reaches the view.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void AnchoredOverlayField::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A press the floating view left unhandled reaches the field too; it is
    // still the view's.
    bool onView = false;
    for (const Entry &entry : std::as_const(m_entries)) {
        onView = onView || (entry.view && entry.view->isVisible() &&
                            entry.view->geometry().contains(event->position().toPoint()));
    }
    m_pressed = event->button() == Qt::LeftButton && !onView;
}

void AnchoredOverlayField::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The release position is not checked: a press on the field counts even if the button comes up
    // over a view.
    if (!m_pressed) {
        return;
    }
    m_pressed = false;
    if (m_onOutside) {
        // The action usually closes the overlay that holds this field.
        const std::function<void()> onOutside = m_onOutside;
        // The local copy keeps the callable alive if the action destroys the field, so no member
        // may be used after this call.
        onOutside();
    }
}
