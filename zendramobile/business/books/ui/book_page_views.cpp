/*
 * Builds the order, ticket and position pages of the trading book over the data managers taken
 * from GlobalDataManager. Orders and tickets each show a BookTableView through a shared base page,
 * which raises the manager's show count as the table scrolls or grows. Positions are laid out by
 * hand: one widget per row inside a scroll area, and a separate column of close buttons beside it
 * that follows the vertical scroll. User actions go out through OrderOperateManager or the action
 * hooks, while model signals come back to rebuild or refresh the widgets. Selection and expansion
 * live in the models, so the widgets have to be brought in step after each change.
 */
#include "business/books/ui/book_page_views.h"

#include "app/global.h"
#include "app/global/app_configs.h"
#include "business/books/book_action_hooks.h"
#include "business/books/book_table_model.h"
#include "business/books/order_common_data_manager.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/ui/book_action_widgets.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/books/ui/position_rows.h"
#include "business/books/ui/position_summary_widget.h"
#include "business/common/order_request_slot.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/shell/book_panel_page_makers.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The index of a section's kind among the book's own column kinds (what its
// sort cycle counts by); -1 when the book has no such column.
int bookIndexOf(const BookTableView *table, int section, const QList<BookTableTitleType> &bookTypes)
{
    // Translates by kind, not by place: with table columns A, B, C and book kinds B, C, section 2
    // gives 1.
    const QList<BookTableTitleType> types = table->columnTypes();
    return section >= 0 && section < types.size() ? int(bookTypes.indexOf(types.at(section))) : -1;
}

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

} // namespace

// ---- BookPageView --------------------------------------------------------------------------

BookPageView::BookPageView(QWidget *parent)
    : QWidget(parent)
    , m_strip(new QWidget(this))
    , m_buttons(new QHBoxLayout(m_strip))
{
    // The strip comes first in the column and the table joins below it in setTable(). The leading
    // stretch pushes later buttons to the end edge, and it counts as an item of m_buttons.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_buttons->setContentsMargins(8, 4, 8, 4);
    m_buttons->addStretch(1);
    column->addWidget(m_strip);
    // Serves later language changes; a page sets its first texts itself, as TicketPageView does at
    // the end of its constructor.
    connect(&Message::instance(), &Message::languageChanged, this, [this] { retranslate(); });
}

// Call this after the page has added its buttons, because the strip's visibility is decided here
// once. The stretch alone makes a count of 1, so the order page hides the strip, while the ticket
// page with two buttons reaches 3 and shows it.
void BookPageView::setTable(BookTableView *table)
{
    m_table = table;
    static_cast<QVBoxLayout *>(layout())->addWidget(table, 1);
    m_strip->setVisible(m_buttons->count() > 1);
}

// Needs setTable() first, since it connects to the table's scroll bar and model. The row count
// comes as a function because it is asked again at each scroll and fill, when the list may have
// changed.
void BookPageView::loadMoreOnScroll(std::shared_ptr<OrderCommonDataManager> manager,
                                    std::function<int()> allRows)
{
    m_loadManager = std::move(manager);
    m_allRows = std::move(allRows);
    QScrollBar *bar = m_table->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // The callback is handed to the manager itself, so it holds the manager weakly and does
        // not capture the page. If the manager is gone by the time it runs, nothing happens.
        const std::weak_ptr<OrderCommonDataManager> weak = m_loadManager;
        m_loadManager->scrollBottomToLoadMore(isVisible(), value, bar->maximum(),
                                              m_table->viewport()->height(), m_allRows(), [weak] {
                                                  if (const auto manager = weak.lock()) {
                                                      manager->upgradeDataAndUpdateWidget();
                                                  }
                                              });
    });
    // A new list, or a taller table: as many rows as fill it.
    connect(m_table->model(), &QAbstractItemModel::modelReset, this,
            [this] { QMetaObject::invokeMethod(this, &BookPageView::fillHeight, Qt::QueuedConnection); });
}

// Raises the show count until the rows cover the viewport or the list runs out. If rows were 40
// high and the viewport 500, it would stop at 13 or more, as 12 rows cover just 480. After a model
// reset it is called through the event queue, so the update it may request does not start inside
// the reset signal.
void BookPageView::fillHeight()
{
    // A resize can arrive before setTable() and loadMoreOnScroll() have supplied the table and the
    // manager.
    if (!m_loadManager || !m_table) {
        return;
    }
    const int rows = m_allRows();
    const int before = m_loadManager->showCount();
    // The loop ends because showCountIncrease() is expected to bring the count nearer to rows on
    // each call; keep that property when changing the manager.
    while (m_loadManager->showCount() < rows &&
           m_loadManager->showCount() * BookTableView::kRowHeight < m_table->viewport()->height()) {
        m_loadManager->showCountIncrease(rows);
    }
    // Updating just on a real change ends the cycle of update, model reset and fill: the next pass
    // finds the height already covered and asks for nothing.
    if (m_loadManager->showCount() != before) {
        m_loadManager->upgradeDataAndUpdateWidget();
    }
}

void BookPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fillHeight();
}

// ---- OrderPageView -------------------------------------------------------------------------

OrderPageView::OrderPageView(GlobalDataManager &global, QWidget *parent)
    : BookPageView(parent)
    , m_manager(std::dynamic_pointer_cast<OrderPageDataManager>(global.orderManager()))
{
    // The order manager from global has to be an OrderPageDataManager, since its view model is
    // read right away to build the table model.
    setObjectName(QStringLiteral("orderPageView"));
    auto *table = new BookTableView(new OrderTableModel(m_manager->viewModel(), this), this);
    // The sort getter given to the table holds the manager weakly and answers with an empty list
    // once it is gone.
    const std::weak_ptr<OrderPageDataManager> manager = m_manager;
    table->setSort(
        [manager] {
            return manager.lock() ? manager.lock()->viewModel()->sortModels() : QList<ColumnSortModel>();
        },
        [this, table](int section) {
            // A click on a header gives the table's section, but sortBy() counts by the book's own
            // titles; a column without such a title does not sort.
            const int index = bookIndexOf(table, section, m_manager->viewModel()->titleTypes());
            if (index >= 0) {
                m_manager->sortBy(index);
            }
        });
    // The cells' buttons act; triggerAction(row) stays the row's cancel.
    table->setAction([](int) { return QString(); }, [this](int row) { cancelRow(row); });
    table->setOpenRow([this](int row) { modifyRow(row); });
    table->setActionWidgets([this](int row, QWidget *parent) -> QWidget * {
        // The row is checked against the current order list, and a row past its end gets no
        // widget.
        const QList<Order> &orders = m_manager->viewModel()->orders();
        return row < orders.size()
                   ? new OrderActionWidget(orders.at(row), m_manager->requests(), m_manager->configs(),
                                           m_manager->accountSettings(), m_manager->session(),
                                           m_manager->actionHooks(), parent)
                   : nullptr;
    });
    setTable(table);
    loadMoreOnScroll(m_manager, [this] { return int(m_manager->viewModel()->allValues().size()); });
}

// The row counts in viewModel()->orders(), the same list the action widgets are made from. A row
// outside it is ignored. The operation object lives just for this call.
void OrderPageView::cancelRow(int row)
{
    const QList<Order> &orders = m_manager->viewModel()->orders();
    if (row < 0 || row >= orders.size()) {
        return;
    }
    OrderOperateManager operation(m_manager->requests(), m_manager->configs(), m_manager->accountSettings(),
                                  m_manager->session(), m_manager->actionHooks());
    operation.order = orders.at(row);
    operation.closeOrder();
}

// Opens the order panel on the tab that OrderActionWidget::modifyTab() picks for this order, so a
// row opened from the table and its button agree on the tab. The range test stands before the
// guard, which is therefore asked only about a row that exists.
void OrderPageView::modifyRow(int row)
{
    const QList<Order> &orders = m_manager->viewModel()->orders();
    if (row < 0 || row >= orders.size() || !BookActionGuard::pass(m_manager->session())) {
        return;
    }
    // Without hooks there is no panel to open and the call ends quietly.
    if (const std::shared_ptr<BookActionHooks> &hooks = m_manager->actionHooks()) {
        hooks->openOrderPanel(this, orders.at(row), OrderActionWidget::modifyTab(orders.at(row)));
    }
}

// ---- TicketPageView ------------------------------------------------------------------------

