/*
 * Draws a back and a forward arrow and scrolls a scroll bar with them. A mouse release is matched
 * to an arrow's box, the tap is checked against that arrow's enabled flag, and an animation then
 * moves the bar. The bar's own valueChanged signal comes back to refresh the flags, so taps and
 * outside scrolling share one path. Painting and hit testing use the same two boxes, which keeps
 * them in step in both layout directions.
 */
#include "business/books/ui/common_scroll_indicator.h"

#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

CommonScrollIndicator::CommonScrollIndicator(QScrollBar *bar, double step, double endInset, QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_step(step)
    , m_endInset(endInset)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("scrollIndicator"));
    setFixedSize(sizeHint());
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The QPointer turns null if the bar is destroyed while an animation is still running.
        if (m_bar) {
            m_bar->setValue(qRound(value.toDouble()));
        }
    });
    if (m_bar) {
        connect(m_bar, &QScrollBar::valueChanged, this, &CommonScrollIndicator::onScrolled);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] { update(); });
}

CommonScrollIndicator::~CommonScrollIndicator() = default;

QSize CommonScrollIndicator::sizeHint() const
{
    // 10 + 16 + 5 + 16 in either direction, then the end inset.
    return QSize(qCeil(10 + kIconSize + 5 + kIconSize + m_endInset), 7 + kIconSize + 7);
}

// The arrow nearest the start edge gets the gap of 10 and the second one 5, so the two gaps swap
// with the direction.
double CommonScrollIndicator::backGap() const
{
    return RtlGeometry::isRtl(this) ? 5 : 10;
}

double CommonScrollIndicator::forwardGap() const
{
    return RtlGeometry::isRtl(this) ? 10 : 5;
}

QRectF CommonScrollIndicator::backRect() const
{
    // Logical order: back then forward left to right; forward then back right
    // to left. Both give the back arrow's box from the start edge.
    const bool rtl = RtlGeometry::isRtl(this);
    // Left to right the back arrow starts at 10 and the forward one at 10 + 16 + 5 = 31; right to
    // left the two starts are exchanged.
    const double start = rtl ? forwardGap() + kIconSize + backGap() : backGap();
    return RtlGeometry::rect(this, QRectF(start, (height() - kIconSize) / 2.0, kIconSize, kIconSize));
}

QRectF CommonScrollIndicator::forwardRect() const
{
    const bool rtl = RtlGeometry::isRtl(this);
    const double start = rtl ? forwardGap() : backGap() + kIconSize + forwardGap();
    return RtlGeometry::rect(this, QRectF(start, (height() - kIconSize) / 2.0, kIconSize, kIconSize));
}

void CommonScrollIndicator::onScrolled(int value)
{
    if (!m_bar) {
        return;
    }
    // With a maximum of 300, a value of 1 leaves back off and forward on, and 300 turns back on
    // and forward off. A repaint is asked for only when a flag changes.
    const bool back = value > 1;
    const bool forward = value < m_bar->maximum();
    if (back != m_backEnabled || forward != m_forwardEnabled) {
        m_backEnabled = back;
        m_forwardEnabled = forward;
        update();
    }
}

void CommonScrollIndicator::scrollBy(double delta)
{
    // The forward flag starts as true before any scroll signal, so a strip with nothing to scroll
    // is stopped here.
    if (!m_bar || m_bar->maximum() <= m_bar->minimum()) {
        return;
    }
    // Starting a running animation has no effect, so it is stopped first. The new run begins at
    // the bar's present value, not at the target of the interrupted one.
    m_animation->stop();
    const double from = m_bar->value();
    // The target stays in the bar's range: from 280 with a step of 60 and a maximum of 300, it is
    // 300.
    const double to = std::clamp(from + delta, double(m_bar->minimum()), double(m_bar->maximum()));
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

void CommonScrollIndicator::tapBack()
{
    if (m_backEnabled) {
        scrollBy(-m_step);
    }
}

void CommonScrollIndicator::tapForward()
{
    if (m_forwardEnabled) {
        scrollBy(m_step);
    }
}

void CommonScrollIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = CurrentTheme::data();
    AssetImageOptions back;
    back.color = m_backEnabled ? theme.colorScheme.primary : theme.disabledColor;
    AssetImage::paint(painter, backRect(), DesktopImages::folder + QStringLiteral("choice_left.png"), back);
    AssetImageOptions forward;
    forward.color = m_forwardEnabled ? theme.colorScheme.primary : theme.disabledColor;
    AssetImage::paint(painter, forwardRect(), DesktopImages::folder + QStringLiteral("choice_right.png"),
                      forward);
}

void CommonScrollIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A little slack around each 16 px arrow.
    if (backRect().adjusted(-4, -7, 4, 7).contains(event->position())) {
        tapBack();
    } else if (forwardRect().adjusted(-4, -7, 4, 7).contains(event->position())) {
        tapForward();
    }
}

void CommonScrollIndicator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The widget's size is the same in both directions, so a repaint is enough; the boxes are
    // worked out anew at each use.
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}
