/*
 * Draws a list of texts and a cancel row as one widget, with no child widgets for the rows. The
 * geometry functions give each row's resting place, and painting and hit testing both shift it by
 * the same slide offset. Row indexes run from 0 to the number of texts, the last being the cancel
 * row. Choosing, cancelling and Escape meet in finish(), which reports one result; the destructor
 * reports none if nothing was reported before.
 */
#include "ui_kit/widgets/bottom_list_sheet.h"

#include "core/languages/message_utils.h"
#include "core/utils/log_utils.h"
#include "res/app_fonts.h"
#include "res/colors/common_widgets_colors.h"
#include "res/current_theme.h"
#include "res/text_styles.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// A rectangle with its top or bottom corners rounded.
QPainterPath roundedPath(const QRectF &rect, BottomListSheet::RowCorners corners, double radius)
{
    // Runs clockwise from the top left. Qt counts arc angles anticlockwise, hence the sweeps of
    // -90. A radius of 0 makes the arc empty and leaves a square corner.
    QPainterPath path;
    const double tl = corners.top ? radius : 0.0;
    const double tr = tl;
    const double br = corners.bottom ? radius : 0.0;
    const double bl = br;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

BottomListSheet *BottomListSheet::open(QWidget *context, const QStringList &texts,
                                       const QList<std::optional<TextStyle>> &textStyles)
{
    auto *sheet = new BottomListSheet(texts, textStyles);
    OverlayLayer *layer = OverlayLayer::open(context, sheet);
    if (!layer) {
        return nullptr;
    }
    layer->setObjectName(QStringLiteral("bottomListLayer"));
    // Kept so that finish() can close the layer; the pointer turns null if the layer is deleted
    // first.
    sheet->m_layer = layer;
    sheet->setFocus(Qt::PopupFocusReason);
    sheet->m_slide->start();
    return sheet;
}

BottomListSheet::BottomListSheet(const QStringList &texts, const QList<std::optional<TextStyle>> &textStyles)
    : m_texts(texts)
    , m_textStyles(textStyles)
{
    setObjectName(QStringLiteral("bottomListSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // An empty style list is the normal way to ask for default styles and is not logged; three
    // texts with two styles are.
    if (!m_textStyles.isEmpty() && m_textStyles.size() < m_texts.size()) {
        Log::e(QStringLiteral("Bottom list: fewer text styles than texts; the rest take the default style"));
    }
    m_slide = new QVariantAnimation(this);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

BottomListSheet::~BottomListSheet()
{
    // Whoever waits for the sheet hears of it also when its window goes first
    // (the layer is going then as well, so it is not touched).
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(std::nullopt);
        if (m_completion) {
            m_completion(std::nullopt);
        }
    }
}

double BottomListSheet::listHeight(int count)
{
    // Three rows give 2 * 0.5 + 3 * 47 = 142.
    return count <= 0 ? 0 : (count - 1) * kSeparator + count * kRowHeight;
}

QRectF BottomListSheet::contentRect() const
{
    // Three texts take 142 + 7.5 + 47 = 196.5. In an 800x600 window the width is 640 - 30 = 610,
    // so the box starts at x 95 and y 600 - 44 - 196.5 = 359.5.
    const double height = listHeight(int(m_texts.size())) + kGap + kRowHeight;
    const double width = std::min(kMaxWidth, double(this->width())) - 2 * kSideMargin;
    const double left = (this->width() - width) / 2;
    return QRectF(left, this->height() - kBottomMargin - height, std::max(0.0, width), height);
}

QRectF BottomListSheet::rowRect(int index) const
{
    const QRectF content = contentRect();
    const int count = int(m_texts.size());
    // The cancel row is measured from the bottom of the box, which leaves the gap above it: with
    // three texts in a window 600 high the list ends at 501.5 and cancel starts at 509.
    if (index >= count) {
        return QRectF(content.left(), content.bottom() - kRowHeight, content.width(), kRowHeight);
    }
    return QRectF(content.left(), content.top() + index * (kRowHeight + kSeparator), content.width(),
                  kRowHeight);
}

BottomListSheet::RowCorners BottomListSheet::roundedCorners(int index) const
{
    const int count = int(m_texts.size());
    if (index >= count) {
        return {true, true};
    }
    // The list is rounded as one block: first row on top, last row at the bottom, a single row on
    // both, the rows between not at all.
    return {index == 0, index == count - 1};
}

double BottomListSheet::separatorAfter(int index) const
{
    return index == m_texts.size() - 1 ? 0 : kSeparator;
}

TextStyle BottomListSheet::rowStyle(int index) const
{
    // A missing entry and an entry without a value both fall back to the default style.
    if (index < m_textStyles.size() && m_textStyles.at(index)) {
        return *m_textStyles.at(index);
    }
    return TextStyles::text18BlueFF196AF1();
}

TextStyle BottomListSheet::cancelStyle() const
{
    return TextStyles::text18BlueFF196AF1().withFontFamily(AppFonts::interMedium);
}

void BottomListSheet::finishSlide()
{
    m_slide->stop();
    // Stopping the animation leaves the value where it was, so the resting value is set by hand.
    m_shown = 1;
    update();
}

void BottomListSheet::choose(int index)
{
    // An index out of range is ignored and the sheet stays open.
    if (index >= 0 && index < m_texts.size()) {
        finish(m_texts.at(index));
    }
}

void BottomListSheet::cancel()
{
    finish(std::nullopt);
}

void BottomListSheet::finish(const std::optional<QString> &result)
{
    if (m_finished) {
        return;
    }
    // Set before the layer closes and anyone is told, so that a choose() or cancel() called from a
    // handler, and later the destructor, report nothing more.
    m_finished = true;
    if (m_layer) {
        m_layer->close();
    }
    Q_EMIT finished(result);
    if (m_completion) {
        // Moved to a local so that the callback stays alive while it runs, even if it sets a new
        // completion; the member is then emptied because a moved-from function has no defined
        // content.
        const Completion completion = std::move(m_completion);
        m_completion = nullptr;
        completion(result);
    }
}

int BottomListSheet::rowAt(const QPointF &point) const
{
    // Must match the shift in paintEvent(). With three texts in a window 600 high, half way
    // through the slide, rows are drawn 240.5 / 2 = 120.25 lower, so a click at y 500 is tested at
    // 379.75 and hits row 0.
    const double slide = (1 - m_shown) * (contentRect().height() + kBottomMargin);
    const QPointF at = point - QPointF(0, slide);
    for (int i = 0; i <= m_texts.size(); ++i) {
        if (rowRect(i).contains(at)) {
            return i;
        }
    }
    // -1 is the gap or a separator inside the box; -2 is everything outside it, the margins at the
    // sides and below included.
    return contentRect().contains(at) ? -1 : -2;
}

void BottomListSheet::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // rowAt() never returns -3, so a press with another button cannot pair with a later left
    // release.
    m_pressedRow = event->button() == Qt::LeftButton ? rowAt(event->position()) : -3;
}

void BottomListSheet::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const int pressed = m_pressedRow;
    m_pressedRow = -3;
    // A click counts only if press and release hit the same target; pressing row 0 and releasing
    // on row 1 does nothing.
    if (event->button() != Qt::LeftButton || rowAt(event->position()) != pressed) {
        return;
    }
    // A click that hit -1 matches none of these branches and leaves the sheet open.
    if (pressed == -2) {
        // The barrier above the sheet.
        cancel();
    } else if (pressed == m_texts.size()) {
        cancel();
    } else if (pressed >= 0) {
        choose(pressed);
    }
}

void BottomListSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomListSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor barrier = CommonWidgetsColors::bottomSheetBarrier();
    barrier.setAlphaF(barrier.alphaF() * float(m_shown));
    // Filled before the painter is shifted, so the barrier covers the whole widget and fades in
    // place while the rows slide.
    painter.fillRect(rect(), barrier);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, (1 - m_shown) * (contentRect().height() + kBottomMargin));

    const ThemeData &theme = CurrentTheme::data();
    const int count = int(m_texts.size());
    for (int i = 0; i <= count; ++i) {
        const bool isCancel = i == count;
        const QRectF row = rowRect(i);
        painter.fillPath(roundedPath(row, roundedCorners(i), kRadius),
                         isCancel ? theme.dividerColor : theme.cardColor);
        const TextStyle style = isCancel ? cancelStyle() : rowStyle(i);
        painter.setFont(style.font(font()));
        painter.setPen(style.colorOr(theme.primaryColor));
        const QString text = isCancel ? Message::text(QStringLiteral("cancel")) : m_texts.at(i);
        painter.drawText(row, Qt::AlignCenter, text);
        if (!isCancel && separatorAfter(i) > 0) {
            // Fills the 0.5 strip between two cards, which neither row's own background covers.
            painter.fillRect(QRectF(row.left(), row.bottom(), row.width(), kSeparator), theme.dividerColor);
        }
    }
}
