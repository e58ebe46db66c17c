/*
 * Paints a rounded box with a ring and an arc that a looping animation turns. Each animation step
 * stores the angle and asks for a repaint; showing starts the animation and hiding stops it.
 * setFrame() supplies the opacity and mirroring used in painting, while the frame's offset is only
 * stored here and returned by frame().
 */
#include "ui_kit/widgets/loading_indicator.h"

#include "res/colors/loading_overlay_colors.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr double kBoxRadius = 10;
constexpr double kRingWidth = 3;
// The arc covers a quarter of the ring.
constexpr int kArcSpan = 90;

} // namespace

LoadingIndicator::LoadingIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingIndicator"));
    setFixedSize(kBoxSize, kBoxSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn = new QVariantAnimation(this);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(kTurnMs);
    // Loops without end; 0 and 360 degrees look the same, so the restart shows no jump.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void LoadingIndicator::setFrame(const LoadingIndicatorFrame &frame)
{
    // An unchanged frame causes no extra repaint.
    if (m_frame == frame) {
        return;
    }
    m_frame = frame;
    update();
}

void LoadingIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void LoadingIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}

void LoadingIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_frame.opacity);
    const QRectF box(rect());
    // Set before any drawing, so it covers the box and the ring alike.
    if (m_frame.mirrored) {
        RtlGeometry::mirror(painter, box);
    }
    const LoadingOverlayStyle style = overlayStyle();
    painter.setPen(QPen(LoadingOverlayColors::boxBorder(style), 1));
    painter.setBrush(LoadingOverlayColors::boxBackground(style));
    // Half a pixel of inset keeps the one-pixel border inside the widget.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);

    QRectF ring(0, 0, kRingSize, kRingSize);
    ring.moveCenter(box.center());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(LoadingOverlayColors::indicatorTrack(style), kRingWidth));
    painter.drawEllipse(ring);
    // At angle 0 the arc runs from twelve to three o'clock; at 90 it starts at three.
    QPen arc(LoadingOverlayColors::indicator(style), kRingWidth);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts angles counter-clockwise in 1/16 degree; the arc turns clockwise.
    painter.drawArc(ring, int((90 - m_angle) * 16), -kArcSpan * 16);
}
