#include "startup/app_entry.h"

#include "app/global/app_configs.h"
#include "app/zendra_app.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "business/alerts/ui/alerts_registration.h"
#include "business/asset/ui/asset_registration.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/books_registration.h"
#include "business/chart/ui/chart_registration.h"
#include "business/chart/ui/web_engine_start.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/history/history_record_adapters.h"
#include "business/history/ui/history_registration.h"
#include "business/main/ui/main_window_registration.h"
#include "business/market_watch/ui/market_watch_registration.h"
#include "business/news/ui/news_registration.h"
#include "business/place_orders/ui/place_orders_registration.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/security/pfx_file_import_dialogs.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/sign/ui/sign_in_registration.h"
#include "business/trade/cache_symbol_model.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_registration.h"
#include "business/wrapper/local_web_server_manager.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/storage/user_info.h"
#include "core/utils/app_error_hooks.h"
#include "startup/heap_release.h"
#include "startup/market_watch_link.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/helpers/windows_event_manager.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// The readers and writers of the features' records (certificates, cached
// symbols, trade messages, deposits and withdrawals, dividends), registered
// with the record store once for the process, before start-up opens it.
void registerRecordAdapters()
{
    static const bool registered = [] {
        DatabaseManager::registerAdapter(std::make_shared<PFXModelAdapter>());
        DatabaseManager::registerAdapter(std::make_shared<CacheSymbolModelAdapter>());
        DatabaseManager::registerAdapter(std::make_shared<MessageHistoryModelAdapter>());
        DatabaseManager::registerAdapter(std::make_shared<HistoryDepositWithdrawModelAdapter>());
        DatabaseManager::registerAdapter(std::make_shared<DividendAdapter>());
        return true;
    }();
    Q_UNUSED(registered);
}

// The one the terminal hands its features: kept for the whole process, as the
// views and view models that hold it may be destroyed as late as the exit.
SessionContext &sessionContext()
{
    static SessionContext context;
    return context;
}

// The holder of the trading-server client the terminal uses: kept for the
// whole process, as the view models and the links that hold it may end as
// late as the exit.
BusinessManager &businessManager()
{
    static BusinessManager business;
    return business;
}

// The run's configuration the terminal uses: made once and never ended, as
// the view models, views and requests that hold it may end as late as the
// exit.
AppConfigs &configuration()
{
    static auto *const configs = new AppConfigs();
    return *configs;
}

// The preferences store the terminal uses, opened by start-up: made once and
// never ended, as the signed-in state, the account's preferences and the
// views that hold it may end as late as the exit; the shut-down writes it.
SpUtils &preferencesStore()
{
    static auto *const store = new SpUtils();
    return *store;
}

// The signed-in state the terminal uses, kept in the terminal's preferences
// store: made once and never ended, as the HTTP client, the trading client
// and the views that hold it may end as late as the exit. Its stored sign-in
// reads the run's server version to tell whether the trading server's kind
// is known.
Session &signedInState()
{
    static auto *const session =
        new Session(preferencesStore(), [configs = &configuration()] { return configs->serverVersion > 0; });
    return *session;
}

// Whether the program is in the foreground, for the whole process: the root,
// the chart server and the views and probers that listen to it may end as
// late as the exit.
AppStateUtils &foregroundState()
{
    static AppStateUtils state;
    return state;
}

// The HTTP client of the back office and the web-trader endpoint: made once
// and never ended, as the trade manager, the view models and the requests
// that hold it may end as late as the exit; the shut-down cancels what it
// still has out and deletes its connection manager. Its requests carry the
// application information of `app` and the back-office token of `session`,
// its error texts the company of `configs`.
HttpUtils &httpClient(const AppUtils &app, const AppConfigs &configs, Session &session)
{
    static auto *const http = new HttpUtils(app, configs, session);
    return *http;
}

// The back office's logins and the listeners waiting for them: made once and
// never ended, as the logins under way and the HTTP layer's renewal that
// hold it may end as late as the exit; the shut-down cancels what is under way.
SignInHelper &backOfficeSignIn()
{
    static auto *const helper = new SignInHelper();
    return *helper;
}

// The connectivity observer and the HTTP layer's toast switch the terminal
// uses, following Qt's view of the machine's network: kept for the whole
// process, as the root, the presenters and the views that hold it may end as
// late as the exit.
NetWorkUtils &networkObserver()
{
    static NetWorkUtils utils(std::make_unique<QtConnectivitySource>());
    return utils;
}

