/*
 * Supplies the table side of the history and messages pages: their column sets, a model that reads
 * its rows through callbacks, and a view that sizes the columns. The model holds no rows itself;
 * the page changes its data and then calls rebuilt, after which the views ask the callbacks again.
 * An SL/TP cell travels as a four-part list under its own role, from the callback through cellData
 * to the delegate, which paints each part in its colour.
 */
#include "business/history/ui/history_table.h"

#include "core/languages/message_utils.h"
#include "res/current_theme.h"

#include <QColor>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <array>

namespace {

using T = BookTableTitleType;
constexpr CellKind X = CellKind::Text;
constexpr CellKind N = CellKind::Number;

// Order matters twice here: it is the order on screen, and historyColumns picks entries by index
// to leave out the lots column, which must stay at index 3.
constexpr std::array kHistoryColumnsLots{
    ColumnSpec("ticket", T::ticket, X),
    ColumnSpec("open_time", T::openTime, X),
    ColumnSpec("order_side", T::side, X),
    ColumnSpec("lots_table", T::lots, N),
    ColumnSpec("quantity", T::quantity, N),
    ColumnSpec("symbol", T::symbol, X),
    ColumnSpec("open_price", T::openPrice, N),
    ColumnSpec("close_time", T::closeTime, X),
    ColumnSpec("close_price", T::closePrice, N),
    ColumnSpec("sl_tp", T::slTp, X),
    ColumnSpec("convert_rate", T::convRate, N),
    ColumnSpec("commission", T::commission, N),
    ColumnSpec("swap", T::swap, N),
    ColumnSpec("realized_pl", T::realizedPL, N),
    ColumnSpec("comment", T::comment, X),
};

// The ticket layout has two columns more than the position layout below, ticket and action; the
// rest come in the same order.
constexpr std::array kMessageColumnsTicket{
    ColumnSpec("account_title", T::account, X),
    ColumnSpec("ticket", T::ticket, X),
    ColumnSpec("order_id", T::orderId, X),
    ColumnSpec("action", T::action, X),
    ColumnSpec("event", T::event, X),
    ColumnSpec("trade_message_title", T::message, X),
    ColumnSpec("date", T::date, X),
    ColumnSpec("time", T::time, X),
};

constexpr std::array kMessageColumnsPosition{
    ColumnSpec("account_title", T::account, X),
    ColumnSpec("order_id", T::orderId, X),
    ColumnSpec("event", T::event, X),
    ColumnSpec("trade_message_title", T::message, X),
    ColumnSpec("date", T::date, X),
    ColumnSpec("time", T::time, X),
};

// Paints "sl/tp" with the marked part in its colour.
class SlTpDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The list must hold exactly four entries: text and colour for each side of the slash. Any
        // other size, including the empty list that an invalid QVariant turns into, falls back to
        // the ordinary painting.
        const QVariantList parts = index.data(HistoryTableModel::SlTpPartsRole).toList();
        if (parts.size() != 4) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        // Unmarked parts in the table's own text colour.
        const QColor plain = option.palette.color(QPalette::Text);
        const std::array<std::pair<QString, QColor>, 3> pieces{{
            {parts.at(0).toString(), parts.at(1).isValid() ? parts.at(1).value<QColor>() : plain},
            {QStringLiteral("/"), plain},
            {parts.at(2).toString(), parts.at(3).isValid() ? parts.at(3).value<QColor>() : plain},
        }};
        painter->save();
        painter->setFont(option.font);
        // "sl/tp" reads left to right in every language: a right-to-left
        // table only moves it to the cell's start edge.
        painter->setLayoutDirection(Qt::LeftToRight);
        // The total width is measured before drawing because a right-to-left table places the text
        // from its right end.
        const QFontMetrics metrics(option.font);
        int total = 0;
        for (const auto &piece : pieces) {
            total += metrics.horizontalAdvance(piece.first);
        }
        // QRect::right() is left + width - 1, hence the + 1. For a cell at 100 that is 80 wide and
        // a text of 50, right-to-left starts at 179 + 1 - 4 - 50 = 126 and ends at 176, 4 pixels
        // inside the edge; left-to-right starts at 104.
        int x = option.direction == Qt::RightToLeft ? option.rect.right() + 1 - 4 - total
                                                    : option.rect.left() + 4;
        for (const auto &[text, color] : pieces) {
            const int width = metrics.horizontalAdvance(text);
            painter->setPen(color);
            const QRect box(x, option.rect.top(), width, option.rect.height());
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, text);
            x += width;
        }
        // Undoes the font, pen and layout direction, since the view goes on to paint other cells
        // with the same painter.
        painter->restore();
    }
};

} // namespace

