/*
 * Builds the opened form of a symbol row: a header with the symbol's icon, name, change, low and
 * high and its action icons, above the buy and sell buttons, a lots editor floating over them, and
 * the market depth or a placeholder. The header tells a tap from a drag to the chart by how far
 * the mouse moves while pressed. The cell places its children by hand and reports a changed depth
 * height through a signal. A tapped price button passes through the click guard before an order is
 * placed with the lots model that the editor shares.
 */
#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"

#include "app/global.h"
#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/market_watch/ui/market_watch_actions.h"
#include "business/market_watch/ui/market_watch_depth_widget.h"
#include "business/market_watch/ui/market_watch_row_painter.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/ui/market_lots_editor_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/chart_books_panel_symbol_drag.h"
#include "business/shell/session_context.h"
#include "business/trade/trade_view_model.h"
#include "core/languages/message_utils.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/left_to_right_cells.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kIconSize = 18;
constexpr int kIconGap = 5;
constexpr int kPadding = 10;
constexpr int kFirstLine = 32;

const QString kInCollectionIcon = QStringLiteral("assets/images/desktop_images/market_inCollection_icon.png");

} // namespace

// ---- header ------------------------------------------------------------------------------

MarketWatchDetailHeader::MarketWatchDetailHeader(std::shared_ptr<SymbolModel> symbol, bool addAllowed,
                                                 std::shared_ptr<TradeViewModel> controller,
                                                 SessionContext &context, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_controller(std::move(controller))
    , m_global(context.globalData)
    , m_symbolIcons(context.symbolIcons)
    , m_configs(*context.configs)
{
    setObjectName(QStringLiteral("marketWatchDetailHeader"));
    setFixedHeight(kHeight);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    const QString name = m_symbol ? m_symbol->name() : QString();
    // The add and favourite callbacks hold the controller weakly and do nothing once it is gone.
    // The other callbacks capture the context by reference, so it must outlive this header.
    const std::weak_ptr<TradeViewModel> controllerRef = m_controller;
    // Creates an icon and appends it to the list; the order of these calls is the order in which
    // the icons are later placed from the start side to the end.
    const auto icon = [this](const QString &objectName, const QString &path, bool mirror,
                             std::function<void()> onTap) {
        auto *widget =
            new HoverImageWidget({path, kIconSize, kIconSize, mirror, std::nullopt, std::move(onTap)}, this);
        widget->setObjectName(objectName);
        widget->setFixedSize(kIconSize, kIconSize);
        m_icons.append(widget);
        return widget;
    };
    // The add icon exists only for a symbol not yet in use, and this is decided once, at
    // construction. A later change of the symbol's state does not add or remove it.
    if (m_symbol && !m_symbol->isUsed() && addAllowed) {
        icon(QStringLiteral("detailAddSymbol"), DesktopImages::marketAddSymbolIcon(), false,
             [controllerRef, name] {
                 if (const auto controller = controllerRef.lock()) {
                     controller->addSymbolModel(name);
                 }
             });
    }
    icon(QStringLiteral("detailPlaceOrder"), DesktopImages::marketPlaceIcon(), false, [this, name, &context] {
        // The click guard is asked first; the permission check runs only after it lets the click
        // through.
        if (Global::validDelayButtonCanClick() && !Global::globalPermissionIfViewOnly(*context.session)) {
            MarketWatchActions::openOrderEntry(this, name, context);
        }
    });
    icon(QStringLiteral("detailAddToChart"), DesktopImages::marketAddIcon(), true,
         [name, &context] { MarketWatchActions::addToChart(name, context.globalData); });
    // Created without an image, since the picture depends on the symbol's state. The pointer must
    // be set before the first refresh below, which uses it unchecked.
    m_favorite = icon(QStringLiteral("detailFavorite"), QString(), false, [controllerRef, name] {
        // The click leaves the icon's image alone; it follows when the controller signals an
        // update.
        if (const auto controller = controllerRef.lock()) {
            controller->collectionSymbolModel(name);
        }
    });
    icon(QStringLiteral("detailSymbolInfo"), DesktopImages::marketDetailIcon(), true, [this, name, &context] {
        MarketWatchActions::openSymbolDetail(this, name, context.business, context.network, *context.http,
                                             context.backOffice, *context.configs, *context.session);
    });
    refreshFavorite();
    if (m_symbol) {
        connect(m_symbol.get(), &SymbolModel::textsChanged, this, qOverload<>(&QWidget::update));
    }
    if (m_controller) {
        connect(m_controller.get(), &TradeViewModel::updated, this,
                &MarketWatchDetailHeader::refreshFavorite);
    }
    // The icon's path is asked for again on a theme change, so that it can follow the theme.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this,
            &MarketWatchDetailHeader::refreshFavorite);
    // What assistive tools call the icons, in the language on show.
    const auto nameIcons = [this] {
        static const QList<std::pair<QString, QString>> keys{
            {QStringLiteral("detailPlaceOrder"), QStringLiteral("new_order")},
            {QStringLiteral("detailAddToChart"), QStringLiteral("open_chart")},
            {QStringLiteral("detailFavorite"), QStringLiteral("market_watch_favorite_title")},
            {QStringLiteral("detailSymbolInfo"), QStringLiteral("details")}};
        // Icons are matched by object name, not by position, because the optional add icon shifts
        // the positions of the others.
        for (HoverImageWidget *icon : std::as_const(m_icons)) {
            for (const auto &[objectName, key] : keys) {
                if (icon->objectName() == objectName) {
                    icon->setAccessibleName(Message::text(key));
                }
            }
        }
    };
    nameIcons();
    connect(&Message::instance(), &Message::languageChanged, this, nameIcons);
}

