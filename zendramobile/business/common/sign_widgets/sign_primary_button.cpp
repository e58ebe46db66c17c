/*
 * Draws a push button wholly from a ButtonStyle: a rounded background, an optional overlay for
 * hover, focus or press, and the centred text. The platform style's own button drawing is not
 * used.
 */
#include "business/common/sign_widgets/sign_primary_button.h"

#include <QPainter>
#include <QPainterPath>

SignPrimaryButton::SignPrimaryButton(const QString &text, const ButtonStyle &style, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A click leaves the keyboard focus where it was, for example in an input.
    setFocusPolicy(Qt::NoFocus);
    setButtonStyle(style);
}

void SignPrimaryButton::setButtonStyle(const ButtonStyle &style)
{
    m_style = style;
    // An empty size leaves an earlier fixed size in force.
    if (!style.fixedSize.isEmpty()) {
        setFixedSize(style.fixedSize.toSize());
    }
    setFont(style.textStyle.font(font()));
    update();
}

void SignPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool pressed = isDown();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_style.borderRadius, m_style.borderRadius);
    painter.fillPath(shape, m_style.backgroundFor(enabled, pressed));
    const bool active = underMouse() || hasFocus() || pressed;
    const QColor overlay = m_style.overlayFor(enabled, active);
    if (overlay.alpha() > 0) {
        painter.fillPath(shape, overlay);
    }
    painter.setPen(m_style.foregroundFor(enabled));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
