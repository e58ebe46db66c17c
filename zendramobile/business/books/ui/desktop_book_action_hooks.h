#pragma once

#include "business/books/book_action_hooks.h"
#include "business/books/ui/book_operate_panel_frame.h"

#include <QPointer>

#include <memory>

class AppConfigs;
class HttpUtils;
class OrderRequestSlot;
class PlaceOrdersPresenter;
class QuoteHub;
class Session;
class SettingsDataManager;
class SignInHelper;
struct SessionContext;
struct SettingsWindowHooks;

// The books' questions as the movable alert box of the window, their
// operation panels (an order's modify, a ticket's modify and close, a
// position's close) over the window of the view that opened them, and the
// window's trading permission and button lock. Made as a shared object (the
// session context holds it): the close panels it opens ask through it while
// it lives.
class DesktopBookActionHooks : public BookActionHooks,
                               public std::enable_shared_from_this<DesktopBookActionHooks>
{
public:
    // The panels' requests go through `requests`, their quotes come from
    // `quotes`, their reads go through `http` (the symbol settings' after the
    // back-office login of `backOffice`, none: one that has ended), they read `configs` and
    // `settings` and their symbol lines open the settings window through
    // `settingsWindow` (all the session's); they outlive the hooks object.
    // An order's panel holds the HTTP layer's failure toasts through the
    // order-entry presenter kept in `orderEntry` (the session context's,
    // read as the panel opens; none: they stay as they are).
    // The panels and the trading guard read and change the signed-in state
    // `session`, which may go before the hooks (a test's between its cases):
    // then no panel opens and the guard lets everything through.
    DesktopBookActionHooks(OrderRequestSlot &requests, QuoteHub &quotes, HttpUtils &http,
                           SignInHelper *backOffice, const AppConfigs &configs,
                           const SettingsDataManager &settings, Session &session,
                           const SettingsWindowHooks *settingsWindow = nullptr,
                           const std::shared_ptr<PlaceOrdersPresenter> *orderEntry = nullptr);

    void ask(QWidget *context, const QString &question, std::function<void()> onYes) override;
    void openTicketPanel(QWidget *context, const Ticket &ticket, int tab) override;
    void openPositionPanel(QWidget *context, const PositionPtr &position) override;
    void openOrderPanel(QWidget *context, const Order &order, int tab) override;
    bool mayTrade() override;
    bool takeButtonPress() override;
    QWidget *questionContext() override;

    // The panel opened last, while it is open.
    BookOperatePanelFrame *lastPanel() const { return m_last.data(); }

    // Makes these hooks the context's (SessionContext::bookActions), for its
    // order-request slot, quotes, HTTP client, configuration, account
    // preferences, signed-in state and settings window, unless others (a
    // test's) are there.
    static void ensureFor(SessionContext &context);

private:
    OrderRequestSlot &m_requests;
    QuoteHub &m_quotes;
    HttpUtils &m_http;
    SignInHelper *m_backOffice;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    QPointer<Session> m_session;
    const SettingsWindowHooks *m_settingsWindow;
    const std::shared_ptr<PlaceOrdersPresenter> *m_orderEntry;
    QPointer<BookOperatePanelFrame> m_last;
};
