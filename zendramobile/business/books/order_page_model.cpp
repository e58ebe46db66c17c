/*
 * Holds the working orders and the text rows built from them, paired by index: row i belongs to
 * order i. ordersChanged and a header click reorder the orders, and updateOrderValues then either
 * rebuilds the rows or rewrites their live cells. Because of the pairing, a change to the orders
 * has to be followed by a full rebuild before the next quote pass. buildOrder writes the fixed
 * cells itself and leaves the changeable ones to refreshCell, so both paths produce the same
 * texts.
 */
#include "business/books/order_page_model.h"

#include "business/books/book_cell_texts.h"
#include "business/books/book_common_function.h"
#include "business/common/order_common_function.h"
#include "core/languages/message_utils.h"
#include "core/utils/time_utils.h"

namespace {

double quotePrice(const Order &order)
{
    if (!order.symbol) {
        return 0;
    }
    // The side an order would be filled at: a buy at the ask, a sell at the bid.
    return order.side == OrderSide::buy ? order.symbol->ask : order.symbol->bid;
}

double pricePrice(const Order &order)
{
    return order.ordType == OrderType::stop ? order.stopPx : order.px;
}

} // namespace

OrderPageModel::OrderPageModel(const SettingsDataManager &settings, bool ticketMode, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    if (ticketMode) {
        m_titleTypes << BookTableTitleType::ticket;
    }
    m_titleTypes << BookTableTitleType::orderId << BookTableTitleType::side << BookTableTitleType::symbol
                 << BookTableTitleType::size << BookTableTitleType::type << BookTableTitleType::price
                 << BookTableTitleType::quote << BookTableTitleType::slTp << BookTableTitleType::status
                 << BookTableTitleType::date << BookTableTitleType::time << BookTableTitleType::orderAction;
    // Must follow the filling of m_titleTypes, as both the table width and the sort state are
    // derived from it.
    onInit();
}

void OrderPageModel::onInit()
{
    m_tableWidth = bookTableWidth(m_titleTypes);
    m_sort.reset(m_titleTypes, ColumnSortType::descend);
}

bool OrderPageModel::ordersChanged(const QList<Order> &orders)
{
    m_orders = orders;
    originSortAction();
    return true;
}

std::optional<Order> OrderPageModel::getOrder(const QString &clOrdId) const
{
    for (const Order &order : m_orders) {
        if (order.clOrdId == clOrdId) {
            return order;
        }
    }
    return std::nullopt;
}

// Without reassignment the shown count changes only if it differs and is already at least 10: with
// 5 rows shown, a count of 30 is ignored. With reassignment it is always set, limited to the rows
// present, so 40 asked of 25 rows gives 25.
void OrderPageModel::setShowValues(int count, bool reassignment)
{
    if (!reassignment && (m_showRows == count || m_showRows < 10)) {
        return;
    }
    m_showRows = std::clamp(count, 0, int(m_allValues.size()));
}

void OrderPageModel::clearValues()
{
    m_allValues.clear();
    m_showRows = 0;
}

void OrderPageModel::clearShowValues()
{
    m_showRows = 0;
}

void OrderPageModel::selectTitleSortMethod(int index)
{
    if (!m_sort.select(index)) {
        return;
    }
    originSortAction();
    notify();
}

// Reorders m_orders only. The caller has to rebuild the rows, because the old ones still stand in
// the previous order.
void OrderPageModel::originSortAction()
{
    m_orders = permuted(
        m_orders, m_sort.order(m_orders, [this](BookTableTitleType type, const Order &a, const Order &b) {
            return getSortValue(m_settings, type, a, b);
        }));
}

int OrderPageModel::getSortValue(const SettingsDataManager &settings, BookTableTitleType type, const Order &a,
                                 const Order &b)
{
    using C = BookCommonFunction;
    switch (type) {
    case BookTableTitleType::ticket:
        return C::compareValues(a.tktId, b.tktId);
    case BookTableTitleType::orderId:
        return C::compareValues(a.clOrdId, b.clOrdId);
    case BookTableTitleType::side:
        return C::compareValues(int(a.side), int(b.side));
    case BookTableTitleType::symbol:
        return C::compareValues(BookCells::symbolName(a.symbol, a.sym),
                                BookCells::symbolName(b.symbol, b.sym));
    case BookTableTitleType::size:
        return C::compareValues(BookCells::quantitySortValue(settings, a.symbol, a.ordQty),
                                BookCells::quantitySortValue(settings, b.symbol, b.ordQty));
    case BookTableTitleType::type:
        return C::compareValues(int(a.ordType), int(b.ordType));
    // A threshold order sorts by px alone, although its cell shows both px and px2.
    case BookTableTitleType::price:
        return C::compareValues(pricePrice(a), pricePrice(b));
    case BookTableTitleType::quote:
        return C::compareValues(quotePrice(a), quotePrice(b));
    // Both columns compare the full timestamp, so sorting by time does not go by time of day:
    // 09:00 on one day counts as later than 17:00 on the day before.
    case BookTableTitleType::date:
    case BookTableTitleType::time:
        return C::compareValues(a.txTime, b.txTime);
    // Columns without a case, such as slTp and status, treat all orders as equal.
    default:
        return 0;
    }
}

