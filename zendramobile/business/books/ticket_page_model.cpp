/*
 * Turns the held tickets into table rows and keeps tickets, selection flags and rows aligned by
 * index. A new list or a header click reorders tickets and flags together, after which the rows
 * have to be rebuilt. Quote passes then overwrite only the live cells of those rows. The same
 * builder serves the positions book, which can ask for one symbol's tickets and pass in its own
 * rows, leaving this table's rows alone. Views follow through signals for rebuilt rows, refreshed
 * ranges and general changes.
 */
#include "business/books/ticket_page_model.h"

#include "business/books/book_cell_texts.h"
#include "business/books/book_common_function.h"
#include "business/common/order_common_function.h"
#include "core/utils/time_utils.h"

namespace {

// The summary's level wins when the ticket has one; the ticket's own field is the fallback.
double stopLoss(const Ticket &ticket)
{
    return ticket.ticketSummary ? ticket.ticketSummary->SL : ticket.sl;
}

double takeProfit(const Ticket &ticket)
{
    return ticket.ticketSummary ? ticket.ticketSummary->TP : ticket.tp;
}

// Tickets with mtVer above 0 carry swap in their storage field and others in the summary. With
// neither, the value is 0.
double swapOf(const Ticket &ticket)
{
    if (ticket.mtVer > 0) {
        return ticket.storage;
    }
    return ticket.ticketSummary ? ticket.ticketSummary->swap : 0;
}

double commissionOf(const Ticket &ticket)
{
    if (ticket.mtVer > 0) {
        return ticket.opCmsn;
    }
    return ticket.ticketSummary ? ticket.ticketSummary->commission : 0;
}

QString symbolNameOf(const Ticket &ticket)
{
    return BookCells::symbolName(ticket.symbol, ticket.sym);
}

} // namespace

TicketPageModel::TicketPageModel(const SettingsDataManager &settings, bool nativeServer, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_subTitleTypes << BookTableTitleType::ticket << BookTableTitleType::side << BookTableTitleType::symbol
                    << BookTableTitleType::qty << BookTableTitleType::price << BookTableTitleType::quote
                    << BookTableTitleType::slTp << BookTableTitleType::openPL;
    // Added in mid-list on purpose: the closed columns come before swap, and cells are built in
    // this same order.
    if (nativeServer) {
        m_subTitleTypes << BookTableTitleType::closeQty << BookTableTitleType::closePL;
    }
    m_subTitleTypes << BookTableTitleType::swap << BookTableTitleType::commission << BookTableTitleType::pl
                    << BookTableTitleType::date << BookTableTitleType::time;
    m_titleTypes = m_subTitleTypes;
    // The main table has one column more than its rows have cells, because buildRowData() walks
    // the sub-title list, which lacks the action column.
    m_titleTypes << BookTableTitleType::ticketAction;
    onInit();
}

// Widths and sort states are derived from the column lists, so those must be filled first.
void TicketPageModel::onInit()
{
    m_tableWidth = bookTableWidth(m_titleTypes);
    m_subTableWidth = bookTableWidth(m_subTitleTypes);
    m_sort.reset(m_titleTypes, ColumnSortType::descend);
    m_subSort.reset(m_subTitleTypes);
}

// Only reorders the tickets; the rows still show the old list until updateTicketValues() runs
// without quoteUpdate. Tickets must not be null, since sorting dereferences them.
void TicketPageModel::ticketsChanged(const QList<TicketPtr> &tickets)
{
    m_selection->tickets = tickets;
    m_selection->selections = QList<bool>(tickets.size(), false);
    m_selection->allSelected = false;
    originSortAction();
}

// Returns a copy, so the caller keeps the values of this moment even if the held ticket changes or
// leaves the table.
std::optional<Ticket> TicketPageModel::getTicket(const QString &tktId) const
{
    for (const TicketPtr &ticket : m_selection->tickets) {
        if (ticket && ticket->tktId == tktId) {
            return *ticket;
        }
    }
    return std::nullopt;
}

