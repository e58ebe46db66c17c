/*
 * Shows a painted text bubble on the window's overlay host while the pointer is over the view, and
 * lays the wrapped child over the view's whole area. The base class reports hover changes through
 * hoverChanged(), which creates or deletes the bubble. The bubble belongs to the host, not to this
 * view, so a guarded pointer tracks it and the destructor removes it.
 */
#include "ui_kit/widgets/hover_bubble_widget.h"

#include "core/utils/string_utils.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QPainter>
#include <QPainterPath>

namespace {

TextStyle bubbleStyle()
{
    return CurrentTheme::data().primaryTextTheme.bodySmall.value_or(TextStyle());
}

// The bubble: a box in the divider colour with a pointer under its middle,
// the text centred in the box. It lets the pointer through, so it never takes
// the hover away from the view it explains.
class Bubble : public QWidget
{
public:
    Bubble(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    {
        setObjectName(QStringLiteral("hoverBubble"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const TextStyle style = bubbleStyle();
        m_font = style.font(font());
        m_color = style.colorOr(palette().color(QPalette::WindowText));
        // Measured with the font that paintEvent uses, so the box fits the text. A 60 by 14 text
        // gives a box 80 by 24 and, with the pointer, a widget 80 by 32.
        const QSizeF textSize = StringUtils::getSizeWithTextStyle(m_font, text);
        m_boxHeight = textSize.height() + 2 * HoverBubbleWidget::kVerticalPadding;
        resize(qCeil(textSize.width() + HoverBubbleWidget::kHorizontalPadding),
               qCeil(m_boxHeight + HoverBubbleWidget::kPointerHeight));
    }

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = CurrentTheme::data().dividerColor;
        const QRectF box(0, 0, width(), m_boxHeight);
        painter.fillRect(box, fill);
        const double middle = width() / 2.0;
        const double half = HoverBubbleWidget::kPointerWidth / 2;
        QPainterPath pointer;
        pointer.moveTo(middle - half, m_boxHeight);
        pointer.lineTo(middle, m_boxHeight + HoverBubbleWidget::kPointerHeight);
        pointer.lineTo(middle + half, m_boxHeight);
        // The triangle's base lies on the box's lower edge and its tip on the widget's last row,
        // so box and pointer read as one shape.
        pointer.closeSubpath();
        painter.fillPath(pointer, fill);
        painter.setFont(m_font);
        painter.setPen(m_color);
        painter.drawText(box, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_boxHeight = 0;
};

} // namespace

HoverBubbleWidget::HoverBubbleWidget(QWidget *child, const QString &bubbleText, QWidget *parent)
    : HoverWidget(parent)
    , m_child(child)
    , m_bubbleText(bubbleText)
{
    setAccessibleName(m_bubbleText);
    if (m_child) {
        m_child->setParent(this);
    }
}

HoverBubbleWidget::~HoverBubbleWidget()
{
    // The host owns the bubble, so it would outlive this view if it were not deleted here.
    removeBubble();
}

void HoverBubbleWidget::setBubbleText(const QString &text)
{
    // A bubble already open keeps the text it was built with; the next one takes this text.
    m_bubbleText = text;
    setAccessibleName(text);
}

QSize HoverBubbleWidget::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

QSize HoverBubbleWidget::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QSize();
}

void HoverBubbleWidget::resizeEvent(QResizeEvent *event)
{
    HoverWidget::resizeEvent(event);
    if (m_child) {
        m_child->setGeometry(rect());
    }
}

void HoverBubbleWidget::hoverChanged()
{
    if (isHovered()) {
        showBubble();
    } else {
        removeBubble();
    }
}

void HoverBubbleWidget::showBubble()
{
    if (m_bubble) {
        return;
    }
    QWidget *host = OverlayLayer::hostFor(this);
    if (!host) {
        return;
    }
    auto *bubble = new Bubble(m_bubbleText, host);
    // Placed once, centred over the view in physical coordinates (so also in
    // right-to-left layout); a view not laid out yet counts as 0 wide at 0, 0.
    const bool laidOut = !size().isEmpty();
    // mapTo needs the host to be an ancestor of this view.
    const QPointF topLeft = laidOut ? QPointF(mapTo(host, QPoint(0, 0))) : QPointF(0, 0);
    const double childWidth = laidOut ? width() : 0;
    // A view 100 wide at 200, 300 with a bubble 80 by 32 puts the bubble at 210, 260, so its tip
    // ends 8 above the view.
    const double x = topLeft.x() + (childWidth - bubble->width()) / 2;
    const double y = topLeft.y() - kRaise;
    bubble->move(qRound(x), qRound(y));
    bubble->show();
    bubble->raise();
    m_bubble = bubble;
}

void HoverBubbleWidget::removeBubble()
{
    // The guarded pointer is already null if the host was destroyed first, and becomes null after
    // the delete, so a repeated call does nothing.
    if (m_bubble) {
        delete m_bubble;
    }
}