TicketPageView::TicketPageView(GlobalDataManager &global, QWidget *parent,
                               const BookPanelPageMakers *pageMakers)
    : BookPageView(parent)
    , m_manager(std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager()))
    , m_merge(new QPushButton(this))
    , m_closeSelected(new QPushButton(this))
{
    setObjectName(QStringLiteral("ticketPageView"));
    m_merge->setObjectName(QStringLiteral("mergeTickets"));
    m_closeSelected->setObjectName(QStringLiteral("closeSelectedTickets"));
    // The buttons go in before setTable(), which reads their number to decide whether the strip is
    // shown.
    buttons()->addWidget(m_merge);
    buttons()->addWidget(m_closeSelected);
    connect(m_merge, &QPushButton::clicked, this, [this] { m_manager->mergeAction(this); });
    connect(m_closeSelected, &QPushButton::clicked, this, [this] { m_manager->closePatchAction(this); });

    auto *model = new TicketTableModel(m_manager->viewModel(), this);
    auto *table = new BookTableView(model, this);
    // The view toggles rows by itself in this mode, but that state is provisional: the view
    // model's select flags decide, and syncSelection() writes them over the view's selection.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->setSymbolDrag(&global);
    table->setSort([this] { return m_manager->viewModel()->sortModels(); },
                   [this, table](int section) {
                       const int index = bookIndexOf(table, section, m_manager->viewModel()->titleTypes());
                       if (index >= 0) {
                           // Two steps are needed here: the view model notes the new sort method,
                           // then the manager works out the ticket values again with it.
                           m_manager->viewModel()->selectTitleSortMethod(index);
                           m_manager->updateTicketValues();
                       }
                   });
    table->setAction([](int) { return QString(); }, [this](int row) { closeRow(row); });
    table->setOpenRow([this](int row) { modifyRow(row); });
    table->setActionWidgets([this](int row, QWidget *parent) -> QWidget * {
        const QList<TicketPtr> &tickets = m_manager->viewModel()->tickets();
        // Entries of the ticket list may be null, so the row methods of this page test the pointer
        // as well as the range before they dereference it.
        if (row >= tickets.size() || !tickets.at(row)) {
            return nullptr;
        }
        TicketActionArgs args;
        args.ticket = *tickets.at(row);
        // value() gives false when the flags are fewer than the rows, so such a ticket counts as
        // not selected.
        args.selected = m_manager->viewModel()->selectFlags().value(row);
        args.mergeOffered = m_manager->isShowMerge();
        args.global = &m_manager->global();
        args.session = &m_manager->session();
        args.hooks = m_manager->actionHooks();
        args.onMerge = [this] {
            m_manager->mergeAction(this);
        };
        args.onCloseSelected = [this] {
            m_manager->closePatchAction(this);
        };
        return new TicketActionWidget(args, parent);
    });
    setTable(table);
    loadMoreOnScroll(m_manager, [this] { return int(m_manager->viewModel()->allValues().size()); });
    // The first click of a double click has already passed through toggleRow(), so the row goes
    // through the view model once more, with false this time, and the selection is synced before
    // the panel opens. The view model's call counts rows from 1: table row 0 is passed as 1.
    connect(table, &QAbstractItemView::doubleClicked, this, [this, table](const QModelIndex &index) {
        if (index.column() == table->actionSection()) {
            return;
        }
        m_manager->viewModel()->selectWidgetAction(index.row() + 1, false);
        syncSelection();
        openRow(index.row());
    });
    // Clicks in the action column belong to its buttons and must not change the row's selection.
    connect(table, &QAbstractItemView::clicked, this, [this, table](const QModelIndex &index) {
        if (index.column() != table->actionSection()) {
            toggleRow(index.row());
        }
    });
    // A model reset empties Qt's selection, while the flags stay in the view model; the selection
    // is drawn again from them.
    connect(model, &QAbstractItemModel::modelReset, this, &TicketPageView::syncSelection);
    if (m_manager->configs().serverVersion > 0) {
        // MT gateways: the account's values on one line under the table.
        if (QWidget *strip = pageMakers ? pageMakers->makeTicketAccountStrip(this) : nullptr) {
            // The table was added by setTable() before this, so appending puts the strip below it.
            // With no page makers, or none made, the page simply has no strip.
            layout()->addWidget(strip);
        }
    }
    // Both calls need the buttons and the table in place: the first sets the button texts, the
    // second their visibility and enabled state for the tickets already there.
    retranslate();
    syncSelection();
}

void TicketPageView::retranslate()
{
    m_merge->setText(text("merge"));
    m_closeSelected->setText(text("close_selected"));
}

void TicketPageView::toggleRow(int row)
{
    m_manager->viewModel()->selectWidgetAction(row + 1, true);
    syncSelection();
}

// Copies the select flags one way, from the view model to the table, and then updates what depends
// on them: the two buttons and the action widgets. Call it after each change of the flags.
void TicketPageView::syncSelection()
{
    const QList<bool> &flags = m_manager->viewModel()->selectFlags();
    QItemSelectionModel *selection = table()->selectionModel();
    const QAbstractItemModel *shown = table()->model();
    QItemSelection rows;
    // The model and the flags can differ in length, so the loop stops at the shorter of the two.
    for (int row = 0; row < shown->rowCount() && row < flags.size(); ++row) {
        if (flags.at(row)) {
            // The range runs from the first to the last column, so the whole row is highlighted.
            rows.select(shown->index(row, 0), shown->index(row, shown->columnCount() - 1));
        }
    }
    // One replacing call also clears rows whose flag went off; with no flag set, the empty
    // selection clears the table.
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    m_merge->setVisible(m_manager->isShowMerge());
    m_closeSelected->setEnabled(flags.contains(true));
    // The action widgets receive the selected flag when they are made, so a changed flag reaches
    // them through a refresh.
    table()->refreshActionWidgets();
}