// The signed-in account's preferences the terminal uses, read against the
// run's configuration `configs` and signed-in state `session`: made once and
// never ended, as the view models, views and trade messages that hold them may
// end as late as the exit.
SettingsDataManager &accountSettings(AppConfigs &configs, Session &session)
{
    static auto *const settings = new SettingsDataManager(configs, session);
    return *settings;
}

// The market watch's tabs and symbol lists the terminal uses: made once and
// never ended, as the view models and the order messages that hold it may
// end as late as the exit (and the main window's data, held by the session
// context, still clears its symbol map then). It talks to the client
// `business` holds about the account of `session`; its back office goes
// through `http` and switches the toasts of `network`; it keeps the lists in
// `preferences`.
TradeManager &tradeManager(const BusinessManager &business, HttpUtils &http, Session &session,
                           SpUtils &preferences, NetWorkUtils &network)
{
    static auto *const trades = [&] {
        auto *made =
            new TradeManager(TradeClientPort::over(business, session), http, session, preferences, &network);
        // A new dictionary in its symbol map gives the freed heap back once it is listed.
        HeapRelease::install(made->symbols());
        return made;
    }();
    return *trades;
}

// The main window's manager the terminal uses: kept for the whole process,
// as the pages that hold it may be destroyed as late as the exit; the
// shut-down releases its window.
WindowManager &windowManager()
{
    static WindowManager windows;
    return windows;
}

// The main window's events for the application root, made with the first
// root's window manager and kept for the process, past the root's end.
WindowsEventManager &windowEvents(WindowManager &windows)
{
    static WindowsEventManager events(windows);
    return events;
}

// The local chart web server, one for the process: each start after a
// log-out binds the port it had. Its page's focus and blur go to `appState`;
// the address it runs under is kept in `app`; the chart views hear of its
// restarts and checks on `events`.
const std::shared_ptr<LocalWebServerManager> &chartServer(AppStateUtils &appState, AppUtils &app,
                                                          EventBus &events)
{
    static const auto server = std::make_shared<LocalWebServerManager>(appState, app, events);
    return server;
}

} // namespace

