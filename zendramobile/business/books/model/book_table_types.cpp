/*
 * Gives the column widths of the book tables, the rows to refresh for a scroll window, and the
 * sort state of a table's columns. BookSortState is filled by reset, changed by select and read
 * through activeType and activeSort. At most one column carries a sort, the one at m_sortIndex.
 */
#include "business/books/model/book_table_types.h"

double bookColumnWidth(BookTableTitleType type)
{
    switch (type) {
    case BookTableTitleType::ticket:
    case BookTableTitleType::orderId:
        return 65;
    case BookTableTitleType::side:
    case BookTableTitleType::type:
    case BookTableTitleType::status:
        return 60;
    case BookTableTitleType::symbol:
    case BookTableTitleType::swap:
    case BookTableTitleType::valueTitle:
        return 80;
    case BookTableTitleType::size:
    case BookTableTitleType::qty:
        return 95;
    case BookTableTitleType::price:
        return 110;
    case BookTableTitleType::quote:
    case BookTableTitleType::openPL:
    case BookTableTitleType::pl:
        return 85;
    case BookTableTitleType::slTp:
        return 140;
    case BookTableTitleType::date:
    case BookTableTitleType::closeQty:
    case BookTableTitleType::commission:
    case BookTableTitleType::ticketAction:
        return 90;
    case BookTableTitleType::time:
        return 75;
    case BookTableTitleType::closePL:
    case BookTableTitleType::position:
        return 100;
    case BookTableTitleType::orderAction:
        return 72;
    case BookTableTitleType::qtyTraded:
    case BookTableTitleType::todayCommission:
        return 120;
    }
    // Width for a type the switch does not list.
    return 100;
}

double bookTableWidth(const QList<BookTableTitleType> &types)
{
    // Ticket, side and symbol give 65 + 60 + 80 = 205; an empty list gives 0.
    double width = 0;
    for (BookTableTitleType type : types) {
        width += bookColumnWidth(type);
    }
    return width;
}

std::pair<int, int> VisibleArea::rowsToRefresh(const std::optional<VisibleArea> &area, int rowCount)
{
    if (rowCount <= 0) {
        // The range is inclusive, so a last row below the first means no rows.
        return {0, -1};
    }
    // The window is used only when it ends inside the list and spans at least two rows; otherwise
    // all rows are refreshed. With 50 rows, a window of 3 to 12 gives {3, 12}, while 45 to 54
    // gives {0, 49}.
    if (area && area->lastIndex < rowCount && area->totalCount >= 2) {
        // The early return above keeps rowCount - 1 from going below 0, which std::clamp needs for
        // its bounds.
        const int first = std::clamp(area->startIndex, 0, rowCount - 1);
        const int last = std::min(first + area->totalCount - 1, rowCount - 1);
        return {first, last};
    }
    return {0, rowCount - 1};
}

void BookSortState::reset(const QList<BookTableTitleType> &types, ColumnSortType firstSort)
{
    m_models.clear();
    for (BookTableTitleType type : types) {
        m_models.append(ColumnSortModel{type, ColumnSortType::none});
    }
    if (!m_models.isEmpty()) {
        m_models.first().sort = firstSort;
    }
    m_sortIndex = 0;
}

void BookSortState::clear()
{
    m_models.clear();
    m_sortIndex = 0;
}

bool BookSortState::select(int index)
{
    if (index < 0 || index >= m_models.size()) {
        return false;
    }
    if (index != m_sortIndex) {
        if (m_sortIndex >= 0 && m_sortIndex < m_models.size()) {
            m_models[m_sortIndex].sort = ColumnSortType::none;
        }
        m_sortIndex = index;
    }
    ColumnSortType &sort = m_models[index].sort;
    // A newly chosen column arrives here with none and so starts descending; choosing it again
    // flips the direction.
    sort = sort == ColumnSortType::descend ? ColumnSortType::ascend : ColumnSortType::descend;
    return true;
}

std::optional<BookTableTitleType> BookSortState::activeType() const
{
    // Needed because m_sortIndex is 0 even when there are no columns.
    if (m_sortIndex < 0 || m_sortIndex >= m_models.size()) {
        return std::nullopt;
    }
    return m_models.at(m_sortIndex).type;
}

ColumnSortType BookSortState::activeSort() const
{
    if (m_sortIndex < 0 || m_sortIndex >= m_models.size()) {
        return ColumnSortType::none;
    }
    return m_models.at(m_sortIndex).sort;
}
