/*
 * Paints the bids and asks of one symbol in two columns and keeps the widget's height in step with
 * the book. The constructor asks TradeManager for the symbol's depth, and bindController follows
 * whichever MarketController the manager currently has. Each market change passes through
 * onMarketChanged, which settles the height first and then repaints. Painting and height both ask
 * showsBook, so a controller that serves another symbol gives an empty area.
 */
#include "business/market_watch/ui/market_watch_depth_widget.h"

#include "business/trade/trade_manager.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "res/app_fonts.h"
#include "res/colors/market_watch_colors.h"
#include "res/current_theme.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/connected_status_code.h"

#include <QHash>
#include <QPainter>

namespace {

// Counts up for each view made and is not reduced, so every listener key differs. Otherwise the
// destructor of an old view could remove the listener of a newer one for the same symbol.
quint64 g_depthViews = 0;

} // namespace

// The time stamp is read from m_symbol and not from the parameter, which has already been moved
// from. This needs m_symbol declared before m_timeStamp in the class, since members are
// initialised in declaration order.
MarketWatchDepthWidget::MarketWatchDepthWidget(std::shared_ptr<SymbolModel> symbol, TradeManager &trades,
                                               AppStateUtils &appState, const Session &session,
                                               const ConnectedStatusCode &connection, QWidget *parent)
    : QWidget(parent)
    , m_trades(trades)
    , m_appState(appState)
    , m_session(session)
    , m_connection(connection)
    , m_symbol(std::move(symbol))
    , m_timeStamp(m_symbol ? qint64(m_symbol->serial()) : 0)
    , m_listenerKey(QStringLiteral("MarketWatchDepthWidget#") + NumberFormat::integer(qint64(++g_depthViews)))
{
    setObjectName(QStringLiteral("marketWatchDepth"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_trades, &TradeManager::marketControllerChanged, this, &MarketWatchDepthWidget::bindController);
    // The signal reports later changes, so a controller that exists already has to be picked up
    // here.
    bindController();
    connect(&m_connection, &ConnectedStatusCode::valueChanged, this, qOverload<>(&QWidget::update));
    // The last argument is false for this first request and true when onReturnFromBackground
    // renews an old book.
    m_trades.subscribeMarketDataForDesktop(name(), m_timeStamp, false);
    // The listener is not a Qt connection that ends with the receiver, so it checks for itself
    // that the view still exists.
    const QPointer<MarketWatchDepthWidget> self(this);
    m_appState.addOnActiveListener(
        [self](int minutes) {
            if (self) {
                self->onReturnFromBackground(minutes);
            }
        },
        m_listenerKey);
}

MarketWatchDepthWidget::~MarketWatchDepthWidget()
{
    // The subscription stays until another request moves or ends it.
    m_appState.removeOnActiveListener(m_listenerKey);
}

QString MarketWatchDepthWidget::name() const
{
    return m_symbol ? m_symbol->name() : QString();
}

void MarketWatchDepthWidget::bindController()
{
    MarketController *controller = m_trades.marketController();
    // Returning here for the same controller avoids a second connection, which would run
    // onMarketChanged twice for each change.
    if (controller == m_controller) {
        return;
    }
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &MarketController::marketChanged, this,
                &MarketWatchDepthWidget::onMarketChanged);
    }
    // Runs for a null controller too, so the height falls back to the empty one.
    onMarketChanged();
}

bool MarketWatchDepthWidget::pricesStale() const
{
    return m_connection.pricesStale();
}

QColor MarketWatchDepthWidget::textColor() const
{
    const ThemeData &theme = CurrentTheme::data();
    if (pricesStale()) {
        return theme.disabledColor;
    }
    // A theme whose text style sets no colour falls back to the icon colour.
    return theme.primaryTextTheme.displaySmall.value_or(TextStyle{}).colorOr(theme.iconColor);
}

bool MarketWatchDepthWidget::showsBook() const
{
    return m_controller && m_controller->symbol == name();
}

// The longer side decides: 12 bids and 10 asks need 12 * 22 = 264 px. Up to three rows keep the
// empty height of 200.
int MarketWatchDepthWidget::columnHeight(int bidRows, int askRows)
{
    const int rows = std::max(bidRows, askRows);
    return rows <= kShortBookRows ? kEmptyHeight : rows * kRowHeight;
}

