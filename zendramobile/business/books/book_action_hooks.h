#pragma once

#include "business/place_orders/order_operate_presenter.h"
#include "zendra_ams/amsInf/position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class SettingsDataManager;

// How the books' operations reach the trader: the yes/no question before a
// request, the operation panels they open and the guards a request from
// outside the book views passes (the chart's order and ticket lines). The
// books' registration in ui/ makes the real ones (the movable alert box, the
// panels, the window's guards) and sets them in the session context
// (SessionContext::bookActions), from where the book views and their data
// managers are handed them, so the managers and models reach no widget;
// tests hand in recorders. Without hooks a question is not asked and its
// request not sent (logged), nothing opens and the guards let everything
// through. The hooks are also the order operations' presenter, asking and
// opening on the main window, handed to every OrderOperateManager the books
// make.
class BookActionHooks : public OrderOperatePresenter
{
public:
    // Asks the question; `onYes` runs after YES. Called only while the
    // order-confirmation setting is on.
    virtual void ask(QWidget *context, const QString &question, std::function<void()> onYes) = 0;
    // The ticket panel on its close tab (tab 1) or modify tab (tab 0).
    virtual void openTicketPanel(QWidget *context, const Ticket &ticket, int tab) = 0;
    // The close panel of a position (position execution mode).
    virtual void openPositionPanel(QWidget *context, const PositionPtr &position)
    {
        Q_UNUSED(context);
        Q_UNUSED(position);
    }
    // The order's modify panel on a tab (0 market, 1 limit, 2 stop, 3 threshold).
    virtual void openOrderPanel(QWidget *context, const Order &order, int tab)
    {
        Q_UNUSED(context);
        Q_UNUSED(order);
        Q_UNUSED(tab);
    }
    // Whether the session may trade now; a refusal has been told to the
    // trader already (a view-only session, trading turned off).
    virtual bool mayTrade() { return true; }
    // The short lock shared by the window's buttons after a press: false
    // while it holds, else true and the lock starts.
    virtual bool takeButtonPress() { return true; }
    // Where the order operations' questions and panels open.
    virtual QWidget *questionContext() { return nullptr; }

    void askConfirmation(const QString &question, std::function<void()> onYes) override
    {
        ask(questionContext(), question, std::move(onYes));
    }
    void showTicketPanel(const Ticket &ticket, int tab) override
    {
        openTicketPanel(questionContext(), ticket, tab);
    }

    // The question of `hooks` under the order-confirmation setting of
    // `settings`: with it off `onYes` runs at once without asking.
    static void confirm(BookActionHooks *hooks, const SettingsDataManager &settings, QWidget *context,
                        const QString &question, std::function<void()> onYes);
    // The guards of `hooks`, or their defaults without hooks.
    static bool tradeAllowed(BookActionHooks *hooks);
    static bool buttonPressTaken(BookActionHooks *hooks);
};
