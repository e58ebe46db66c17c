#pragma once

#include "business/books/book_table_types.h"
#include "core/models/table_model_base.h"

#include <QList>

#include <memory>

class OrderPageModel;
class TicketPageModel;
class PositionPageModel;

// A book's rows as a table model for the views. The book models keep the
// cells and their own sort cycle; this base hands the cells out by column
// kind (DisplayRole the text, ForegroundRole the cell's colour when it has
// one), repaints only the live cells of the rows a quote refresh rewrote
// (through the throttle), and resets the views only when the rows were built
// anew or their number changed.
class BookTableModel : public TableModelBase
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex &parent = {}) const final;

    // The cell of a kind in a row, or nullptr (an action column, a row out of range).
    const DataCellTypeObj *cell(int row, BookTableTitleType type) const;

protected:
    BookTableModel(ColumnTable columns, QList<BookTableTitleType> liveColumns, QObject *parent);

    virtual int bookRowCount() const = 0;
    virtual const BookRow *bookRow(int row) const = 0;

    QVariant cellData(int row, const ColumnSpec &column, int role) const override;

    // Wiring of the book model's signals.
    void onRowsRebuilt() { m_rebuilt = true; }
    void onRowsRefreshed(int first, int last);
    void onChanged();

private:
    QList<BookTableTitleType> m_liveColumns;
    bool m_rebuilt = false;
    int m_rowCount = 0;
};

// The working orders: the shown rows; the ticket column in ticket mode.
class OrderTableModel final : public BookTableModel
{
    Q_OBJECT
public:
    explicit OrderTableModel(std::shared_ptr<OrderPageModel> book, QObject *parent = nullptr);

protected:
    int bookRowCount() const override;
    const BookRow *bookRow(int row) const override;
    QString rowKey(int row) const override;

private:
    std::shared_ptr<OrderPageModel> m_book;
};

// The open tickets: the shown rows with the action column; the closed
// columns only on the own server.
class TicketTableModel final : public BookTableModel
{
    Q_OBJECT
public:
    explicit TicketTableModel(std::shared_ptr<TicketPageModel> book, QObject *parent = nullptr);

protected:
    int bookRowCount() const override;
    const BookRow *bookRow(int row) const override;
    QString rowKey(int row) const override;

private:
    std::shared_ptr<TicketPageModel> m_book;
};

// The positions, one row per symbol.
class PositionTableModel final : public BookTableModel
{
    Q_OBJECT
public:
    explicit PositionTableModel(std::shared_ptr<PositionPageModel> book, QObject *parent = nullptr);

protected:
    int bookRowCount() const override;
    const BookRow *bookRow(int row) const override;
    QString rowKey(int row) const override;

private:
    std::shared_ptr<PositionPageModel> m_book;
};
