/*
 * Presents the order, ticket and position books as table models over rows that the page models
 * hold. The base class looks cells up by column kind and keeps the row count told to the views;
 * each subclass chooses its column table and connects its book's three signals. Refreshed rows are
 * only marked, and the book's changed signal then makes onChanged reset the model or flush the
 * marks, so changed has to come after the other two.
 */
#include "business/books/book_table_model.h"

#include "business/books/order_page_model.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_page_model.h"

#include <QColor>

#include <array>
#include <span>

namespace {

using T = BookTableTitleType;

// Being constexpr, it lets the column tables below be built at compile time. Changing a key parts
// that column from the layouts already stored under the old one.
constexpr ColumnSpec columnOf(T type, CellKind kind)
{
    // The header texts come from the catalogue of column kinds; the key here
    // names the column in stored layouts.
    switch (type) {
    case T::ticket:
        return ColumnSpec("ticket", type, kind);
    case T::orderId:
        return ColumnSpec("order_id", type, kind);
    case T::side:
        return ColumnSpec("order_side", type, kind);
    case T::symbol:
        return ColumnSpec("symbol", type, kind);
    case T::size:
        return ColumnSpec("size", type, kind);
    case T::type:
        return ColumnSpec("type", type, kind);
    case T::price:
        return ColumnSpec("price", type, kind);
    case T::quote:
        return ColumnSpec("quote", type, kind);
    case T::slTp:
        return ColumnSpec("sl_tp", type, kind);
    case T::status:
        return ColumnSpec("document_upload_history_status", type, kind);
    case T::date:
        return ColumnSpec("date", type, kind);
    case T::time:
        return ColumnSpec("order_time_menu_time", type, kind);
    case T::qty:
        return ColumnSpec("qty", type, kind);
    case T::openPL:
        return ColumnSpec("order_open_profit", type, kind);
    case T::closeQty:
        return ColumnSpec("close_qty", type, kind);
    case T::closePL:
        return ColumnSpec("close_pl", type, kind);
    case T::pl:
        return ColumnSpec("order_profit", type, kind);
    case T::swap:
        return ColumnSpec("swap", type, kind);
    case T::commission:
        return ColumnSpec("commission", type, kind);
    case T::position:
        return ColumnSpec("open_position", type, kind);
    case T::valueTitle:
        return ColumnSpec("order_value", type, kind);
    case T::qtyTraded:
        return ColumnSpec("qty_traded", type, kind);
    case T::todayCommission:
        return ColumnSpec("today_commission", type, kind);
    // The two action columns, orderAction and ticketAction, come here and get an empty key.
    default:
        return ColumnSpec("", type, kind);
    }
}

constexpr CellKind N = CellKind::Number;
constexpr CellKind X = CellKind::Text;
constexpr CellKind M = CellKind::Time;
constexpr CellKind A = CellKind::Action;

// The ticket column must stay first, because orderColumns leaves it out by dropping the first
// entry.
constexpr std::array kOrderColumns{
    columnOf(T::ticket, X),      columnOf(T::orderId, X), columnOf(T::side, X),  columnOf(T::symbol, X),
    columnOf(T::size, N),        columnOf(T::type, X),    columnOf(T::price, N), columnOf(T::quote, N),
    columnOf(T::slTp, X),        columnOf(T::status, X),  columnOf(T::date, M),  columnOf(T::time, M),
    columnOf(T::orderAction, A),
};

// Has closeQty and closePL beyond the columns of kTicketColumnsMt; TicketTableModel picks this
// table when the book's titles contain closePL.
constexpr std::array kTicketColumnsNative{
    columnOf(T::ticket, X),   columnOf(T::side, X),    columnOf(T::symbol, X), columnOf(T::qty, N),
    columnOf(T::price, N),    columnOf(T::quote, N),   columnOf(T::slTp, X),   columnOf(T::openPL, N),
    columnOf(T::closeQty, N), columnOf(T::closePL, N), columnOf(T::swap, N),   columnOf(T::commission, N),
    columnOf(T::pl, N),       columnOf(T::date, M),    columnOf(T::time, M),   columnOf(T::ticketAction, A),
};

constexpr std::array kTicketColumnsMt{
    columnOf(T::ticket, X), columnOf(T::side, X),         columnOf(T::symbol, X), columnOf(T::qty, N),
    columnOf(T::price, N),  columnOf(T::quote, N),        columnOf(T::slTp, X),   columnOf(T::openPL, N),
    columnOf(T::swap, N),   columnOf(T::commission, N),   columnOf(T::pl, N),     columnOf(T::date, M),
    columnOf(T::time, M),   columnOf(T::ticketAction, A),
};

constexpr std::array kPositionColumns{
    columnOf(T::side, X),      columnOf(T::symbol, X),
    columnOf(T::position, N),  columnOf(T::price, N),
    columnOf(T::quote, N),     columnOf(T::valueTitle, N),
    columnOf(T::openPL, N),    columnOf(T::closePL, N),
    columnOf(T::qtyTraded, N), columnOf(T::todayCommission, N),
    columnOf(T::pl, N),
};

ColumnTable orderColumns(bool ticketMode)
{
    const ColumnTable all(kOrderColumns);
    // All 13 columns in ticket mode, else the 12 after the first. The subspan is a view and not a
    // copy, valid because kOrderColumns has static storage.
    return ticketMode ? all : all.subspan(1);
}

} // namespace

