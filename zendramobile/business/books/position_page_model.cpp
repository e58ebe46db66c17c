/*
 * Turns the held positions into table rows and keeps them sorted, expanded and up to date.
 * Positions, rows and expand flags are parallel lists matched by index. A new list or a sort
 * reorders positions and flags but leaves the rows alone, so setPositionValues has to follow with
 * a rebuild. Rebuilds and in-place refreshes share refreshCell, which keeps their texts alike.
 * While filling rows, ticket mode means that a tickets model was passed; while sorting, it is read
 * from the session.
 */
#include "business/books/position_page_model.h"

#include "business/books/book_cell_texts.h"
#include "business/books/book_common_function.h"
#include "business/books/ticket_page_model.h"
#include "business/common/order_common_function.h"

#include <cmath>

namespace {

// The order here is the column order and the order of cells in each row. The widths add up to a
// table width of 1150. Keep the array size equal to the number of entries: with fewer entries the
// rest would be zero-filled columns.
constexpr std::array<std::pair<BookTableTitleType, double>, 11> kPositionColumns{{
    {BookTableTitleType::side, 70},
    {BookTableTitleType::symbol, 80},
    {BookTableTitleType::position, 120},
    {BookTableTitleType::price, 100},
    {BookTableTitleType::quote, 100},
    {BookTableTitleType::valueTitle, 120},
    {BookTableTitleType::openPL, 100},
    {BookTableTitleType::closePL, 110},
    {BookTableTitleType::qtyTraded, 120},
    {BookTableTitleType::todayCommission, 120},
    {BookTableTitleType::pl, 110},
}};

// Judges by signedQty alone, so a position the data manager lists as open because of hasOpenQty
// can still be flat here.
bool isFlat(const Position &position)
{
    return position.signedQty == 0;
}

// The direction comes from the side, not from the sign of a quantity. Testing for flat first keeps
// a minus sign off a zero position whose side is still sell.
bool isShort(const Position &position)
{
    return !isFlat(position) && position.side == OrderSide::sell;
}

QString sideText(const Position &position)
{
    return OrderCommonFunction::getPositionTagDesktop(isFlat(position) ? OrderSide::na : position.side);
}

double quoteValue(const Position &position)
{
    return BookCells::closingQuote(position.symbol, position.side);
}

} // namespace

