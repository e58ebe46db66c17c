#pragma once

#include "ui_kit/widgets/loading_animation.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>

#include <functional>

class QVariantAnimation;
class QWidget;

// The modal loading overlay: a clear mask over the window that takes every
// click, with the turning indicator in its middle. The mask paints only the
// indicator, so showing and hiding it around each request repaints that box
// and not the window. The session context holds the one the terminal shows:
// start-up hands it to the shared views, the features to the views that cover
// their requests with it. Each request holds a claim of its own (hold()):
// the mask stays while any claim is held, so the end of one request never
// uncovers the window under another. A claim ends when it is released or
// destroyed, so a request whose owner goes away (a closed popup) still ends
// its claim with the frame or object that holds it. It fades in and out;
// while Arabic is in force the language switch installs the program's own
// entry animation (LoadingAnimation) instead.
//
//     LoadingOverlay::Hold busy = overlay.hold(this);
//     co_await request;            // busy lives in the coroutine frame
//     busy.release();              // or simply goes with the frame
class LoadingOverlay : public QObject
{
    Q_OBJECT
public:
    using Animation = std::function<LoadingIndicatorFrame(
        const QSizeF &indicator, double value, Qt::Alignment alignment, Qt::LayoutDirection direction)>;

    static constexpr int kAnimationMs = 200;
    // The overlay is always centred.
    static constexpr Qt::Alignment kAlignment = Qt::AlignCenter;

    // One claim on the overlay; move-only. Empty when made by default,
    // released, or once the overlay is released or gone.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();

        bool isHeld() const;
        // Ends this claim; the overlay goes when it was the last one.
        void release();

    private:
        friend class LoadingOverlay;
        Hold(LoadingOverlay *overlay, quint64 id);

        QPointer<LoadingOverlay> m_overlay;
        quint64 m_id = 0;
    };

    LoadingOverlay();
    ~LoadingOverlay() override;

    // Closes the mask at once, ends every claim and forgets the custom
    // animation, as an overlay made anew starts. Shut-down calls it while the
    // application object still lives: the mask must not outlive it.
    void release();

    // A new claim: shows the overlay on the host of the context (the
    // application's page navigator when none is given) unless it is up.
    [[nodiscard]] Hold hold(QWidget *context = nullptr);
    // The overlay's one shared claim, for callers that count their own
    // requests (the HTTP client's loading hook) and for tools: show() takes
    // it (again changes nothing), dismiss() ends it and no other claim.
    void show(QWidget *context = nullptr);
    void dismiss();
    bool isShowing() const { return m_showing; }
    // The claims held now, the shared one included.
    int claims() const { return int(m_claims.size()); }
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
    quint64 claim(QWidget *context);
    void endClaim(quint64 id);
    void cover(QWidget *context);
    void uncover();
    void applyValue(double value);
    void placeIndicator();
    // Where the indicator stands in a host of this size.
    QRect indicatorPlace(const QRect &area) const;
    void animateTo(double target);

    bool m_showing = false;
    QSet<quint64> m_claims;
    quint64 m_nextClaim = 1;
    // The claim show() took, 0 when none.
    quint64 m_sharedClaim = 0;
    double m_value = 0;
    Animation m_custom;
    QPointer<OverlayLayer> m_layer;
    QPointer<LoadingIndicator> m_indicator;
    QVariantAnimation *m_animation = nullptr;
};
