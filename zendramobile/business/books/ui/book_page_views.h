#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BookPanelPageMakers;
class BookTableView;
class GlobalDataManager;
class OrderCommonDataManager;
class OrderPageDataManager;
class PositionPageDataManager;
class QHBoxLayout;
class QPushButton;
class BookHeaderRowWidget;
class HoverImageTipWidget;
class QKeyEvent;
class OverlayLayer;
class PositionActionWidget;
class PositionItemWidget;
class PositionSummaryWidget;
class QScrollArea;
class TicketPageDataManager;

// A book page: a strip of the page's buttons above the book's table. The
// pages reach their data managers through GlobalDataManager, so every view of
// the window shows the same book.
class BookPageView : public QWidget
{
    Q_OBJECT
public:
    BookTableView *table() const { return m_table; }

protected:
    explicit BookPageView(QWidget *parent);
    // Puts the table under the button strip (called once by each page).
    void setTable(BookTableView *table);
    QHBoxLayout *buttons() const { return m_buttons; }
    virtual void retranslate() {}
    // Shows more rows (ten at a time) when the table is scrolled to its
    // bottom, and as many as fill the table's height; allRows is the book's
    // number of rows.
    void loadMoreOnScroll(std::shared_ptr<OrderCommonDataManager> manager, std::function<int()> allRows);
    // Grows the shown rows until they fill the table's height.
    void fillHeight();
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_strip;
    QHBoxLayout *m_buttons;
    BookTableView *m_table = nullptr;
    std::shared_ptr<OrderCommonDataManager> m_loadManager;
    std::function<int()> m_allRows;
};

// The working orders, each with its cancel link.
class OrderPageView final : public BookPageView
{
    Q_OBJECT
public:
    // The manager is the session's: it holds the page's book.
    explicit OrderPageView(GlobalDataManager &global, QWidget *parent = nullptr);

    void cancelRow(int row);
    // The order's modify panel, as the row's modify button opens it.
    void modifyRow(int row);

private:
    std::shared_ptr<OrderPageDataManager> m_manager;
};

// The open tickets: a click selects or deselects a row; merge (own server,
// two or more of one symbol) and close of the selection; each row's close link.
class TicketPageView final : public BookPageView
{
    Q_OBJECT
public:
    // The manager is the session's: it holds the page's book. On MT servers
    // the account strip under the table comes from `pageMakers` (the
    // session's; none: no strip).
    explicit TicketPageView(GlobalDataManager &global, QWidget *parent = nullptr,
                            const BookPanelPageMakers *pageMakers = nullptr);

    void toggleRow(int row);
    void closeRow(int row);
    // The ticket's panel on its modify tab, as the row's modify button opens it.
    void modifyRow(int row);
    // A double tap: the ticket's panel on its close tab (not for view-only accounts).
    void openRow(int row);
    QPushButton *mergeButton() const { return m_merge; }
    QPushButton *closeSelectedButton() const { return m_closeSelected; }

protected:
    void retranslate() override;

private:
    void syncSelection();

    std::shared_ptr<TicketPageDataManager> m_manager;
    QPushButton *m_merge;
    QPushButton *m_closeSelected;
};

// The positions: the summary of the account above the table, the header with
// its sort, one row per position (ticket mode: a tap opens the row into its
// tickets, one row at a time), the close button of each row at the end and the
// close list (all, profitable, losing) above them. Quote refreshes repaint the
// rows; only a new list builds them again.
class PositionPageView final : public QWidget
{
    Q_OBJECT
public:
    // The manager is the session's: it holds the page's book.
    explicit PositionPageView(GlobalDataManager &global, QWidget *parent = nullptr);
    ~PositionPageView() override;

    // filter: none = all, true = profitable, false = losing.
    void closeAll(std::optional<bool> filter);
    void closeRow(int row);
    // A tap on row r: opens it (closing any other) or closes it; a row without
    // tickets stays as it is.
    void tapRow(int row);
    // The row the keys act on: one Tab stop for all rows, moved with the
    // arrows, Home and End. Enter does what a tap on the row does in ticket
    // mode and opens the close panel in position mode (a position's row has
    // no tap of its own); Delete presses the row's close button. The row
    // keeps its position's identity when rows come and go; -1 without rows.
    int currentRow() const;
    void setCurrentRow(int row, bool takeFocus);
    HoverImageTipWidget *closeButton() const { return m_closeAll; }
    QStringList closeAllEntries() const;
    // The close list of the close-all button.
    void showClosedList();
    int rowCount() const { return int(m_rows.size()); }
    const QList<PositionItemWidget *> &rowViews() const { return m_rows; }
    const QList<PositionActionWidget *> &actionViews() const { return m_actions; }
    BookHeaderRowWidget *header() const { return m_header; }
    PositionSummaryWidget *summary() const { return m_summary; }
    QWidget *content() const { return m_content; }
    // The height of the opened row's tickets (0 when none is open).
    int subTableHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void relayout();
    QString symbolAt(int row) const;
    bool rowKey(int row, QKeyEvent *event);
    void onRefreshed();
    QString layoutShape() const;
    // What each column needs across for its title and its widest figure.
    QList<double> columnNeeds() const;

    std::shared_ptr<PositionPageDataManager> m_manager;
    QString m_shape;
    // The width of the table area at the last layout.
    int m_laidOutWidth = -1;
    QList<double> m_needs;
    bool m_ticketMode;
    PositionSummaryWidget *m_summary;
    QScrollArea *m_scroll;
    QWidget *m_content;
    BookHeaderRowWidget *m_header;
    QWidget *m_actionHolder;
    QWidget *m_actionColumn;
    HoverImageTipWidget *m_closeAll;
    QList<PositionItemWidget *> m_rows;
    QList<PositionActionWidget *> m_actions;
    QPointer<OverlayLayer> m_closeList;
    // The current row's position, by its symbol: a rebuild keeps it current.
    QString m_currentSymbol;
    // Where that row stood: its neighbour there takes over when it goes.
    int m_currentPlace = -1;
};
