/*
 * Draws the sell and buy price tiles and joins them into one row with an optional spread label and
 * divider. The pair holds the symbol model and listens to it; on a quote it repaints the tiles,
 * which read their price text while painting. A disable type is turned into two settings, one per
 * tile, that decide fill, hover and opacity. Stale state comes from the connection and greys the
 * price. A tap goes from a tile through its canPress() check to the pair's onTap with the trading
 * side.
 */
#include "business/place_orders/ui/place_orders_view_widget.h"

#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/price_tile.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "res/asset_image.h"
#include "res/colors/place_order_colors.h"
#include "res/current_theme.h"
#include "res/window_text_styles.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/widgets/common_hover_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

// ---- settings -----------------------------------------------------------------------

void PlaceOrderButtonSettingModel::reverse(bool dark)
{
    // The neutral state from which changeSetting() builds each type. All flags are written, so
    // nothing of the previous type lingers, such as isDisabled on the left tile after a change
    // from left to right.
    canHover = true;
    isDisabled = false;
    canClick = true;
    hoverColor = PlaceOrderColors::tileGrey(dark);
    backgroundColor = Qt::transparent;
}

// Changes colours only; the tile stays enabled. It marks the tile that remains usable while its
// neighbour is disabled.
void PlaceOrderButtonSettingModel::greyLook(bool dark)
{
    backgroundColor = PlaceOrderColors::tileGrey(dark);
    hoverColor = PlaceOrderColors::tileGreyHover(dark);
}

// Resets both settings and then applies what differs for the type. With left, for example, the
// left tile gets isDisabled and keeps its transparent fill, while the right one stays active on a
// grey fill.
void PlaceOrderButtonSettingModel::changeSetting(PlaceOrderButtonDisableType type,
                                                 PlaceOrderButtonSettingModel &left,
                                                 PlaceOrderButtonSettingModel &right, bool dark)
{
    left.reverse(dark);
    right.reverse(dark);
    switch (type) {
    case PlaceOrderButtonDisableType::na:
        left.canHover = left.canClick = right.canHover = right.canClick = true;
        break;
    case PlaceOrderButtonDisableType::noClickAndHover:
        // isDisabled stays false here, so the tiles paint at full opacity although they react to
        // neither pointer nor click.
        left.canHover = left.canClick = right.canHover = right.canClick = false;
        break;
    case PlaceOrderButtonDisableType::left:
        left.isDisabled = true;
        right.greyLook(dark);
        break;
    case PlaceOrderButtonDisableType::right:
        left.greyLook(dark);
        right.isDisabled = true;
        break;
    case PlaceOrderButtonDisableType::all:
        left.isDisabled = right.isDisabled = true;
        break;
    }
}

// Builds the tile's outline with a stepped notch in the upper corner that faces the other tile,
// leaving room at the top centre of the pair. The points describe the left tile. In placeOrder
// mode at w = 150 the top edge ends at x = 130, drops to y = 20 and runs on to x = 150; two such
// tiles leave a gap 40 wide.
QPainterPath marketCustomPath(MarketCustomPathMode mode, PlaceOrdersButtonPosition position, double w,
                              double h)
{
    QList<QPointF> points;
    switch (mode) {
    case MarketCustomPathMode::placeOrder:
        points = {{0, 0}, {w - 20, 0}, {w - 20, 20}, {w, 20}, {w, h}, {0, h}};
        break;
    case MarketCustomPathMode::trade:
        points = {{0, 0}, {w - 48, 0}, {w - 48, 27}, {w - 36, 27}, {w - 36, 52}, {w, 52}, {w, h}, {0, h}};
        break;
    case MarketCustomPathMode::chart:
        points = {{0, 0}, {w - 36, 0}, {w - 36, 18}, {w - 24, 18}, {w - 24, 34}, {w, 34}, {w, h}, {0, h}};
        break;
    }
    if (position == PlaceOrdersButtonPosition::right) {
        // Mirrors the outline for the right tile: at w = 150 the notch edge at x = 130 moves to x
        // = 20.
        for (QPointF &point : points) {
            point.setX(w - point.x());
        }
    }
    QPainterPath path;
    // QList::first() needs a non-empty list, so a new mode must get its own case above.
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points.at(i));
    }
    path.closeSubpath();
    return path;
}

// ---- tile --------------------------------------------------------------------------------

