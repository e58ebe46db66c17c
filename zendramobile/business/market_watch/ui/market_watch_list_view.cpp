/*
 * Shows the rows of the trade or favourites page and turns mouse and keyboard input into calls on
 * the controller. reload() rebuilds the rows from the controller and decides which symbol is open;
 * that symbol's row is covered by a real widget, the detail cell, which placeDetail keeps over it.
 * Hover, delete mode and spinner angle live in the delegate's state, which this view writes and
 * repaints for. Price changes take a shorter path that repaints visible rows without a new layout.
 * The range of rows on screen is reported to the model after scrolling, resizing, showing and
 * hiding.
 */
#include "business/market_watch/ui/market_watch_list_view.h"

#include "core/languages/message_utils.h"
#include "ui_kit/helpers/connected_status_code.h"

#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/ui/market_watch_actions.h"
#include "business/market_watch/ui/market_watch_row_painter.h"
#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"
#include "business/shell/chart_books_panel_symbol_drag.h"
#include "business/shell/session_context.h"
#include "business/trade/trade_view_model.h"
#include "core/utils/app_clock.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// One turn of the removal spinner.
constexpr int kSpinnerTurnMs = 1000;

} // namespace

MarketWatchListView::MarketWatchListView(std::shared_ptr<TradeViewModel> controller, bool favoritesPage,
                                         SessionContext &context, QWidget *parent)
    : QListView(parent)
    , m_context(context)
    , m_controller(std::move(controller))
    , m_favoritesPage(favoritesPage)
    , m_rows(new MarketWatchRowsModel(context.symbolChanges, this))
    , m_delegate(new MarketWatchRowDelegate(
          context.symbolIcons, *context.configs, context.connectionStatus,
          [this] {
              // Asked whenever the delegate needs the height of the opened row, so it reads the
              // cell's present size. Without a cell the row has the height of an ordinary one.
              return m_detail ? m_detail->sizeHint().height() : MarketWatchRowLayout::kSymbolRowHeight;
          },
          this))
    , m_singleTap(new AppTimer(this))
{
    setObjectName(favoritesPage ? QStringLiteral("marketWatchFavoriteList")
                                : QStringLiteral("marketWatchTradeList"));
    m_delegate->state().favoritesPage = favoritesPage;
    setModel(m_rows);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setMouseTracking(true);
    // The keyboard reaches the list by Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    const auto rename = [this] {
        setAccessibleName(Message::text(m_favoritesPage ? QStringLiteral("market_watch_favorite_title")
                                                        : QStringLiteral("market_watch_trade_title")));
    };
    rename();
    connect(&Message::instance(), &Message::languageChanged, this, rename);
    viewport()->setAutoFillBackground(false);
    CustomScrollBarTheme::apply(this);
    m_singleTap->setSingleShot(true);
    connect(m_singleTap, &AppTimer::timeout, this, &MarketWatchListView::runPendingTap);
    connect(m_rows, &MarketWatchRowsModel::removingRowsChanged, this, &MarketWatchListView::updateSpinner);
    connect(m_rows, &MarketWatchRowsModel::pricesChanged, this, &MarketWatchListView::repaintPrices);
    connect(&context.symbolIcons, &SymbolIconCache::loaded, viewport(), qOverload<>(&QWidget::update));
    // Prices frozen by a lost connection are marked stale until it is back.
    connect(&context.connectionStatus, &ConnectedStatusCode::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    // Scroll requests are followed by the trade page and not by the favourites page.
    if (m_controller && !favoritesPage) {
        connect(m_controller.get(), &TradeViewModel::scrollRequested, this,
                [this](int offset) { verticalScrollBar()->setValue(offset); });
    }
    // Comes last, since it uses the model, the delegate and the timer set up above.
    reload();
}

MarketWatchListView::~MarketWatchListView() = default;

