#pragma once

#include <QPoint>
#include <QString>

class LoadingIndicator;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class QWidget;

// The body of a list page of the book panel: one column that scrolls
// sideways when the page is narrower than the column's minimum width, and
// under its header rows a vertical list of rows with a loading indicator.
// Both scroll bars have the application's look.
//
// The rows' vertical bar stays at the visible end edge of the page (left in
// right-to-left layouts) whatever the sideways offset, over the rows' height.
//
// The parts are named after the page: prefix + "Sideways" (the sideways
// scroll area), "Content" (the column's widget), "List" (the rows' scroll
// area), "Rows" (the rows' widget) and "RowsBar" (the rows' vertical bar), so
// the page's style sheet reaches them.
namespace SidewaysPageColumn {

struct Column
{
    QScrollArea *area;
    QVBoxLayout *column;
};

// Lays the page out as one sideways-scrolling column at least minWidth wide;
// the caller adds its header rows to the column.
Column make(QWidget *page, int minWidth, const QString &namePrefix);

struct RowsList
{
    QWidget *box;
    QVBoxLayout *layout;
    LoadingIndicator *loading;
    QScrollBar *bar;
};

// Adds the scrolling list of rows under what the column holds so far (the
// column must be one that make() gave). Rows go
// in above the layout's trailing stretch; the indicator sits at loadingAt.
RowsList addRowsList(QVBoxLayout *column, const QString &namePrefix, QPoint loadingAt);

// Takes every row out of the rows' layout at once (so the list can be
// refilled in the same turn) and deletes each once its own events are over:
// the row pressed may be what asked for the rebuild.
void clearRows(QVBoxLayout *rows);

} // namespace SidewaysPageColumn