PlaceOrdersButtonWidget::PlaceOrdersButtonWidget(PlaceOrdersButtonPosition position, QString title,
                                                 double bottomSpace, MarketCustomPathMode mode,
                                                 QWidget *parent)
    : HoverWidget(parent)
    , m_position(position)
    , m_title(std::move(title))
    , m_bottomSpace(bottomSpace)
    , m_mode(mode)
{
    // Top inset, title line, gap, price line and bottom space: a bottomSpace of 10 gives 87.
    // paintEvent() takes the same 5 and m_bottomSpace off again to find its content area, so these
    // values must change together.
    setFixedHeight(int(5 + 18 + 20 + 34 + bottomSpace));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
}

// The tile does not connect to the model itself; the pair repaints it when the quote texts change.
void PlaceOrdersButtonWidget::setSymbolModel(const std::shared_ptr<SymbolModel> &model)
{
    m_model = model;
    update();
}

void PlaceOrdersButtonWidget::setTitle(const QString &title)
{
    if (m_title != title) {
        m_title = title;
        // The accessible name follows the title, so a language change reaches assistive tools too.
        setAccessibleName(title);
        update();
    }
}

void PlaceOrdersButtonWidget::setSetting(const PlaceOrderButtonSettingModel &setting)
{
    m_setting = setting;
    setCursor(canPress() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// The left tile sells and so shows the bid; the right one buys and shows the ask. The "--" stands
// for a missing model, and stripWidth() tests for the same text.
QString PlaceOrdersButtonWidget::priceText() const
{
    if (!m_model) {
        return QStringLiteral("--");
    }
    const SymbolPrice &price =
        m_position == PlaceOrdersButtonPosition::left ? m_model->bidPrice() : m_model->askPrice();
    return price.priceText();
}

void PlaceOrdersButtonWidget::setPricesStale(bool stale)
{
    if (m_stale != stale) {
        m_stale = stale;
        update();
    }
}

// Staleness wins over the other colours. A chart tile then follows the palette, while the other
// modes take the title style's colour and fall back to the palette if it has none.
QColor PlaceOrdersButtonWidget::priceColor() const
{
    if (m_stale) {
        return CurrentTheme::data().disabledColor;
    }
    if (m_mode == MarketCustomPathMode::chart) {
        return palette().color(QPalette::WindowText);
    }
    const TextStyle style = CurrentTheme::data().textTheme.titleLarge.value_or(TextStyle{});
    return style.colorOr(palette().color(QPalette::WindowText));
}

// An empty name tells both paint methods to leave the arrow out, which happens for stale prices
// and without a model.
QString PlaceOrdersButtonWidget::arrowIcon() const
{
    if (m_stale || !m_model) {
        return {};
    }
    const SymbolPrice &price =
        m_position == PlaceOrdersButtonPosition::left ? m_model->bidPrice() : m_model->askPrice();
    return price.iconName();
}

void PlaceOrdersButtonWidget::enterEvent(QEnterEvent *event)
{
    // A tile that may not hover keeps its look under the pointer.
    if (!m_setting.canHover) {
        return;
    }
    HoverWidget::enterEvent(event);
}

void PlaceOrdersButtonWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A price reads left to right in every language; a painter laid out right
    // to left would move the point of "2,348." to the front of the digits.
    painter.setLayoutDirection(Qt::LeftToRight);
    const double w = width();
    const double h = height();
    if (m_setting.isDisabled) {
        // Set before anything is drawn, so the fill, the texts and the arrow all fade together.
        painter.setOpacity(CommonHoverButton::disabledOpacity);
    }
    // enterEvent() filters only at the moment of entry. Checking canHover again covers a tile that
    // loses it while the pointer is already over it.
    const QColor fill = isHovered() && m_setting.canHover ? m_setting.hoverColor : m_setting.backgroundColor;
    painter.fillPath(marketCustomPath(m_mode, m_position, w, h), fill);

    const ThemeData &theme = CurrentTheme::data();
    const bool left = m_position == PlaceOrdersButtonPosition::left;
    // The inset is 12 at the outer edge and 24 towards the middle of the pair. A left tile 200
    // wide thus has its content from x = 12 to 176, a right one from 24 to 188.
    const double start = left ? 12 : 24;
    const double end = left ? 24 : 12;
    const QRectF inner(start, 5, w - start - end, h - 5 - m_bottomSpace);

    TextStyle titleStyle = OrderEntryViews::bodyMedium();
    painter.setFont(titleStyle.font(font()));
    painter.setPen(titleStyle.colorOr(palette().color(QPalette::WindowText)));
    // AlignAbsolute keeps left and right as written, whatever the layout direction.
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), 18),
                     (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter, m_title);

    // The price row: small parts, the big pip digits, the raised last digit.
    const PriceTextParts parts = PriceTile::priceItems(priceText());
    TextStyle smallStyle =
        theme.textTheme.titleLarge.value_or(TextStyle{}).withFontFamily(QStringLiteral("Roboto_Medium"));
    // The size must be settled before the font is made from the style; 16 applies only if the
    // theme gives none.
    if (!smallStyle.fontSize) {
        smallStyle.fontSize = 16;
    }
    TextStyle bigStyle =
        theme.textTheme.headlineLarge.value_or(TextStyle{}).withFontFamily(QStringLiteral("Roboto_Medium"));
    // The big digits are always 30, whatever size the theme's headline style has.
    bigStyle.fontSize = 30;
    const QFont smallFont = smallStyle.font(font());
    const QFont bigFont = bigStyle.font(font());
    const QColor textColor = priceColor();
    const QFontMetricsF smallMetrics(smallFont);
    const QFontMetricsF bigMetrics(bigFont);
    const QString small = parts.first.value_or(QString()) + parts.second.value_or(QString());
    const QString big = parts.big.value_or(QString());
    // The leading space belongs to the raised digit, so a price without one adds no width.
    const QString pip = parts.pip ? QStringLiteral(" ") + *parts.pip : QString();
    // Must add up the same pieces, including the gap of 6, by which x advances below; otherwise
    // the right tile's price misses its right edge. With widths 40, 34 and 10 the row is 90 wide
    // and starts at x = 98 if the content ends at 188.
    const double rowWidth = smallMetrics.horizontalAdvance(small) + 6 + bigMetrics.horizontalAdvance(big) +
                            smallMetrics.horizontalAdvance(pip);
    const double baseline = inner.bottom() - 4;
    const double arrowSize = 20;
    double x = left ? inner.left() : inner.right() - rowWidth;
    painter.setPen(textColor);
    painter.setFont(smallFont);
    painter.drawText(QPointF(x, baseline), small);
    x += smallMetrics.horizontalAdvance(small) + 6;
    painter.setFont(bigFont);
    painter.drawText(QPointF(x, baseline), big);
    const double bigTop = baseline - bigMetrics.ascent();
    x += bigMetrics.horizontalAdvance(big);
    painter.setFont(smallFont);
    // Lines up the top of the small font with the top of the big one. With a baseline of 70, a big
    // ascent of 28 and a small ascent of 15, the raised digit's baseline is 57.
    painter.drawText(QPointF(x, bigTop + smallMetrics.ascent()), pip);

    if (const QString arrow = arrowIcon(); !arrow.isEmpty()) {
        // The arrow takes the end of the row opposite the price, its bottom on the price's
        // baseline.
        const double arrowX = left ? inner.right() - arrowSize : inner.left();
        AssetImage::paint(painter, QRectF(arrowX, baseline - arrowSize, arrowSize, arrowSize), arrow);
    }
}

