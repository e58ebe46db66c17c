#pragma once

#include "zendra_ams/amsInf/position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// How the books' operations reach the trader: the yes/no question before a
// request and the operation panels they open. The book views install the
// real ones (the movable alert box, the ticket and order panels); tests
// install recorders. Without an installed asker the movable alert box asks
// on the given context; without a panel opener nothing opens.
class BookActionHooks
{
public:
    virtual ~BookActionHooks() = default;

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

    static BookActionHooks *current() { return slot().get(); }
    static void install(std::shared_ptr<BookActionHooks> hooks) { slot() = std::move(hooks); }

    // The question under the order-confirmation setting: with it off `onYes`
    // runs at once without asking.
    static void confirm(QWidget *context, const QString &question, std::function<void()> onYes);

private:
    static std::shared_ptr<BookActionHooks> &slot()
    {
        static std::shared_ptr<BookActionHooks> hooks;
        return hooks;
    }
};
