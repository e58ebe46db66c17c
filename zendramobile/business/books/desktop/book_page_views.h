#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BookTableView;
class OrderPageDataManager;
class PositionPageDataManager;
class QHBoxLayout;
class QPushButton;
class QToolButton;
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

private:
    QWidget *m_strip;
    QHBoxLayout *m_buttons;
    BookTableView *m_table = nullptr;
};

// The working orders, each with its cancel link.
class OrderPageView final : public BookPageView
{
    Q_OBJECT
public:
    explicit OrderPageView(QWidget *parent = nullptr);

    void cancelRow(int row);

private:
    std::shared_ptr<OrderPageDataManager> m_manager;
};

// The open tickets: a click selects or deselects a row; merge (own server,
// two or more of one symbol) and close of the selection; each row's close link.
class TicketPageView final : public BookPageView
{
    Q_OBJECT
public:
    explicit TicketPageView(QWidget *parent = nullptr);

    void toggleRow(int row);
    void closeRow(int row);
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

// The positions: the close list (all, profitable, losing) and, in ticket
// mode, the close of one position's tickets from its row's menu.
class PositionPageView final : public BookPageView
{
    Q_OBJECT
public:
    explicit PositionPageView(QWidget *parent = nullptr);

    // filter: none = all, true = profitable, false = losing.
    void closeAll(std::optional<bool> filter);
    void closeRow(int row);
    QToolButton *closeButton() const { return m_close; }

protected:
    void retranslate() override;

private:
    std::shared_ptr<PositionPageDataManager> m_manager;
    QToolButton *m_close;
    bool m_ticketMode;
};
