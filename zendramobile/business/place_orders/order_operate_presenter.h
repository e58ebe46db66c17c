#pragma once

#include <QString>

#include <functional>

class SettingsDataManager;
struct Ticket;

// How the trader's operations on tickets, orders and positions
// (OrderOperateManager) reach the views: the yes/no question before a request
// and the ticket panel the chart's close action opens. The books' hooks are
// this presenter (the movable alert box on the main window, the books' ticket
// panel); the books hand them to every OrderOperateManager they make, so the
// manager reaches no widget; tests hand in recorders.
class OrderOperatePresenter
{
public:
    virtual ~OrderOperatePresenter() = default;

    // Asks the question; `onYes` runs after YES.
    virtual void askConfirmation(const QString &question, std::function<void()> onYes) = 0;
    // The ticket panel on its close tab (tab 1) or modify tab (tab 0).
    virtual void showTicketPanel(const Ticket &ticket, int tab) = 0;

    // The question of `presenter` under the order-confirmation setting of
    // `settings`: with it off `onYes` runs at once without asking. Without a
    // presenter nothing is asked and nothing runs (logged).
    static void confirm(OrderOperatePresenter *presenter, const SettingsDataManager &settings,
                        const QString &question, std::function<void()> onYes);
};