// Collects the rows, renews the detail cell if the opened symbol changed, and only then hands the
// rows to the model and lays out. The cell has to exist before the layout because the opened row
// takes its height from it.
void MarketWatchListView::reload()
{
    // Remembered now, because the current index may no longer be valid once the rows are replaced.
    const int currentBefore = currentIndex().row();
    // A waiting tap is kept as a row number, which could stand for another symbol after the
    // rebuild, so it is dropped.
    m_singleTap->stop();
    m_pendingTapRow = -1;
    QList<std::shared_ptr<TradeSymbolInterface>> rows;
    bool deleteMode = false;
    if (m_controller) {
        if (m_favoritesPage) {
            if (const TradeListModelPtr favorites = m_controller->favoriteListModel()) {
                for (const SymbolModelPtr &symbol : std::as_const(favorites->symbols)) {
                    rows.append(symbol);
                }
            }
        } else {
            deleteMode = m_controller->editMode() == TradeEditMode::delete_;
            for (const auto &row : m_controller->currentTradeList()) {
                // The trade list holds tab headers and symbols alike, and both have to pass the
                // search.
                if (m_controller->searchResult(*row)) {
                    rows.append(row);
                }
            }
        }
    }
    m_delegate->state().deleteMode = deleteMode;
    m_delegate->state().hoveredRow = -1;
    // The opened row first, so the row heights are right when the list lays out.
    SymbolModelPtr expanded;
    // No row is open in delete mode, which also removes a cell left from before.
    if (!deleteMode) {
        for (const auto &row : std::as_const(rows)) {
            // The isTab test must come before the cast, since a tab header is no SymbolModel. The
            // first expanded symbol wins.
            if (!row->isTab() && static_cast<const SymbolModel &>(*row).isExpanded()) {
                expanded = std::static_pointer_cast<SymbolModel>(row);
                break;
            }
        }
    }
    // Compares objects and not names: the same symbol object keeps its cell, with whatever state
    // that holds, while a new object for the same name gets a new cell.
    if (expanded != m_detailSymbol || (expanded && !m_detail)) {
        delete m_detail;
        m_detailSymbol = expanded;
        if (expanded) {
            m_detail = new MarketWatchSymbolDetailCell(expanded, !m_favoritesPage, m_controller, m_context,
                                                       viewport());
            // The weak pointer keeps the callback from extending the symbol's life. Once the
            // symbol is gone, a tap on the header does nothing.
            m_detail->setHeaderTap([this, weak = std::weak_ptr<SymbolModel>(expanded)] {
                if (const SymbolModelPtr symbol = weak.lock(); symbol && m_controller) {
                    m_controller->closeSymbol(symbol);
                }
            });
            connect(m_detail, &MarketWatchSymbolDetailCell::heightChanged, this, [this] {
                // The row height comes from the cell, so the list must be laid out again before
                // the cell is placed on its row.
                doItemsLayout();
                placeDetail();
            });
            chainDetailFocus();
        }
    }
    m_rows->setRows(std::move(rows));
    doItemsLayout();
    placeDetail();
    updateShownRows();
    updateSpinner();
    // A removed row leaves the keyboard on the row that took its place.
    if (hasFocus() && !currentIndex().isValid() && m_rows->rowCount() > 0 && currentBefore >= 0) {
        // With rows 0 to 4 and the last one removed, the old row 4 is limited to 3, the new last
        // row.
        setCurrentIndex(m_rows->index(std::min(currentBefore, m_rows->rowCount() - 1)));
    }
}

// ---- taps ----------------------------------------------------------------------------------

void MarketWatchListView::tapRow(int row)
{
    if (!m_controller) {
        return;
    }
    // A tab header goes to updateListModel and never reaches the symbol handling below.
    if (const TradeListModelPtr tab = m_rows->tabAt(row)) {
        m_controller->updateListModel(tab);
        return;
    }
    const SymbolModelPtr symbol = m_rows->symbolAt(row);
    // In delete mode, or while the row's symbol() is still null, a tap does not open the row.
    if (symbol && !m_delegate->state().deleteMode && symbol->symbol()) {
        m_controller->openSymbol(symbol);
    }
}

void MarketWatchListView::doubleTapRow(int row)
{
    if (const SymbolModelPtr symbol = m_rows->symbolAt(row)) {
        MarketWatchActions::openOrderEntry(this, symbol->name(), m_context);
    }
}

