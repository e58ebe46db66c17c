/*
 * Lays out and paints one access-server line: bars and name from the start edge, latency at the
 * end edge. The latency is measured first and the name gets what is left, so a long name is cut
 * and the latency stays whole. Texts, level and style are worked out anew at each paint, so a
 * plain update() is enough to show a new latency.
 */
#include "business/common/connection/access_server_row_view.h"

#include "business/common/connection/access_server_model.h"
#include "core/languages/message_utils.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <QtMath>

namespace {

// Space kept between the name and the latency.
constexpr double kMiddleGap = 16;

} // namespace

AccessServerRowView::AccessServerRowView(std::shared_ptr<AccessServerModel> row, AccessServerRowStyle style,
                                         QWidget *parent)
    : QWidget(parent)
    , m_row(std::move(row))
    , m_style(std::move(style))
{
    // A null row is allowed: the line then has no name, no lit level and "n/a" as its latency.
    if (m_row) {
        connect(m_row.get(), &AccessServerModel::msChanged, this, qOverload<>(&QWidget::update));
    }
}

QString AccessServerRowView::displayName(const AccessServerModel &row)
{
    if (row.name() == AccessServerModel::kDefaultName) {
        return Message::text(QStringLiteral("default"));
    }
    return Message::text(QStringLiteral("account_point_name")) + QLatin1Char(' ') + row.name();
}

QString AccessServerRowView::nameText() const
{
    return m_row ? displayName(*m_row) : QString();
}

QString AccessServerRowView::latencyText() const
{
    return AccessServerModel::displayMS(m_row ? m_row->ms() : AccessServerModel::kNotMeasured);
}

int AccessServerRowView::level() const
{
    return AccessServerModel::signalLevel(m_row ? m_row->ms() : AccessServerModel::kNotMeasured);
}

TextStyle AccessServerRowView::textStyle() const
{
    return m_style.textStyle ? m_style.textStyle() : TextStyle();
}

// Measured with the same font that paintEvent uses; a different one would cut the latency or
// misplace the name beside it.
double AccessServerRowView::latencyWidth() const
{
    return QFontMetricsF(textStyle().font(font())).horizontalAdvance(latencyText());
}

QRectF AccessServerRowView::barsRect() const
{
    const double barsHeight = m_style.bars.height();
    // The rectangle is laid out from the left, centred vertically, and RtlGeometry then gives its
    // physical place for the widget's direction.
    return RtlGeometry::rect(this, QRectF(0, (height() - barsHeight) / 2, m_style.bars.width(), barsHeight));
}

QRectF AccessServerRowView::nameRect() const
{
    const double start = m_style.bars.width() + m_style.gapAfterBars;
    const double width = std::max(0.0, this->width() - start - latencyWidth() - kMiddleGap);
    return RtlGeometry::rect(this, QRectF(start, 0, width, height()));
}

QRectF AccessServerRowView::latencyRect() const
{
    const double width = latencyWidth();
    return RtlGeometry::rect(this, QRectF(this->width() - width, 0, width, height()));
}

QSize AccessServerRowView::sizeHint() const
{
    const QFontMetricsF metrics(textStyle().font(font()));
    const double width = m_style.bars.width() + m_style.gapAfterBars + metrics.horizontalAdvance(nameText()) +
                         kMiddleGap + metrics.horizontalAdvance(latencyText());
    // The taller of the bars and the text line decides, so neither is clipped. Both sizes are
    // rounded up, since a fraction lost here would shorten the name.
    const double height = std::max(m_style.bars.height(), textStyle().lineHeight(font().pointSizeF()));
    return QSize(qCeil(width), qCeil(height));
}

void AccessServerRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool rtl = isRightToLeft();
    SignalBarsWidget::paint(painter, barsRect(), m_style.bars, level(), m_style.barColors.unlitNow(),
                            m_style.barColors.litNow(), rtl);

    const TextStyle style = textStyle();
    painter.setFont(style.font(font()));
    painter.setPen(style.colorOr(palette().color(QPalette::WindowText)));
    const QFontMetricsF metrics(painter.font());
    // The name is shortened before drawing, because drawText alone would not add the ellipsis.
    const QString name = metrics.elidedText(nameText(), Qt::ElideRight, nameRect().width());
    painter.drawText(nameRect(), Qt::AlignVCenter | Qt::AlignLeading, name);

    // Latencies read left to right in every language.
    QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight));
    // The direction is fixed, so the alignment has to be absolute and chosen by hand: the text
    // sits at the left edge in a right-to-left line and at the right edge otherwise.
    option.setTextDirection(Qt::LeftToRight);
    // The rectangle is exactly as wide as the text, so the slightest rounding could otherwise
    // break "12 ms" at its space.
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(latencyRect(), latencyText(), option);
}
