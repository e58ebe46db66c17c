#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// The column kinds of the books' tables (positions, orders, tickets, trade
// history, trade messages), in their fixed order; each has a title text key
// and a default width (bookColumnSpec).
enum class BookTableTitleType {
    ticket,
    orderId,
    side,
    symbol,
    size,
    type,
    price,
    quote,
    slTp,
    status,
    date,
    time,
    qty,
    quantity,
    openPL,
    closePrice,
    closeQty,
    closePL,
    pl,
    swap,
    commission,
    position,
    valueTitle,
    close,
    lots,
    openPrice,
    openTime,
    closeTime,
    convRate,
    realizedPL,
    comment,
    action,
    event,
    message,
    account,
    orderAction,
    ticketAction,
    qtyTraded,
    todayCommission,
};

struct BookColumnSpec
{
    BookTableTitleType type;
    const char *titleKey; // "" for the action columns
    double width;
};

// The title key and default width of a column kind.
const BookColumnSpec &bookColumnSpec(BookTableTitleType type);
// The default width of a column kind in logical pixels.
double bookColumnWidth(BookTableTitleType type);
// The sum of the default widths of the kinds.
double bookTableWidth(const QList<BookTableTitleType> &types);
// The column's title: its key translated, upper-cased in English, Spanish and
// Portuguese; empty for the action columns and for close.
QString bookColumnTitle(BookTableTitleType type);

enum class ColumnSortType { none, ascend, descend };

// One column's sort state; the header shows a marker unless it is none.
struct ColumnSortModel
{
    BookTableTitleType type = BookTableTitleType::ticket;
    ColumnSortType sort = ColumnSortType::none;
};

// One table cell. Without a colour the table's default text colour applies.
struct DataCellTypeObj
{
    double width = 100;
    BookTableTitleType type = BookTableTitleType::ticket;
    QString text;
    std::optional<QColor> color;
};

using BookRow = QList<DataCellTypeObj>;

// The rows a quote refresh touches: the page's visible rows, when they are
// known, else every row.
struct VisibleArea
{
    int startIndex = 0;
    int lastIndex = 5;
    int totalCount = 5;

    // [first, last] of the rows to refresh out of rowCount: the window when
    // lastIndex lies inside the rows and the window spans at least two rows,
    // else all rows. The window is clipped to the rows.
    static std::pair<int, int> rowsToRefresh(const std::optional<VisibleArea> &area, int rowCount);
};

// The one sort rule of the books: one active column; a click on it turns none
// or ascend into descend and descend into ascend, and returns the previous
// column to none. Rows compare by the active column's value, negated unless
// the state is ascend (so none orders like descend).
class BookSortState
{
public:
    // One sort model per kind, all none; the first set to `firstSort`.
    void reset(const QList<BookTableTitleType> &types, ColumnSortType firstSort = ColumnSortType::none);
    void clear();

    // A header click; false for an index outside the columns.
    bool select(int index);

    int sortIndex() const { return m_sortIndex; }
    const QList<ColumnSortModel> &models() const { return m_models; }
    std::optional<BookTableTitleType> activeType() const;
    ColumnSortType activeSort() const;

    // Sorts `items` (and `companions`, permuted the same way, so flags that
    // belong to items stay with them) by the active column. `compare` answers
    // negative, 0 or positive like a comparison of a with b for that kind.
    template<class T, class Compare>
    QList<int> order(const QList<T> &items, Compare compare) const
    {
        QList<int> indexes;
        indexes.reserve(items.size());
        for (int i = 0; i < items.size(); ++i) {
            indexes.append(i);
        }
        const std::optional<BookTableTitleType> type = activeType();
        if (!type) {
            return indexes;
        }
        const bool ascend = activeSort() == ColumnSortType::ascend;
        std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
            const int c = compare(*type, items.at(a), items.at(b));
            return ascend ? c < 0 : c > 0;
        });
        return indexes;
    }

private:
    QList<ColumnSortModel> m_models;
    int m_sortIndex = 0;
};

// Applies a permutation made by BookSortState::order.
template<class T>
QList<T> permuted(const QList<T> &items, const QList<int> &order)
{
    if (order.size() != items.size()) {
        return items;
    }
    QList<T> result;
    result.reserve(items.size());
    for (int index : order) {
        result.append(items.at(index));
    }
    return result;
}