void MarketWatchListView::tapAction(int row)
{
    const SymbolModelPtr symbol = m_rows->symbolAt(row);
    if (!symbol || !m_controller) {
        return;
    }
    // Delete is tested before add, so in delete mode the icon removes the row. A row already being
    // removed is not requested a second time.
    if (m_delegate->showsDelete()) {
        if (!symbol->isRemoving()) {
            m_controller->removeSymbolModel(symbol->name());
        }
    } else if (m_delegate->showsAdd(*symbol)) {
        m_controller->addSymbolModel(symbol->name());
    }
}

// The area in which a click counts as one on the row's icon. A row without an icon, and the opened
// row, give an empty rectangle; it contains no point, so callers need no check of their own.
QRect MarketWatchListView::actionRect(int row) const
{
    const SymbolModelPtr symbol = m_rows->symbolAt(row);
    if (!symbol || m_delegate->showsExpanded(*symbol)) {
        return {};
    }
    const bool action = m_delegate->showsDelete() || m_delegate->showsAdd(*symbol);
    if (!action) {
        return {};
    }
    const QRect rect = visualRect(m_rows->index(row));
    // Widens the icon by 4 px on each side, so an icon 16 px wide reacts over 24 px. toAlignedRect
    // rounds outwards, so no part of the area is lost.
    return MarketWatchRowLayout::symbolRow(rect, true, m_delegate->showsGap(*symbol),
                                           layoutDirection() == Qt::RightToLeft)
        .action.adjusted(-4, -4, 4, 4)
        .toAlignedRect();
}

void MarketWatchListView::runPendingTap()
{
    // The field is cleared before the tap runs, so code the tap sets off finds no tap waiting.
    const int row = m_pendingTapRow;
    m_pendingTapRow = -1;
    tapRow(row);
}

// ---- pointer -------------------------------------------------------------------------------

QPointF MarketWatchListView::windowPosition(const QPoint &viewportPosition) const
{
    // Drag positions are given in window coordinates because the gesture leaves the list on its
    // way to the chart.
    return viewport()->mapTo(window(), viewportPosition);
}

void MarketWatchListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    // The left button is not passed to QListView, so a click does not change the current row. The
    // press is only noted here, and the release decides what it meant.
    m_pressAt = event->position().toPoint();
    m_pressRow = indexAt(*m_pressAt).row();
    event->accept();
}

void MarketWatchListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        // Below the platform's drag distance the movement still counts as a click, so a slightly
        // unsteady hand does not start a drag.
        if (!m_drag && (at - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Uses the row that was pressed and not the one now under the pointer, which may
            // already be a neighbour. Tab headers give no symbol and cannot be dragged.
            const SymbolModelPtr symbol = m_rows->symbolAt(m_pressRow);
            if (symbol) {
                m_drag = std::make_unique<DragSymbolToChartGesture>(
                    m_context.globalData.heldChartAndBooksPanelModel(), true, symbol->name());
                // The gesture starts at the press point, and the update below moves it to the
                // present position within the same event.
                m_drag->onPanStart(windowPosition(*m_pressAt));
            }
        }
        if (m_drag) {
            m_drag->onPanUpdate(windowPosition(at));
        }
    }
    setHoveredRow(indexAt(at).row());
    event->accept();
}

void MarketWatchListView::mouseReleaseEvent(QMouseEvent *event)
{
    // After a double click m_pressAt is already empty, so the second release ends here and starts
    // no tap.
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    m_pressAt.reset();
    if (m_drag) {
        // Moved into a local variable so that m_drag is empty while onPanEnd runs, and the gesture
        // is destroyed on return.
        const std::unique_ptr<DragSymbolToChartGesture> drag = std::move(m_drag);
        drag->onPanEnd(windowPosition(at), layoutDirection() == Qt::RightToLeft);
        return;
    }
    const int row = indexAt(at).row();
    // Releasing on another row or outside the rows cancels the click.
    if (row < 0 || row != m_pressRow) {
        return;
    }
    if (actionRect(row).contains(at)) {
        tapAction(row);
        return;
    }
    // Tab headers have no double-click action, so they react at once.
    if (m_rows->tabAt(row)) {
        tapRow(row);
        return;
    }
    // A symbol row waits for a possible second click: a double click only
    // opens the order entry.
    m_pendingTapRow = row;
    // Waits as long as the platform allows for a double click. If no second click comes,
    // runPendingTap performs the tap.
    m_singleTap->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void MarketWatchListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int row = indexAt(event->position().toPoint()).row();
    if (!m_rows->symbolAt(row) || actionRect(row).contains(event->position().toPoint())) {
        // A tab header or an icon counts the second click as a tap of its own.
        mousePressEvent(event);
        return;
    }
    // The first click has already started the timer, so it must be stopped here; otherwise the
    // symbol would open as well as the order entry.
    m_singleTap->stop();
    m_pendingTapRow = -1;
    m_pressAt.reset();
    doubleTapRow(row);
}