MarketWatchDetailHeader::~MarketWatchDetailHeader() = default;

bool MarketWatchDetailHeader::showsChange() const
{
    // MT gateways too: their change counts from the day's open.
    return true;
}

void MarketWatchDetailHeader::refreshFavorite()
{
    // A missing symbol counts as not collected.
    const bool collected = m_symbol && m_symbol->isCollect();
    m_favorite->setImagePath(collected ? kInCollectionIcon : DesktopImages::marketCollectionIcon());
}

void MarketWatchDetailHeader::placeIcons()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icons form one block that ends at the padding: four need 4 * 23 - 5 = 87 px, so in a 378
    // px header the first starts at 281; with the add icon five need 110 and start at 258. The
    // positions are logical, and each is mirrored on its own when the layout runs right to left.
    double start = width() - kPadding - (m_icons.size() * (kIconSize + kIconGap) - kIconGap);
    for (HoverImageWidget *icon : std::as_const(m_icons)) {
        const QRectF logical(start, (kFirstLine - kIconSize) / 2.0 + 2, kIconSize, kIconSize);
        icon->setGeometry(RtlGeometry::rect(rtl, width(), logical).toRect());
        start += kIconSize + kIconGap;
    }
}

void MarketWatchDetailHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIcons();
}

void MarketWatchDetailHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeIcons();
        update();
    }
}

void MarketWatchDetailHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.fillRect(rect(), theme.hoverColor);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.dividerColor);
    // Without a symbol the header is just its background and the divider line.
    if (!m_symbol) {
        return;
    }
    const auto at = [&](const QRectF &logical) {
        return RtlGeometry::rect(rtl, width(), logical);
    };
    // Boxes are given as for left to right and mirrored by the helper above. The image is centred
    // in the first line and moved down 2 px, which puts its top at 8, level with the middle of the
    // action icons.
    const QRectF image = at(QRectF(kPadding, (kFirstLine - 20) / 2.0 + 2, 20, 20));
    MarketWatchPainting::paintGroupImage(painter, m_symbolIcons, m_configs, image, m_symbol->image(), 14,
                                         rtl);

    const TextStyle nameStyle = theme.textTheme.titleSmall.value_or(TextStyle{});
    painter.setFont(nameStyle.font(font()));
    painter.setPen(nameStyle.colorOr(theme.iconColor));
    const QRectF nameBox = at(QRectF(kPadding + 26, 2, 120, kFirstLine));
    painter.drawText(
        nameBox, Qt::AlignVCenter | Qt::AlignLeading,
        painter.fontMetrics().elidedText(m_symbol->name(), Qt::ElideRight, int(nameBox.width())));

    if (showsChange()) {
        TextStyle change;
        change.fontSize = 15;
        change.fontFamily = AppFonts::robotoMedium;
        painter.setFont(change.font(font()));
        painter.setPen(MarketWatchPainting::trendColor(*m_symbol, theme.isDark()));
        // Left to right in Arabic too, so a fall reads "-0.8".
        LeftToRightText::drawCellText(painter, QRectF(0, 2, width(), kFirstLine), Qt::AlignCenter,
                                      m_symbol->changeText());
    }

    const TextStyle small = theme.textTheme.labelSmall.value_or(TextStyle{});
    painter.setFont(small.font(font()));
    painter.setPen(small.colorOr(theme.iconColor));
    // The second line starts under the name, 36 px in, and leaves 10 px at the end: 332 px in a
    // 378 px header. It stops 4 px above the bottom edge, clear of the divider.
    const QRectF second =
        at(QRectF(kPadding + 26, kFirstLine, width() - 2 * kPadding - 26, kHeight - kFirstLine - 4));
    const QString lowHigh = m_symbol->lowText() + QStringLiteral("    ") + m_symbol->highText();
    painter.drawText(second, Qt::AlignVCenter | Qt::AlignLeading, lowHigh);
}

