/*
 * Draws a speech bubble above a lots field and keeps it in place. showText stores the text, sizes
 * and positions the bubble from it, and shows it; an event filter on the field then moves or hides
 * the bubble along with the field. The bubble is a child of the field's window and not of the
 * field, so its place has to be mapped into window coordinates and its hiding done by hand.
 */
#include "business/place_orders/ui/lots_minimum_hint.h"

#include "core/languages/message_utils.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr double kFontSize = 12;

} // namespace

QPainterPath lotsAlertPath(double w, double h)
{
    // Runs from the arrow's left base over the tip and around the rectangle: for 60 by 40 the base
    // is at (20, 30) and (40, 30) and the tip at (30, 40).
    QPainterPath path;
    path.moveTo(w / 2 - 10, h - 10);
    path.lineTo(w / 2, h);
    path.lineTo(w / 2 + 10, h - 10);
    path.lineTo(w, h - 10);
    path.lineTo(w, 0);
    path.lineTo(0, 0);
    path.lineTo(0, h - 10);
    path.closeSubpath();
    return path;
}

QString lotsLessHintText(double minimum)
{
    QString text = Message::text(QStringLiteral("lots_less_hint"));
    return text.replace(QStringLiteral("%s"), NumberFormat::shortest(minimum));
}

LotsMinimumHintBubble::LotsMinimumHintBubble(QWidget *field)
    : QWidget(field ? field->window() : nullptr)
    , m_field(field)
{
    setObjectName(QStringLiteral("lotsMinimumHint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // place() measures the text with this font, so a change of size here also changes the bubble's
    // size.
    QFont small = font();
    small.setPixelSize(int(kFontSize));
    setFont(small);
    hide();
    if (field) {
        field->installEventFilter(this);
    }
}

LotsMinimumHintBubble::~LotsMinimumHintBubble() = default;

void LotsMinimumHintBubble::showText(const QString &text)
{
    // The text is stored first because place() takes the width from it. The final update()
    // repaints a bubble that was already visible and kept its geometry.
    m_text = text;
    if (text.isEmpty() || !m_field || !m_field->isVisible()) {
        hide();
        return;
    }
    place();
    show();
    raise();
    update();
}

void LotsMinimumHintBubble::place()
{
    if (!m_field || !parentWidget()) {
        return;
    }
    const QFontMetrics metrics(font());
    const int w = metrics.horizontalAdvance(m_text) + 2 * kPaddingX;
    const int h = metrics.height() + 2 * kPaddingY + kArrowHeight;
    // 30 before the field's start edge and 35 above its top, in either direction.
    const bool rtl = m_field->layoutDirection() == Qt::RightToLeft;
    // With a field 96 wide at x 100 and a bubble 80 wide, x is 70 from left to right and 146 from
    // right to left, where the bubble ends 30 past the field's right edge.
    const QPoint fieldTopLeft = m_field->mapTo(parentWidget(), QPoint(0, 0));
    const int x =
        rtl ? fieldTopLeft.x() + m_field->width() + kBeforeStart - w : fieldTopLeft.x() - kBeforeStart;
    setGeometry(x, fieldTopLeft.y() - kAbove, w, h);
}

bool LotsMinimumHintBubble::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden bubble needs no tracking, since showText places it anew. After the field was
    // hidden, the bubble stays away until the next showText.
    if (watched == m_field && isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LotsMinimumHintBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = CurrentTheme::data();
    painter.fillPath(lotsAlertPath(width(), height()), theme.dividerColor);
    painter.setPen(
        theme.primaryTextTheme.bodyMedium.value_or(TextStyle{}).colorOr(theme.colorScheme.secondary));
    // The text is centred in the rectangle only, without the arrow's strip; kArrowHeight has to
    // match the 10 used in lotsAlertPath.
    painter.drawText(QRect(0, 0, width(), height() - kArrowHeight), Qt::AlignCenter, m_text);
}
