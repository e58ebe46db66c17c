/*
 * Builds the order, ticket and position pages, each a table under an optional button strip, and
 * turns user input into calls on the book's data manager or on an order operation. Rows reach the
 * table through a table model over the manager's view model. Header clicks go back as an index
 * into the book's own columns, and row actions as a row number, which the cancel and close methods
 * check against the book's current list before using it.
 */
#include "business/books/desktop/book_page_views.h"

#include "business/books/data_manager/order_page_data_manager.h"
#include "business/books/data_manager/position_page_data_manager.h"
#include "business/books/data_manager/ticket_page_data_manager.h"
#include "business/books/desktop/book_table_view.h"
#include "business/books/model/book_table_model.h"
#include "business/books/modules/order_operate_manager.h"
#include "business/main/global_data_manager.h"
#include "common/languages/message_utils.h"
#include "common/storage/session.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The index of a section's kind among the book's own column kinds (what its
// sort cycle counts by); -1 when the book has no such column.
int bookIndexOf(const BookTableView *table, int section, const QList<BookTableTitleType> &bookTypes)
{
    const QList<BookTableTitleType> types = table->columnTypes();
    // Matches by kind, not by position, since the table may show columns the book does not sort
    // by. If the table shows ticket, symbol, ticketAction and the book has ticket, symbol, section
    // 1 gives 1 and section 2 gives -1.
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
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_buttons->setContentsMargins(8, 4, 8, 4);
    // The leading stretch pushes the buttons to the right and counts as a layout item itself.
    m_buttons->addStretch(1);
    column->addWidget(m_strip);
    // The call reaches the derived override only once the page is fully constructed, so pages with
    // translated buttons also call retranslate in their own constructors.
    connect(&Message::instance(), &Message::languageChanged, this, [this] { retranslate(); });
}

void BookPageView::setTable(BookTableView *table)
{
    m_table = table;
    // The cast relies on the constructor having installed a QVBoxLayout; stretch 1 gives the table
    // the height the strip leaves.
    static_cast<QVBoxLayout *>(layout())->addWidget(table, 1);
    // A count of 1 is the stretch alone, so a page without buttons hides the strip. Buttons must
    // therefore be added before this call: the ticket page arrives with 3 items, the order page
    // with 1.
    m_strip->setVisible(m_buttons->count() > 1);
}

// ---- OrderPageView -------------------------------------------------------------------------

OrderPageView::OrderPageView(QWidget *parent)
    : BookPageView(parent)
    , m_manager(std::dynamic_pointer_cast<OrderPageDataManager>(GlobalDataManager::instance().orderManager()))
{
    setObjectName(QStringLiteral("orderPageView"));
    auto *table = new BookTableView(new OrderTableModel(m_manager->viewModel(), this), this);
    // Held weakly because the table is a child widget, deleted by the base destructor after
    // m_manager is released. A late call then gets an empty list instead of reaching through a
    // destroyed member.
    const std::weak_ptr<OrderPageDataManager> manager = m_manager;
    table->setSort(
        [manager] {
            return manager.lock() ? manager.lock()->viewModel()->sortModels() : QList<ColumnSortModel>();
        },
        [this, table](int section) {
            const int index = bookIndexOf(table, section, m_manager->viewModel()->titleTypes());
            // Clicks on columns the book does not know, such as an action column, leave the sort
            // unchanged.
            if (index >= 0) {
                m_manager->sortBy(index);
            }
        });
    // The label is a function, so each call looks the text up in the current language and this
    // page needs no retranslate override.
    table->setAction([](int) { return text("cancel"); }, [this](int row) { cancelRow(row); });
    setTable(table);
}

void OrderPageView::cancelRow(int row)
{
    const QList<Order> &orders = m_manager->viewModel()->orders();
    // The table row is used directly as an index into the view model's orders, so both must keep
    // the same order.
    if (row < 0 || row >= orders.size()) {
        return;
    }
    OrderOperateManager operation;
    operation.order = orders.at(row);
    operation.closeOrder(this);
}

// ---- TicketPageView ------------------------------------------------------------------------

TicketPageView::TicketPageView(QWidget *parent)
    : BookPageView(parent)
    , m_manager(
          std::dynamic_pointer_cast<TicketPageDataManager>(GlobalDataManager::instance().ticketManager()))
    , m_merge(new QPushButton(this))
    , m_closeSelected(new QPushButton(this))
{
    setObjectName(QStringLiteral("ticketPageView"));
    m_merge->setObjectName(QStringLiteral("mergeTickets"));
    m_closeSelected->setObjectName(QStringLiteral("closeSelectedTickets"));
    buttons()->addWidget(m_merge);
    buttons()->addWidget(m_closeSelected);
    connect(m_merge, &QPushButton::clicked, this, [this] { m_manager->mergeAction(this); });
    connect(m_closeSelected, &QPushButton::clicked, this, [this] { m_manager->closePatchAction(this); });

    auto *model = new TicketTableModel(m_manager->viewModel(), this);
    auto *table = new BookTableView(model, this);
    // The view changes its own selection on a click, but the book's select flags decide: toggleRow
    // updates them and syncSelection then overwrites what the view did.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->setSort([this] { return m_manager->viewModel()->sortModels(); },
                   [this, table](int section) {
                       const int index = bookIndexOf(table, section, m_manager->viewModel()->titleTypes());
                       if (index >= 0) {
                           // The sort choice is changed before the ticket values are updated, so
                           // the update runs with the new choice.
                           m_manager->viewModel()->selectTitleSortMethod(index);
                           m_manager->updateTicketValues();
                       }
                   });
    table->setAction([](int) { return text("close_table"); }, [this](int row) { closeRow(row); });
    setTable(table);
    connect(table, &QAbstractItemView::clicked, this, [this, table](const QModelIndex &index) {
        // A click on the close link must not also toggle the row's select flag.
        if (index.column() != table->actionSection()) {
            toggleRow(index.row());
        }
    });
    // A model reset drops the view's selection, so it is restored from the flags, which live in
    // the book and not in the view.
    connect(model, &QAbstractItemModel::modelReset, this, &TicketPageView::syncSelection);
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
    // The row is passed one-based: table row 0 goes in as 1.
    m_manager->viewModel()->selectWidgetAction(row + 1, true);
    syncSelection();
}

