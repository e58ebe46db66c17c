/*
 * Lays out and paints the closed rows of the market-watch list: tab rows with an arrow, and symbol
 * rows with icon, name, trend arrow, bid, ask and an optional delete or add icon. The delegate
 * asks the rows model what stands at an index, measures the row, then takes its rectangles from
 * the layout struct and fills them in. What a row shows depends on the delegate's state, set from
 * outside, and on the symbol's own flags. An expanded symbol row is measured here but left
 * unpainted. The icon and trend colour helpers use no delegate state, so other widgets can call
 * them.
 */
#include "business/market_watch/ui/market_watch_row_painter.h"

#include "app/global/white_label_images.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/shell/data/symbol_icon_cache.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_list_model.h"
#include "res/asset_image.h"
#include "res/colors/market_watch_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/helpers/connected_status_code.h"

#include <QPainter>
#include <QPainterPath>

// ---- layout ------------------------------------------------------------------------------

MarketWatchRowLayout MarketWatchRowLayout::symbolRow(const QRectF &rect, bool action, bool gap, bool rtl)
{
    // Parts are placed left to right first and mirrored at the end. In a row from 0 to 378 without
    // action or gap, the image takes 10 to 30, the name 38 to 168 and the arrow 168 to 180; the
    // prices share 186 to 368, 91 px each.
    MarketWatchRowLayout layout;
    const double centre = rect.center().y();
    double x = rect.left() + kStartPadding;
    layout.image = QRectF(x, centre - kImageSize / 2, kImageSize, kImageSize);
    x += kImageSize + 8;
    layout.name = QRectF(x, rect.top(), kNameWidth, rect.height());
    x += kNameWidth;
    layout.arrow = QRectF(x, centre - kArrowSize / 2, kArrowSize, kArrowSize);
    x += kArrowSize + 6;
    double end = rect.right() - kStartPadding;
    // The gap replaces the normal end padding and is not added to it: a 378 px row then ends at
    // 363 instead of 368. An action icon takes 343 to 363, the prices end at 337 and each column
    // shrinks to 75.5 px.
    if (gap) {
        end = rect.right() - kTrailingGap;
    }
    if (action) {
        layout.action =
            QRectF(end - kActionIconSize, centre - kActionIconSize / 2, kActionIconSize, kActionIconSize);
        end -= kActionIconSize + 6;
    }
    // A row too narrow for the fixed parts gives both prices a width of zero, not a negative one.
    const double column = std::max(0.0, (end - x) / 2);
    layout.bid = QRectF(x, rect.top(), column, rect.height());
    layout.ask = QRectF(x + column, rect.top(), column, rect.height());
    if (rtl) {
        // Reflects a part about the row's vertical centre line, keeping its size: in a row from 0
        // to 378 the image at 10 to 30 moves to 348 to 368.
        const auto mirrored = [&rect](const QRectF &part) {
            return QRectF(rect.left() + rect.right() - part.right(), part.top(), part.width(), part.height());
        };
        layout.image = mirrored(layout.image);
        layout.name = mirrored(layout.name);
        layout.arrow = mirrored(layout.arrow);
        layout.action = layout.action.isEmpty() ? layout.action : mirrored(layout.action);
        // The two prices keep their order, bid then ask from the left, as the
        // SELL and BUY of the opened row under them do.
        const QRectF prices = mirrored(layout.bid).united(mirrored(layout.ask));
        // Mirroring alone would put the ask left of the bid. The pair's joint area is therefore
        // split again from its left edge: 10 to 192 in the plain 378 px row gives the bid 10 to
        // 101 and the ask 101 to 192.
        layout.bid = QRectF(prices.left(), rect.top(), column, rect.height());
        layout.ask = QRectF(prices.left() + column, rect.top(), column, rect.height());
    }
    return layout;
}

QRectF MarketWatchRowLayout::tabArrow(const QRectF &rect, bool rtl)
{
    const double x = rtl ? rect.left() + kStartPadding : rect.right() - kStartPadding - kArrowSize;
    return QRectF(x, rect.center().y() - kArrowSize / 2, kArrowSize, kArrowSize);
}

// ---- shared painting -------------------------------------------------------------------

namespace {

void paintRoundPicture(QPainter &painter, SymbolIconCache &icons, const AppConfigs &configs,
                       const QRectF &box, const QString &url)
{
    // A null image means there is no picture to draw at the moment, so the brand icon fills the
    // same box.
    const QImage image = icons.image(url);
    if (image.isNull()) {
        AssetImage::paint(painter, box, WhiteLabelImages::commonCircleIcon(configs),
                          {ImageFit::cover, {}, true});
        return;
    }
    painter.save();
    QPainterPath circle;
    circle.addEllipse(box);
    // Intersecting keeps a clip the caller has already set, and the restore below removes the
    // circle again so that later drawing is not cut to it.
    painter.setClipPath(circle, Qt::IntersectClip);
    painter.drawImage(AssetImage::fittedRect(image.size(), box, ImageFit::cover), image);
    painter.restore();
}

} // namespace

