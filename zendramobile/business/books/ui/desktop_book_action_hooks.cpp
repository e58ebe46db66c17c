/*
 * Carries out what the trading books ask of the window: confirmation questions, the operation
 * panels for tickets, positions and orders, and the trading and button-press checks. Opening a
 * panel first looks up the session through a guarded pointer, then builds the panel from the
 * stored services and hands it to a frame that is remembered as the last one. The services are
 * held as plain references and pointers, so a change of session calls for a new hooks object,
 * which ensureFor provides by comparing addresses.
 */
#include "business/books/ui/desktop_book_action_hooks.h"

#include "app/global.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/shell/session_context.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/dialog_util.h"

#include <typeinfo>

namespace {

// The signed-in state the panels are made with, or nullptr (logged) once it is gone.
Session *panelSession(const QPointer<Session> &session)
{
    if (!session) {
        Log::d(QStringLiteral("Book panel not opened: no signed-in state"));
    }
    return session.data();
}

} // namespace

DesktopBookActionHooks::DesktopBookActionHooks(OrderRequestSlot &requests, QuoteHub &quotes, HttpUtils &http,
                                               SignInHelper *backOffice, const AppConfigs &configs,
                                               const SettingsDataManager &settings, Session &session,
                                               const SettingsWindowHooks *settingsWindow,
                                               const std::shared_ptr<PlaceOrdersPresenter> *orderEntry)
    : m_requests(requests)
    , m_quotes(quotes)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(&session)
    , m_settingsWindow(settingsWindow)
    , m_orderEntry(orderEntry)
{}

void DesktopBookActionHooks::ask(QWidget *context, const QString &question, std::function<void()> onYes)
{
    MovableAlertArgs args;
    args.okCallBack = std::move(onYes);
    DialogUtil::showMovableAlertInfoDialog(context, question, std::move(args));
}

void DesktopBookActionHooks::openTicketPanel(QWidget *context, const Ticket &ticket, int tab)
{
    if (Session *session = panelSession(m_session)) {
        // The panel gets a weak pointer, so it does not keep these hooks alive. weak_from_this
        // yields an empty pointer unless a shared_ptr owns the object, so create the hooks with
        // make_shared.
        m_last = BookOperatePanelFrame::open(
            context, new TicketOperatePanelWidget(m_requests, m_quotes, m_configs, m_settings, *session,
                                                  weak_from_this(), ticket, tab, nullptr, m_settingsWindow));
    }
}

void DesktopBookActionHooks::openPositionPanel(QWidget *context, const PositionPtr &position)
{
    // The position arrives as a pointer that may be null, unlike the ticket and the order, which
    // come by reference.
    if (!position) {
        return;
    }
    if (Session *session = panelSession(m_session)) {
        m_last = BookOperatePanelFrame::open(
            context, new PositionOperatePanelWidget(m_requests, m_configs, m_settings, *session,
                                                    weak_from_this(), position, nullptr, m_settingsWindow));
    }
}

void DesktopBookActionHooks::openOrderPanel(QWidget *context, const Order &order, int tab)
{
    if (Session *session = panelSession(m_session)) {
        // This panel is given no pointer back to the hooks. The presenter is fetched through the
        // stored address now, so one set after the hooks were built is still found.
        m_last = BookOperatePanelFrame::open(
            context, new OrderOperatePanelWidget(m_requests, m_quotes, m_http, m_backOffice, m_configs,
                                                 m_settings, *session, order, tab, nullptr, m_settingsWindow,
                                                 m_orderEntry ? *m_orderEntry : nullptr));
    }
}

bool DesktopBookActionHooks::mayTrade()
{
    // The null test must come first: it keeps a session that is gone from being dereferenced in
    // the permission check.
    return !m_session || !Global::globalPermissionIfViewOnly(*m_session);
}

bool DesktopBookActionHooks::takeButtonPress()
{
    return Global::validDelayButtonCanClick();
}

QWidget *DesktopBookActionHooks::questionContext()
{
    return Global::navigatorKey();
}

void DesktopBookActionHooks::ensureFor(SessionContext &context)
{
    // Hooks of this very type made for another session's objects are
    // replaced; a test's own (another type) stay.
    BookActionHooks *current = context.bookActions.get();
    // typeid compares the exact type, so an object of a derived class counts as foreign and is
    // kept, which a dynamic_cast would not do. The null test precedes it because typeid on a
    // dereferenced null pointer throws.
    const auto *own = current && typeid(*current) == typeid(DesktopBookActionHooks)
                          ? static_cast<DesktopBookActionHooks *>(current)
                          : nullptr;
    // The order-entry presenter is kept in the same context as the slot, so
    // the slot tells a new session for both.
    if (!current ||
        (own &&
         (own->m_settingsWindow != &context.settingsWindow || &own->m_requests != &context.orderRequests ||
          &own->m_quotes != &context.quotes || &own->m_http != context.http ||
          own->m_backOffice != context.backOffice || &own->m_configs != context.configs ||
          &own->m_settings != context.accountSettings || own->m_session != context.session))) {
        // The comparisons above accept null pointers, but these dereferences do not: the HTTP
        // client, configuration, account settings and session must be set by now.
        context.bookActions = std::make_shared<DesktopBookActionHooks>(
            context.orderRequests, context.quotes, *context.http, context.backOffice, *context.configs,
            *context.accountSettings, *context.session, &context.settingsWindow,
            &context.placeOrdersPresenter);
    }
}
