#pragma once

#include "business/books/book_table_types.h"
#include "zendra_ams/amsInf/position.h"

#include <QList>
#include <QObject>

class Session;
class SettingsDataManager;
class TicketPageModel;

// One row of the positions table: its cells and, in ticket mode, the open
// tickets of its symbol with their sub-rows.
struct PositionDataObj
{
    BookRow rowValues;
    QList<TicketPtr> tickets;
    QList<BookRow> tableValues;
};

// The table of the account's positions, one row per symbol. Rows read the
// held positions of the position pool; in ticket mode a row can be expanded
// into the open tickets of its symbol, whose sub-rows the tickets model
// builds.
class PositionPageModel : public QObject
{
    Q_OBJECT
public:
    // Amounts are in lots or units as the account's preferences `settings`
    // say; the rows sort by the execution mode of the signed-in state
    // `session`. Both outlive the model.
    PositionPageModel(const SettingsDataManager &settings, Session &session, QObject *parent = nullptr);

    void onInit();

    const QList<PositionPtr> &positions() const { return m_positions; }
    const QList<PositionDataObj> &rows() const { return m_rows; }
    const QList<bool> &expandFlags() const { return m_expandFlags; }
    const QList<DataCellTypeObj> &columnCells() const { return m_columnCells; }
    const QList<BookTableTitleType> &titleTypes() const { return m_titleTypes; }
    const QList<ColumnSortModel> &sortModels() const { return m_sort.models(); }
    int sortIndex() const { return m_sort.sortIndex(); }
    double tableWidth() const { return m_tableWidth; }

    // Replaces the positions (every row collapsed) and applies the current sort.
    void positionsChanged(const QList<PositionPtr> &positions);

    struct PositionRefresh
    {
        bool quoteUpdate = false;
        bool ticketUpdate = false;
        bool languageChanged = false;
        bool lotsChanged = false;
        // Ticket mode only: the tickets table model that builds the sub-rows.
        TicketPageModel *ticketModel = nullptr;
    };
    // Rebuilds every row, or (quoteUpdate, as many rows as positions)
    // rewrites the live cells in place.
    void setPositionValues(const PositionRefresh &refresh);
    BookRow buildPosition(const Position &position, bool ticketMode) const;
    // In ticket mode: enabled when a row has ticket sub-rows; in position
    // mode: when a position holds a quantity.
    bool isPositionCloseButtonDisabled(bool ticketMode) const;

    // Expands row `row` (collapsing any other), or collapses it when expanded.
    void toggleExpand(int row);

    void selectTitleSortMethod(int index);
    void originSortAction();
    static int getSortValue(const SettingsDataManager &settings, BookTableTitleType type, const Position &a,
                            const Position &b, bool ticketMode);

    void clearValues();
    void clear();
    void notify() { Q_EMIT changed(); }

    // The symbol a row shows and selects its tickets by.
    static QString rowSymbol(const Position &position);
    // Closed P&L and commission of the net positions, and the total the P&L
    // column shows.
    static double netClosedPL(const Position &position);
    static double netCommission(const Position &position);
    static double plValue(const Position &position, bool ticketMode);

Q_SIGNALS:
    void changed();
    // The rows were built anew (a new list, a sort, another language).
    void rowsRebuilt();
    void rowsRefreshed(int first, int last);

private:
    void refreshCell(DataCellTypeObj &cell, const Position &position, const PositionRefresh &refresh,
                     bool ticketMode) const;

    QList<PositionPtr> m_positions;
    QList<PositionDataObj> m_rows;
    QList<bool> m_expandFlags;
    QList<DataCellTypeObj> m_columnCells;
    QList<BookTableTitleType> m_titleTypes;
    const SettingsDataManager &m_settings;
    Session &m_session;
    BookSortState m_sort;
    double m_tableWidth = 0;
};