BookRow OrderPageModel::buildOrder(const Order &order) const
{
    BookRow row;
    // Language and lots are marked as changed so that refreshCell fills in the cells it would
    // otherwise leave empty in a new row.
    const BookRefreshOptions all{.quoteUpdate = false, .languageChanged = true, .lotsChanged = true};
    for (BookTableTitleType type : m_titleTypes) {
        // The action column gets no cell, so a row is one cell shorter than m_titleTypes. As that
        // column is last, the other cells keep their column index.
        if (type == BookTableTitleType::orderAction) {
            continue;
        }
        DataCellTypeObj cell = BookCells::cell(type, QString());
        switch (type) {
        case BookTableTitleType::ticket:
            cell.text = order.tktId;
            break;
        case BookTableTitleType::orderId:
            cell.text = order.clOrdId;
            break;
        case BookTableTitleType::symbol:
            cell.text = BookCells::symbolName(order.symbol, order.sym);
            break;
        case BookTableTitleType::price:
            if (order.ordType == OrderType::threshold) {
                cell.text = BookCells::price(order.symbol, order.px) + QLatin1Char('/') +
                            BookCells::price(order.symbol, order.px2);
            } else {
                cell.text = BookCells::price(order.symbol, pricePrice(order));
            }
            break;
        case BookTableTitleType::slTp:
            cell.text = BookCells::price(order.symbol, order.sl, true, 0) + QLatin1Char('/') +
                        BookCells::price(order.symbol, order.tp, true, 0);
            break;
        case BookTableTitleType::date:
            cell.text = TimeUtils::getFormatTimeByDate(order.txTime, QStringLiteral("yyyy/MM/dd"));
            break;
        case BookTableTitleType::time:
            cell.text = TimeUtils::getFormatTimeByDate(order.txTime, QStringLiteral("HH:mm:ss"));
            break;
        default:
            refreshCell(cell, order, all);
            break;
        }
        row.append(cell);
    }
    return row;
}

// The quote is rewritten on every call, translated texts only on a language change, and the size
// on a language or lots change. Other cells keep the text from buildOrder, as they depend on the
// order alone.
void OrderPageModel::refreshCell(DataCellTypeObj &cell, const Order &order,
                                 const BookRefreshOptions &options) const
{
    switch (cell.type) {
    case BookTableTitleType::quote:
        cell.text = BookCells::price(order.symbol, quotePrice(order));
        break;
    case BookTableTitleType::side:
        if (options.languageChanged) {
            cell.text = OrderCommonFunction::getTicketTagDesktop(order.side);
        }
        break;
    case BookTableTitleType::type:
        if (options.languageChanged) {
            cell.text = OrderCommonFunction::getOrderType(order.ordType);
        }
        break;
    case BookTableTitleType::status:
        if (options.languageChanged) {
            cell.text = Message::text(QStringLiteral("open"));
        }
        break;
    case BookTableTitleType::size:
        if (options.languageChanged || options.lotsChanged) {
            cell.text = BookCells::quantity(m_settings, order.symbol, order.ordQty);
        }
        break;
    default:
        break;
    }
}

void OrderPageModel::updateOrderValues(const BookRefreshOptions &options)
{
    // Equal counts are the only test for reusing the rows; a reordered or replaced list of the
    // same length goes unnoticed. On a mismatch even a quote pass falls through to the rebuild.
    if (options.quoteUpdate && m_allValues.size() == m_orders.size()) {
        // Translated and quantity texts change on every row, not only on the
        // visible ones: the change is not announced again.
        const bool everyRow = options.languageChanged || options.lotsChanged;
        // With 50 rows of which 20 are shown, a plain quote pass walks 20 at most, narrowed by the
        // visible area; after a language change it walks all 50 and ignores the area.
        const int walked = options.updateShowValue && !everyRow ? m_showRows : int(m_allValues.size());
        const auto [first, last] = VisibleArea::rowsToRefresh(everyRow ? std::nullopt : options.area, walked);
        for (int i = first; i <= last; ++i) {
            for (DataCellTypeObj &cell : m_allValues[i]) {
                refreshCell(cell, m_orders.at(i), options);
            }
        }
        if (first <= last) {
            Q_EMIT rowsRefreshed(first, last);
        }
        return;
    }
    clearValues();
    clearShowValues();
    m_allValues.reserve(m_orders.size());
    for (const Order &order : m_orders) {
        m_allValues.append(buildOrder(order));
    }
    // Reassignment is required: clearing has just set the shown count to 0, which is below 10 and
    // would block the change.
    setShowValues(options.showCount, true);
    Q_EMIT rowsRebuilt();
}

void OrderPageModel::clear()
{
    clearShowValues();
    clearValues();
    m_orders.clear();
    // The columns are filled only in the constructor, so rows built after this would have no
    // cells.
    m_titleTypes.clear();
    m_sort.clear();
}
