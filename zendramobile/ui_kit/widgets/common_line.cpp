/*
 * Paints a thin divider inside a strip that also holds its margins. The strip's height is fixed at
 * construction, while the width is left to the layout, and lineRect() works out the line from the
 * current width on each paint.
 */
#include "ui_kit/widgets/common_line.h"

#include "res/current_theme.h"

#include <QPainter>

namespace {

constexpr double kLineRadius = 0.5;

} // namespace

CommonLine::CommonLine(CommonLineArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(args)
{
    // Rounded up so that a fractional strip still fits: thickness 0.5 with 4 above and 4 below
    // makes 8.5, giving a height of 9.
    setFixedHeight(qCeil(stripHeight()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor CommonLine::lineColor() const
{
    return m_args.lineColor.value_or(CurrentTheme::data().dividerColor);
}

QRectF CommonLine::lineRect() const
{
    // Start and end become left and right according to the layout direction. If the margins exceed
    // the widget, the line's width stops at 0: a width of 10 with margins of 8 and 8 would
    // otherwise give -6.
    const QMarginsF side = m_args.margin.physical(isRightToLeft());
    return QRectF(side.left(), m_args.margin.top, std::max(0.0, width() - side.left() - side.right()),
                  m_args.thickness);
}

QSize CommonLine::sizeHint() const
{
    return QSize(qCeil(m_args.margin.horizontal()), qCeil(stripHeight()));
}

void CommonLine::paintEvent(QPaintEvent *)
{
    if (m_args.thickness <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen would add an outline around the shape and make the line thicker than asked.
    painter.setPen(Qt::NoPen);
    painter.setBrush(lineColor());
    painter.drawRoundedRect(lineRect(), kLineRadius, kLineRadius);
}
