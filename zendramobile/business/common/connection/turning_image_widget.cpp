/*
 * Draws a square image rotated about its centre, driven by an endlessly looping animation from 0
 * to 1 whose value changes schedule repaints. setTurning starts or stops the animation and
 * paintEvent asks angle for the rotation, so the animation's own state is the only record of
 * whether the image turns.
 */
#include "business/common/connection/turning_image_widget.h"

#include "res/asset_image.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

TurningImageWidget::TurningImageWidget(TurningImageArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(m_args.periodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setFixedSize(sizeHint());
}

void TurningImageWidget::setTurning(bool turning)
{
    if (turning == isTurning()) {
        return;
    }
    if (turning) {
        m_animation->start();
    } else {
        m_animation->stop();
        m_animation->setCurrentTime(0);
    }
    // Once stopped, angle gives 0, so this repaint puts the image upright.
    update();
}

bool TurningImageWidget::isTurning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double TurningImageWidget::angle() const
{
    if (!isTurning()) {
        return 0;
    }
    const double turns = m_animation->currentValue().toDouble();
    // A quarter of the way through the period gives 90 degrees, or 270 when reversed.
    const bool reverse = m_args.reverseInRtl && isRightToLeft();
    return 360.0 * (reverse ? 1.0 - turns : turns);
}

QSize TurningImageWidget::sizeHint() const
{
    return QSize(qCeil(m_args.size), qCeil(m_args.size));
}

void TurningImageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_args.size, m_args.size);
    // Moving the origin to the centre and back keeps that point fixed while rotating: for size 15
    // the pivot is (7.5, 7.5).
    painter.translate(box.center());
    painter.rotate(angle());
    painter.translate(-box.center());
    AssetImageOptions options;
    options.mirrored = m_args.mirrorInRtl && isRightToLeft();
    if (m_args.tint) {
        options.color = m_args.tint();
    }
    AssetImage::paint(painter, box, m_args.path, options);
}