// Matches the ticket's sym field, not the name shown in the symbol column.
QList<TicketPtr> TicketPageModel::getTicketBySymbol(const QString &symbolName) const
{
    QList<TicketPtr> list;
    for (const TicketPtr &ticket : m_selection->tickets) {
        if (ticket && ticket->sym == symbolName) {
            list.append(ticket);
        }
    }
    return list;
}

QList<TicketPtr> TicketPageModel::sourceTickets(const std::optional<QString> &symName) const
{
    return symName ? getTicketBySymbol(*symName) : m_selection->tickets;
}

// Has two paths. A quote pass whose row count matches the tickets rewrites cells in place;
// anything else builds new rows. With a symbol set, the new rows are only returned or stored in
// `values`.
QList<BookRow> TicketPageModel::updateTicketValues(const TicketRefresh &refresh, QList<BookRow> *values)
{
    const BookRefreshOptions &options = refresh.options;
    const QList<TicketPtr> source = sourceTickets(refresh.symName);
    const qsizetype compared = values ? values->size() : m_allValues.size();

    // Equal counts are the only test that rows and tickets belong together. After a reorder the
    // counts still match, so the caller must ask for a rebuild or cells would show another
    // ticket's values.
    if (options.quoteUpdate && compared == source.size()) {
        QList<BookRow> &walked = values ? *values : m_allValues;
        // For the model's own rows just the shown part is walked when updateShowValue is set: with
        // 40 tickets and 10 shown, 10 rows are refreshed and returned.
        const int walkedCount = values || !options.updateShowValue ? int(walked.size()) : m_showRows;
        // Translated and quantity texts change on every row, not only on the
        // visible ones: the change is not announced again.
        const bool everyRow = options.languageChanged || options.lotsChanged;
        // The range includes both ends. A language or lots change drops the visible area and
        // covers all rows, including those not yet shown.
        const auto [first, last] = VisibleArea::rowsToRefresh(everyRow ? std::nullopt : options.area,
                                                              everyRow ? int(walked.size()) : walkedCount);
        for (int i = first; i <= last; ++i) {
            for (DataCellTypeObj &cell : walked[i]) {
                refreshCell(m_settings, cell, *source.at(i));
            }
        }
        // No signal for rows passed in by the caller: their indexes mean nothing to this table's
        // views.
        if (!values && first <= last) {
            Q_EMIT rowsRefreshed(first, last);
        }
        return walked.mid(0, walkedCount);
    }

    QList<BookRow> rows;
    rows.reserve(source.size());
    for (const TicketPtr &ticket : source) {
        rows.append(buildRowData(*ticket));
    }
    // A request for one symbol must not replace the rows of the whole table.
    if (!refresh.symName) {
        clearValues();
        clearShowValues();
        m_allValues = rows;
        // Must follow the assignment, since the shown count was just zeroed and is limited by the
        // new number of rows. With a count of 10 and 4 tickets, 4 rows show.
        setShowValues(m_showCount, true);
        Q_EMIT rowsRebuilt();
    }
    if (values) {
        *values = rows;
    }
    return rows;
}

// Fills the cells that stay fixed between rebuilds here and leaves the live ones to refreshCell(),
// so a new row and a refreshed one get their text from the same code.
BookRow TicketPageModel::buildRowData(const Ticket &ticket) const
{
    BookRow row;
    for (BookTableTitleType type : m_subTitleTypes) {
        DataCellTypeObj cell = BookCells::cell(type, QString());
        switch (type) {
        case BookTableTitleType::ticket:
            cell.text = ticket.tktId;
            break;
        case BookTableTitleType::symbol:
            cell.text = symbolNameOf(ticket);
            break;
        case BookTableTitleType::price:
            cell.text = BookCells::price(ticket.symbol, ticket.opPx);
            break;
        case BookTableTitleType::slTp:
            cell.text = BookCells::price(ticket.symbol, stopLoss(ticket), false) + QLatin1Char('/') +
                        BookCells::price(ticket.symbol, takeProfit(ticket), false);
            break;
        case BookTableTitleType::swap:
            cell.text = BookCells::money(swapOf(ticket));
            break;
        case BookTableTitleType::commission:
            cell.text = BookCells::money(commissionOf(ticket));
            break;
        case BookTableTitleType::date:
            // Date and time are two formats of the one open time.
            cell.text =
                TimeUtils::getSpecialFormatTimeByDateString(ticket.opTm, QStringLiteral("yyyy/MM/dd"));
            break;
        case BookTableTitleType::time:
            cell.text = TimeUtils::getSpecialFormatTimeByDateString(ticket.opTm, QStringLiteral("HH:mm:ss"));
            break;
        default:
            refreshCell(m_settings, cell, ticket);
            break;
        }
        row.append(cell);
    }
    return row;
}