// The double click's way into the ticket panel. It passes 1 as the last argument where modifyRow()
// passes 0, and it asks for the view-only permission instead of BookActionGuard.
void TicketPageView::openRow(int row)
{
    const QList<TicketPtr> &tickets = m_manager->viewModel()->tickets();
    if (row < 0 || row >= tickets.size() || !tickets.at(row) ||
        Global::globalPermissionIfViewOnly(m_manager->session())) {
        return;
    }
    if (const std::shared_ptr<BookActionHooks> &hooks = m_manager->actionHooks()) {
        hooks->openTicketPanel(this, *tickets.at(row), 1);
    }
}

void TicketPageView::modifyRow(int row)
{
    const QList<TicketPtr> &tickets = m_manager->viewModel()->tickets();
    if (row < 0 || row >= tickets.size() || !tickets.at(row) ||
        !BookActionGuard::pass(m_manager->session())) {
        return;
    }
    if (const std::shared_ptr<BookActionHooks> &hooks = m_manager->actionHooks()) {
        hooks->openTicketPanel(this, *tickets.at(row), 0);
    }
}

// Closes one ticket through the same operation object as the other pages use; a row out of range
// or without a ticket is ignored.
void TicketPageView::closeRow(int row)
{
    const QList<TicketPtr> &tickets = m_manager->viewModel()->tickets();
    if (row < 0 || row >= tickets.size() || !tickets.at(row)) {
        return;
    }
    OrderOperateManager operation(m_manager->requests(), m_manager->configs(), m_manager->accountSettings(),
                                  m_manager->session(), m_manager->actionHooks());
    operation.ticket = *tickets.at(row);
    operation.closeTicketByPanelEntry();
}

namespace {

// A scroll area that keeps room at its end edge beside its viewport, for a
// column that stays there while the content scrolls under the rest.
class EndRoomScrollArea final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // The room at the end edge of the current direction.
    void setEndRoom(int room)
    {
        // For a room of 80 the margins are 80 on the right in a left-to-right layout and 80 on the
        // left in a right-to-left one. Equal margins are not set again, because relayout() calls
        // this each time and a needless change would disturb the viewport whose resizes it
        // answers.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QMargins margins(rtl ? room : 0, 0, rtl ? 0 : room, 0);
        if (margins != viewportMargins()) {
            setViewportMargins(margins);
        }
    }
};

// The holder of the client whose positions the book's figures read; none
// without the book's manager.
const BusinessManager *businessOf(const PositionPageDataManager *manager)
{
    return manager ? manager->requests().business() : nullptr;
}

} // namespace

// ---- PositionPageView ----------------------------------------------------------------------

