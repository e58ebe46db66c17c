#include "business/books/ui/desktop_book_action_hooks.h"

#include "app/global.h"
#include "business/books/ui/book_operate_panels.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/dialog_util.h"

#include <typeinfo>

void DesktopBookActionHooks::ask(QWidget *context, const QString &question, std::function<void()> onYes)
{
    MovableAlertArgs args;
    args.okCallBack = std::move(onYes);
    DialogUtil::showMovableAlertInfoDialog(context, question, std::move(args));
}

void DesktopBookActionHooks::openTicketPanel(QWidget *context, const Ticket &ticket, int tab)
{
    m_last = BookOperatePanelFrame::open(
        context, new TicketOperatePanelWidget(m_requests, m_quotes, m_configs, m_settings, ticket, tab,
                                              nullptr, m_settingsWindow));
}

void DesktopBookActionHooks::openPositionPanel(QWidget *context, const PositionPtr &position)
{
    if (position) {
        m_last = BookOperatePanelFrame::open(
            context, new PositionOperatePanelWidget(m_requests, m_configs, m_settings, position, nullptr,
                                                    m_settingsWindow));
    }
}

void DesktopBookActionHooks::openOrderPanel(QWidget *context, const Order &order, int tab)
{
    m_last = BookOperatePanelFrame::open(
        context, new OrderOperatePanelWidget(m_requests, m_quotes, m_http, m_configs, m_settings, order, tab,
                                             nullptr, m_settingsWindow));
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

void DesktopBookActionHooks::installOnce(OrderRequestSlot &requests, QuoteHub &quotes, HttpUtils &http,
                                         const AppConfigs &configs, const SettingsDataManager &settings,
                                         const SettingsWindowHooks &settingsWindow)
{
    // Hooks of this very type made for another session are replaced; a
    // test's own (another type) stay.
    BookActionHooks *current = BookActionHooks::current();
    const auto *own = current && typeid(*current) == typeid(DesktopBookActionHooks)
                          ? static_cast<DesktopBookActionHooks *>(current)
                          : nullptr;
    if (!current || (own && (own->m_settingsWindow != &settingsWindow || &own->m_requests != &requests ||
                             &own->m_quotes != &quotes || &own->m_http != &http ||
                             &own->m_configs != &configs || &own->m_settings != &settings))) {
        BookActionHooks::install(std::make_shared<DesktopBookActionHooks>(requests, quotes, http, configs,
                                                                          settings, &settingsWindow));
    }
}