// The count and row callbacks are called unchecked, so both must be set. The SL/TP callback may be
// empty for a table without that column.
HistoryTableModel::HistoryTableModel(ColumnTable columns, Count count, Rows rows, SlTp slTp, QObject *parent)
    : BookTableModel(columns, {}, parent)
    , m_count(std::move(count))
    , m_rows(std::move(rows))
    , m_slTp(std::move(slTp))
{
    // Runs only after the callbacks are in their members, as the row count and the rows are read
    // through them.
    rebuilt();
}

void HistoryTableModel::rebuilt()
{
    onRowsRebuilt();
    onChanged();
}

ColumnTable HistoryTableModel::historyColumns(bool tradeByLot)
{
    // Built once from the full table, so a change to a column's definition reaches both layouts.
    // The list skips index 3, giving 14 of the 15 columns; a column added above needs its index
    // here too. Being static, the array outlives the call.
    static const std::array<ColumnSpec, kHistoryColumnsLots.size() - 1> withoutLots = [] {
        std::array<ColumnSpec, kHistoryColumnsLots.size() - 1> columns{
            kHistoryColumnsLots[0],  kHistoryColumnsLots[1],  kHistoryColumnsLots[2],
            kHistoryColumnsLots[4],  kHistoryColumnsLots[5],  kHistoryColumnsLots[6],
            kHistoryColumnsLots[7],  kHistoryColumnsLots[8],  kHistoryColumnsLots[9],
            kHistoryColumnsLots[10], kHistoryColumnsLots[11], kHistoryColumnsLots[12],
            kHistoryColumnsLots[13], kHistoryColumnsLots[14],
        };
        return columns;
    }();
    return tradeByLot ? ColumnTable(kHistoryColumnsLots) : ColumnTable(withoutLots);
}

ColumnTable HistoryTableModel::messageColumns(bool ticketMode)
{
    return ticketMode ? ColumnTable(kMessageColumnsTicket) : ColumnTable(kMessageColumnsPosition);
}

QVariant HistoryTableModel::cellData(int row, const ColumnSpec &column, int role) const
{
    // Other columns, and a model without an SL/TP callback, answer this role with an invalid
    // value, which sends the delegate to its ordinary painting.
    if (role == SlTpPartsRole) {
        return column.id == int(T::slTp) && m_slTp ? QVariant(m_slTp(row)) : QVariant();
    }
    return BookTableModel::cellData(row, column, role);
}

HistoryTableView::HistoryTableView(HistoryTableModel *model, Widths widths, QWidget *parent)
    : BookTableView(model, parent)
    , m_widths(std::move(widths))
{
    setSelectionMode(QAbstractItemView::NoSelection);
    // The messages columns have no SL/TP entry, so the section may be negative and the delegate is
    // then not installed.
    const int slTp = model->sectionOf(T::slTp);
    if (slTp >= 0) {
        // A view does not take ownership of a column delegate; the view as parent is what deletes
        // it.
        setItemDelegateForColumn(slTp, new SlTpDelegate(this));
    }
    // The page's widths are the bases; the table widens a column for its texts.
    setOwnWidths([this] { return m_widths ? m_widths() : QList<double>(); });
}

void HistoryTableView::applyOwnWidths()
{
    applyWidths();
}

void HistoryTableView::resizeEvent(QResizeEvent *event)
{
    // The columns are stretched to fill the view, so each new size needs the widths worked out
    // again.
    BookTableView::resizeEvent(event);
    applyOwnWidths();
}
