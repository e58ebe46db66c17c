#pragma once

#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"
#include "business/trade/symbol_model.h"

#include <QListView>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppTimer;
class DragSymbolToChartGesture;
class MarketWatchRowDelegate;
class MarketWatchRowsModel;
class QVariantAnimation;
class TradeViewModel;
struct SessionContext;

// One page of market-watch rows: the trade list (tab headers and symbols) or
// the favourites. Closed rows are painted by MarketWatchRowDelegate; the one
// opened symbol is a MarketWatchSymbolDetailCell laid over its row's place
// and kept while the same symbol object stays opened. A quote repaints only
// the changed rows' prices and arrows.
//
// Pointer: a tap on a tab header folds it; a tap on a closed symbol opens it
// (not in delete mode, and only with its server record); a double tap opens
// the order-entry panel for the symbol in every mode; the delete and add icons
// remove or add the symbol; dragging a row onto the chart shows it there.
//
// Keyboard: Tab reaches the list; the arrows, Home, End and the page keys move
// the current row (lit as the pointer lights a row), Enter taps it; in delete
// mode Delete removes it as its delete icon does; Tab goes on into the opened
// row's icons, price buttons and lots editor.
class MarketWatchListView : public QListView
{
    Q_OBJECT
public:
    // The context is the session's; the order entry it opens is handed it.
    MarketWatchListView(std::shared_ptr<TradeViewModel> controller, bool favoritesPage,
                        SessionContext &context, QWidget *parent = nullptr);
    ~MarketWatchListView() override;

    MarketWatchRowsModel *rowsModel() const { return m_rows; }
    MarketWatchRowDelegate *rowDelegate() const { return m_delegate; }
    MarketWatchSymbolDetailCell *detailCell() const { return m_detail; }
    bool favoritesPage() const { return m_favoritesPage; }

    // Takes the controller's rows and mode again (its notification).
    void reload();

    // What a tap and a double tap on a row do (the pointer handlers call these).
    void tapRow(int row);
    void doubleTapRow(int row);
    // The delete or add icon of a row.
    void tapAction(int row);
    // The icon of a symbol row, in viewport coordinates (empty without one).
    QRect actionRect(int row) const;
    // Whether the removal spinner turns: only in delete mode, while a removal
    // runs and the list is on screen.
    bool spinnerRunning() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    // Changed prices are repainted by repaintPrices: QListView would lay out
    // every row again for each notice.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // Repaints the changed rows that are on screen, nothing else.
    void repaintPrices(const QList<int> &rows);
    void placeDetail();
    // Tells the rows which of them are on screen (none while hidden).
    void updateShownRows();
    // The opened row's controls come next after the list in the tab order.
    void chainDetailFocus();
    // Starts or stops the removal spinner as the rows, the mode and the visibility want.
    void updateSpinner();
    void setHoveredRow(int row);
    void runPendingTap();
    QPointF windowPosition(const QPoint &viewportPosition) const;

    SessionContext &m_context;
    std::shared_ptr<TradeViewModel> m_controller;
    bool m_favoritesPage;
    MarketWatchRowsModel *m_rows;
    MarketWatchRowDelegate *m_delegate;
    QPointer<MarketWatchSymbolDetailCell> m_detail;
    SymbolModelPtr m_detailSymbol;
    AppTimer *m_singleTap;
    // Made on the first removal; runs only while a spinner is on screen.
    QVariantAnimation *m_spin = nullptr;
    int m_pendingTapRow = -1;
    // The press that may become a tap or a drag.
    std::optional<QPoint> m_pressAt;
    int m_pressRow = -1;
    std::unique_ptr<DragSymbolToChartGesture> m_drag;
};
