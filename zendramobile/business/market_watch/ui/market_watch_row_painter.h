#pragma once

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class AppConfigs;
class ConnectedStatusCode;
class SymbolIconCache;
class SymbolImage;
class SymbolModel;
class TradeListModelAbstract;
class QPainter;

// Where the parts of a market-watch row stand. Rows follow the layout
// direction: right to left, a symbol row has its icon and name at the right
// edge and its action icon at the left; its two prices keep their order (bid
// left of ask, as SELL and BUY stand in the opened row) and read left to right.
struct MarketWatchRowLayout
{
    static constexpr int kTabRowHeight = 30;
    static constexpr int kSymbolRowHeight = 38;
    static constexpr double kStartPadding = 10;
    static constexpr double kImageSize = 20;
    static constexpr double kNameWidth = 130;
    static constexpr double kArrowSize = 12;
    static constexpr double kActionIconSize = 20;
    static constexpr double kTrailingGap = 15;

    // A symbol row of `rect`: with a delete or add icon when `action`, with
    // the trailing gap when `gap`, mirrored when `rtl`.
    QRectF image;
    QRectF name;
    QRectF arrow;
    QRectF bid;
    QRectF ask;
    QRectF action; // empty without an icon

    static MarketWatchRowLayout symbolRow(const QRectF &rect, bool action, bool gap, bool rtl = false);
    // The arrow image of a tab row.
    static QRectF tabArrow(const QRectF &rect, bool rtl);
};

// Paints the parts of the rows that the list and the opened row share.
namespace MarketWatchPainting {
// The symbol's icon: one round picture of `size`, or two round pictures of
// `smallSize` at the top-start and bottom-end corners, taken from `icons`;
// the brand's round icon of `configs`' theme stands in while a picture loads.
void paintGroupImage(QPainter &painter, SymbolIconCache &icons, const AppConfigs &configs, const QRectF &box,
                     const SymbolImage &image, double smallSize, bool rtl);
// The colour of the change text: the trend of the change bid against the
// reference price (plain for crypto, in pips otherwise).
QColor trendColor(const SymbolModel &symbol, bool dark);
} // namespace MarketWatchPainting

// Paints tab rows and closed symbol rows; the opened row is a widget of its
// own that the list lays over the row's place, whose height `expandedHeight`
// answers.
class MarketWatchRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct State
    {
        bool deleteMode = false;
        bool favoritesPage = false;
        int hoveredRow = -1;
        int pressedAction = -1;
        // Where the removal spinner's arc starts, in degrees (it turns while a removal runs).
        int spinnerAngle = 0;
    };

    // The symbols' icons come from `icons` (the brand's round icon of
    // `configs`' theme while they load), the prices' staleness from
    // `connection`; all three outlive the delegate.
    MarketWatchRowDelegate(SymbolIconCache &icons, const AppConfigs &configs,
                           const ConnectedStatusCode &connection, std::function<int()> expandedHeight,
                           QObject *parent = nullptr);

    State &state() { return m_state; }
    const State &state() const { return m_state; }

    // Whether a symbol row shows its opened form.
    bool showsExpanded(const SymbolModel &symbol) const;
    // Whether a symbol row shows the delete icon, the add icon, the trailing gap.
    bool showsDelete() const { return m_state.deleteMode; }
    bool showsAdd(const SymbolModel &symbol) const;
    bool showsGap(const SymbolModel &symbol) const;

    // The prices are frozen: the trading connection is lost (from its first
    // sign of loss until it is signed in again or a quote comes).
    bool pricesStale() const;
    // The colour of a symbol row's prices: the theme's disabled colour while stale.
    QColor priceColor() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintTab(QPainter &painter, const QRectF &rect, const TradeListModelAbstract &tab, bool hovered,
                  bool rtl) const;
    void paintSymbol(QPainter &painter, const QRectF &rect, const SymbolModel &symbol, bool hovered,
                     bool rtl) const;

    SymbolIconCache &m_icons;
    const AppConfigs &m_configs;
    const ConnectedStatusCode &m_connection;
    std::function<int()> m_expandedHeight;
    State m_state;
};
