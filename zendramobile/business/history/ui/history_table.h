#pragma once

#include "business/books/book_table_model.h"
#include "business/books/ui/book_table_view.h"

#include <functional>

// A read-only table of the history or messages page: rows of cells handed
// over whole after each reply, columns given by the page. A rebuild resets
// the views; nothing here is driven by quotes.
class HistoryTableModel final : public BookTableModel
{
    Q_OBJECT
public:
    // The parts of the SL/TP cell: QVariantList {sl, sl colour or invalid, tp, tp colour or invalid}.
    static constexpr int SlTpPartsRole = FirstModelRole;

    using Rows = std::function<const BookRow *(int row)>;
    using Count = std::function<int()>;
    using SlTp = std::function<QVariantList(int row)>;

    HistoryTableModel(ColumnTable columns, Count count, Rows rows, SlTp slTp, QObject *parent = nullptr);

    // The rows were built anew.
    void rebuilt();

    // The column tables of the pages.
    static ColumnTable historyColumns(bool tradeByLot);
    static ColumnTable messageColumns(bool ticketMode);

protected:
    int bookRowCount() const override { return m_count(); }
    const BookRow *bookRow(int row) const override { return m_rows(row); }
    QVariant cellData(int row, const ColumnSpec &column, int role) const override;

private:
    Count m_count;
    Rows m_rows;
    SlTp m_slTp;
};

// The table view of the history and messages pages: the page's own column
// widths (widened in proportion to fill the view), no selection and no sort;
// the SL/TP cell painted in its coloured parts.
class HistoryTableView final : public BookTableView
{
    Q_OBJECT
public:
    using Widths = std::function<QList<double>()>;

    HistoryTableView(HistoryTableModel *model, Widths widths, QWidget *parent = nullptr);

    void applyOwnWidths();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Widths m_widths;
};