// Cell types without a case keep their text and colour. A changed SL/TP, swap or commission
// therefore appears at the next rebuild, not on a quote pass.
void TicketPageModel::refreshCell(const SettingsDataManager &settings, DataCellTypeObj &cell,
                                  const Ticket &ticket)
{
    switch (cell.type) {
    case BookTableTitleType::side:
        cell.text = OrderCommonFunction::getTicketTagDesktop(ticket.side);
        break;
    case BookTableTitleType::quote:
        // The quote depends on the ticket's side, as it is the price at which the ticket would
        // close.
        cell.text = BookCells::price(ticket.symbol, BookCells::closingQuote(ticket.symbol, ticket.side));
        break;
    case BookTableTitleType::qty:
        cell.text = BookCells::quantity(settings, ticket.symbol, ticket.opQty);
        break;
    case BookTableTitleType::closeQty:
        cell.text = BookCells::quantity(settings, ticket.symbol, ticket.clsQty);
        break;
    case BookTableTitleType::openPL:
        cell.text = BookCells::money(ticket.pl);
        // Set together with the text, so the colour follows when P&L changes sign between two
        // quotes.
        cell.color = BookCells::signColor(ticket.pl);
        break;
    case BookTableTitleType::closePL:
        cell.text = BookCells::money(ticket.clsPL);
        cell.color = BookCells::signColor(ticket.clsPL);
        break;
    case BookTableTitleType::pl:
        cell.text = BookCells::money(ticket.totalPL);
        cell.color = BookCells::signColor(ticket.totalPL);
        break;
    default:
        break;
    }
}

// The wanted count is stored even when the method returns early, so the next rebuild uses it.
// Without reassignment a table showing fewer than 10 rows is left as it is: 4 shown rows stay 4
// when 10 are asked for. With 10 shown, 25 tickets and a count of 30, it grows to 25.
void TicketPageModel::setShowValues(int count, bool reassignment)
{
    m_showCount = count;
    if (!reassignment && (m_showRows == count || m_showRows < 10)) {
        return;
    }
    m_showRows = std::clamp(count, 0, int(m_allValues.size()));
}

void TicketPageModel::clearValues()
{
    m_allValues.clear();
    m_showRows = 0;
}

// Hides the rows but keeps them built, unlike clearValues().
void TicketPageModel::clearShowValues()
{
    m_showRows = 0;
}

void TicketPageModel::selectTitleSortMethod(int index)
{
    // A click the sort state does not accept changes nothing and sends no signal.
    if (!m_sort.select(index)) {
        return;
    }
    originSortAction();
    // The tickets have moved, so the rows must be rebuilt before views are told to read them.
    updateTicketValues({});
    notify();
}

// Applies one order to tickets and flags alike, so a selection follows its ticket. Tickets A, B, C
// with only B selected and order 1, 0, 2 become B, A, C with the first flag set.
void TicketPageModel::originSortAction()
{
    TicketSelection &state = *m_selection;
    // Gives each ticket a flag before both lists are permuted; added flags are unselected.
    state.selections.resize(state.tickets.size(), false);
    const QList<int> order =
        m_sort.order(state.tickets, [this](BookTableTitleType type, const TicketPtr &a, const TicketPtr &b) {
            return getSortValue(m_settings, type, *a, *b);
        });
    state.tickets = permuted(state.tickets, order);
    state.selections = permuted(state.selections, order);
}