void MarketWatchDetailHeader::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    QWidget::enterEvent(event);
}

void MarketWatchDetailHeader::leaveEvent(QEvent *event)
{
    m_hovered = false;
    QWidget::leaveEvent(event);
}

void MarketWatchDetailHeader::mousePressEvent(QMouseEvent *event)
{
    // A left press is merely remembered here; the move and release handlers decide whether it
    // becomes a drag or a tap. Accepting the event whatever the button keeps it from going on to
    // the parent widget.
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
    }
    event->accept();
}

void MarketWatchDetailHeader::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves arrive without a pressed button too; those must not start a
    // drag.
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint at = event->position().toPoint();
    // The distance adds the horizontal and vertical movement: with a start distance of 10, a move
    // of 6 and 4 starts the drag and one of 5 and 4 does not. Once started, the drag goes on even
    // if the mouse returns to the press point.
    if (!m_drag && (at - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_drag = std::make_unique<DragSymbolToChartGesture>(m_global.heldChartAndBooksPanelModel(), true,
                                                            m_symbol ? m_symbol->name() : QString());
        // The gesture works in window coordinates and begins at the press point, not where the
        // threshold was crossed; the same move is then reported as its first update.
        m_drag->onPanStart(mapTo(window(), *m_pressAt));
    }
    if (m_drag) {
        m_drag->onPanUpdate(mapTo(window(), at));
    }
}

void MarketWatchDetailHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        return;
    }
    m_pressAt.reset();
    if (m_drag) {
        // Ownership moves to a local first, so the member is already empty while the end of the
        // drag runs and the next press starts afresh. The return keeps a finished drag from also
        // counting as a tap.
        const std::unique_ptr<DragSymbolToChartGesture> drag = std::move(m_drag);
        drag->onPanEnd(mapTo(window(), event->position().toPoint()), layoutDirection() == Qt::RightToLeft);
        return;
    }
    if (rect().contains(event->position().toPoint()) && m_onTap) {
        // The row goes away with the tap: run it after this event.
        QMetaObject::invokeMethod(
            this, [onTap = m_onTap] { onTap(); }, Qt::QueuedConnection);
    }
}

// ---- opened row ---------------------------------------------------------------------------

