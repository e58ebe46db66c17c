#pragma once

#include "business/books/book_table_types.h"
#include "business/shell/global_data_manager.h"

#include <QList>
#include <QString>

// The column widths of a book table: each column's base width is the
// table's own width at its position when the table gives a list as long as
// its columns, else the kind's default width. With T the sum of the bases and
// E = 16 plus the leading cells, a view wider than T + E stretches every
// column in proportion to fill it; a narrower one keeps the bases and scrolls.
struct BookTableLayout
{
    QList<double> columns;
    double rowWidth = 0;
    bool scrolls = false;

    static constexpr double kEdgeMargins = 16;

    static BookTableLayout compute(const QList<BookTableTitleType> &types, const QList<double> &ownWidths,
                                   double leadingWidth, double available);
};

// The tabs of the book panel for a trading server (serverVersion 1 or more is
// an MT4/MT5 gateway) and an execution mode ("ticket", "position", "na").
struct BookPanelTabs
{
    static QList<BookPanelTitleType> titleTypes(int serverVersion, const QString &executionMode);
    // The tab the panel opens on: Ticket in ticket mode, Position otherwise;
    // Order (0) when the set has no such tab.
    static int firstIndex(const QList<BookPanelTitleType> &types, const QString &executionMode);
    static QString titleKey(BookPanelTitleType type);
};