// ---- BookTableModel -----------------------------------------------------------------------

BookTableModel::BookTableModel(ColumnTable columns, QList<BookTableTitleType> liveColumns, QObject *parent)
    : TableModelBase(columns, parent)
    , m_liveColumns(std::move(liveColumns))
{}

int BookTableModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gets 0. m_rowCount is the count last told to the
    // views; the book may already hold another until onChanged runs.
    return parent.isValid() ? 0 : m_rowCount;
}

const DataCellTypeObj *BookTableModel::cell(int row, BookTableTitleType type) const
{
    // The lower bound matters as much as the upper one, as the bookRow overrides check only that
    // the row is below the list's size.
    if (row < 0 || row >= m_rowCount) {
        return nullptr;
    }
    const BookRow *cells = bookRow(row);
    // The book's list may have become shorter than the count last told to the views.
    if (!cells) {
        return nullptr;
    }
    // The search goes by kind, so the cells of a row need not follow the order of the columns. The
    // first cell of a kind wins, and a kind the row lacks gives null, which cellData turns into an
    // empty value.
    for (const DataCellTypeObj &one : *cells) {
        if (one.type == type) {
            return &one;
        }
    }
    return nullptr;
}

QVariant BookTableModel::cellData(int row, const ColumnSpec &column, int role) const
{
    const DataCellTypeObj *one = cell(row, BookTableTitleType(column.id));
    if (!one) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return one->text;
    case Qt::ForegroundRole:
        // An empty QVariant leaves the text in the view's default colour.
        return one->color ? QVariant(*one->color) : QVariant();
    default:
        return {};
    }
}

// Marks only the columns in m_liveColumns. A column whose value changes in place has to be in the
// list its subclass passes, or its cells are not marked here.
void BookTableModel::onRowsRefreshed(int first, int last)
{
    // The range is cut to the rows the views know: with 10 rows, -1 to 12 becomes 0 to 9. With no
    // rows last is at most -1 and the loop does not run.
    last = std::min(last, m_rowCount - 1);
    for (int row = std::max(first, 0); row <= last; ++row) {
        for (BookTableTitleType type : std::as_const(m_liveColumns)) {
            markChanged(row, type);
        }
    }
}

void BookTableModel::onChanged()
{
    const int count = bookRowCount();
    // A changed count forces a reset even without the rebuilt flag, since flushing marked cells
    // cannot add or remove rows.
    if (m_rebuilt || count != m_rowCount) {
        // The book built its rows anew (a new list, a sort, more rows shown).
        beginResetModel();
        // Both members are set before endResetModel, because that call signals the views, which
        // may ask for the new row count at once.
        m_rowCount = count;
        m_rebuilt = false;
        endResetModel();
        return;
    }
    flushChanges();
}

// ---- the three books ---------------------------------------------------------------------

