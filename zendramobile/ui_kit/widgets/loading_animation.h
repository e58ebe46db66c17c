#pragma once

#include <QPointF>
#include <QSizeF>
#include <Qt>

// How the loading indicator is drawn at one moment of the overlay's entry or
// exit: its opacity, its offset from its place, and whether it is mirrored.
struct LoadingIndicatorFrame
{
    double opacity = 1;
    QPointF offset;
    bool mirrored = false;

    bool operator==(const LoadingIndicatorFrame &other) const = default;
};

// The loading overlay's own entry and exit animation, used while the
// interface is Arabic: the indicator fades with the overlay, slides in from
// one indicator height above (overlay aligned top centre) or below (bottom
// centre) and not at all otherwise, and is mirrored when the text direction
// around it is right to left.
class LoadingAnimation
{
public:
    // value: the overlay's animation, 0 hidden .. 1 fully shown.
    static LoadingIndicatorFrame build(const QSizeF &indicator, double value, Qt::Alignment alignment,
                                       Qt::LayoutDirection direction);
    // The overlay's built-in animation: a plain fade.
    static LoadingIndicatorFrame fade(const QSizeF &indicator, double value, Qt::Alignment alignment,
                                      Qt::LayoutDirection direction);
};
