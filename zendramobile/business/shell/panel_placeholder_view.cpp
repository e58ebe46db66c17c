/*
 * Paints a card-coloured panel with one elided title line. Theme and language signals only
 * schedule a repaint; the paint then reads colours, font and title afresh, so none of them is
 * cached.
 */
#include "business/shell/panel_placeholder_view.h"

#include "core/languages/message_utils.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kTitleInset = 12;
constexpr double kTitleTop = 10;
constexpr double kTitleSize = 14;

} // namespace

PanelPlaceholderView::PanelPlaceholderView(std::function<QString()> titleKey, QWidget *parent)
    : QWidget(parent)
    , m_titleKey(std::move(titleKey))
{
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    connect(&Message::instance(), &Message::languageChanged, this, qOverload<>(&QWidget::update));
}

QString PanelPlaceholderView::title() const
{
    // Calling an empty std::function would throw, so a missing key gives an empty title.
    return m_titleKey ? Message::text(m_titleKey()) : QString();
}

void PanelPlaceholderView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const ThemeData &theme = CurrentTheme::data();
    QPainter painter(this);
    painter.fillRect(rect(), theme.cardColor);

    const TextStyle style = theme.textTheme.titleSmall.value_or(TextStyle{}).withFontSize(kTitleSize);
    const QFont font = style.font(this->font());
    painter.setFont(font);
    painter.setPen(style.colorOr(theme.colorScheme.onSurface));
    const QString text = title();
    const QFontMetricsF metrics(font);
    // Clamped at 0 for a panel narrower than both insets: width 200 leaves 176, width 20 leaves 0
    // instead of -4.
    const double available = std::max(0.0, width() - 2 * kTitleInset);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, available);
    const double textWidth = std::min(metrics.horizontalAdvance(shown), available);
    // One unit wider than the measured text, so rounding does not clip its end.
    const QRectF box =
        RtlGeometry::rect(this, QRectF(kTitleInset, kTitleTop, textWidth + 1, metrics.height()));
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
