#pragma once

#include "business/books/book_records.h"
#include "business/books/book_table_types.h"
#include "business/books/ticket_action_data_manager.h"
#include "business/books/ticket_page_model.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppConfigs;
class BookActionHooks;
class BusinessManager;
class GlobalDataManager;
class HoverImageTipWidget;
class OrderRequestSlot;
class OverlayLayer;
class PositionPageModel;
class Session;
class SettingsDataManager;
class TicketActionWidget;

// Opens a close list (end-aligned entries, as wide as the first one plus 24)
// beside an anchor over the window: left of it, or right of it right to left.
// Nothing opens while `open` still holds the last one; a tap beside the list
// closes it; choosing entry k closes it and reports k.
void openBookCloseList(QWidget *anchor, const QStringList &entries, QPointer<OverlayLayer> &open,
                       std::function<void(int)> onChoose);

// The widths of the positions table: the header and every row use the same
// columns. Ticket mode leads each row with a 44 px arrow cell (15 px blank in
// position mode); an expanded row adds a 25 px check column and a 108 px
// ticket-action column around the tickets' sub-table.
struct PositionTableGeometry
{
    static constexpr double kActionWidth = 133;
    static constexpr double kCheckWidth = 25;
    static constexpr double kTicketActionWidth = 108;

    QList<double> columns;
    double rowWidth = 0;
    double subTableWidth = 0;
    // The tickets' columns across the sub-table (set by subColumnsFor).
    QList<double> subColumns;

    static PositionTableGeometry compute(const QList<double> &baseWidths, double leading, double available,
                                         double ticketTableWidth, bool someExpanded);
    // The tickets' columns from their bases (each as wide as its title needs
    // at least), stretched to fill the sub-table less its 16 of margins.
    static QList<double> subColumnsFor(const QList<double> &bases, double subTableWidth);
};

// The header of a book's table, painted: one title per column, on up to two
// lines, with the sort marker of a sorted column. A tap reports the column's
// index when a sort callback is given. The traded-quantity title follows the
// trading unit.
class BookHeaderRowWidget : public HoverWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 35;
    // The sort marker and its gap beside a title.
    static constexpr double kMarkerRoom = 17;

    // The traded-quantity title counts the positions of the client `business`
    // holds (none: no positions), in lots or quantity as the account's
    // preferences `settings` say, of the account signed in to `session`;
    // both outlive the row.
    BookHeaderRowWidget(const BusinessManager *business, const SettingsDataManager &settings,
                        const Session &session, QWidget *parent = nullptr);

    void setColumns(const QList<ColumnSortModel> &columns, const QList<double> &widths, double leading);
    const QList<ColumnSortModel> &columns() const { return m_columns; }
    const QList<double> &columnWidths() const { return m_widths; }
    void setOnSort(std::function<void(int)> onSort) { m_onSort = std::move(onSort); }
    // The title a column shows.
    QString titleOf(BookTableTitleType type) const;
    // The traded-quantity title: qty, lot or lots traded.
    QString tradedTitle() const;
    // The width a column's title needs (two lines at most, with its marker).
    double titleNeed(const ColumnSortModel &column) const;
    QFont titleFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const BusinessManager *m_business;
    const SettingsDataManager &m_settings;
    const Session &m_session;
    QList<ColumnSortModel> m_columns;
    QList<double> m_widths;
    double m_leading = 0;
    std::function<void(int)> m_onSort;
};

// One painted row of cells (a position's, or a ticket's under it), read at
// every paint so a quote refresh is a repaint. Its accessible name is its
// ticket, symbol and side, set with its widths.
class BookCellsRowWidget : public HoverWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    BookCellsRowWidget(std::function<const BookRow *()> cells, QWidget *parent = nullptr);

    void setWidths(const QList<double> &widths, double leading);
    // Takes the accessible name from the cells shown now.
    void nameAfterCells();
    void setSelected(bool selected, bool subRow);
    // The leading arrow (ticket mode rows with tickets): none, down or up.
    void setArrow(std::optional<bool> expanded);
    // The font the cells are painted in.
    static QFont cellFont(const QFont &base);
    // The cells shown now, or nullptr.
    const BookRow *cells() const { return m_cells ? m_cells() : nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<const BookRow *()> m_cells;
    QList<double> m_widths;
    double m_leading = 0;
    bool m_selected = false;
    bool m_subRow = false;
    std::optional<bool> m_arrow;
};

