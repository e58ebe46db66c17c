/*
 * Computes one frame of the indicator's entry or exit from the progress value alone; no state is
 * kept, so equal inputs give equal frames.
 */
#include "ui_kit/widgets/loading_animation.h"

#include <algorithm>

namespace {

double clamped(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

LoadingIndicatorFrame LoadingAnimation::build(const QSizeF &indicator, double value, Qt::Alignment alignment,
                                              Qt::LayoutDirection direction)
{
    LoadingIndicatorFrame frame;
    frame.opacity = clamped(value);
    // The distance still to go: at value 0.25 a height of 80 gives 60, and at 1 it is 0.
    const double travel = (1 - frame.opacity) * indicator.height();
    const bool centredAcross = (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter;
    // Y grows downwards, so a negative offset starts above the place.
    if (centredAcross && (alignment & Qt::AlignVertical_Mask) == Qt::AlignTop) {
        frame.offset = QPointF(0, -travel);
    } else if (centredAcross && (alignment & Qt::AlignVertical_Mask) == Qt::AlignBottom) {
        frame.offset = QPointF(0, travel);
    }
    frame.mirrored = direction == Qt::RightToLeft;
    return frame;
}

LoadingIndicatorFrame LoadingAnimation::fade(const QSizeF &, double value, Qt::Alignment, Qt::LayoutDirection)
{
    LoadingIndicatorFrame frame;
    frame.opacity = clamped(value);
    return frame;
}