void MarketWatchPainting::paintGroupImage(QPainter &painter, SymbolIconCache &icons,
                                          const AppConfigs &configs, const QRectF &box,
                                          const SymbolImage &image, double smallSize, bool rtl)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image.isSingle) {
        paintRoundPicture(painter, icons, configs, box, image.firstUrl);
        painter.restore();
        return;
    }
    // The two pictures overlap in the middle: with a 20 px box and a small size of 14 they cover 0
    // to 14 and 6 to 20 on both axes. Right to left swaps the horizontal sides, while the first
    // picture stays on top and the second at the bottom.
    const QRectF topStart(rtl ? box.right() - smallSize : box.left(), box.top(), smallSize, smallSize);
    const QRectF bottomEnd(rtl ? box.left() : box.right() - smallSize, box.bottom() - smallSize, smallSize,
                           smallSize);
    const QColor shadow = CurrentTheme::data().shadowColor;
    for (const auto &[rect, url] :
         {std::pair{topStart, image.firstUrl}, std::pair{bottomEnd, image.secondUrl}}) {
        // The shadow disc reaches half a pixel beyond the picture and is drawn just before it, so
        // the second picture's rim also sets it off from the first one beneath.
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(rect.adjusted(-0.5, -0.5, 0.5, 0.5));
        paintRoundPicture(painter, icons, configs, rect, url);
    }
    painter.restore();
}

QColor MarketWatchPainting::trendColor(const SymbolModel &symbol, bool dark)
{
    // The sign of this value alone picks the colour. Without a bid price or symbol data it stays 0
    // and gets the neutral colour, as does a NaN, which fails both comparisons below.
    double value = 0;
    if (symbol.bidPrice().priceType != PriceType::none && symbol.symbol()) {
        value = symbol.changeBid() - symbol.refPrice();
        if (symbol.symbol()->secType != SecurityType::Crypto) {
            value *= SymbolModel::pow10(symbol.shownPipDecimals());
        }
    }
    if (value > 0) {
        return MarketWatchColors::trendUp();
    }
    if (value < 0) {
        return MarketWatchColors::trendDown();
    }
    return MarketWatchColors::trendZero(dark);
}

// ---- delegate ----------------------------------------------------------------------------

MarketWatchRowDelegate::MarketWatchRowDelegate(SymbolIconCache &icons, const AppConfigs &configs,
                                               const ConnectedStatusCode &connection,
                                               std::function<int()> expandedHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_icons(icons)
    , m_configs(configs)
    , m_connection(connection)
    , m_expandedHeight(std::move(expandedHeight))
{}

bool MarketWatchRowDelegate::showsExpanded(const SymbolModel &symbol) const
{
    // Delete mode shows the row closed without touching the symbol's expanded flag, so a row still
    // flagged opens again when the mode ends. Measuring and painting both ask here and must agree.
    return !m_state.deleteMode && symbol.isExpanded();
}

bool MarketWatchRowDelegate::showsAdd(const SymbolModel &symbol) const
{
    return !symbol.isUsed() && !m_state.favoritesPage;
}

bool MarketWatchRowDelegate::showsGap(const SymbolModel &symbol) const
{
    // Covers each case with an action icon, and also an unused symbol on the favourites page,
    // which has the gap but no add icon.
    return m_state.deleteMode || !symbol.isUsed();
}

QSize MarketWatchRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MarketWatchRowsModel *>(index.model());
    const int width = option.rect.width();
    if (!model) {
        return {width, MarketWatchRowLayout::kSymbolRowHeight};
    }
    if (model->tabAt(index.row())) {
        return {width, MarketWatchRowLayout::kTabRowHeight};
    }
    const SymbolModelPtr symbol = model->symbolAt(index.row());
    // An empty callback would throw when called, so the row then falls back to the closed height.
    // The callback is not told which row is asked for, so the answer has to fit whichever row is
    // open.
    if (symbol && showsExpanded(*symbol) && m_expandedHeight) {
        return {width, m_expandedHeight()};
    }
    return {width, MarketWatchRowLayout::kSymbolRowHeight};
}

void MarketWatchRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MarketWatchRowsModel *>(index.model());
    if (!model) {
        return;
    }
    const bool hovered = index.row() == m_state.hoveredRow;
    if (const TradeListModelPtr tab = model->tabAt(index.row())) {
        paintTab(*painter, option.rect, *tab, hovered, option.direction == Qt::RightToLeft);
        return;
    }
    const SymbolModelPtr symbol = model->symbolAt(index.row());
    // An expanded row gets no drawing at all here, not even a background; the widget laid over its
    // place has to cover it.
    if (symbol && !showsExpanded(*symbol)) {
        paintSymbol(*painter, option.rect, *symbol, hovered, option.direction == Qt::RightToLeft);
    }
}

