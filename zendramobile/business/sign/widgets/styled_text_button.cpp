/*
 * Paints a push button entirely from a ButtonStyle while QPushButton keeps handling clicks, focus
 * and the pressed state. The constructor and each theme change call restyle(), which fetches the
 * style once and stores it; painting and size hints then read that stored copy.
 */
#include "business/sign/widgets/styled_text_button.h"

#include "res/current_theme.h"

#include <QPainter>
#include <QPainterPath>

StyledTextButton::StyledTextButton(const QString &text, StyleSource styleSource, QWidget *parent)
    : QPushButton(text, parent)
    , m_styleSource(std::move(styleSource))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &StyledTextButton::restyle);
    restyle();
}

void StyledTextButton::restyle()
{
    // An empty source gives a default ButtonStyle, so calling it is guarded here.
    m_style = m_styleSource ? m_styleSource() : ButtonStyle();
    setFont(m_style.textStyle.font(font()));
    if (!m_style.fixedSize.isEmpty()) {
        setFixedSize(m_style.fixedSize.toSize());
    }
    update();
}

QSize StyledTextButton::sizeHint() const
{
    return m_style.fixedSize.isEmpty() ? QPushButton::sizeHint() : m_style.fixedSize.toSize();
}

QSize StyledTextButton::minimumSizeHint() const
{
    return sizeHint();
}

void StyledTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_style.borderRadius, m_style.borderRadius);
    const bool enabled = isEnabled();
    painter.fillPath(shape, m_style.backgroundFor(enabled, isDown()));
    // Hover, keyboard focus and press share one overlay, laid over the background and under the
    // text.
    const QColor overlay = m_style.overlayFor(enabled, underMouse() || hasFocus() || isDown());
    if (overlay.alpha() > 0) {
        painter.fillPath(shape, overlay);
    }
    painter.setFont(font());
    painter.setPen(m_style.foregroundFor(enabled));
    // The 8 pixels keep an elided text about 4 clear of each edge.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
}