PositionPageView::PositionPageView(GlobalDataManager &global, QWidget *parent)
    : QWidget(parent)
    , m_manager(std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager()))
    , m_ticketMode(m_manager->session().executionMode() == QStringLiteral("ticket"))
    , m_summary(new PositionSummaryWidget(businessOf(m_manager.get()), m_manager->events(),
                                          m_manager->session(), this))
    , m_scroll(new EndRoomScrollArea(this))
    , m_content(new QWidget)
    , m_header(new BookHeaderRowWidget(businessOf(m_manager.get()), m_manager->accountSettings(),
                                       m_manager->session(), m_content))
    , m_actionHolder(new QWidget(m_scroll))
    , m_actionColumn(new QWidget(m_actionHolder))
    , m_closeAll(nullptr)
{
    setObjectName(QStringLiteral("positionPageView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_summary);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows are the book's stop (one, with its current row); the area
    // that scrolls them is none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The content keeps the size that relayout() gives it; a resizable widget would be stretched
    // to the viewport by the scroll area instead.
    m_scroll->setWidgetResizable(false);
    // The content was made without a parent; from here on the scroll area owns it.
    m_scroll->setWidget(m_content);
    column->addWidget(m_scroll, 1);
    m_actionColumn->setObjectName(QStringLiteral("positionActions"));
    // The close column has its own room at the end edge: no column of the
    // table ever lies under it.
    static_cast<EndRoomScrollArea *>(m_scroll)->setEndRoom(PositionActionWidget::kWidth);
    // The table area narrows when its vertical scroll bar comes with more
    // rows: the widths and the close column at the end edge follow it.
    m_scroll->viewport()->installEventFilter(this);
    // The close buttons stay at the end edge while the rows scroll sideways.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_actionColumn->move(m_actionColumn->x(), -value); });

    // A local copy lets the icon function work without capturing the page.
    const bool tickets = m_ticketMode;
    m_closeAll = new HoverImageTipWidget(
        Message::text(QStringLiteral("close_all")),
        [tickets] {
            return tickets ? DesktopImages::commonPatchCancel() : DesktopImages::commonItemCancel();
        },
        false, [this] { showClosedList(); }, m_actionColumn);
    m_closeAll->setObjectName(QStringLiteral("closePositions"));
    m_header->setOnSort([this](int index) { m_manager->sortBy(index); });

    const std::shared_ptr<PositionPageModel> model = m_manager->positionModel();
    // A rebuild makes the row widgets anew, for a changed list of rows. The other two signals keep
    // the widgets and refresh their figures, with a new layout only where one is needed.
    connect(model.get(), &PositionPageModel::rowsRebuilt, this, &PositionPageView::rebuild);
    connect(model.get(), &PositionPageModel::rowsRefreshed, this, &PositionPageView::onRefreshed);
    connect(model.get(), &PositionPageModel::changed, this, &PositionPageView::onRefreshed);
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        // The bubble text was fixed when the widget was made, so it has to be set again; the new
        // titles may need other column widths, hence the layout.
        m_closeAll->setBubbleText(Message::text(QStringLiteral("close_all")));
        relayout();
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        m_scroll->viewport()->setStyleSheet(
            QStringLiteral("background: %1;").arg(CurrentTheme::data().scaffoldColor.name()));
        m_content->update();
        relayout();
    });
    m_scroll->viewport()->setStyleSheet(
        QStringLiteral("background: %1;").arg(CurrentTheme::data().scaffoldColor.name()));
    // The first rows are made here without waiting for a signal. It stands last because relayout()
    // uses the header, the close button and the action column.
    rebuild();
}

PositionPageView::~PositionPageView() = default;

// The order of the entries is a contract with showClosedList(), which turns their index into a
// filter: profitable, losing, all.
QStringList PositionPageView::closeAllEntries() const
{
    const QString noun =
        Message::text(m_ticketMode ? QStringLiteral("tickets") : QStringLiteral("positions"));
    return {Message::text(QStringLiteral("close_profitable_tickets"), {noun}),
            Message::text(QStringLiteral("close_losing_tickets"), {noun}),
            Message::text(QStringLiteral("close_all_tickets"), {noun})};
}

void PositionPageView::showClosedList()
{
    if (!BookActionGuard::pass(m_manager->session())) {
        return;
    }
    openBookCloseList(m_closeAll, closeAllEntries(), m_closeList, [this](int index) {
        // Index 0 gives true for the profitable ones, 1 gives false for the losing ones, and
        // anything else gives no filter, which closes both kinds.
        closeAll(index == 0   ? std::optional<bool>(true)
                 : index == 1 ? std::optional<bool>(false)
                              : std::nullopt);
    });
}

// Replaces the row widgets, since each is tied to a row number that a changed list makes stale.
// The action widgets go as well and are made again in relayout(). The current row is carried over
// by symbol, so it follows a position that moved to another place.
void PositionPageView::rebuild()
{
    // The rows are made anew: the focus on a row goes to the same position's new row.
    bool rowHadFocus = false;
    for (const PositionItemWidget *item : std::as_const(m_rows)) {
        rowHadFocus = rowHadFocus || item->rowView()->hasFocus();
    }
    // Remembered now, because setCurrentRow() and a focus change both overwrite m_currentPlace.
    const int before = m_currentPlace;
    qDeleteAll(m_rows);
    qDeleteAll(m_actions);
    m_rows.clear();
    m_actions.clear();
    const std::shared_ptr<PositionPageModel> model = m_manager->positionModel();
    TicketPageModel *tickets = m_manager->ticketModel();
    for (int row = 0; row < model->rows().size(); ++row) {
        auto *item = new PositionItemWidget(model, tickets, row, &m_manager->global(), m_manager->requests(),
                                            m_manager->configs(), m_manager->accountSettings(),
                                            m_manager->session(), m_manager->actionHooks(), m_content);
        item->onTap = [this, row] {
            tapRow(row);
        };
        // Key presses and focus changes of the row then reach eventFilter(), which finds the row
        // by its widget.
        item->rowView()->installEventFilter(this);
        item->show();
        m_rows.append(item);
    }
    m_summary->refresh();
    relayout();
    int current = currentRow();
    // With place 4 remembered and 3 rows left, the clamp gives 2; with no place remembered (-1) it
    // gives 0. The test for rows matters, as std::clamp needs an upper bound that is not below the
    // lower one.
    if (current < 0 && !m_rows.isEmpty()) {
        // The current position went: its neighbour in the same place takes over.
        current = std::clamp(before, 0, int(m_rows.size()) - 1);
    }
    // Runs after relayout(), because scrolling a focused row into view needs its final position.
    setCurrentRow(current, rowHadFocus);
}

