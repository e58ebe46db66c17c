/*
 * Looks up a column kind's title key and width by using the kind as an array index, so the table's
 * order must match the enum, which is checked at compile time. Separately it works out which rows
 * a refresh covers and keeps the sort state. That state is a list of per-column sorts plus one
 * active index: reset fills both, select moves them together, and the active getters, which the
 * header's order template reads, go through the index.
 */
#include "business/books/book_table_types.h"

#include "core/languages/language_utils.h"

#include <array>

namespace {

using T = BookTableTitleType;

// The array size is written out, so a new kind needs an entry at its enum position and a larger
// size. If the size grows without an entry, the last slot is filled with the kind ticket and the
// order check stops the build.
constexpr std::array<BookColumnSpec, 39> kBookColumns{{
    {T::ticket, "ticket", 65},
    {T::orderId, "order_id", 65},
    {T::side, "order_side", 60},
    {T::symbol, "symbol", 80},
    {T::size, "size", 95},
    {T::type, "type", 60},
    {T::price, "price", 110},
    {T::quote, "quote", 85},
    {T::slTp, "sl_tp", 140},
    {T::status, "document_upload_history_status", 60},
    {T::date, "date", 90},
    {T::time, "order_time_menu_time", 75},
    {T::qty, "qty", 95},
    {T::quantity, "quantity", 95},
    {T::openPL, "order_open_profit", 85},
    {T::closePrice, "close_price", 85},
    {T::closeQty, "close_qty", 90},
    {T::closePL, "close_pl", 100},
    {T::pl, "order_profit", 85},
    {T::swap, "swap", 80},
    {T::commission, "commission", 90},
    {T::position, "open_position", 100},
    {T::valueTitle, "order_value", 80},
    {T::close, "close_table", 50},
    {T::lots, "lots_table", 95},
    {T::openPrice, "open_price", 85},
    {T::openTime, "open_time", 140},
    {T::closeTime, "close_time", 140},
    {T::convRate, "order_convert_rate_tip", 80},
    {T::realizedPL, "realized_pl", 100},
    {T::comment, "comment", 100},
    {T::action, "action", 100},
    {T::event, "event", 100},
    {T::message, "trade_message_title", 100},
    {T::account, "account_title", 120},
    {T::orderAction, "", 72},
    {T::ticketAction, "", 90},
    {T::qtyTraded, "qty_traded", 120},
    {T::todayCommission, "today_commission", 120},
}};

constexpr bool columnsInOrder()
{
    for (std::size_t i = 0; i < kBookColumns.size(); ++i) {
        if (std::size_t(kBookColumns[i].type) != i) {
            return false;
        }
    }
    return true;
}
static_assert(columnsInOrder(), "one entry per kind, in the kinds' order");

} // namespace

const BookColumnSpec &bookColumnSpec(BookTableTitleType type)
{
    const auto index = std::size_t(type);
    // The assertion exists in debug builds only; in release an index past the end falls back to
    // the last entry instead of reading outside the array.
    Q_ASSERT(index < kBookColumns.size() && kBookColumns[index].type == type);
    return kBookColumns[std::min(index, kBookColumns.size() - 1)];
}

double bookColumnWidth(BookTableTitleType type)
{
    return bookColumnSpec(type).width;
}

QString bookColumnTitle(BookTableTitleType type)
{
    const char *key = bookColumnSpec(type).titleKey;
    // The close column has a key in the table but still gets an empty header.
    if (type == BookTableTitleType::close || *key == 0) {
        return QString();
    }
    return LanguageUtils::upperEngLan(QString::fromLatin1(key));
}

double bookTableWidth(const QList<BookTableTitleType> &types)
{
    double width = 0;
    for (BookTableTitleType type : types) {
        width += bookColumnWidth(type);
    }
    return width;
}

std::pair<int, int> VisibleArea::rowsToRefresh(const std::optional<VisibleArea> &area, int rowCount)
{
    if (rowCount <= 0) {
        // With last below first, a loop from first to last does nothing.
        return {0, -1};
    }
    // lastIndex only decides whether the window is used; the end comes from the start and the
    // count. For 10 rows, start 8, lastIndex 9 and count 5 give 8 to min(12, 9), so {8, 9}. The
    // default window on 5 rows fails, as 5 is not below 5, and gives {0, 4}.
    if (area && area->lastIndex < rowCount && area->totalCount >= 2) {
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
    // Index 0 is active even when firstSort is none, so rows are then ordered by the first column.
    // With no columns the getters' range checks report no active column.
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
    // The old column is set to none before the index moves, which keeps at most one column marked.
    if (index != m_sortIndex) {
        if (m_sortIndex >= 0 && m_sortIndex < m_models.size()) {
            m_models[m_sortIndex].sort = ColumnSortType::none;
        }
        m_sortIndex = index;
    }
    ColumnSortType &sort = m_models[index].sort;
    // A newly chosen column is at none and so starts with descend. From column 0 ascending,
    // clicking column 2 three times gives descend, ascend, descend; clicks never lead back to
    // none.
    sort = sort == ColumnSortType::descend ? ColumnSortType::ascend : ColumnSortType::descend;
    return true;
}

std::optional<BookTableTitleType> BookSortState::activeType() const
{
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
