#pragma once

#include "business/books/book_table_types.h"
#include "business/books/order_page_model.h"
#include "zendra_ams/amsInf/position.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class SettingsDataManager;

// The tickets of a tickets table and which of them the trader selected, one
// flag per ticket at the same index. The table and its action manager share
// one instance, so merge and batch close act on what the trader sees.
struct TicketSelection
{
    QList<TicketPtr> tickets;
    QList<bool> selections;
    bool allSelected = false;
};

// The table of the account's open tickets, and the builder of the ticket
// sub-rows under an expanded position. Rows hold the live tickets of the
// position pool, so a quote refresh reads current prices and P&L.
class TicketPageModel : public QObject
{
    Q_OBJECT
public:
    // The columns follow the server kind at construction (closed quantity and
    // closed P&L only on the own server).
    // Amounts are in lots or units as the account's preferences `settings`
    // (which outlive the model) say.
    TicketPageModel(const SettingsDataManager &settings, bool nativeServer, QObject *parent = nullptr);

    void onInit();

    const QList<TicketPtr> &tickets() const { return m_selection->tickets; }
    const QList<bool> &selectFlags() const { return m_selection->selections; }
    bool isSelectAll() const { return m_selection->allSelected; }
    const std::shared_ptr<TicketSelection> &selection() const { return m_selection; }

    const QList<BookRow> &allValues() const { return m_allValues; }
    QList<BookRow> showValues() const { return m_allValues.mid(0, m_showRows); }
    int shownRowCount() const { return m_showRows; }
    int showCount() const { return m_showCount; }
    const QList<BookTableTitleType> &titleTypes() const { return m_titleTypes; }
    const QList<BookTableTitleType> &subTitleTypes() const { return m_subTitleTypes; }
    const QList<ColumnSortModel> &sortModels() const { return m_sort.models(); }
    const QList<ColumnSortModel> &subSortModels() const { return m_subSort.models(); }
    int sortIndex() const { return m_sort.sortIndex(); }
    double tableWidth() const { return m_tableWidth; }
    double subTableWidth() const { return m_subTableWidth; }

    // Replaces the tickets (selection cleared) and applies the current sort.
    void ticketsChanged(const QList<TicketPtr> &tickets);
    std::optional<Ticket> getTicket(const QString &tktId) const;
    // The tickets of the symbol, in display order.
    QList<TicketPtr> getTicketBySymbol(const QString &symbolName) const;

    struct TicketRefresh
    {
        BookRefreshOptions options;
        // Only the tickets of this symbol, and leave the model's rows alone.
        std::optional<QString> symName;
    };
    // Builds rows, or with quoteUpdate (and as many compared rows as source
    // tickets) rewrites their live cells in place. `values` are rows the
    // positions book holds; refreshed in place when given.
    QList<BookRow> updateTicketValues(const TicketRefresh &refresh, QList<BookRow> *values = nullptr);
    BookRow buildRowData(const Ticket &ticket) const;
    static void refreshCell(const SettingsDataManager &settings, DataCellTypeObj &cell, const Ticket &ticket);

    void setShowValues(int count, bool reassignment = false);
    void clearValues();
    void clearShowValues();

    // A header click: sorts and rebuilds the rows; the selection stays with
    // its tickets. Notifies.
    void selectTitleSortMethod(int index);
    void originSortAction();
    static int getSortValue(const SettingsDataManager &settings, BookTableTitleType type, const Ticket &a,
                            const Ticket &b);

    // The select boxes: index 0 the select-all box, r + 1 row r. Without
    // multipleSelect a row is selected alone.
    void selectWidgetAction(int index, bool multipleSelect = true);
    // Every flag cleared, one per ticket.
    void resetSelection();
    // The select-all box shows ticked.
    bool selectAllTicked() const { return m_selection->allSelected && !m_selection->tickets.isEmpty(); }

    void clear();
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    // The rows were built anew (a new list, a sort, another language).
    void rowsRebuilt();
    void rowsRefreshed(int first, int last);

private:
    QList<TicketPtr> sourceTickets(const std::optional<QString> &symName) const;

    std::shared_ptr<TicketSelection> m_selection = std::make_shared<TicketSelection>();
    QList<BookRow> m_allValues;
    int m_showRows = 0;
    int m_showCount = 10;
    QList<BookTableTitleType> m_titleTypes;
    QList<BookTableTitleType> m_subTitleTypes;
    const SettingsDataManager &m_settings;
    BookSortState m_sort;
    BookSortState m_subSort;
    double m_tableWidth = 0;
    double m_subTableWidth = 0;
};
