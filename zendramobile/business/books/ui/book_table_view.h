#pragma once

#include "business/books/book_table_layout.h"

#include <QItemSelection>
#include <QTableView>

#include <functional>

class BookSymbolDrag;
class BookTableModel;
class GlobalDataManager;
class QLabel;

// A book's table: the rows of a BookTableModel in a QTableView (one header,
// one body, one horizontal bar, kept in step by the view itself). Columns take
// the book layout's widths again when the view's width or the columns change.
// A header click runs the book's sort cycle (the book sorts its rows; the view
// only shows the marker); quote refreshes reach the view as dataChanged of the
// live cells, so nothing is rebuilt per tick. A column is never narrower than
// its title needs on two lines or than its widest cell. The action column
// (when the table has one) paints its link text and reports a click on it; a
// second view of that one column stands at the end edge beside the rows, which
// scroll in the room left of it, so the row buttons are at hand however far
// the columns are scrolled and never cover a column.
class BookTableView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kHeaderHeight = 35;

    explicit BookTableView(BookTableModel *model, QWidget *parent = nullptr);

    BookTableModel *bookModel() const { return m_model; }
    QList<BookTableTitleType> columnTypes() const;
    const BookTableLayout &layoutNow() const { return m_layout; }

    // The sort of the book behind the table: its column states and the click
    // (index into the book's column kinds).
    void setSort(std::function<QList<ColumnSortModel>()> models, std::function<void(int)> onSort);
    // The action column: its link text and what a click on row r does.
    void setAction(std::function<QString(int row)> text, std::function<void(int row)> onAction);
    // The action column as a view per row (icon buttons), made again when
    // the rows are built anew and on refreshActionWidgets().
    void setActionWidgets(std::function<QWidget *(int row, QWidget *parent)> make);
    void refreshActionWidgets();
    QString actionText(int row) const { return m_actionText ? m_actionText(row) : QString(); }
    void triggerAction(int row);
    // What Enter or Return does to the current row (the row's modify, as its
    // button); Delete runs the row's action (cancel or close, which asks
    // first as a click does), Space clicks the row, the arrows move.
    void setOpenRow(std::function<void(int row)> onOpen) { m_onOpen = std::move(onOpen); }
    // The section of the action column, -1 without one.
    int actionSection() const;
    // The action view of a row (setActionWidgets), or nullptr.
    QWidget *actionWidget(int row) const;
    // The action column held at the end edge while the rows scroll sideways.
    QTableView *actionColumn() const { return m_actions; }

    // Rows may be dragged onto the chart of the session's panel with the
    // symbol their symbol cell shows (off at first; a row without that cell
    // starts no drag; nullptr turns it off). A click still selects; a drag
    // leaves the selection as it was before the press.
    void setSymbolDrag(GlobalDataManager *global);
    BookSymbolDrag *symbolDrag() const { return m_symbolDrag; }

    // The table's own base widths, one per column (a list of another length
    // leaves the kinds' default widths).
    void setOwnWidths(std::function<QList<double>()> widths);
    // Lays the columns out again for the current width.
    void applyWidths();
    void updateSortMarker();

    // The width a column's title needs on at most two lines (words kept
    // whole) and the width its widest cell needs, with the room around them.
    double titleNeed(int section) const;
    double cellsNeed(int section) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void applyTheme();
    void updateEmptyState();
    void placeActionColumn();
    void setSortMarker();
    // Lays the columns out again soon, once, when a cell grew past its column.
    void checkCellWidths(const QModelIndex &from, const QModelIndex &to);

    BookTableModel *m_model;
    BookTableLayout m_layout;
    std::function<QList<ColumnSortModel>()> m_sortModels;
    std::function<void(int)> m_onSort;
    std::function<QString(int)> m_actionText;
    std::function<void(int)> m_onAction;
    std::function<void(int)> m_onOpen;
    std::function<QWidget *(int, QWidget *)> m_makeAction;
    QLabel *m_empty;
    QTableView *m_actions = nullptr;
    // The room the action column keeps at the end edge, beside the viewport.
    int m_pinnedWidth = 0;
    bool m_widthsPending = false;
    std::function<QList<double>()> m_ownWidths;
    BookSymbolDrag *m_symbolDrag = nullptr;
    QItemSelection m_selectionAtPress;
};