// ---- chart tile --------------------------------------------------------------------------

PlaceOrdersButtonWidgetForChart::PlaceOrdersButtonWidgetForChart(PlaceOrdersButtonPosition position,
                                                                 QString title, QWidget *parent)
    : PlaceOrdersButtonWidget(position, std::move(title), 10, MarketCustomPathMode::chart, parent)
{
    // Replaces the height of 87 that the base constructor has just set from a bottom space of 10.
    setFixedHeight(kHeight);
}

// Shared, like bigFont(), by stripWidth() and paintEvent(), so that the measured text and the
// painted text have the same size.
QFont PlaceOrdersButtonWidgetForChart::smallFont(const QFont &base)
{
    TextStyle style = CurrentTheme::data()
                          .textTheme.titleLarge.value_or(TextStyle{})
                          .withFontFamily(QStringLiteral("Roboto_Regular"));
    style.fontSize = 12;
    return style.font(base);
}

QFont PlaceOrdersButtonWidgetForChart::bigFont(const QFont &base)
{
    TextStyle style = CurrentTheme::data()
                          .textTheme.titleLarge.value_or(TextStyle{})
                          .withFontFamily(QStringLiteral("Roboto_Regular"));
    style.fontSize = 30;
    return style.font(base);
}

// Both halves get the width of the wider price, so neither is cut off: prices 110 and 104 wide
// give 220. If either side has no price yet, the default width is used instead of measuring the
// short placeholder.
double PlaceOrdersButtonWidgetForChart::stripWidth(const QString &askText, const QString &bidText,
                                                   const QFont &base)
{
    const QString none = QStringLiteral("--");
    if (askText == none || bidText == none) {
        return kDefaultStripWidth;
    }
    const QFont small = smallFont(base);
    const QFont big = bigFont(base);
    return 2 * std::max(PriceTile::priceTextWidth(askText, small, big),
                        PriceTile::priceTextWidth(bidText, small, big));
}

void PlaceOrdersButtonWidgetForChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A price reads left to right in every language; a painter laid out right
    // to left would move the point of "2,348." to the front of the digits.
    painter.setLayoutDirection(Qt::LeftToRight);
    const ThemeData &theme = CurrentTheme::data();
    const double w = width();
    const double h = height();
    // The fill comes from the theme here, not from the colours in the tile's setting.
    painter.fillPath(marketCustomPath(MarketCustomPathMode::chart, m_position, w, h),
                     isHovered() ? theme.hoverColor : theme.scaffoldColor);

    const bool left = m_position == PlaceOrdersButtonPosition::left;
    // Narrower insets than in the base tile: 8 at the outer edge, 20 on the notch side.
    const double start = left ? 8 : 20;
    const double end = left ? 20 : 8;
    const QRectF inner(start, 5, w - start - end, h - 5 - 10);
    const QColor textColor = palette().color(QPalette::WindowText);
    const Qt::Alignment side = (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;

    TextStyle titleStyle;
    titleStyle.fontSize = 10;
    titleStyle = titleStyle.withFontFamily(QStringLiteral("Roboto_Regular"));
    const QFont titleFont = titleStyle.font(font());
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(textColor);
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), titleMetrics.height()),
                     side | Qt::AlignVCenter, m_title);

    // The price row: the small parts and the big pip digits as one run, the
    // last digit raised; the arrow at the other end.
    const PriceTextParts parts = PriceTile::priceItems(priceText());
    const QFont small = smallFont(font());
    const QFont big = bigFont(font());
    const QFontMetricsF smallMetrics(small);
    const QFontMetricsF bigMetrics(big);
    const QString smallText = parts.first.value_or(QString()) + parts.second.value_or(QString());
    const QString bigText = parts.big.value_or(QString());
    const QString pip = parts.pip ? QStringLiteral(" ") + *parts.pip : QString();
    // Unlike in the base tile there is no gap between small and big digits, here or in the steps
    // of x below.
    const double rowWidth = smallMetrics.horizontalAdvance(smallText) +
                            bigMetrics.horizontalAdvance(bigText) + smallMetrics.horizontalAdvance(pip);
    const double rowTop = inner.top() + titleMetrics.height() + 11;
    // QFont::pixelSize() is -1 for a font sized in points, so this calculation and the one for the
    // raised digit need fonts sized in pixels.
    const double bigLine = 0.9 * big.pixelSize();
    // Baselines inside line boxes of 0.9 x 30 (the row) and 1.0 x 12 (the raised digit, top-aligned).
    const double baseline =
        rowTop + (bigLine - bigMetrics.ascent() - bigMetrics.descent()) / 2 + bigMetrics.ascent();
    const double pipBaseline = rowTop +
                               (small.pixelSize() - smallMetrics.ascent() - smallMetrics.descent()) / 2 +
                               smallMetrics.ascent();
    double x = left ? inner.left() : inner.right() - rowWidth;
    painter.setPen(priceColor());
    painter.setFont(small);
    painter.drawText(QPointF(x, baseline), smallText);
    x += smallMetrics.horizontalAdvance(smallText);
    painter.setFont(big);
    painter.drawText(QPointF(x, baseline), bigText);
    x += bigMetrics.horizontalAdvance(bigText);
    painter.setFont(small);
    painter.drawText(QPointF(x, pipBaseline), pip);

    if (const QString arrow = arrowIcon(); !arrow.isEmpty()) {
        constexpr double arrowSize = 14;
        const double arrowX = left ? inner.right() - arrowSize : inner.left();
        AssetImage::paint(painter, QRectF(arrowX, baseline - arrowSize, arrowSize, arrowSize), arrow);
    }
}

// ---- pair ---------------------------------------------------------------------------------