// Gives an empty string for a row out of range or without a position; currentRow() takes an empty
// current symbol as no current row.
QString PositionPageView::symbolAt(int row) const
{
    const PositionPtr position = m_manager->positionModel()->positions().value(row);
    return position ? PositionPageModel::rowSymbol(*position) : QString();
}

// Searches by symbol instead of trusting m_currentPlace, which may be out of date after the list
// was sorted or shortened.
int PositionPageView::currentRow() const
{
    if (m_currentSymbol.isEmpty()) {
        return -1;
    }
    for (int row = 0; row < m_rows.size(); ++row) {
        if (symbolAt(row) == m_currentSymbol) {
            return row;
        }
    }
    return -1;
}

// Makes a row current and moves the Tab stop to it. A row out of range clears the current
// position, yet the first row still becomes the Tab stop, so the keyboard can enter the list; with
// no rows there is no stop.
void PositionPageView::setCurrentRow(int row, bool takeFocus)
{
    if (row < 0 || row >= m_rows.size()) {
        m_currentSymbol.clear();
        row = m_rows.isEmpty() ? -1 : 0;
        m_currentPlace = -1;
    } else {
        m_currentSymbol = symbolAt(row);
        m_currentPlace = row;
    }
    // Only the current row is a Tab stop: Tab passes the book in one step.
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows.at(i)->rowView()->setFocusPolicy(i == row ? Qt::TabFocus : Qt::NoFocus);
    }
    if (row >= 0 && takeFocus) {
        BookCellsRowWidget *view = m_rows.at(row)->rowView();
        view->setFocus(Qt::OtherFocusReason);
        // Up or down to the row only: the columns stay where the trader put them.
        const int across = m_scroll->horizontalScrollBar()->value();
        m_scroll->ensureWidgetVisible(view, 0, 0);
        m_scroll->horizontalScrollBar()->setValue(across);
    }
}

// Handles a key pressed on a row and returns true when the key is used up. Up and Down stop at the
// ends: on the last of 5 rows, Down gives min(5, 4) and stays on row 4.
bool PositionPageView::rowKey(int row, QKeyEvent *event)
{
    // The keypad flag is masked out, so the arrows and Enter of the number pad work too; with
    // Shift, Ctrl or Alt held the key is left to others.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (!plain) {
        return false;
    }
    const int last = int(m_rows.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(std::max(row - 1, 0), true);
        return true;
    case Qt::Key_Down:
        setCurrentRow(std::min(row + 1, last), true);
        return true;
    case Qt::Key_Home:
        setCurrentRow(0, true);
        return true;
    case Qt::Key_End:
        setCurrentRow(last, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Delete:
        break;
    default:
        return false;
    }
    // A held key acts once.
    if (event->isAutoRepeat()) {
        return true;
    }
    const bool open = event->key() != Qt::Key_Delete;
    // In ticket mode Enter and Space both act as a tap and Delete presses the close button. In
    // position mode Enter and Delete press the close button, and Space leads to tapRow(), which
    // does nothing there.
    if (open && (m_ticketMode || event->key() == Qt::Key_Space)) {
        // What a click on the row does.
        tapRow(row);
    } else if (PositionActionWidget *action = m_actions.value(row)) {
        // The row's close button, as the mouse presses it: the close panel in
        // position mode, the symbol's close list in ticket mode.
        action->closeButton()->press();
    }
    // The key counts as used even when the row had nothing to do, so it does not travel on to the
    // parent widgets.
    return true;
}

// Updates the figures in the existing widgets, then compares the layout's two inputs with the
// values the last relayout() stored.
void PositionPageView::onRefreshed()
{
    m_summary->refresh();
    for (PositionItemWidget *row : m_rows) {
        row->refresh();
    }
    // Laid out again only when tickets came or went, a position went flat or
    // a figure grew past its column; a quote refresh is a repaint.
    const QString shape = layoutShape();
    // Any difference counts, a narrower need as well as a wider one.
    if (shape != m_shape || columnNeeds() != m_needs) {
        relayout();
    }
}