PositionPageModel::PositionPageModel(const SettingsDataManager &settings, Session &session, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_session(session)
{
    // Must run before onInit, which sums the widths and sets up the sort from these two lists.
    for (const auto &[type, width] : kPositionColumns) {
        m_titleTypes.append(type);
        m_columnCells.append(DataCellTypeObj{width, type, QString(), std::nullopt});
    }
    onInit();
}

void PositionPageModel::onInit()
{
    // Starts from zero so that calling onInit again does not add the widths twice.
    m_tableWidth = 0;
    for (const DataCellTypeObj &cell : m_columnCells) {
        m_tableWidth += cell.width;
    }
    m_sort.reset(m_titleTypes);
}

QString PositionPageModel::rowSymbol(const Position &position)
{
    return BookCells::symbolName(position.symbol, position.sym);
}

// Adds up the net-position slots of the one position; without slots the result is 0.
double PositionPageModel::netClosedPL(const Position &position)
{
    double sum = 0;
    for (const NetPosition &slot : position.netPositions) {
        sum += slot.clsPL;
    }
    return sum;
}

double PositionPageModel::netCommission(const Position &position)
{
    double sum = 0;
    for (const NetPosition &slot : position.netPositions) {
        sum += slot.commission;
    }
    return sum;
}

// In ticket mode the total is put together here: closed 50, unrealised -20 and commission -3 give
// 27. Commission is added, so a charge has to be negative to lower the total. In position mode
// totalPL is taken as it stands.
double PositionPageModel::plValue(const Position &position, bool ticketMode)
{
    if (ticketMode) {
        return netClosedPL(position) + position.unrealizedPL + netCommission(position);
    }
    return position.totalPL;
}

void PositionPageModel::positionsChanged(const QList<PositionPtr> &positions)
{
    m_positions.clear();
    for (const PositionPtr &position : positions) {
        // Null entries are dropped here because sorting, building and refreshing dereference each
        // position without a test.
        if (position) {
            m_positions.append(position);
        }
    }
    // Reset before the sort, which permutes the flags together with the positions.
    m_expandFlags = QList<bool>(m_positions.size(), false);
    originSortAction();
}

BookRow PositionPageModel::buildPosition(const Position &position, bool ticketMode) const
{
    BookRow row;
    // Both flags are set so that refreshCell also fills the side and quantity cells, which it
    // otherwise leaves as they are; here they start out empty.
    const PositionRefresh all{.quoteUpdate = false, .languageChanged = true, .lotsChanged = true};
    for (BookTableTitleType type : m_titleTypes) {
        DataCellTypeObj cell = BookCells::cell(type, QString());
        // The symbol, price and commission texts are written only here, since refreshCell has no
        // case for them. They change on a rebuild, not on a quote update.
        switch (type) {
        case BookTableTitleType::symbol:
            cell.text = rowSymbol(position);
            break;
        case BookTableTitleType::price:
            cell.text = BookCells::price(position.symbol, isFlat(position) ? 0 : position.avgPx);
            break;
        case BookTableTitleType::closePL:
            cell.color = BookCells::signColor(netClosedPL(position));
            refreshCell(cell, position, all, ticketMode);
            break;
        case BookTableTitleType::todayCommission:
            cell.text = BookCells::money(netCommission(position));
            break;
        default:
            refreshCell(cell, position, all, ticketMode);
            break;
        }
        row.append(cell);
    }
    return row;
}

void PositionPageModel::refreshCell(DataCellTypeObj &cell, const Position &position,
                                    const PositionRefresh &refresh, bool ticketMode) const
{
    // Cells fall into two groups: those that follow the market are rewritten on each call, while
    // side and quantities are rewritten only when the language or the lots setting changed. Types
    // without a case keep their content.
    switch (cell.type) {
    case BookTableTitleType::side:
        if (refresh.languageChanged) {
            cell.text = sideText(position);
        }
        break;
    case BookTableTitleType::quote:
        // A flat position or one without a symbol shows a price of 0, and no closing quote is
        // looked up for it.
        cell.text = BookCells::price(position.symbol,
                                     isFlat(position) || !position.symbol ? 0 : quoteValue(position));
        break;
    case BookTableTitleType::valueTitle:
        cell.text = BookCells::money(position.currentValue);
        cell.color = BookCells::signColor(position.currentValue);
        break;
    case BookTableTitleType::openPL:
        cell.text = BookCells::money(position.unrealizedPL);
        cell.color = BookCells::signColor(position.unrealizedPL);
        break;
    case BookTableTitleType::pl: {
        const double value = plValue(position, ticketMode);
        cell.text = BookCells::money(value);
        cell.color = BookCells::signColor(value);
        break;
    }
    case BookTableTitleType::closePL:
        cell.text = BookCells::money(netClosedPL(position));
        break;
    case BookTableTitleType::position:
        if (refresh.languageChanged || refresh.lotsChanged) {
            // The magnitude is formatted and the sign added from the side, so a short position
            // reads the same whether qty holds 3 or -3: a minus before the quantity of 3, coloured
            // as -3.
            const double qty = std::abs(position.qty);
            cell.text = (isShort(position) ? QStringLiteral("-") : QString()) +
                        BookCells::quantity(m_settings, position.symbol, qty);
            cell.color = BookCells::signColor(isShort(position) ? -qty : qty);
        }
        break;
    case BookTableTitleType::qtyTraded:
        if (refresh.languageChanged || refresh.lotsChanged) {
            cell.text = BookCells::quantity(m_settings, position.symbol, position.qtyTraded);
        }
        break;
    default:
        break;
    }
}

void PositionPageModel::setPositionValues(const PositionRefresh &refresh)
{
    const bool ticketMode = refresh.ticketModel != nullptr;
    // Only the counts are compared, not which position a row belongs to, so the rows must have
    // been built since the last new list or sort. Different counts, as on the first fill, lead to
    // a rebuild even when a quote update was asked for.
    if (refresh.quoteUpdate && m_rows.size() == m_positions.size()) {
        for (int i = 0; i < m_rows.size(); ++i) {
            const Position &position = *m_positions.at(i);
            PositionDataObj &row = m_rows[i];
            for (DataCellTypeObj &cell : row.rowValues) {
                refreshCell(cell, position, refresh, ticketMode);
            }
            if (!refresh.ticketModel) {
                continue;
            }
            const QString symbol = rowSymbol(position);
            // A new ticket list can add or remove sub-rows, so tickets and sub-rows are fetched
            // anew. Without one the existing sub-rows stay and the tickets model rewrites them
            // through the pointer.
            if (refresh.ticketUpdate) {
                row.tableValues.clear();
                row.tickets = refresh.ticketModel->getTicketBySymbol(symbol);
                row.tableValues = refresh.ticketModel->updateTicketValues({.symName = symbol});
            } else {
                TicketPageModel::TicketRefresh update;
                update.options.quoteUpdate = true;
                update.symName = symbol;
                refresh.ticketModel->updateTicketValues(update, &row.tableValues);
            }
        }
        // An empty table would otherwise report the range 0 to -1.
        if (!m_rows.isEmpty()) {
            Q_EMIT rowsRefreshed(0, int(m_rows.size()) - 1);
        }
        return;
    }
    // Builds one row per position in the sorted order, which brings rows and positions back into
    // step by index.
    clearValues();
    m_rows.reserve(m_positions.size());
    for (const PositionPtr &position : m_positions) {
        PositionDataObj row;
        row.rowValues = buildPosition(*position, ticketMode);
        if (refresh.ticketModel) {
            const QString symbol = rowSymbol(*position);
            row.tickets = refresh.ticketModel->getTicketBySymbol(symbol);
            row.tableValues = refresh.ticketModel->updateTicketValues({.symName = symbol});
        }
        m_rows.append(row);
    }
    // The counts normally agree already, so an expanded row stays expanded through a rebuild; only
    // a mismatch collapses everything.
    if (m_expandFlags.size() != m_rows.size()) {
        m_expandFlags = QList<bool>(m_rows.size(), false);
    }
    Q_EMIT rowsRebuilt();
}

// Ticket mode looks at the built rows and position mode at the positions themselves, so in ticket
// mode the answer is current only after setPositionValues. An empty table gives true in both
// modes.
bool PositionPageModel::isPositionCloseButtonDisabled(bool ticketMode) const
{
    if (ticketMode) {
        for (const PositionDataObj &row : m_rows) {
            if (!row.tableValues.isEmpty()) {
                return false;
            }
        }
        return true;
    }
    for (const PositionPtr &position : m_positions) {
        if (std::abs(position->qty) > 0) {
            return false;
        }
    }
    return true;
}

void PositionPageModel::toggleExpand(int row)
{
    if (row < 0 || row >= m_expandFlags.size()) {
        return;
    }
    // Read before the fill, which would otherwise make each click expand the row. With flags
    // false, true, false, toggling row 1 leaves all three false, and toggling row 0 gives true,
    // false, false.
    const bool expand = !m_expandFlags.at(row);
    m_expandFlags.fill(false);
    m_expandFlags[row] = expand;
}

void PositionPageModel::selectTitleSortMethod(int index)
{
    // When the sort state does not accept the column, order and flags stay as they are and no
    // signal goes out.
    if (!m_sort.select(index)) {
        return;
    }
    originSortAction();
    notify();
}

void PositionPageModel::originSortAction()
{
    // The flags must be as long as the positions before both are permuted by the same index list;
    // added entries start collapsed.
    m_expandFlags.resize(m_positions.size(), false);
    const bool ticketMode = BookCells::ticketExecutionMode(m_session);
    const QList<int> order = m_sort.order(
        m_positions, [this, ticketMode](BookTableTitleType type, const PositionPtr &a, const PositionPtr &b) {
            return getSortValue(m_settings, type, *a, *b, ticketMode);
        });
    // One order is applied to both lists, so an expanded flag travels with its position.
    m_positions = permuted(m_positions, order);
    m_expandFlags = permuted(m_expandFlags, order);
}

int PositionPageModel::getSortValue(const SettingsDataManager &settings, BookTableTitleType type,
                                    const Position &a, const Position &b, bool ticketMode)
{
    using C = BookCommonFunction;
    switch (type) {
    case BookTableTitleType::side:
        // Sorts by the numeric value of the side, not by the translated text in the cell.
        return C::compareValues(int(a.side), int(b.side));
    case BookTableTitleType::symbol:
        return C::compareValues(rowSymbol(a), rowSymbol(b));
    case BookTableTitleType::position:
        // Compares magnitudes, so a short 5 ranks with a long 5 and above a long 3, although its
        // cell shows a minus sign.
        return C::compareValues(BookCells::quantitySortValue(settings, a.symbol, std::abs(a.qty)),
                                BookCells::quantitySortValue(settings, b.symbol, std::abs(b.qty)));
    case BookTableTitleType::price:
        return C::compareValues(a.avgPx, b.avgPx);
    case BookTableTitleType::quote:
        return C::compareValues(quoteValue(a), quoteValue(b));
    case BookTableTitleType::valueTitle:
        return C::compareValues(a.currentValue, b.currentValue);
    case BookTableTitleType::openPL:
        return C::compareValues(a.unrealizedPL, b.unrealizedPL);
    case BookTableTitleType::closePL:
        return C::compareValues(netClosedPL(a), netClosedPL(b));
    case BookTableTitleType::qtyTraded:
        return C::compareValues(BookCells::quantitySortValue(settings, a.symbol, a.qtyTraded),
                                BookCells::quantitySortValue(settings, b.symbol, b.qtyTraded));
    case BookTableTitleType::todayCommission:
        return C::compareValues(netCommission(a), netCommission(b));
    case BookTableTitleType::pl:
        // Uses the same plValue as the cell, so the mode passed in must be the one the rows were
        // built with, or the order would not follow the shown figures.
        return C::compareValues(plValue(a, ticketMode), plValue(b, ticketMode));
    default:
        // Columns without a comparison count as equal.
        return 0;
    }
}

void PositionPageModel::clearValues()
{
    m_rows.clear();
}

// Also drops the columns, which only the constructor fills: calling onInit afterwards gives a
// table width of 0 and no sort columns.
void PositionPageModel::clear()
{
    clearValues();
    m_positions.clear();
    m_expandFlags.clear();
    m_columnCells.clear();
    m_titleTypes.clear();
    m_sort.clear();
}