void AppEntry::prepareProcess()
{
    WebEngineStart::switchSandboxOffForRoot();
    WebEngineStart::chooseDrawing();
    // The web engine comes with the first chart page, long after the
    // application object: what it needs set before that object is set here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void AppEntry::start(StartupOptions options)
{
    start(sessionContext(), std::move(options));
}

void AppEntry::start(SessionContext &context, StartupOptions options)
{
    start(context, windowManager(), std::move(options));
}

void AppEntry::start(SessionContext &context, WindowManager &windows, StartupOptions options)
{
    // Before the chart's first page: its window then flushes only what changed.
    WebEngineStart::useSoftwareSceneGraph();
    AppErrorHooks::installToolkitHook();
    // Whether the program is in the foreground: the application root and the
    // chart page's native channel report to it; the charts, the price alerts
    // and, through the context, the depth view, the status bar and the
    // settings' log-out listen to it.
    AppStateUtils &appState = foregroundState();
    context.appState = &appState;
    // The run's configuration, read by the features through the context.
    context.configs = &configuration();
    // The signed-in state (the login record, the accounts' information, the
    // trading server's address and mode), read and written by the features.
    context.session = &signedInState();
    // The preferences store the features keep their own records in.
    context.preferencesStore = &preferencesStore();
    // The signed-in account's preferences, read and saved by the features.
    context.accountSettings = &accountSettings(*context.configs, *context.session);
    // The holder of the trading-server client, handed to the sign-in's links,
    // the bridge, the main window's links to it and the market watch's symbol map.
    BusinessManager &business = businessManager();
    context.business = &business;
    // The shell's link to the client the manager holds: a return to the
    // foreground and the network coming back wake the connection through it.
    context.tradingClient = BusinessManager::clientLink(business);
    appState.setTradingClient(context.tradingClient);
    // The HTTP client of the back office and the web-trader endpoint, handed
    // to the sign-in, the trade manager's back office and, through the
    // context, to the features; its hooks are filled in by the sign-in, the
    // application root and the shared views.
    HttpUtils &http = httpClient(context.app, *context.configs, *context.session);
    context.http = &http;
    HttpHooks &httpHooks = http.hooks();
    // The back office's logins, for the sign-in, the settings and the listeners.
    context.backOffice = &backOfficeSignIn();
    // Each sign-in's access-server prober, held by the main window's shared
    // data, follows the foreground state and asks through the client and the
    // sign-in's steps the registrations below set in the context.
    context.globalData.setAccessServerMaker([&appState, &http, &context] {
        return std::make_shared<AccessServerViewModel>(
            appState, http, *context.session, context.accessServerClient, context.accessServerSignIn);
    });
    // The connectivity observer and the HTTP layer's toast switch, handed to
    // the application root, the trade manager's back office and, through the
    // context, to the presenters and the symbol detail window.
    NetWorkUtils &network = networkObserver();
    context.network = &network;
    // Commands run only while the connection the views show is up.
    business.setConnectionStatus(context.connectionStatus);
    context.orderRequests.setBusiness(business);
    context.orderRequests.setSession(*context.session);
    // The market watch's tabs and symbol lists, handed to the trade lists, the
    // settings' link to the market watch and, through the context, to the
    // depth view, the order messages and the price alerts.
    TradeManager &trades = tradeManager(business, http, *context.session, *context.preferencesStore, network);
    context.trades = &trades;
    context.symbols = &trades.symbols();
    context.orderRequests.setSymbols(trades.symbols());
    SignInRegistration::install(context, business, http);
    // The certificate dialogs the message handlers open, handed to them by
    // the main window's registration; they hold what they import in the
    // context's certificate memory.
    context.certificateDialogs = std::make_shared<PFXFileImportDialogs>(context.certificates);
    // The bridge to the trading-server client and the main window's links to it.
    MainWindowRegistration::install(context, windows, business);
    SettingsRegistration::install(context);
    // The run's trade messages: the books file them, the messages page shows them;
    // deposits go on the stack of the window's notices, set on the slot just above.
    const auto tradeMessages = std::make_shared<TradeMessageManager>(
        &business, context.app, *context.accountSettings, *context.session, context.serverEvents,
        context.orderRequests.notices());
    BooksRegistration::install(context, tradeMessages);
    HistoryRegistration::install(context, tradeMessages);
    AlertsRegistration::install(context, appState);
    NewsRegistration::install(context);
    AssetRegistration::install(context);
    PlaceOrdersRegistration::install(context);
    TradeRegistration::install(context, business, trades);
    MarketWatchRegistration::install(context);
    MarketWatchLink::install(context.marketWatch, context.globalData, trades);
    // Before the application starts the local chart web server.
    ChartRegistration::install(context, chartServer(appState, context.app, context.serverEvents), appState);
    context.firstPage = SignInPage::firstPageMaker(
        windows, context.loadingOverlay, business, context.serverEvents, http, *context.backOffice,
        context.app, *context.configs, *context.session, *context.preferencesStore, context.certificates,
        &network, &context.globalData, context.signInPresenter, context.mainPage);
    registerRecordAdapters();
    AppErrorHooks::runGuarded(Global::init(
        windows, *context.configs, *context.session, *context.preferencesStore,
        [&windows, &context, hooks = &httpHooks, state = &appState, net = &network] {
            WebEngineStart::logDecision();
            ZendraApp::start(windows, windowEvents(windows), context.loadingOverlay, *hooks,
                             context.connectionStatus, *state, *net, context.app, *context.configs,
                             *context.session, *context.preferencesStore, context.chartServer,
                             context.tradingClient, context.firstPage);
        },
        std::move(options)));
}

void AppEntry::shutDown()
{
    shutDown(windowManager());
}

void AppEntry::shutDown(WindowManager &windows)
{
    // Logins still waiting for the back office end now, and with them the
    // copies of the password they hold.
    backOfficeSignIn().shutDown();
    // The trading connection closes while the event loop's timers still run:
    // left to the exit handlers, its close would start a timer on a thread
    // that has none any more.
    businessManager().clear();
    // Requests still waiting for an answer end now, cancelled, while what
    // they report back to is still there; the objects they leave to the
    // event loop go with them.
    HttpClient::cancelAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The root closes the loading overlay it was handed as it goes.
    ZendraApp::dispose();
    Global::shutDown(windows, preferencesStore());
    // What the steps above sent on the way out (a logout) ends too, and the
    // HTTP clients go with their threads while the application object lives.
    HttpClient::shutDown();
    AppErrorHooks::uninstallToolkitHook();
}
