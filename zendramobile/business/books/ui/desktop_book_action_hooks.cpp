#include "business/books/ui/desktop_book_action_hooks.h"

#include "app/global.h"
#include "business/books/ui/book_operate_panels.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/dialog_util_desktop.h"

void DesktopBookActionHooks::ask(QWidget *context, const QString &question, std::function<void()> onYes)
{
    MovableAlertArgs args;
    args.okCallBack = std::move(onYes);
    DialogUtilDesktop::showMovableAlertInfoDialog(context, question, std::move(args));
}

void DesktopBookActionHooks::openTicketPanel(QWidget *context, const Ticket &ticket, int tab)
{
    m_last = BookOperatePanelFrame::open(context, new TicketOperatePanelWidget(ticket, tab));
}

void DesktopBookActionHooks::openPositionPanel(QWidget *context, const PositionPtr &position)
{
    if (position) {
        m_last = BookOperatePanelFrame::open(context, new PositionOperatePanelWidget(position));
    }
}

void DesktopBookActionHooks::openOrderPanel(QWidget *context, const Order &order, int tab)
{
    m_last = BookOperatePanelFrame::open(context, new OrderOperatePanelWidget(order, tab));
}

bool DesktopBookActionHooks::mayTrade()
{
    return !Global::globalPermissionIfViewOnly();
}

bool DesktopBookActionHooks::takeButtonPress()
{
    return Global::validDelayButtonCanClick();
}

QWidget *DesktopBookActionHooks::questionContext()
{
    return Global::navigatorKey();
}

void DesktopBookActionHooks::installOnce()
{
    if (!BookActionHooks::current()) {
        BookActionHooks::install(std::make_shared<DesktopBookActionHooks>());
    }
}