MarketWatchSymbolDetailCell::MarketWatchSymbolDetailCell(std::shared_ptr<SymbolModel> symbol, bool addAllowed,
                                                         std::shared_ptr<TradeViewModel> controller,
                                                         SessionContext &context, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_requests(context.orderRequests)
    , m_orderEntry(context.placeOrdersPresenter)
    , m_accountSettings(*context.accountSettings)
    , m_session(*context.session)
{
    setObjectName(QStringLiteral("marketWatchDetailCell"));
    setAttribute(Qt::WA_StyledBackground, false);
    // The lots model needs the symbol's data; without it the model stays null, no editor is
    // created below, and a price tap passes on a null model.
    if (m_symbol && m_symbol->symbol()) {
        m_lotsModel = LotsQtyEditorDataModel::fromSym(*m_symbol->symbol(), m_accountSettings, m_session);
    }
    m_header = new MarketWatchDetailHeader(m_symbol, addAllowed, std::move(controller), context, this);

    PlaceOrdersViewArgs args;
    args.disableType = PlaceOrderButtonDisableType::na;
    args.pathMode = MarketCustomPathMode::trade;
    args.showSpread = false;
    args.showDivider = false;
    args.buySellTitles = true;
    args.bottomPadding = 10;
    args.connection = &context.connectionStatus;
    args.onTap = [this](TradingType side) {
        onPriceTap(side);
    };
    m_prices = new PlaceOrdersViewWidget(m_symbol, std::move(args), this);

    // The depth pointer stays null when this setting is off. Measuring and placing test that
    // pointer and use the fixed height for the placeholder, while the area pointer is set in both
    // cases.
    if (context.configs->enableL2) {
        m_depth = new MarketWatchDepthWidget(m_symbol, *context.trades, *context.appState, *context.session,
                                             context.connectionStatus, this);
        m_depthArea = m_depth;
        connect(m_depth, &MarketWatchDepthWidget::heightChanged, this, [this] {
            // The children are placed for the new height before the signal tells listeners about
            // it.
            relayout();
            Q_EMIT heightChanged();
        });
    } else {
        m_depthArea = new QWidget(this);
        m_depthArea->setObjectName(QStringLiteral("marketWatchDepthPlaceholder"));
    }
    if (m_lotsModel) {
        // The new editor is a child of the cell and hands over its pointer through the callback,
        // so the result of new is not kept. Until that call the pointer is unset, which is why its
        // users test it.
        new MarketLotsEditorWidget(
            m_accountSettings, m_session, m_symbol, m_lotsModel.get(),
            [this](MarketLotsEditorWidget *editor) { m_lotsEditor = editor; }, this);
    }
    relayout();
}

MarketWatchSymbolDetailCell::~MarketWatchSymbolDetailCell()
{
    // The editor reads the model until it goes.
    delete m_lotsEditor;
}

void MarketWatchSymbolDetailCell::setHeaderTap(std::function<void()> onTap)
{
    m_header->setOnTap(std::move(onTap));
}

QSize MarketWatchSymbolDetailCell::sizeHint() const
{
    // This sum must match the heights used when placing the children, or the row would cut off the
    // depth area or leave a strip below it.
    const int depth = m_depth ? m_depth->sizeHint().height() : kDepthAreaHeight;
    return {378, MarketWatchDetailHeader::kHeight + m_prices->height() + depth};
}

void MarketWatchSymbolDetailCell::relayout()
{
    const int w = width();
    m_header->setGeometry(0, 0, w, MarketWatchDetailHeader::kHeight);
    // The price widget gets a new width but keeps its own height, and the depth area starts right
    // below it.
    m_prices->setGeometry(0, MarketWatchDetailHeader::kHeight, w, m_prices->height());
    const int depthTop = MarketWatchDetailHeader::kHeight + m_prices->height();
    const int depth = m_depth ? m_depth->sizeHint().height() : kDepthAreaHeight;
    m_depthArea->setGeometry(0, depthTop, w, depth);
    if (m_lotsEditor) {
        const QSize size = m_lotsEditor->size();
        // The editor is centred over the price buttons: one 100 px wide in a 378 px cell starts at
        // 139. Raising it each time keeps it above its sibling widgets.
        m_lotsEditor->move((w - size.width()) / 2, kLotsEditorTop);
        m_lotsEditor->raise();
    }
}

void MarketWatchSymbolDetailCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MarketWatchSymbolDetailCell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange) {
        // The price buttons rebuild themselves; the editor stays over them.
        QMetaObject::invokeMethod(this, &MarketWatchSymbolDetailCell::relayout, Qt::QueuedConnection);
    }
}

void MarketWatchSymbolDetailCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), CurrentTheme::data().cardColor);
}

void MarketWatchSymbolDetailCell::onPriceTap(TradingType side)
{
    // The open lot list closes on each tap, even one that the click guard then turns away.
    if (m_lotsEditor) {
        m_lotsEditor->hideLotListStatus();
    }
    if (!Global::validDelayButtonCanClick()) {
        return;
    }
    MarketWatchActions::placeMarketOrder(m_requests, m_symbol ? m_symbol->name() : QString(), side,
                                         m_lotsModel.get(), m_accountSettings, m_session, m_orderEntry);
}