void TicketPageView::syncSelection()
{
    const QList<bool> &flags = m_manager->viewModel()->selectFlags();
    QItemSelectionModel *selection = table()->selectionModel();
    const QAbstractItemModel *shown = table()->model();
    QItemSelection rows;
    // Bounded by both lengths, since the flags and the shown rows may differ in number. Flags
    // {true, false, true} over three rows select rows 0 and 2; empty flags clear the selection.
    for (int row = 0; row < shown->rowCount() && row < flags.size(); ++row) {
        if (flags.at(row)) {
            rows.select(shown->index(row, 0), shown->index(row, shown->columnCount() - 1));
        }
    }
    // The ranges are collected first and applied in one call, replacing the old selection in a
    // single step instead of row by row.
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    // Merge is hidden when it does not apply, while closing the selection stays visible and is
    // only disabled when no flag is set.
    m_merge->setVisible(m_manager->isShowMerge());
    m_closeSelected->setEnabled(flags.contains(true));
}

void TicketPageView::closeRow(int row)
{
    const QList<TicketPtr> &tickets = m_manager->viewModel()->tickets();
    if (row < 0 || row >= tickets.size() || !tickets.at(row)) {
        return;
    }
    OrderOperateManager operation;
    operation.ticket = *tickets.at(row);
    operation.closeTicketByPanelEntry(this);
}

// ---- PositionPageView ----------------------------------------------------------------------

PositionPageView::PositionPageView(QWidget *parent)
    : BookPageView(parent)
    , m_manager(
          std::dynamic_pointer_cast<PositionPageDataManager>(GlobalDataManager::instance().positionManager()))
    , m_close(new QToolButton(this))
    , m_ticketMode(Session::instance().executionMode() == QStringLiteral("ticket"))
{
    setObjectName(QStringLiteral("positionPageView"));
    m_close->setObjectName(QStringLiteral("closePositions"));
    // A press opens the menu at once, so the button has no action of its own and the choice is
    // made by a menu entry.
    m_close->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_close);
    menu->setObjectName(QStringLiteral("closePositionsMenu"));
    m_close->setMenu(menu);
    buttons()->addWidget(m_close);

    auto *table = new BookTableView(new PositionTableModel(m_manager->positionModel(), this), this);
    table->setSort([this] { return m_manager->positionModel()->sortModels(); },
                   [this, table](int section) {
                       const int index =
                           bookIndexOf(table, section, m_manager->positionModel()->titleTypes());
                       if (index >= 0) {
                           m_manager->sortBy(index);
                       }
                   });
    // The execution mode is read once at construction; a later change does not add or remove this
    // row menu, nor alter which branch closeAll takes.
    if (m_ticketMode) {
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint &at) {
            const int row = table->indexAt(at).row();
            // A point below the last row gives an invalid index, whose row is -1.
            if (row < 0) {
                return;
            }
            QMenu rowMenu(this);
            rowMenu.addAction(text("close_position"), this, [this, row] { closeRow(row); });
            // The requested point is in viewport coordinates, hence the viewport's mapping. exec
            // runs its own event loop, so the positions can change while the menu is open;
            // closeRow checks the captured row number again when the entry is chosen.
            rowMenu.exec(table->viewport()->mapToGlobal(at));
        });
    }
    setTable(table);
    retranslate();
}

void PositionPageView::retranslate()
{
    m_close->setText(text("close_all"));
    QMenu *menu = m_close->menu();
    // Clearing first deletes the old entries; without it each language change would append another
    // three.
    menu->clear();
    menu->addAction(text("all"), this, [this] { closeAll(std::nullopt); });
    menu->addAction(text("order_history_profitable"), this, [this] { closeAll(true); });
    menu->addAction(text("order_history_losing"), this, [this] { closeAll(false); });
}

void PositionPageView::closeAll(std::optional<bool> filter)
{
    // The filter is passed on unchanged in both modes; only the operation differs.
    if (m_ticketMode) {
        OrderOperateManager::closeTicketModeAllPosition(this, filter);
    } else {
        OrderOperateManager::closePositionModeAllPosition(this, filter);
    }
}

void PositionPageView::closeRow(int row)
{
    const QList<PositionPtr> &positions = m_manager->positionModel()->positions();
    if (row < 0 || row >= positions.size()) {
        return;
    }
    OrderOperateManager operation;
    operation.position = positions.at(row);
    operation.closePosition(this, std::nullopt);
}
