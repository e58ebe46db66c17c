/*
 * Shows a mask with an indicator for as long as a set of claims is not empty. claim() adds an id
 * and calls cover(), which opens a layer or takes back one that is fading out; endClaim() removes
 * the id and calls uncover() once the set is empty. Both drive one animation, whose values pass
 * through applyValue() to the indicator's frame and place. m_showing tells the end of the
 * animation whether to close the layer, so it is set before animateTo() runs.
 */
#include "ui_kit/widgets/loading_overlay.h"

#include "core/languages/message_utils.h"
#include "core/utils/log_utils.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QVariantAnimation>

#include <utility>

namespace {

// The mask's content: clear, it only keeps the indicator in the middle.
class LoadingMask : public QWidget
{
public:
    explicit LoadingMask(std::function<void()> onResize)
        : m_onResize(std::move(onResize))
    {
        setObjectName(QStringLiteral("loadingMask"));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_onResize();
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

LoadingOverlay::LoadingOverlay()
{
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyValue(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // A fade in also ends here; only with m_showing already false was it a fade out, and the
        // layer can go.
        if (!m_showing && m_layer) {
            m_layer->close();
        }
    });
}

LoadingOverlay::~LoadingOverlay()
{
    m_animation->stop();
    if (m_layer) {
        m_layer->close();
    }
}

LoadingOverlay::Hold::Hold(LoadingOverlay *overlay, quint64 id)
    : m_overlay(overlay)
    , m_id(id)
{}

LoadingOverlay::Hold::Hold(Hold &&other) noexcept
    : m_overlay(std::move(other.m_overlay))
    , m_id(std::exchange(other.m_id, 0))
{
    other.m_overlay = nullptr;
}

LoadingOverlay::Hold &LoadingOverlay::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // In busy = overlay.hold(this) the new claim is taken before this line ends the old one,
        // so the set is not empty in between and the mask stays up.
        release();
        m_overlay = std::move(other.m_overlay);
        other.m_overlay = nullptr;
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

LoadingOverlay::Hold::~Hold()
{
    release();
}

bool LoadingOverlay::Hold::isHeld() const
{
    return m_overlay && m_id != 0 && m_overlay->m_claims.contains(m_id);
}

void LoadingOverlay::Hold::release()
{
    // The id is cleared first, so a second release(), or the destructor after it, ends nothing.
    const quint64 id = std::exchange(m_id, 0);
    if (m_overlay && id != 0) {
        m_overlay->endClaim(id);
    }
    m_overlay = nullptr;
}

void LoadingOverlay::release()
{
    // m_nextClaim keeps counting, so the id in a Hold from before this call matches no later claim
    // and its release() changes nothing.
    m_claims.clear();
    m_sharedClaim = 0;
    m_animation->stop();
    if (m_layer) {
        m_layer->close();
    }
    m_layer = nullptr;
    m_indicator = nullptr;
    m_showing = false;
    m_value = 0;
    m_custom = nullptr;
}

LoadingOverlay::Hold LoadingOverlay::hold(QWidget *context)
{
    return Hold(this, claim(context));
}

void LoadingOverlay::show(QWidget *context)
{
    if (m_sharedClaim != 0 && m_claims.contains(m_sharedClaim)) {
        // Returns at once while the mask is up, but tries again if an earlier attempt got no
        // layer.
        cover(context);
        return;
    }
    m_sharedClaim = claim(context);
}

void LoadingOverlay::dismiss()
{
    const quint64 id = std::exchange(m_sharedClaim, 0);
    if (id != 0) {
        endClaim(id);
    }
}

quint64 LoadingOverlay::claim(QWidget *context)
{
    const quint64 id = m_nextClaim++;
    m_claims.insert(id);
    cover(context);
    return id;
}

void LoadingOverlay::endClaim(quint64 id)
{
    // With claims 1 and 2 held, ending 1 leaves the mask up and ending 2 uncovers; an id that is
    // no longer in the set does nothing.
    if (m_claims.remove(id) && m_claims.isEmpty()) {
        uncover();
    }
}

void LoadingOverlay::cover(QWidget *context)
{
    if (m_showing) {
        return;
    }
    // A layer that is still fading out is used again where it stands, so the context matters only
    // when a new one is opened.
    if (!m_layer) {
        // Through the QPointer a resize of the mask does nothing once this object is gone.
        QPointer<LoadingOverlay> self(this);
        auto *mask = new LoadingMask([self] {
            if (self) {
                self->placeIndicator();
            }
        });
        auto *indicator = new LoadingIndicator(mask);
        QWidget *host = OverlayLayer::hostFor(context);
        const QRect place = host ? indicatorPlace(host->rect()) : QRect();
        // In place before it shows: a move later would repaint where it was.
        indicator->setGeometry(place);
        const QRegion painted = place.isEmpty() ? QRegion() : QRegion(place);
        OverlayLayer *layer = OverlayLayer::open(context, mask, painted);
        if (!layer) {
            // The claim stays in the set but m_showing stays false, so the next cover() tries to
            // open a layer again.
            return;
        }
        // While a request runs the layer holds the focus: it says so.
        layer->setAccessibleName(Message::text(QStringLiteral("loading")));
        // Over the page it holds, the pointer says that the program is busy.
        layer->setCursor(Qt::BusyCursor);
        m_layer = layer;
        m_indicator = indicator;
        m_value = 0;
        applyValue(0);
    }
    m_showing = true;
    if (m_layer) {
        m_layer->setHoldsPointer(true);
    }
    animateTo(1);
}

void LoadingOverlay::uncover()
{
    if (!m_showing) {
        return;
    }
    m_showing = false;
    // The request is answered: the page takes the pointer again while the
    // indicator fades.
    if (m_layer) {
        m_layer->setHoldsPointer(false);
    }
    animateTo(0);
}

void LoadingOverlay::finishAnimation()
{
    if (m_animation->state() == QAbstractAnimation::Running) {
        // Reaching the end time stops the animation and emits finished, so a fade out cut short
        // this way closes its layer too.
        m_animation->setCurrentTime(m_animation->duration());
    }
}

void LoadingOverlay::animateTo(double target)
{
    m_animation->stop();
    if (!m_layer) {
        return;
    }
    // A fade that starts part of the way takes only its share of the time: from 0.25 to 1 it is
    // 200 * 0.75 = 150 ms.
    const int duration = int(kAnimationMs * std::abs(target - m_value));
    if (duration <= 0) {
        applyValue(target);
        // No animation runs here, so no finished signal comes to close the layer.
        if (target == 0) {
            m_layer->close();
        }
        return;
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration);
    m_animation->start();
}

void LoadingOverlay::setCustomAnimation(Animation animation)
{
    m_custom = std::move(animation);
    applyValue(m_value);
}

LoadingIndicatorFrame LoadingOverlay::frameAt(double value) const
{
    const QSizeF size(LoadingIndicator::kBoxSize, LoadingIndicator::kBoxSize);
    // cover() works out the first place before m_indicator is set; the application's direction
    // serves until then.
    const Qt::LayoutDirection direction =
        m_indicator ? m_indicator->layoutDirection() : QGuiApplication::layoutDirection();
    if (m_custom) {
        return m_custom(size, value, kAlignment, direction);
    }
    return LoadingAnimation::fade(size, value, kAlignment, direction);
}

void LoadingOverlay::applyValue(double value)
{
    m_value = value;
    if (m_indicator) {
        m_indicator->setFrame(frameAt(value));
        placeIndicator();
    }
}

void LoadingOverlay::placeIndicator()
{
    if (!m_indicator || !m_indicator->parentWidget()) {
        return;
    }
    const QRect place = indicatorPlace(m_indicator->parentWidget()->rect());
    m_indicator->setGeometry(place);
    // Each animation step comes through here, so the region is set only when the box has really
    // moved.
    if (m_layer && m_layer->paintedRegion() != QRegion(place)) {
        m_layer->setPaintedRegion(place);
    }
}

QRect LoadingOverlay::indicatorPlace(const QRect &area) const
{
    const QSize size(LoadingIndicator::kBoxSize, LoadingIndicator::kBoxSize);
    QRect place = QStyle::alignedRect(Qt::LeftToRight, kAlignment, size, area);
    // The animation's offset shifts the box from the centre, rounded to whole pixels.
    place.translate(frameAt(m_value).offset.toPoint());
    return place;
}