// Compares the underlying values, not the formatted cell text. A column without a case, such as
// SL/TP, returns 0, so its tickets count as equal.
int TicketPageModel::getSortValue(const SettingsDataManager &settings, BookTableTitleType type,
                                  const Ticket &a, const Ticket &b)
{
    using C = BookCommonFunction;
    switch (type) {
    case BookTableTitleType::ticket:
        return C::compareValues(a.tktId, b.tktId);
    case BookTableTitleType::side:
        return C::compareValues(int(a.side), int(b.side));
    case BookTableTitleType::symbol:
        return C::compareValues(symbolNameOf(a), symbolNameOf(b));
    case BookTableTitleType::qty:
        // Both quantities go through the settings, so the comparison uses the trader's chosen way
        // of showing amounts.
        return C::compareValues(BookCells::quantitySortValue(settings, a.symbol, a.opQty),
                                BookCells::quantitySortValue(settings, b.symbol, b.opQty));
    case BookTableTitleType::price:
        return C::compareValues(a.opPx, b.opPx);
    case BookTableTitleType::quote:
        return C::compareValues(BookCells::closingQuote(a.symbol, a.side),
                                BookCells::closingQuote(b.symbol, b.side));
    case BookTableTitleType::openPL:
        return C::compareValues(a.pl, b.pl);
    case BookTableTitleType::closeQty:
        return C::compareValues(BookCells::quantitySortValue(settings, a.symbol, a.clsQty),
                                BookCells::quantitySortValue(settings, b.symbol, b.clsQty));
    case BookTableTitleType::closePL:
        return C::compareValues(a.clsPL, b.clsPL);
    case BookTableTitleType::swap:
        return C::compareValues(swapOf(a), swapOf(b));
    case BookTableTitleType::commission:
        return C::compareValues(commissionOf(a), commissionOf(b));
    case BookTableTitleType::pl:
        return C::compareValues(a.totalPL, b.totalPL);
    // These three columns have no separate key: each sorts by the full open time, so sorting by
    // time does not group tickets by hour across days.
    case BookTableTitleType::date:
    case BookTableTitleType::time:
    case BookTableTitleType::ticketAction:
        return C::compareValues(a.opTm, b.opTm);
    default:
        return 0;
    }
}

// Index 0 flips the select-all state and copies it to every row. Index 3 acts on row 2: it toggles
// that row, or selects it alone when multipleSelect is off.
void TicketPageModel::selectWidgetAction(int index, bool multipleSelect)
{
    TicketSelection &state = *m_selection;
    state.selections.resize(state.tickets.size(), false);
    if (index == 0) {
        state.allSelected = !state.allSelected;
        state.selections.fill(state.allSelected);
        return;
    }
    const int row = index - 1;
    // An index left over from a longer list is ignored.
    if (row < 0 || row >= state.selections.size()) {
        return;
    }
    if (multipleSelect) {
        state.selections[row] = !state.selections[row];
    } else {
        state.selections.fill(false);
        state.selections[row] = true;
    }
    // Recomputed from the flags, so ticking the last open row also ticks the select-all box and
    // unticking one row clears it.
    state.allSelected = !state.selections.contains(false);
}

// Replaces the flags inside the shared selection, so the action manager sees the cleared state
// without a new bind().
void TicketPageModel::resetSelection()
{
    m_selection->selections = QList<bool>(m_selection->tickets.size(), false);
    m_selection->allSelected = false;
}

// Empties the shared selection in place, so whoever holds it sees no tickets. The column lists go
// too, and only the constructor fills them: rows built after this have no cells.
void TicketPageModel::clear()
{
    clearShowValues();
    clearValues();
    m_selection->tickets.clear();
    m_selection->selections.clear();
    m_selection->allSelected = false;
    m_titleTypes.clear();
    m_subTitleTypes.clear();
    m_sort.clear();
    m_subSort.clear();
}
