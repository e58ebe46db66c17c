/*
 * Puts the books' questions into the desktop's movable alert, and turns a ticket panel request for
 * tab 1 into a close question whose callback sends the close.
 */
#include "business/books/desktop/desktop_book_action_hooks.h"

#include "business/books/modules/order_operate_manager.h"
#include "common/languages/message_utils.h"
#include "common/widgets/dialog_util_desktop.h"

void DesktopBookActionHooks::ask(QWidget *context, const QString &question, std::function<void()> onYes)
{
    MovableAlertArgs args;
    args.okCallBack = std::move(onYes);
    DialogUtilDesktop::showMovableAlertInfoDialog(context, question, std::move(args));
}

void DesktopBookActionHooks::openTicketPanel(QWidget *context, const Ticket &ticket, int tab)
{
    if (tab != 1) {
        return;
    }
    OrderOperateManager operation;
    operation.ticket = ticket;
    const QString question = Message::text(QStringLiteral("close_ticket_tip"), {ticket.tktId});
    // The lambda holds its own copy of operation, because the local one is gone if the answer
    // comes after this method returns.
    BookActionHooks::confirm(
        context, question, [operation] { operation._closeTicket(std::nullopt, std::nullopt, std::nullopt); });
}

void DesktopBookActionHooks::installOnce()
{
    if (!BookActionHooks::current()) {
        BookActionHooks::install(std::make_shared<DesktopBookActionHooks>());
    }
}
