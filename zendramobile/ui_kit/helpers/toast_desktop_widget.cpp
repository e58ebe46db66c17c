/*
 * Lays out message cards in a column at the end edge of the parent view, each with a close mark,
 * the text and a link. The message list is shared with its owner and read only in rebuild(), which
 * replaces all the cards, so a change to the list shows after the next rebuild. Clicks leave
 * through two callbacks; the widget does not edit the list itself.
 */
#include "ui_kit/helpers/toast_desktop_widget.h"

#include "core/languages/message_utils.h"
#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/colors/toast_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/helpers/tap_detector.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr double kOpacity = 0.8;
constexpr int kPaddingStart = 32;
constexpr int kPaddingTop = 10;
constexpr int kPaddingEnd = 12;
constexpr int kPaddingBottom = 8;
constexpr int kItemGap = 2;
constexpr int kInnerGap = 8;
constexpr int kTextEndInset = 20;
constexpr int kCloseIconSize = 18;

TextStyle smallTitleStyle()
{
    const TextStyle base = CurrentTheme::data().textTheme.titleSmall.value_or(TextStyle());
    return base.withFontFamily(AppFonts::robotoRegular);
}

QLabel *makeText(const QString &text, const TextStyle &style, bool underline, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Trade messages carry the server's names and texts: never markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = style.font(label->font());
    font.setUnderline(underline);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // A style without a colour leaves the label's own text colour in place.
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
    return label;
}

} // namespace

ToastDesktopWidget::ToastDesktopWidget(std::shared_ptr<QStringList> messages, std::function<void()> onLinkTap,
                                       std::function<void(int)> onRemove, QWidget *parent)
    : QWidget(parent)
    , m_messages(std::move(messages))
    , m_onLinkTap(std::move(onLinkTap))
    , m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("toastDesktopStack"));
    // Clicks over the stack stay here and never reach the chart view beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    // One effect on the stack covers its child cards too, so they need none of their own.
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(kOpacity);
    setGraphicsEffect(opacity);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kItemGap);
    if (parent) {
        // The parent's resizes are watched because the stack is placed by hand, not by a layout.
        parent->installEventFilter(this);
    }
    rebuild();
}

QList<QWidget *> ToastDesktopWidget::items() const
{
    return m_items;
}

void ToastDesktopWidget::rebuild()
{
    for (QWidget *item : std::as_const(m_items)) {
        m_column->removeWidget(item);
        // Deletion is deferred because a rebuild may start from a click on one of these very
        // cards. Hiding keeps the old card from showing until then.
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    for (int i = 0; i < m_messages->size(); ++i) {
        QWidget *item = makeItem(i, m_messages->at(i));
        m_column->addWidget(item);
        // Shown now: a hidden item would take no room when the stack is placed.
        item->show();
        m_items.append(item);
    }
    // Makes the layout take in the new cards now, so that place() measures them and not the
    // previous set.
    m_column->activate();
    place();
    raise();
}

QWidget *ToastDesktopWidget::makeItem(int index, const QString &message)
{
    auto *item = new QWidget(this);
    item->setObjectName(QStringLiteral("toastDesktopItem"));
    item->setFixedWidth(stackWidth);
    // A plain child widget does not paint its Window colour unless it is told to fill its
    // background.
    item->setAutoFillBackground(true);
    QPalette palette = item->palette();
    palette.setColor(QPalette::Window, ToastColors::toastItemBackground());
    item->setPalette(palette);

    const bool rtl = isRightToLeft();
    auto *column = new QVBoxLayout(item);
    // Content margins are fixed left and right values, so they are swapped by hand: 32 left and 12
    // right, or 12 left and 32 right when the direction is right to left. The text gets 334 - 32 -
    // 12 - 20 = 270 pixels after its end inset.
    column->setContentsMargins(rtl ? kPaddingEnd : kPaddingStart, kPaddingTop,
                               rtl ? kPaddingStart : kPaddingEnd, kPaddingBottom);
    column->setSpacing(kInnerGap);

    const TextStyle style = smallTitleStyle();
    auto *close = new QLabel(item);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setFixedSize(kCloseIconSize, kCloseIconSize);
    AssetImageOptions tint;
    // Tints the close mark with the text's colour.
    tint.color = style.color;
    close->setPixmap(
        AssetImage::pixmap(DesktopImages::commonClose(), close->size(), devicePixelRatioF(), tint));
    close->setCursor(Qt::PointingHandCursor);
    // The index is the card's position at the time of the rebuild. Once the list changes, the
    // cards must be rebuilt or the remaining ones report old positions.
    TapDetector::attach(close, [this, index] {
        if (m_onRemove) {
            m_onRemove(index);
        }
    });
    // Trailing alignment follows the layout direction by itself, unlike the margins above.
    column->addWidget(close, 0, Qt::AlignTrailing);

    QLabel *text = makeText(message, style, false, item);
    text->setObjectName(QStringLiteral("toastMessage"));
    text->setContentsMargins(rtl ? kTextEndInset : 0, 0, rtl ? 0 : kTextEndInset, 0);
    column->addWidget(text);

    QLabel *link = makeText(Message::text(QStringLiteral("order_entry_toast_tips")), style, true, item);
    link->setObjectName(QStringLiteral("toastDoNotShowAgain"));
    link->setCursor(Qt::PointingHandCursor);
    TapDetector::attach(link, [this] {
        if (m_onLinkTap) {
            m_onLinkTap();
        }
    });
    column->addWidget(link);
    return item;
}

void ToastDesktopWidget::place()
{
    QWidget *parent = parentWidget();
    if (!parent) {
        return;
    }
    // Wrapped text makes the height depend on the width, so it is asked for at the fixed stack
    // width. With no cards the size hint gives 0.
    const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(stackWidth)
                                                     : m_column->totalSizeHint().height();
    // In a parent 1200 wide the stack starts at 1200 - 334 = 866; right to left it starts at 0.
    const int x = isRightToLeft() ? 0 : parent->width() - stackWidth;
    setGeometry(x, topInset, stackWidth, std::max(0, height));
}

bool ToastDesktopWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    // The resize is only observed, and the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

void ToastDesktopWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Moving the stack is not enough here, since each card's margins were chosen for the old
        // direction.
        rebuild();
    }
}