void MarketWatchRowDelegate::paintTab(QPainter &painter, const QRectF &rect,
                                      const TradeListModelAbstract &tab, bool hovered, bool rtl) const
{
    const ThemeData &theme = CurrentTheme::data();
    painter.fillRect(rect, hovered ? theme.hoverColor : theme.cardColor);
    const TextStyle style = theme.textTheme.titleSmall.value_or(TextStyle{});
    painter.setFont(style.font(painter.font()));
    painter.setPen(style.colorOr(theme.iconColor));
    const QRectF arrow = MarketWatchRowLayout::tabArrow(rect, rtl);
    const double pad = MarketWatchRowLayout::kStartPadding;
    // The title leaves 10 px free on its own side and 32 px on the arrow's, the arrow's 12 plus
    // padding on both sides of it. In a 378 px row it spans 10 to 346 left to right and 32 to 368
    // right to left.
    const QRectF text =
        rect.adjusted(rtl ? arrow.width() + 2 * pad : pad, 0, rtl ? -pad : -arrow.width() - 2 * pad, 0);
    // Absolute sides: the painter of a right-to-left view would mirror them once more.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     painter.fontMetrics().elidedText(tab.titleForWeb(), Qt::ElideRight, int(text.width())));
    AssetImage::paint(painter, arrow,
                      DesktopImages::folder + (tab.isExpanded ? QStringLiteral("trade_list_arrow_up.png")
                                                              : QStringLiteral("trade_list_arrow_down.png")));
}

bool MarketWatchRowDelegate::pricesStale() const
{
    return m_connection.pricesStale();
}

QColor MarketWatchRowDelegate::priceColor() const
{
    const ThemeData &theme = CurrentTheme::data();
    if (pricesStale()) {
        return theme.disabledColor;
    }
    return theme.textTheme.titleSmall.value_or(TextStyle{}).colorOr(theme.iconColor);
}

void MarketWatchRowDelegate::paintSymbol(QPainter &painter, const QRectF &rect, const SymbolModel &symbol,
                                         bool hovered, bool rtl) const
{
    const ThemeData &theme = CurrentTheme::data();
    // The row mirrors with the list (icon and name at the start edge); names
    // and prices themselves read left to right in every language.
    painter.save();
    painter.setLayoutDirection(Qt::LeftToRight);
    const bool action = showsDelete() || showsAdd(symbol);
    const MarketWatchRowLayout layout = MarketWatchRowLayout::symbolRow(rect, action, showsGap(symbol), rtl);
    painter.fillRect(rect, hovered ? theme.hoverColor : theme.cardColor);
    painter.fillRect(QRectF(rect.left(), rect.bottom(), rect.width(), 1), theme.dividerColor);

    MarketWatchPainting::paintGroupImage(painter, m_icons, m_configs, layout.image, symbol.image(), 14, rtl);

    const TextStyle nameStyle = theme.textTheme.titleSmall.value_or(TextStyle{});
    painter.setFont(nameStyle.font(painter.font()));
    painter.setPen(nameStyle.colorOr(theme.iconColor));
    painter.drawText(
        layout.name, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
        painter.fontMetrics().elidedText(symbol.name(), Qt::ElideRight, int(layout.name.width())));

    const bool stale = pricesStale();
    if (!stale) {
        AssetImage::paint(painter, layout.arrow, symbol.bidPrice().iconName());
    }

    // Prices: at the start of their columns, the top of the text 10 px above the centre line.
    painter.setPen(priceColor());
    // The font is still the one set for the name, so the metrics fit the prices. Drawing at a
    // point places the baseline, hence the ascent: in a 38 px row starting at 0 with an ascent of
    // 15, the text top is at 9 and the baseline at 24.
    const QFontMetricsF metrics(painter.font());
    const double baseline = rect.center().y() - 10 + metrics.ascent();
    painter.drawText(QPointF(layout.bid.left(), baseline), symbol.bidPrice().priceText());
    painter.drawText(QPointF(layout.ask.left(), baseline), symbol.askPrice().priceText());

    // Delete is tested before add, so an unused symbol in delete mode shows the delete icon.
    if (showsDelete()) {
        const bool removing = symbol.isRemoving();
        painter.save();
        if (removing) {
            painter.setOpacity(0.4);
        }
        AssetImage::paint(painter, layout.action, DesktopImages::symbolDelete());
        painter.restore();
        if (removing) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(MarketWatchColors::tabAccent(theme.isDark()), 2));
            // Angles are in sixteenths of a degree and grow counter-clockwise from three o'clock.
            // A spinner angle of 0 starts the arc at the top and 90 starts it at three o'clock, so
            // a growing angle turns it clockwise. The negative span draws three quarters of a
            // circle and leaves a quarter open.
            painter.drawArc(layout.action.adjusted(2, 2, -2, -2), (90 - m_state.spinnerAngle) * 16,
                            -270 * 16);
            painter.restore();
        }
    } else if (showsAdd(symbol)) {
        AssetImage::paint(painter, layout.action, DesktopImages::marketAddSymbolIcon());
    }
    painter.restore();
}
