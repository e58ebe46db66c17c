#pragma once

#include "business/books/book_table_types.h"
#include "zendra_mds/business/order.h"

#include <QList>
#include <QObject>

#include <optional>

class SettingsDataManager;

// How a refresh of a book's rows runs (the data manager fills it from its
// window and its flags).
struct BookRefreshOptions
{
    // Rewrite the live cells of the existing rows instead of building them.
    bool quoteUpdate = false;
    // Refresh the shown rows (true) or all rows (false).
    bool updateShowValue = true;
    // The page's visible rows; none refreshes every walked row.
    std::optional<VisibleArea> area;
    // Rewrite the translated cells and the quantity cells too.
    bool languageChanged = false;
    bool lotsChanged = false;
    // The show count a rebuild shows.
    int showCount = 10;
};

// The table of the account's working orders: one row of cells per order, the
// first show-count rows shown, sorted by one column. Quote refreshes rewrite
// only the quote cells of the visible rows (rowsRefreshed); a new list or a
// sort rebuilds every row (changed).
class OrderPageModel : public QObject
{
    Q_OBJECT
public:
    // The columns follow the execution mode at construction; amounts are in
    // lots or units as the account's preferences `settings` (which outlive
    // the model) say.
    OrderPageModel(const SettingsDataManager &settings, bool ticketMode, QObject *parent = nullptr);

    // Column widths and sort models: the first column starts descending.
    void onInit();

    const QList<Order> &orders() const { return m_orders; }
    const QList<BookRow> &allValues() const { return m_allValues; }
    // The first shown-count rows of allValues.
    QList<BookRow> showValues() const { return m_allValues.mid(0, m_showRows); }
    int shownRowCount() const { return m_showRows; }
    const QList<BookTableTitleType> &titleTypes() const { return m_titleTypes; }
    const QList<ColumnSortModel> &sortModels() const { return m_sort.models(); }
    int sortIndex() const { return m_sort.sortIndex(); }
    double tableWidth() const { return m_tableWidth; }

    // Replaces the orders and applies the current sort again.
    bool ordersChanged(const QList<Order> &orders);
    // The first order whose client order id equals the id.
    std::optional<Order> getOrder(const QString &clOrdId) const;

    // Shows the first `count` rows; without reassignment nothing changes when
    // that many rows show already or fewer than 10 show.
    void setShowValues(int count, bool reassignment = false);
    void clearValues();
    void clearShowValues();

    // A header click: sorts by that column, or turns its direction. The
    // caller rebuilds the rows (updateOrderValues) and notifies.
    void selectTitleSortMethod(int index);
    void originSortAction();
    static int getSortValue(const SettingsDataManager &settings, BookTableTitleType type, const Order &a,
                            const Order &b);

    // Rebuilds every row, or with quoteUpdate (and as many rows as orders)
    // rewrites the live cells of the rows to refresh.
    void updateOrderValues(const BookRefreshOptions &options);
    BookRow buildOrder(const Order &order) const;

    // Empties the rows, the orders, the columns and the sort models.
    void clear();

    // Tells the views that the rows changed.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    // The rows were built anew (a new list, a sort, another language).
    void rowsRebuilt();
    // The live cells of rows first..last of allValues were rewritten in place.
    void rowsRefreshed(int first, int last);

private:
    void refreshCell(DataCellTypeObj &cell, const Order &order, const BookRefreshOptions &options) const;

    double m_tableWidth = 0;
    QList<Order> m_orders;
    QList<BookRow> m_allValues;
    int m_showRows = 0;
    QList<BookTableTitleType> m_titleTypes;
    const SettingsDataManager &m_settings;
    BookSortState m_sort;
};
