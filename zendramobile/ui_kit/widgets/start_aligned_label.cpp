/*
 * Sets the label's alignment again on each change of layout direction.
 */
#include "ui_kit/widgets/start_aligned_label.h"

#include <QEvent>

StartAlignedLabel::StartAlignedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    alignToStart();
}

void StartAlignedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignToStart();
    }
}

void StartAlignedLabel::alignToStart()
{
    const Qt::Alignment side = isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute keeps Qt from mirroring the chosen side a second time; the vertical part stays
    // as it was.
    setAlignment(side | Qt::AlignAbsolute | (alignment() & Qt::AlignVertical_Mask));
}