// Numbers the distinct prices in list order from 1, so prices "1.10", "1.10", "1.09" get levels 1,
// 1, 2. Prices are compared as text, which makes "1.1" and "1.10" two levels.
QList<QColor> MarketWatchDepthWidget::levelColors(const QList<DepthModel> &side, bool dark)
{
    QList<QColor> colors;
    colors.reserve(side.size());
    QHash<QString, int> levelOf;
    for (const DepthModel &row : side) {
        auto found = levelOf.constFind(row.price);
        if (found == levelOf.cend()) {
            // The size is read before the insert, so the first price gets level 1.
            found = levelOf.insert(row.price, int(levelOf.size()) + 1);
        }
        colors.append(MarketWatchColors::depthLevel(dark, *found));
    }
    return colors;
}

void MarketWatchDepthWidget::onMarketChanged()
{
    int height = kEmptyHeight;
    if (showsBook()) {
        const Market &market = m_controller->market();
        height = columnHeight(int(market.bids.size()), int(market.asks.size()));
    }
    // Layout work is done only when the height differs, while the repaint below follows every
    // change. m_height must be set before updateGeometry, because sizeHint reads it.
    if (height != m_height) {
        m_height = height;
        updateGeometry();
        Q_EMIT heightChanged();
    }
    update();
}

void MarketWatchDepthWidget::onReturnFromBackground(int minutes)
{
    // Nothing is renewed while signed out or after less than a minute away.
    if (!m_session.isLogin() || minutes < 1) {
        return;
    }
    if (MarketController *controller = m_trades.marketController()) {
        const std::optional<QDateTime> &time = controller->market().time;
        // A book without a time is not renewed here, as its age cannot be told.
        if (time) {
            const qint64 age = time->secsTo(AppClock::current().currentDateTimeUtc());
            // The limit itself still counts as fresh: an age of 10 seconds asks for nothing, 11
            // seconds does.
            if (age > kStaleSeconds) {
                m_trades.subscribeMarketDataForDesktop(name(), m_timeStamp, true);
            }
        }
    }
    onMarketChanged();
}

QSize MarketWatchDepthWidget::sizeHint() const
{
    // The divider line below the book.
    return {200, m_height + 1};
}

void MarketWatchDepthWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    painter.fillRect(rect(), theme.cardColor);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.dividerColor);
    if (!showsBook()) {
        return;
    }
    const Market &market = m_controller->market();
    const bool dark = theme.isDark();
    // Always left to right: bids at the left, asks at the right.
    painter.setLayoutDirection(Qt::LeftToRight);
    // At a width of 300 each column is 150 wide, and the 1 px line runs from 149.5 to 150.5,
    // centred on the border between them.
    const double half = width() / 2.0;
    painter.fillRect(QRectF(half - 0.5, 0, 1, m_height), theme.dividerColor);
    TextStyle style = theme.primaryTextTheme.displaySmall.value_or(TextStyle{});
    style.fontFamily = AppFonts::robotoMedium;
    painter.setFont(style.font(font()));
    painter.setPen(textColor());
    // Read once, so all rows of one painting agree on whether tints are shown.
    const bool stale = pricesStale();
    constexpr double kPad = 8;
    // Paints one column. `bids` swaps the two texts, so that the size is at the outer edge and the
    // price next to the middle line on both sides.
    const auto paintSide = [&](const QList<DepthModel> &side, double left, bool bids) {
        const QList<QColor> colors = levelColors(side, dark);
        for (int i = 0; i < side.size(); ++i) {
            const QRectF row(left, i * kRowHeight, half, kRowHeight);
            // A fully transparent colour means the row has no tint, so the card colour stays
            // visible.
            if (!stale && colors.at(i).alpha() > 0) {
                painter.fillRect(row, colors.at(i));
            }
            const QRectF text = row.adjusted(kPad, 0, -kPad, 0);
            const DepthModel &level = side.at(i);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, bids ? level.size : level.price);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignRight, bids ? level.price : level.size);
        }
    };
    paintSide(market.bids, 0, true);
    paintSide(market.asks, half, false);
}
