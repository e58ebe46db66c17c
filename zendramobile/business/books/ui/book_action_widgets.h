#pragma once

#include "business/books/book_records.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppConfigs;
class BookActionHooks;
class GlobalDataManager;
class OrderRequestSlot;
class Session;
class SettingsDataManager;
class HoverImageTipWidget;

// The action cells at the end of the books' rows: icon buttons with tips.
// Every trading button first passes the application's 2 s click gate and the
// trading check (a view-only account is told so, trading switched off is
// offered back); the chart button is not a trading button.
namespace BookActionGuard {
// True when a trading button may act now for the account of `session`.
bool pass(Session &session);
} // namespace BookActionGuard

// A working order's cell: modify (opens the order's modify panel on the tab of
// its type: threshold 3, limit 1, any other 2) and cancel.
class OrderActionWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 72;

    // The cancel goes through `requests`, the session's order-request slot,
    // and reads `configs`, `settings` and `session` (the session's); the
    // modify panel and the cancel's question come from `hooks` (the
    // session's; none: neither).
    OrderActionWidget(const Order &order, OrderRequestSlot &requests, const AppConfigs &configs,
                      const SettingsDataManager &settings, Session &session,
                      std::shared_ptr<BookActionHooks> hooks, QWidget *parent = nullptr);

    HoverImageTipWidget *modifyButton() const { return m_modify; }
    HoverImageTipWidget *cancelButton() const { return m_cancel; }
    // The order the buttons act on.
    const Order &order() const { return m_order; }
    // The tab a modify opens on.
    static int modifyTab(const Order &order);

private:
    Order m_order;
    OrderRequestSlot &m_requests;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::shared_ptr<BookActionHooks> m_hooks;
    HoverImageTipWidget *m_modify;
    HoverImageTipWidget *m_cancel;
};

// A ticket's cell: chart, then modify (merge instead on a selected ticket
// while a merge is offered), then close (close selected on a selected
// ticket). Under a position row it ends with a 28 px gap and uses the row's
// shades.
struct TicketActionArgs
{
    std::function<void()> onMerge;
    std::function<void()> onCloseSelected;
    Ticket ticket;
    bool inPositionRow = false;
    bool selected = false;
    bool mergeOffered = false;
    // The session's: the chart icon shows the ticket's symbol on its main
    // chart. It outlives the cell.
    GlobalDataManager *global = nullptr;
    // The session's signed-in state, which the trading buttons' guard reads;
    // it outlives the cell. Without one the trading buttons do nothing.
    Session *session = nullptr;
    // The session's, which open the ticket's panels; none: no panel opens.
    std::shared_ptr<BookActionHooks> hooks;
};

class TicketActionWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 43;

    explicit TicketActionWidget(TicketActionArgs args, QWidget *parent = nullptr);

    HoverImageTipWidget *chartButton() const { return m_chart; }
    // Modify, or merge.
    HoverImageTipWidget *middleButton() const { return m_middle; }
    // Close, or close selected.
    HoverImageTipWidget *closeButton() const { return m_close; }
    bool showsMerge() const { return m_args.mergeOffered && m_args.selected; }
    // The ticket the buttons act on.
    const Ticket &ticket() const { return m_args.ticket; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The guard of the trading buttons, for the cell's signed-in state.
    bool tradingPasses() const;
    TicketActionArgs m_args;
    HoverImageTipWidget *m_chart;
    HoverImageTipWidget *m_middle;
    HoverImageTipWidget *m_close;
};
