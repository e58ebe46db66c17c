/*
 * Draws a two-layer frame around one child widget and keeps that child fitted inside it. The
 * rectangles derive from each other, widget rect to innerRect() to childRect(), and both the
 * child's geometry and the painting use them, so they cannot drift apart. Colours are looked up at
 * paint time, so a theme change or a new highlight flag needs only a repaint.
 */
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"

#include "core/utils/color_utils.h"
#include "res/colors/window_chrome_colors.h"
#include "res/current_theme.h"

#include <QPainter>
#include <QPainterPath>

ClassicStyleShadowBorderWidget::ClassicStyleShadowBorderWidget(ClassicStyleShadowBorderArgs args,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_child(m_args.child)
{
    // From here on m_child is the one reference to the child. As a QPointer it turns null if the
    // child is deleted elsewhere, which the raw pointer in the arguments would not.
    m_args.child = nullptr;
    // The size has to be fixed before the child is placed, because childRect() is computed from
    // the current rect().
    setFixedSize(qRound(m_args.width), qRound(m_args.height));
    if (m_child) {
        m_child->setParent(this);
        m_child->setGeometry(childRect().toAlignedRect());
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

void ClassicStyleShadowBorderWidget::setHighlighted(bool highlighted)
{
    if (m_args.highlighted == highlighted) {
        return;
    }
    m_args.highlighted = highlighted;
    update();
}

QColor ClassicStyleShadowBorderWidget::outerBorderColor() const
{
    return m_args.highlighted ? CurrentTheme::data().colorScheme.primary : WindowChromeColors::frameBorder();
}

QColor ClassicStyleShadowBorderWidget::innerBorderColor() const
{
    const QColor shadow = CurrentTheme::data().shadowColor;
    return m_args.highlighted ? ColorUtils::getColorInverse(shadow) : shadow;
}

QColor ClassicStyleShadowBorderWidget::innerBackground() const
{
    return m_args.color.value_or(CurrentTheme::data().scaffoldColor);
}

QRectF ClassicStyleShadowBorderWidget::innerRect() const
{
    // For a 200 x 100 widget this gives (5, 5, 190, 90), and childRect() then gives (6, 6, 188,
    // 88).
    return QRectF(rect()).adjusted(outerBorderWidth, outerBorderWidth, -outerBorderWidth, -outerBorderWidth);
}

QRectF ClassicStyleShadowBorderWidget::childRect() const
{
    return innerRect().adjusted(innerBorderWidth, innerBorderWidth, -innerBorderWidth, -innerBorderWidth);
}

void ClassicStyleShadowBorderWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child) {
        m_child->setGeometry(childRect().toAlignedRect());
    }
}

void ClassicStyleShadowBorderWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = innerRect();

    // Outer border: the ring between the rounded outline and the inner box.
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    QPainterPath hole;
    hole.addRect(inner);
    painter.fillPath(ring.subtracted(hole), outerBorderColor());

    // The two boxes below are plain rectangles, so smoothing is needed just for the rounded ring.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Fills the whole inner box with the border colour. The background painted next covers all but
    // a rim 1 wide, and that rim is the inner border, so the order of the two fills matters.
    painter.fillRect(inner, innerBorderColor());
    painter.fillRect(childRect(), innerBackground());
}