OrderTableModel::OrderTableModel(std::shared_ptr<OrderPageModel> book, QObject *parent)
    : BookTableModel(orderColumns(book->titleTypes().value(0) == T::ticket),
                     {T::quote, T::side, T::type, T::status, T::size}, parent)
    , m_book(std::move(book))
{
    // The pointer has been moved into m_book by now, so book is no longer usable here. The base's
    // arguments could still read it, as bases are initialised before members.
    connect(m_book.get(), &OrderPageModel::rowsRebuilt, this, &OrderTableModel::onRowsRebuilt);
    connect(m_book.get(), &OrderPageModel::rowsRefreshed, this, &OrderTableModel::onRowsRefreshed);
    connect(m_book.get(), &OrderPageModel::changed, this, &OrderTableModel::onChanged);
    // Takes over rows the book held before the connections were made. This cannot move to the base
    // constructor, where the virtual bookRowCount would not yet reach this class.
    onChanged();
}

int OrderTableModel::bookRowCount() const
{
    // Counts the rows on show, which may be fewer than allValues holds; when the book shows more,
    // the new count makes onChanged reset.
    return m_book->shownRowCount();
}

const BookRow *OrderTableModel::bookRow(int row) const
{
    // Points into the book's own list, so use it at once and do not keep it across a change of the
    // book.
    return row < m_book->allValues().size() ? &m_book->allValues().at(row) : nullptr;
}

QString OrderTableModel::rowKey(int row) const
{
    // The same row number indexes orders() here and allValues() in bookRow, so the book must keep
    // both lists in the same order.
    return row < m_book->orders().size() ? m_book->orders().at(row).clOrdId : QString();
}

TicketTableModel::TicketTableModel(std::shared_ptr<TicketPageModel> book, QObject *parent)
    : BookTableModel(book->titleTypes().contains(T::closePL) ? ColumnTable(kTicketColumnsNative)
                                                             : ColumnTable(kTicketColumnsMt),
                     {T::side, T::quote, T::qty, T::closeQty, T::openPL, T::closePL, T::pl}, parent)
    , m_book(std::move(book))
{
    connect(m_book.get(), &TicketPageModel::rowsRebuilt, this, &TicketTableModel::onRowsRebuilt);
    connect(m_book.get(), &TicketPageModel::rowsRefreshed, this, &TicketTableModel::onRowsRefreshed);
    connect(m_book.get(), &TicketPageModel::changed, this, &TicketTableModel::onChanged);
    onChanged();
}

int TicketTableModel::bookRowCount() const
{
    return m_book->shownRowCount();
}

const BookRow *TicketTableModel::bookRow(int row) const
{
    return row < m_book->allValues().size() ? &m_book->allValues().at(row) : nullptr;
}

QString TicketTableModel::rowKey(int row) const
{
    // As with orders, tickets() has to run parallel to allValues() for the key to belong to the
    // row on show.
    return row < m_book->tickets().size() ? m_book->tickets().at(row)->tktId : QString();
}

PositionTableModel::PositionTableModel(std::shared_ptr<PositionPageModel> book, QObject *parent)
    : BookTableModel(
          ColumnTable(kPositionColumns),
          {T::side, T::quote, T::valueTitle, T::openPL, T::closePL, T::pl, T::position, T::qtyTraded}, parent)
    , m_book(std::move(book))
{
    connect(m_book.get(), &PositionPageModel::rowsRebuilt, this, &PositionTableModel::onRowsRebuilt);
    connect(m_book.get(), &PositionPageModel::rowsRefreshed, this, &PositionTableModel::onRowsRefreshed);
    connect(m_book.get(), &PositionPageModel::changed, this, &PositionTableModel::onChanged);
    onChanged();
}

int PositionTableModel::bookRowCount() const
{
    // Every row of the book counts here, with no separate number of shown rows.
    return int(m_book->rows().size());
}

const BookRow *PositionTableModel::bookRow(int row) const
{
    // The cells are part of each row record, so the pointer lasts no longer than that record.
    return row < m_book->rows().size() ? &m_book->rows().at(row).rowValues : nullptr;
}

QString PositionTableModel::rowKey(int row) const
{
    // The key is the position's symbol, so two rows of one symbol would share it. positions() must
    // keep the order of rows().
    return row < m_book->positions().size() ? PositionPageModel::rowSymbol(*m_book->positions().at(row))
                                            : QString();
}
