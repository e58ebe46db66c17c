#pragma once

#include "app/first_route_page.h"
#include "core/languages/message_utils.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/helpers/windows_event.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

struct HttpHooks;
class AppConfigs;
class AppStateUtils;
class AppUtils;
class ChartServerLink;
class TradingClientLink;
class ConnectedStatusCode;
class LoadingOverlay;
class Session;
class SpUtils;
class WindowsEventManager;

// The application root: made once start-up has shown the main window, it
// applies the theme and language, follows connectivity and window events,
// and builds the frame (navigator with the first page, toast layers) inside
// the main window. It lives until the program ends.
class ZendraApp : public QObject
{
    Q_OBJECT
public:
    // Makes the root (once) and builds the frame inside the window of the
    // manager start-up hands it; the root follows the main window's events
    // through the relay start-up hands it, which outlives it. The loading
    // overlay covers the window's requests; the root closes it when it goes.
    // The root fills in the hooks of the HTTP client, which outlives it,
    // marks `connection`, which outlives it, lost when the network goes down,
    // and tells `appState` (start-up's, outliving it) when the application
    // stops or starts being the active one. It follows the connectivity
    // `network` reports and reads its toast switch (start-up's, outliving it).
    // It stores the chart server's address and the package information in
    // `app`, and the theme, language and logo ratios it applies in `configs`;
    // the stored theme and language come from `preferences` (all three
    // start-up's, outliving it). When the network comes back it reconnects
    // the trading client while the signed-in state `session` (start-up's)
    // has a login, through `tradingClient` (the session's; none: no
    // reconnection). It starts `chartServer` (the session's; none: no chart
    // server) and has it checked when the network comes back. Its first page
    // is made by `firstPage` (the session's sign-in page; none: an empty page).
    static ZendraApp *start(WindowManager &windows, WindowsEventManager &windowEvents,
                            LoadingOverlay &overlay, HttpHooks &http, ConnectedStatusCode &connection,
                            AppStateUtils &appState, NetWorkUtils &network, AppUtils &app,
                            AppConfigs &configs, Session &session, SpUtils &preferences,
                            std::shared_ptr<ChartServerLink> chartServer,
                            std::shared_ptr<TradingClientLink> tradingClient,
                            FirstRoutePage::Factory firstPage = {});
    static ZendraApp *current();
    // Removes its listeners and deletes it (shut-down, tests).
    static void dispose();

    // Applies the theme and the title again (after a theme switch).
    void build();

    // "ZendraApp#" and a short hash: the key of its window-event listener.
    QString identityText() const;
    QString title() const { return m_title; }
    QLocale locale() const { return m_locale.value_or(QLocale()); }
    PageNavigator *navigator() const { return m_navigator; }
    ToastHost *toastHost() const { return m_toastHost; }

    static inline const QString networkObserverKey = QStringLiteral("_ZendraAppState");

    ~ZendraApp() override;

private:
    ZendraApp(WindowManager &windows, WindowsEventManager &windowEvents, LoadingOverlay &overlay,
              HttpHooks &http, ConnectedStatusCode &connection, AppStateUtils &appState,
              NetWorkUtils &network, AppUtils &app, AppConfigs &configs, Session &session,
              SpUtils &preferences, std::shared_ptr<ChartServerLink> chartServer,
              std::shared_ptr<TradingClientLink> tradingClient, FirstRoutePage::Factory firstPage);

    void initState();
    QCoro::Task<> initData();
    QLocale configLocal();
    void checkNetwork();
    void addWindowsFocusListener();
    QWidget *getFirstRoutePage();
    void setSignInRefresh(std::function<void()> refresh);

    void onNetworkChanged(NetWorkStatus status);
    void onWindowsEvent(WindowsEvent event);
    bool mounted() const;

    // Released at shut-down, possibly before the root.
    QPointer<WindowManager> m_windows;
    WindowsEventManager &m_windowEvents;
    LoadingOverlay &m_overlay;
    HttpHooks &m_http;
    ConnectedStatusCode &m_connection;
    AppStateUtils &m_appState;
    NetWorkUtils &m_network;
    AppUtils &m_app;
    AppConfigs &m_configs;
    // Start-up's; followed, so a root left over past it reconnects nothing.
    QPointer<Session> m_session;
    SpUtils &m_preferences;
    std::shared_ptr<ChartServerLink> m_chartServer;
    std::shared_ptr<TradingClientLink> m_tradingClient;
    FirstRoutePage::Factory m_firstPage;
    std::optional<Message::Translations> m_translations;
    std::optional<QLocale> m_locale;
    // Redraws the first page's sign-in form; empty until the page hands it over.
    std::function<void()> m_refreshSignIn;
    QString m_title;
    QPointer<QWidget> m_frame;
    QPointer<PageNavigator> m_navigator;
    QPointer<ToastHost> m_toastHost;
};