PlaceOrdersViewWidget::PlaceOrdersViewWidget(std::shared_ptr<SymbolModel> model, PlaceOrdersViewArgs args,
                                             QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // SELL stays on the left in every language.
    setLayoutDirection(Qt::LeftToRight);
    // The titles start empty because retitle() fills them once both tiles exist. Chart tiles have
    // their own bottom space and ignore bottomPadding.
    if (m_args.pathMode == MarketCustomPathMode::chart) {
        m_left = new PlaceOrdersButtonWidgetForChart(PlaceOrdersButtonPosition::left, QString(), this);
        m_right = new PlaceOrdersButtonWidgetForChart(PlaceOrdersButtonPosition::right, QString(), this);
    } else {
        m_left = new PlaceOrdersButtonWidget(PlaceOrdersButtonPosition::left, QString(), m_args.bottomPadding,
                                             m_args.pathMode, this);
        m_right = new PlaceOrdersButtonWidget(PlaceOrdersButtonPosition::right, QString(),
                                              m_args.bottomPadding, m_args.pathMode, this);
    }
    retitle();
    connect(&Message::instance(), &Message::languageChanged, this, &PlaceOrdersViewWidget::retitle);
    m_left->setObjectName(QStringLiteral("priceTileSell"));
    m_right->setObjectName(QStringLiteral("priceTileBuy"));
    // Without a tap action the pair only shows the quote: no button, no Tab stop.
    if (m_args.onTap) {
        // canPress() is asked at the time of the tap, since setDisableType() can change the
        // setting long after this handler was installed.
        m_left->setOnTap([this] {
            if (m_args.onTap && m_left->canPress()) {
                m_args.onTap(TradingType::sell);
            }
        });
        m_right->setOnTap([this] {
            if (m_args.onTap && m_right->canPress()) {
                m_args.onTap(TradingType::buy);
            }
        });
    }
    row->addWidget(m_left, 1);
    row->addWidget(m_right, 1);
    setFixedHeight(m_left->height());
    if (m_args.showDivider) {
        m_divider = new QWidget(this);
        // The divider, like the spread label below, lies over the tiles; letting mouse events
        // through keeps the covered strip hoverable and clickable.
        m_divider->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_divider->setAutoFillBackground(true);
    }
    if (m_args.showSpread) {
        m_spread = OrderEntryViews::label(QString(), WindowTextStyles::text14BlueFF33B5E6(), this);
        m_spread->setObjectName(QStringLiteral("priceSpread"));
        m_spread->setAlignment(Qt::AlignCenter);
        m_spread->setAutoFillBackground(true);
        m_spread->setContentsMargins(10, 0, 10, 0);
        m_spread->setFixedHeight(24);
        m_spread->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Forced, because the requested type may equal the initial m_applied and the tiles would then
    // never get settings built by changeSetting().
    applySettings(true);
    applyThemeColors();
    if (m_args.connection) {
        connect(m_args.connection, &ConnectedStatusCode::valueChanged, this,
                &PlaceOrdersViewWidget::applyStale);
    }
    // The signal reports later changes only, so the current state is fetched once here.
    applyStale();
    // Comes last because it fills the spread label, which has to exist by then.
    setSymbolModel(std::move(model));
}

bool PlaceOrdersViewWidget::pricesStale() const
{
    // Without a connection the prices count as fresh.
    return m_args.connection && m_args.connection->pricesStale();
}

void PlaceOrdersViewWidget::applyStale()
{
    const bool stale = pricesStale();
    m_left->setPricesStale(stale);
    m_right->setPricesStale(stale);
}

PlaceOrdersViewWidget::~PlaceOrdersViewWidget()
{
    // The model is shared and may outlive the pair. Qt would drop the connection only in the
    // QObject destructor, after the members that the quote handler uses are gone.
    disconnect(m_quotes);
}

// The old model is disconnected first, so its quotes no longer repaint a pair that shows another
// symbol. A null model is replaced by a default one, which keeps m_model non-null from here on.
void PlaceOrdersViewWidget::setSymbolModel(std::shared_ptr<SymbolModel> model)
{
    disconnect(m_quotes);
    m_model = model ? std::move(model) : std::make_shared<SymbolModel>();
    m_left->setSymbolModel(m_model);
    m_right->setSymbolModel(m_model);
    // Quotes repaint the two tiles and the spread; nothing is rebuilt.
    m_quotes = connect(m_model.get(), &SymbolModel::textsChanged, this, [this] {
        m_left->update();
        m_right->update();
        refreshSpread();
    });
    // Shows the new model's spread at once instead of waiting for its next quote.
    refreshSpread();
}

void PlaceOrdersViewWidget::refreshSpread()
{
    if (!m_spread) {
        return;
    }
    const QString text = spreadText();
    // Quotes can arrive without moving the spread; an unchanged text skips the resizing.
    if (m_spread->text() != text) {
        m_spread->setText(text);
        m_spread->adjustSize();
        m_spread->setFixedHeight(24);
        // The label is in no layout, so it has to be centred by hand whenever its width changes: a
        // label 60 wide in a pair 300 wide goes to x = 120.
        m_spread->move((width() - m_spread->width()) / 2, 0);
    }
}

void PlaceOrdersViewWidget::applyThemeColors()
{
    const ThemeData &theme = CurrentTheme::data();
    // Either part may be null, depending on the view arguments. Window is the role that
    // autoFillBackground paints with. Setting a part's palette sends the change event to that
    // part, not to the pair, so changeEvent() does not run again.
    for (QWidget *part : {m_divider, static_cast<QWidget *>(m_spread)}) {
        if (part) {
            QPalette palette = part->palette();
            palette.setColor(QPalette::Window, part == m_divider ? theme.scaffoldColor : theme.cardColor);
            part->setPalette(palette);
        }
    }
}

void PlaceOrdersViewWidget::resizeEvent(QResizeEvent *)
{
    if (m_divider) {
        // One pixel wide at the middle, where the tiles meet. The spread label is raised after it
        // and so covers the divider's upper end.
        m_divider->setGeometry(width() / 2, 0, 1, height());
        m_divider->raise();
    }
    if (m_spread) {
        m_spread->move((width() - m_spread->width()) / 2, 0);
        m_spread->raise();
    }
}

void PlaceOrdersViewWidget::setDisableType(PlaceOrderButtonDisableType type)
{
    m_args.disableType = type;
    applySettings(false);
}

// Without force and with an unchanged type, only the hover colours are refreshed. A new type or
// force rebuilds both settings through changeSetting(), which overwrites the hover colours
// assigned just before.
void PlaceOrdersViewWidget::applySettings(bool force)
{
    const bool dark = CurrentTheme::isDark();
    // m_applied still holds the type applied last, so this choice lasts only if the type stays the
    // same.
    const bool greyPair =
        m_applied == PlaceOrderButtonDisableType::left || m_applied == PlaceOrderButtonDisableType::right;
    const QColor hover = greyPair ? PlaceOrderColors::tileGreyHover(dark) : CurrentTheme::data().hoverColor;
    m_leftSet.hoverColor = hover;
    m_rightSet.hoverColor = hover;
    if (force || m_args.disableType != m_applied) {
        m_applied = m_args.disableType;
        PlaceOrderButtonSettingModel::changeSetting(m_applied, m_leftSet, m_rightSet, dark);
        // changeSetting() leaves the tile grey as hover colour for this type; a fully active pair
        // uses the theme's hover colour instead.
        if (m_applied == PlaceOrderButtonDisableType::na) {
            m_leftSet.hoverColor = m_rightSet.hoverColor = CurrentTheme::data().hoverColor;
        }
    }
    m_left->setSetting(m_leftSet);
    m_right->setSetting(m_rightSet);
    update();
}

// Sell goes with bid and buy with ask, so both title sets keep the same tile order.
void PlaceOrdersViewWidget::retitle()
{
    m_left->setTitle(Message::text(m_args.buySellTitles ? QStringLiteral("sell") : QStringLiteral("bid")));
    m_right->setTitle(Message::text(m_args.buySellTitles ? QStringLiteral("buy") : QStringLiteral("ask")));
}

QString PlaceOrdersViewWidget::spreadText() const
{
    return m_model ? m_model->priceDifference() : QString();
}

void PlaceOrdersViewWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        // Forced because the colours depend on the dark or light theme even though the disable
        // type has not changed.
        applySettings(true);
        applyThemeColors();
    }
    QWidget::changeEvent(event);
}

void PlaceOrdersViewWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_args.showSpread && !m_args.showDivider) {
        // The background is painted only for a plain quote display without spread or divider. In
        // this type the settings have a transparent fill, so tiles that paint with them let the
        // colour show through.
        if (m_args.backgroundColor && m_args.disableType == PlaceOrderButtonDisableType::noClickAndHover) {
            painter.fillRect(rect(), *m_args.backgroundColor);
        }
        return;
    }
}