// Places the cell's controls directly after the list in the Tab order, so Tab leads from the list
// into the opened row.
void MarketWatchListView::chainDetailFocus()
{
    QList<QWidget *> controls;
    // The focus chain is a ring through the window's widgets, so the walk ends when it comes back
    // to the cell.
    for (QWidget *widget = m_detail->nextInFocusChain(); widget && widget != m_detail;
         widget = widget->nextInFocusChain()) {
        // The ring also passes widgets outside the cell, and these must keep their place.
        if (m_detail->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)) {
            controls << widget;
        }
        // An upper limit on the walk, which stops once 65 controls are collected.
        if (controls.size() > 64) {
            break;
        }
    }
    QWidget *previous = this;
    for (QWidget *control : std::as_const(controls)) {
        // Links the controls pairwise: the list to the first, the first to the second, and so on,
        // which keeps their order.
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void MarketWatchListView::keyPressEvent(QKeyEvent *event)
{
    // Read before the key is handled, to be compared with the row after QListView has processed
    // it.
    const int row = currentIndex().row();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries KeypadModifier, so that one is ignored. With Ctrl,
    // Shift or Alt the key goes on to QListView.
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        // Repeats from a held key are accepted but do nothing, so one press gives one tap.
        if (row >= 0 && !event->isAutoRepeat()) {
            tapRow(row);
        }
        return;
    }
    // Delete removes the row as its delete icon does; the icons show only
    // in delete mode, and so does the key.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier) &&
        m_delegate->showsDelete()) {
        event->accept();
        if (row >= 0 && !event->isAutoRepeat()) {
            tapAction(row);
        }
        return;
    }
    QListView::keyPressEvent(event);
    // Arrow keys and the like move the current row inside QListView, and the highlight follows it.
    if (currentIndex().row() != row) {
        setHoveredRow(currentIndex().row());
    }
}

void MarketWatchListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // The keyboard needs a row to act on, so the first one becomes current if none is.
    if (!currentIndex().isValid() && m_rows->rowCount() > 0) {
        setCurrentIndex(m_rows->index(0));
    }
    setHoveredRow(currentIndex().row());
}

void MarketWatchListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    // If the pointer is still over the list, the highlight belongs to it and stays.
    if (!viewport()->underMouse()) {
        setHoveredRow(-1);
    }
}

void MarketWatchListView::leaveEvent(QEvent *event)
{
    // The keyboard's row stays lit while the list has the focus.
    setHoveredRow(hasFocus() ? currentIndex().row() : -1);
    QListView::leaveEvent(event);
}

// Pointer and keyboard share this one highlight, whichever moved last. -1 means no row.
void MarketWatchListView::setHoveredRow(int row)
{
    // A reference into the delegate's state, so the assignment below is what the painting reads.
    int &hovered = m_delegate->state().hoveredRow;
    if (hovered == row) {
        return;
    }
    const int previous = hovered;
    hovered = row;
    // Two rows at most need repainting, the one that loses the highlight and the one that gets it.
    for (const int changed : {previous, row}) {
        if (changed >= 0) {
            viewport()->update(visualRect(m_rows->index(changed)));
        }
    }
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- the removal spinner -------------------------------------------------------------------

bool MarketWatchListView::spinnerRunning() const
{
    return m_spin && m_spin->state() == QAbstractAnimation::Running;
}

// Starts or stops the animation to match the present state, so it may be called after any change
// that could matter.
void MarketWatchListView::updateSpinner()
{
    const bool wanted = isVisible() && m_delegate->showsDelete() && !m_rows->removingRows().isEmpty();
    // Also protects the stop below: a spinner that is running but not wanted must have been
    // created, so m_spin is not null there.
    if (wanted == spinnerRunning()) {
        return;
    }
    if (!wanted) {
        m_spin->stop();
        return;
    }
    // Created when first needed and used again afterwards. It runs from 0 to 360 each second
    // without end, so 250 ms into a turn the angle is 90.
    if (!m_spin) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0);
        m_spin->setEndValue(360);
        m_spin->setDuration(kSpinnerTurnMs);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_delegate->state().spinnerAngle = value.toInt();
            // Only the spinning icons repaint.
            for (const int row : m_rows->removingRows()) {
                viewport()->update(actionRect(row));
            }
        });
    }
    m_spin->start();
}