// One position row and, when expanded, its tickets: select boxes, a sub-table
// with its header and a ticket action cell per ticket. The selection starts
// empty with every new tickets list.
class PositionItemWidget : public QWidget
{
    Q_OBJECT
public:
    // global: the session's, for the ticket cells' chart icon; requests: the
    // session's order-request slot, for the merge and close of the selection;
    // configs, settings and session: the session's, which the sub-table and
    // its actions read; hooks: the session's, for the tickets' panels and
    // the selection's questions (none: neither).
    PositionItemWidget(std::shared_ptr<PositionPageModel> model, TicketPageModel *tickets, int row,
                       GlobalDataManager *global, OrderRequestSlot &requests, const AppConfigs &configs,
                       const SettingsDataManager &settings, Session &session,
                       std::shared_ptr<BookActionHooks> hooks, QWidget *parent = nullptr);

    int row() const { return m_row; }
    bool isExpanded() const;
    // Lays the row out again (widths, expansion) and repaints.
    void relayout(const PositionTableGeometry &geometry, double leading);
    // A quote refresh: repaint; a new tickets list rebuilds the sub-table.
    void refresh();
    std::function<void()> onTap;

    BookCellsRowWidget *rowView() const { return m_rowView; }
    QList<BookCellsRowWidget *> ticketRows() const { return m_ticketRows; }
    QList<TicketActionWidget *> ticketActions() const { return m_ticketActions; }
    const std::shared_ptr<TicketSelection> &selection() const { return m_selection; }
    int expandedHeight() const;
    // The selection rules of the sub-table.
    void toggleAll();
    void toggleTicket(int index);
    void selectTicketAlone(int index);
    void openTicket(int index);

private:
    void buildTickets();
    void syncSelection();
    const QList<TicketPtr> &rowTickets() const;

    std::shared_ptr<PositionPageModel> m_model;
    TicketPageModel *m_ticketsModel;
    GlobalDataManager *m_global;
    OrderRequestSlot &m_requests;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::shared_ptr<BookActionHooks> m_hooks;
    int m_row;
    BookCellsRowWidget *m_rowView;
    QWidget *m_sub = nullptr;
    BookHeaderRowWidget *m_subHeader = nullptr;
    QList<QWidget *> m_checks;
    QList<BookCellsRowWidget *> m_ticketRows;
    QList<TicketActionWidget *> m_ticketActions;
    std::shared_ptr<TicketSelection> m_selection = std::make_shared<TicketSelection>();
    TicketActionDataManager m_actions;
    PositionTableGeometry m_geometry;
    double m_leading = 0;
};

// The action cell of a position row: its close button (ticket mode: the
// symbol's close list, disabled without tickets; position mode: the close
// panel, disabled for a flat position), as tall as the row and its tickets.
class PositionActionWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 34;

    // The closes go through `requests`, the session's order-request slot,
    // and read `configs`, `settings` and `session` (the session's); their
    // questions and the close panel come from `hooks` (the session's; none:
    // neither).
    PositionActionWidget(PositionPtr position, int ticketRows, bool expanded, OrderRequestSlot &requests,
                         const AppConfigs &configs, const SettingsDataManager &settings, Session &session,
                         std::shared_ptr<BookActionHooks> hooks, QWidget *parent = nullptr);

    HoverImageTipWidget *closeButton() const { return m_close; }
    static int heightFor(int ticketRows, bool expanded);
    // The close list's entries for the position's symbol.
    static QStringList closeListEntries(const QString &symbol);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PositionPtr m_position;
    bool m_expanded;
    OrderRequestSlot &m_requests;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::shared_ptr<BookActionHooks> m_hooks;
    HoverImageTipWidget *m_close;
};
