#pragma once

#include "business/books/book_action_hooks.h"
#include "business/books/ui/book_operate_panel_frame.h"

#include <QPointer>

class AppConfigs;
class HttpUtils;
class OrderRequestSlot;
class QuoteHub;
class SettingsDataManager;
struct SettingsWindowHooks;

// The books' questions as the movable alert box of the window, their
// operation panels (an order's modify, a ticket's modify and close, a
// position's close) over the window of the view that opened them, and the
// window's trading permission and button lock.
class DesktopBookActionHooks : public BookActionHooks
{
public:
    // The panels' requests go through `requests`, their quotes come from
    // `quotes`, their reads go through `http`, they read `configs` and
    // `settings` and their symbol lines open the settings window through
    // `settingsWindow` (all the session's); they outlive the hooks object.
    DesktopBookActionHooks(OrderRequestSlot &requests, QuoteHub &quotes, HttpUtils &http,
                           const AppConfigs &configs, const SettingsDataManager &settings,
                           const SettingsWindowHooks *settingsWindow = nullptr)
        : m_requests(requests)
        , m_quotes(quotes)
        , m_http(http)
        , m_configs(configs)
        , m_settings(settings)
        , m_settingsWindow(settingsWindow)
    {}

    void ask(QWidget *context, const QString &question, std::function<void()> onYes) override;
    void openTicketPanel(QWidget *context, const Ticket &ticket, int tab) override;
    void openPositionPanel(QWidget *context, const PositionPtr &position) override;
    void openOrderPanel(QWidget *context, const Order &order, int tab) override;
    bool mayTrade() override;
    bool takeButtonPress() override;
    QWidget *questionContext() override;

    // The panel opened last, while it is open.
    BookOperatePanelFrame *lastPanel() const { return m_last.data(); }

    // Installs these hooks for the session's order-request slot, quotes, HTTP
    // client, configuration, account preferences and settings window unless
    // others (a test's) are installed.
    static void installOnce(OrderRequestSlot &requests, QuoteHub &quotes, HttpUtils &http,
                            const AppConfigs &configs, const SettingsDataManager &settings,
                            const SettingsWindowHooks &settingsWindow);

private:
    OrderRequestSlot &m_requests;
    QuoteHub &m_quotes;
    HttpUtils &m_http;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    const SettingsWindowHooks *m_settingsWindow;
    QPointer<BookOperatePanelFrame> m_last;
};