// Gives for each column the larger of the title's need and its widest figure, rounded up plus 8. A
// figure 61.3 wide needs 62 + 8 = 70, which wins over a title needing 64. Empty cells add nothing.
QList<double> PositionPageView::columnNeeds() const
{
    const std::shared_ptr<PositionPageModel> model = m_manager->positionModel();
    const QList<ColumnSortModel> columns = model->sortModels();
    const QFontMetricsF cells(BookCellsRowWidget::cellFont(font()));
    QList<double> needs;
    for (int i = 0; i < model->columnCells().size(); ++i) {
        double need = i < columns.size() ? m_header->titleNeed(columns.at(i)) : 0;
        for (const PositionDataObj &row : model->rows()) {
            if (i < row.rowValues.size() && !row.rowValues.at(i).text.isEmpty()) {
                need = std::max(need, std::ceil(cells.horizontalAdvance(row.rowValues.at(i).text)) + 8);
            }
        }
        needs.append(need);
    }
    return needs;
}

// Condenses into one string what changes the layout apart from widths: ticket count, expansion and
// whether the position is flat. A row with 3 tickets, expanded and not flat, gives "3:1:0;". A
// missing position counts as not flat.
QString PositionPageView::layoutShape() const
{
    const std::shared_ptr<PositionPageModel> model = m_manager->positionModel();
    QString shape;
    for (int row = 0; row < model->rows().size(); ++row) {
        const PositionPtr position = model->positions().value(row);
        shape += QStringLiteral("%1:%2:%3;")
                     .arg(model->rows().at(row).tickets.size())
                     .arg(model->expandFlags().value(row))
                     .arg(position && position->signedQty == 0);
    }
    return shape;
}

// Opens or closes the tickets under a row, which exists just in ticket mode and for rows that have
// tickets. The new layout moves the rows below up or down.
void PositionPageView::tapRow(int row)
{
    const std::shared_ptr<PositionPageModel> model = m_manager->positionModel();
    if (row < 0 || row >= model->rows().size() || model->rows().at(row).tickets.isEmpty() || !m_ticketMode) {
        return;
    }
    model->toggleExpand(row);
    relayout();
}

// Reports the first expanded row's height, or 0 when no row is expanded.
int PositionPageView::subTableHeight() const
{
    for (const PositionItemWidget *row : m_rows) {
        if (row->expandedHeight() > 0) {
            return row->expandedHeight();
        }
    }
    return 0;
}

void PositionPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Watches the row views for keys and focus, and the scroll area's viewport for a changed width.
bool PositionPageView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row)->rowView() != watched) {
                continue;
            }
            // Focus can also come by Tab or from code, so the current row is noted here; returning
            // false lets the row still handle the event itself.
            if (event->type() == QEvent::FocusIn) {
                m_currentSymbol = symbolAt(row);
                m_currentPlace = row;
                return false;
            }
            if (rowKey(row, static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            return false;
        }
    }
    // Compared with the width of the last layout, so a resize that relayout() has already taken
    // into account does not start another one.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        m_scroll->viewport()->width() != m_laidOutWidth) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

