/*
 * Lays out and paints the app bar, and makes its two ready forms, with a back button and tool area
 * or without them. The factory functions create the side views without a parent, and the
 * CommonAppbarView constructor adopts them, so they are destroyed with the bar. No layout object
 * manages the bar: place sets the geometry by hand from the views' size hints, after a resize or a
 * change of layout direction. Taps pass through TapDetector to the callbacks the caller supplied.
 * A theme change reaches the title through restyle and the background through the repaint.
 */
#include "business/common/base/common_appbar.h"

#include "business/common/connection/zd_socket_state_view.h"
#include "res/current_theme.h"
#include "res/dimens.h"
#include "res/text_styles.h"
#include "ui_kit/helpers/route_utils.h"
#include "ui_kit/helpers/tap_detector.h"
#include "ui_kit/widgets/custom_wl_image.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const QString kBackImage = QStringLiteral("assets/images/app_images/return.png");

} // namespace

CommonAppbarView::CommonAppbarView(QWidget *leading, const std::optional<QString> &title,
                                   QList<QWidget *> actions, std::optional<QColor> background,
                                   QWidget *parent)
    : QWidget(parent)
    , m_leading(leading)
    , m_actions(std::move(actions))
    , m_background(std::move(background))
    , m_preferredHeight(Dimens::kTitleBarHeight())
{
    setObjectName(QStringLiteral("commonAppbar"));
    // The height is read once and then fixed, so a bar keeps the height it was made with. sizeHint
    // rounds the same number the same way, which keeps the two equal.
    setFixedHeight(qRound(m_preferredHeight));
    if (m_leading) {
        m_leading->setParent(this);
    }
    if (title) {
        m_title = new QLabel(*title, this);
        m_title->setAlignment(Qt::AlignCenter);
    }
    for (QWidget *action : std::as_const(m_actions)) {
        action->setParent(this);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &CommonAppbarView::restyle);
    restyle();
}

QColor CommonAppbarView::backgroundColor() const
{
    // A colour given at creation stays through theme changes; without one the current theme is
    // asked at each call, so the bar follows it.
    return m_background.value_or(CurrentTheme::data().scaffoldColor);
}

void CommonAppbarView::restyle()
{
    if (m_title) {
        const TextStyle style = CurrentTheme::data().textTheme.titleSmall.value_or(TextStyle()).withHeight(1);
        m_title->setFont(style.font(m_title->font()));
        // The palette is copied, changed in one role and set back, so the label's other colours
        // stay as they were.
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
        m_title->setPalette(palette);
    }
    update();
}

QSize CommonAppbarView::sizeHint() const
{
    int width = 0;
    if (m_leading) {
        width += m_leading->sizeHint().width();
    }
    if (m_title) {
        width += m_title->sizeHint().width();
    }
    for (const QWidget *action : m_actions) {
        width += action->sizeHint().width();
    }
    return QSize(width, qRound(m_preferredHeight));
}

void CommonAppbarView::place()
{
    // setGeometry takes plain left coordinates, so the mirroring for right-to-left has to be
    // worked out here. The leading view then sits at the right edge and the actions start from the
    // left.
    const bool rtl = isRightToLeft();
    double start = 0;
    if (m_leading) {
        const QSize hint = m_leading->sizeHint();
        m_leading->setGeometry(QRectF(rtl ? width() - hint.width() : 0, (height() - hint.height()) / 2.0,
                                      hint.width(), hint.height())
                                   .toRect());
        start = hint.width();
    }
    double end = 0;
    // Going from last to first puts the last action at the bar's edge and keeps the list order on
    // screen. In a bar 400 wide with actions of 30 and 50, the last one starts at 350 and the
    // first at 320. Right-to-left they start at 50 and 0 instead.
    for (int i = int(m_actions.size()) - 1; i >= 0; --i) {
        const QSize hint = m_actions[i]->sizeHint();
        const double left = rtl ? end : width() - end - hint.width();
        m_actions[i]->setGeometry(
            QRectF(left, (height() - hint.height()) / 2.0, hint.width(), hint.height()).toRect());
        end += hint.width();
    }
    if (m_title) {
        // Centred across the bar, narrowed only where the side views need room.
        const double side = std::max(start, end);
        // Taking the wider side off both ends keeps the title's centre on the bar's centre. With
        // 44 at the start, 80 at the end and a width of 360, the title runs from 80 to 280,
        // centred on 180. When the sides leave no room, its width becomes 0 instead of negative.
        m_title->setGeometry(QRectF(side, 0, std::max(0.0, width() - 2 * side), height()).toRect());
    }
}

void CommonAppbarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CommonAppbarView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of direction need not alter the size, so no resize event would move the views to
    // their new sides.
    if (event->type() == QEvent::LayoutDirectionChange) {
        place();
    }
}

void CommonAppbarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

QWidget *CommonAppbar::getBack(QWidget *context, std::function<void()> onBack)
{
    const double size = Dimens::universalIconHeight();
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("appbarBack"));
    area->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(area);
    // Start 19, the other sides 5; box layouts do not mirror margins.
    const bool rtl =
        context ? context->isRightToLeft() : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // The insets belong to the area that takes the tap, so they enlarge the target around the
    // icon: an icon of 20 gives an area 44 wide and 30 high.
    row->setContentsMargins(qRound(rtl ? kBackInset : kBackStartInset), qRound(kBackInset),
                            qRound(rtl ? kBackStartInset : kBackInset), qRound(kBackInset));
    CustomWlImageArgs args;
    args.path = kBackImage;
    args.width = size;
    args.height = size;
    args.color = CurrentTheme::data().iconColor;
    args.mirrorInRtl = true;
    row->addWidget(new CustomWlImage(args), 0, Qt::AlignLeading | Qt::AlignVCenter);
    // Guarded, because the tap may come after the page is gone; the pop is then skipped.
    const QPointer<QWidget> page(context);
    TapDetector::attach(area, [page, onBack = std::move(onBack)] {
        if (onBack) {
            onBack();
        } else if (page) {
            RouteUtils::popPage(page);
        }
    });
    return area;
}

QWidget *CommonAppbar::getCommonTool(std::function<void()> onTool, const ConnectedStatusCode *connection,
                                     std::shared_ptr<AccessServerViewModel> prober,
                                     std::shared_ptr<TradingClientLink> client)
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("appbarTool"));
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *tool = new QLabel;
    tool->setObjectName(QStringLiteral("appbarToolText"));
    const TextStyle style = TextStyles::text14BlueFF196AF1();
    tool->setFont(style.font(tool->font()));
    tool->setContentsMargins(qRound(kToolInset), qRound(kToolInset), qRound(kToolEndInset),
                             qRound(kToolInset));
    tool->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // Calling an empty std::function throws, hence the test. BaseStatefulPage passes an empty
    // action for this text, so a tap there does nothing.
    TapDetector::attach(tool, [onTool = std::move(onTool)] {
        if (onTool) {
            onTool();
        }
    });
    row->addWidget(tool);
    // Without a connection the prober and the client go unused, and the row holds the text alone.
    if (connection) {
        row->addWidget(new ZDSocketStateView(*connection, std::move(prober), std::move(client)));
    }
    return area;
}

CommonAppbarView *CommonAppbar::commonToolAppbar(QWidget *context, std::optional<QColor> background,
                                                 std::function<void()> onBack, std::function<void()> onTool,
                                                 const ConnectedStatusCode *connection,
                                                 std::shared_ptr<AccessServerViewModel> prober,
                                                 std::shared_ptr<TradingClientLink> client,
                                                 const std::optional<QString> &title)
{
    // The bar comes back without a parent. The context serves the back button for direction and
    // popping and does not own the bar; BaseStatefulPage::build takes ownership by adding it to
    // its column.
    return new CommonAppbarView(
        getBack(context, std::move(onBack)), title,
        {getCommonTool(std::move(onTool), connection, std::move(prober), std::move(client))},
        std::move(background));
}

// The page argument is unnamed because without a back button nothing here needs it.
CommonAppbarView *CommonAppbar::widgetToolAppbarWithNoBack(QWidget *, QList<QWidget *> actions,
                                                           std::optional<QColor> background,
                                                           const std::optional<QString> &title)
{
    return new CommonAppbarView(nullptr, title, std::move(actions), std::move(background));
}