void MarketWatchListView::showEvent(QShowEvent *event)
{
    // The base class goes first, and then the spinner and the shown range are set for the new
    // visibility.
    QListView::showEvent(event);
    updateSpinner();
    updateShownRows();
}

void MarketWatchListView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    updateSpinner();
    updateShownRows();
}

// ---- the opened row ----------------------------------------------------------------------

void MarketWatchListView::placeDetail()
{
    // Puts the cell exactly over its row. visualRect moves with the scroll position, so this has
    // to run after each scroll, resize or new layout.
    if (!m_detail) {
        return;
    }
    const int row = m_detailSymbol ? m_rows->rowOf(m_detailSymbol.get()) : -1;
    // The opened symbol may be missing from the model's rows; its cell is then hidden but not
    // deleted.
    if (row < 0) {
        m_detail->hide();
        return;
    }
    const QRect rect = visualRect(m_rows->index(row));
    m_detail->setGeometry(rect.left(), rect.top(), viewport()->width(), m_detail->sizeHint().height());
    m_detail->show();
}

// A change of prices alone does not reach QListView, because repaintPrices handles it and no row
// changes its size. A change that names other roles, or none, is passed on as usual.
void MarketWatchListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QList<int> &roles)
{
    if (roles.size() == 1 && roles.first() == MarketWatchRowsModel::PricesRole) {
        return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

// With changed rows 2, 5, 9 and 40 and rows 5 to 12 on screen, the search starts at 5, repaints 5
// and 9 and stops at 40. The cost therefore depends on what is visible and not on the length of
// the list.
void MarketWatchListView::repaintPrices(const QList<int> &rows)
{
    if (!isVisible() || rows.isEmpty()) {
        return;
    }
    const QRect shown = viewport()->rect();
    const QModelIndex topIndex = indexAt(shown.topLeft());
    // No row at the top corner means the search starts from row 0.
    const int top = topIndex.isValid() ? topIndex.row() : 0;
    // The rows are in ascending order: from the first on screen to the first below it.
    for (auto it = std::lower_bound(rows.cbegin(), rows.cend(), top); it != rows.cend(); ++it) {
        const QRect rect = visualRect(m_rows->index(*it));
        if (rect.top() >= shown.bottom()) {
            break;
        }
        if (rect.intersects(shown)) {
            viewport()->update(rect);
        }
    }
}

void MarketWatchListView::updateShownRows()
{
    if (!isVisible()) {
        // A last row before the first is an empty range: a hidden list shows no rows.
        m_rows->setShownRows(0, -1);
        return;
    }
    const QRect shown = viewport()->rect();
    const QModelIndex top = indexAt(shown.topLeft());
    // Invalid when the rows end above the bottom edge. The last row then closes the range.
    const QModelIndex bottom = indexAt(shown.bottomLeft());
    m_rows->setShownRows(top.isValid() ? top.row() : 0,
                         bottom.isValid() ? bottom.row() : m_rows->rowCount() - 1);
}

// Qt calls this when the scroll ranges are worked out anew, after which rows may have moved, so
// the cell and the shown range are renewed.
void MarketWatchListView::updateGeometries()
{
    QListView::updateGeometries();
    placeDetail();
    updateShownRows();
}

void MarketWatchListView::scrollContentsBy(int dx, int dy)
{
    // The base class must scroll first, since placeDetail and updateShownRows read positions in
    // the viewport.
    QListView::scrollContentsBy(dx, dy);
    placeDetail();
    updateShownRows();
}

void MarketWatchListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeDetail();
    updateShownRows();
}