// Works out the column widths and then places the header, rows, close buttons and content. It also
// stores the width, needs and shape it used, which eventFilter() and onRefreshed() compare against
// later.
void PositionPageView::relayout()
{
    const std::shared_ptr<PositionPageModel> model = m_manager->positionModel();
    const double leading = m_ticketMode ? 44 : 15;
    static_cast<EndRoomScrollArea *>(m_scroll)->setEndRoom(PositionActionWidget::kWidth);
    // Read after the end room is set, as that room is taken from the viewport's width.
    const double available = m_scroll->viewport()->width();
    // A column is as wide as its title on two lines and its widest figure.
    m_needs = columnNeeds();
    QList<double> bases;
    for (int i = 0; i < model->columnCells().size(); ++i) {
        // The kind's own width is a minimum: with a width of 60 and a need of 70 the column starts
        // from 70.
        bases.append(std::max(model->columnCells().at(i).width, m_needs.value(i)));
    }
    // An expand flag alone is not enough; a row without tickets has no table to make room for.
    bool someExpanded = false;
    for (int row = 0; row < model->rows().size(); ++row) {
        someExpanded =
            someExpanded || (model->expandFlags().value(row) && !model->rows().at(row).tickets.isEmpty());
    }
    TicketPageModel *tickets = m_manager->ticketModel();
    // The tickets' columns are as wide as their titles need on two lines too:
    // the kinds' widths alone wrapped some onto more lines than the row holds.
    QList<double> subBases;
    if (tickets) {
        for (const ColumnSortModel &column : tickets->subSortModels()) {
            subBases.append(std::max(bookColumnWidth(column.type), m_header->titleNeed(column)));
        }
    }
    const double ticketTable = std::accumulate(subBases.begin(), subBases.end(), 0.0);
    PositionTableGeometry geometry =
        PositionTableGeometry::compute(bases, leading, available, ticketTable, someExpanded);
    // The tickets' columns are fitted in a second step, since they depend on the sub table width
    // that compute() has just found.
    geometry.subColumns = PositionTableGeometry::subColumnsFor(subBases, geometry.subTableWidth);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int width = qCeil(geometry.rowWidth);
    // Mirrors a start position for right-to-left layouts: in a row width of 600, an item 500 wide
    // starting at 0 lands at 600 - 0 - 500 = 100.
    const auto x = [&](double start, double w) {
        return qRound(rtl ? width - start - w : start);
    };

    m_header->setColumns(model->sortModels(), geometry.columns, leading);
    m_header->setGeometry(x(0, geometry.rowWidth), 0, qCeil(geometry.rowWidth), BookHeaderRowWidget::kHeight);
    m_closeAll->setDisabledButton(m_manager->isPositionCloseButtonDisabled());
    const int viewportWidth = m_scroll->viewport()->width();
    // Stored before the content is resized below. If the new height brings a vertical scroll bar,
    // the viewport gets narrower than this value and eventFilter() asks for another layout.
    m_laidOutWidth = viewportWidth;
    const QRect body = m_scroll->viewport()->geometry();
    // The holder is a child of the scroll area, not of its viewport, so it can sit in the reserved
    // margin. QRect::right() is the last pixel inside: a body from 0 with width 300 ends at 299,
    // and the holder starts at 300.
    m_actionHolder->setGeometry(rtl ? body.left() - PositionActionWidget::kWidth : body.right() + 1,
                                body.top(), PositionActionWidget::kWidth, body.height());
    m_closeAll->move((PositionActionWidget::kWidth - m_closeAll->width()) / 2,
                     (BookHeaderRowWidget::kHeight - m_closeAll->height()) / 2);
    int y = BookHeaderRowWidget::kHeight;
    // Action widgets take the ticket count and the expanded state when they are made, so they are
    // replaced at each layout. They are appended in row order, and rowKey() relies on m_actions
    // and m_rows having the same index.
    qDeleteAll(m_actions);
    m_actions.clear();
    for (int row = 0; row < m_rows.size(); ++row) {
        PositionItemWidget *item = m_rows.at(row);
        // The item takes its new size here, before its width is used to place it and its height to
        // find the next row's top.
        item->relayout(geometry, leading);
        item->move(x(0, item->width()), y);
        const int ticketRows = int(model->rows().value(row).tickets.size());
        auto *action = new PositionActionWidget(
            model->positions().value(row), m_ticketMode ? ticketRows : 0,
            item->isExpanded() && ticketRows > 0, m_manager->requests(), m_manager->configs(),
            m_manager->accountSettings(), m_manager->session(), m_manager->actionHooks(), m_actionColumn);
        // The same y as the row in the content keeps the button beside it, as both columns start
        // at the top and scroll by the same amount.
        action->move(0, y);
        action->show();
        m_actions.append(action);
        y += item->height();
    }
    // At least as wide as the viewport, so the content fills it even when the rows are narrower.
    m_content->resize(std::max(width, viewportWidth), y);
    // The scroll value is read after the content's resize, which can shorten the scroll range and
    // pull the value back.
    m_actionColumn->setGeometry(0, -m_scroll->verticalScrollBar()->value(), PositionActionWidget::kWidth,
                                std::max(y, m_scroll->viewport()->height()));
    m_actionHolder->raise();
    m_shape = layoutShape();
}

// Takes true for profitable, false for losing and no value for all, as chosen in showClosedList(),
// and hands it to the operation that fits the execution mode.
void PositionPageView::closeAll(std::optional<bool> filter)
{
    if (m_ticketMode) {
        OrderOperateManager::closeTicketModeAllPosition(m_manager->requests(), m_manager->accountSettings(),
                                                        m_manager->session(), m_manager->actionHooks().get(),
                                                        filter);
    } else {
        OrderOperateManager::closePositionModeAllPosition(m_manager->requests(), m_manager->accountSettings(),
                                                          m_manager->session(),
                                                          m_manager->actionHooks().get(), filter);
    }
}

// Closes a single position by its row in the model's position list; a row outside the list is
// ignored.
void PositionPageView::closeRow(int row)
{
    const QList<PositionPtr> &positions = m_manager->positionModel()->positions();
    if (row < 0 || row >= positions.size()) {
        return;
    }
    OrderOperateManager operation(m_manager->requests(), m_manager->configs(), m_manager->accountSettings(),
                                  m_manager->session(), m_manager->actionHooks());
    operation.position = positions.at(row);
    operation.closePosition(std::nullopt);
}
