#pragma once

#include "ui_kit/widgets/loading_animation.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>

class QVariantAnimation;
class QWidget;

// The modal loading overlay: a clear mask over the window that takes every
// click, with the turning indicator in its middle. The mask paints only the
// indicator, so showing and hiding it around each request repaints that box
// and not the window. The session context holds the one the terminal shows:
// start-up hands it to the shared views, the features to the views that cover
// their requests with it. It is not counted, so the first dismiss hides it
// whoever showed it. It fades in and out; while Arabic is in force the
// language switch installs the program's own entry animation
// (LoadingAnimation) instead.
class LoadingOverlay : public QObject
{
    Q_OBJECT
public:
    using Animation = std::function<LoadingIndicatorFrame(
        const QSizeF &indicator, double value, Qt::Alignment alignment, Qt::LayoutDirection direction)>;

    static constexpr int kAnimationMs = 200;
    // The overlay is always centred.
    static constexpr Qt::Alignment kAlignment = Qt::AlignCenter;

    LoadingOverlay();
    ~LoadingOverlay() override;

    // Closes the mask at once and forgets the custom animation, as an overlay
    // made anew starts. Shut-down calls it while the application object still
    // lives: the mask must not outlive it.
    void release();

    // Shows the overlay on the host of the context (the application's page
    // navigator when none is given); showing it again changes nothing.
    void show(QWidget *context = nullptr);
    void dismiss();
    bool isShowing() const { return m_showing; }
    // Jumps to the end of a running fade (tests and tools).
    void finishAnimation();

    // nullptr restores the built-in fade.
    void setCustomAnimation(Animation animation);
    bool hasCustomAnimation() const { return bool(m_custom); }

    // The mask while it is on screen (also while it fades out), else nullptr.
    OverlayLayer *layer() const { return m_layer; }
    LoadingIndicator *indicator() const { return m_indicator; }
    // The indicator's frame at an animation value, by the animation in force.
    LoadingIndicatorFrame frameAt(double value) const;
    double animationValue() const { return m_value; }

private:
    void applyValue(double value);
    void placeIndicator();
    // Where the indicator stands in a host of this size.
    QRect indicatorPlace(const QRect &area) const;
    void animateTo(double target);

    bool m_showing = false;
    double m_value = 0;
    Animation m_custom;
    QPointer<OverlayLayer> m_layer;
    QPointer<LoadingIndicator> m_indicator;
    QVariantAnimation *m_animation = nullptr;
};
