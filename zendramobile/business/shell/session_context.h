#pragma once

#include "app/first_route_page.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/hooks/logout_hooks.h"
#include "business/common/order_request_slot.h"
#include "business/shell/book_panel_page_makers.h"
#include "business/shell/chart_and_books_panel_gate.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/symbol_icon_cache.h"
#include "business/shell/data/symbol_model_changes.h"
#include "business/shell/developer_menu_hooks.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"
#include "business/shell/menu_settings_notices.h"
#include "business/shell/panel_makers.h"
#include "business/shell/settings_window_hooks.h"
#include "business/shell/title_bar_hooks.h"
#include "core/utils/event_bus.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/widgets/loading_overlay.h"

#include <functional>
#include <memory>

class AccessServerClientLink;
class AccessServerSignInLink;
class AppConfigs;
class AppStateUtils;
class BookActionHooks;
class BusinessManager;
class ChartServerLink;
class HttpUtils;
class MainClientLink;
class NetWorkUtils;
class PfxImportDialogInterface;
class PlaceOrdersMsgManagerInterface;
class PlaceOrdersPresenter;
class QObject;
class Session;
class SettingsDataManager;
class SettingsPresenter;
class SignInHelper;
class SignInPresenter;
class SpUtils;
class SymbolMap;
class TradeManager;
class TradeMessageManagerInterface;
class TradeMessageSink;
class TradingClientLink;

// The services one run of the terminal lends its features, in place of
// globals. Start-up builds the one the terminal uses and hands it to each
// feature's registration; a feature hands it (or the part a view needs) on to
// the view models and views it makes, as a view gets its model. A test builds
// its own and fills in what it needs.
//
// It outlives every view and view model that holds it: start-up keeps it for
// the whole process, a test at least as long as the views it made with it.
struct SessionContext
{
    SessionContext() = default;
    SessionContext(const SessionContext &) = delete;
    SessionContext &operator=(const SessionContext &) = delete;

    // Everything the trading server tells the application but its quotes
    // (see business_event_bus.h): the message handlers the main window's
    // registration installs fire on it, the features' registrations hand it
    // to their view models and views, and a test's context has its own.
    // First, as every view model and view below listens to it until it ends.
    BusinessEventBus serverEvents;
    // The trading connection's quotes, coalesced for their listeners: first,
    // as the gate and the view models below listen to it until they end.
    QuoteHub quotes;
    // The chart page's line actions (drag, cancel, close) on their way to the
    // orders and tickets books: the charts' registration hands it to the chart
    // models, the books' to their orders and tickets managers. Before the
    // view models below, as they listen to it until they end.
    EventBus chartPanelLines{QStringLiteral("chartPanelEventBus")};
    TitleBarHooks titleBar;
    LogoutHooks logout;
    DeveloperMenuHooks developerMenu;
    MainChartHooks mainChart;
    SettingsWindowHooks settingsWindow;
    PanelMakers panels;
    // The book panel's pages other features own and the tickets' account
    // strip, set by those features' registrations.
    BookPanelPageMakers bookPages;
    // The trade-message stack's "don't show again": turns the order-entry
    // messages off and keeps that with the account's record. The settings'
    // registration sets it, for the presenters that show the stack; none in a
    // test without the settings, and then the link only closes the stack.
    std::function<void()> turnOffOrderEntryMessages;
    // Makes the trade-history view model before the history page exists, so
    // the account page catches MT history replies early: set by the history's
    // registration, handed to the account page's manager; none without it.
    std::function<std::shared_ptr<QObject>()> makeHistoryRequestViewModel;

    // The main window's shared view models and page managers, made by the
    // factories the features' registrations install in it.
    GlobalDataManager globalData;
    // The feed of the main chart's model above (the chart symbol's quotes,
    // the symbol lists, chart history and server information of the bus
    // above): the receiver its subscriptions end with, which the main
    // window's registration makes when it is installed here and drops when
    // it is uninstalled; none while it is not installed. After the global
    // data, the hub and the bus, so it ends before them.
    std::unique_ptr<QObject> mainChartFeed;
    // Ports and hooks once reached through globals of their own.
    // The chart pages' start, held while a new main window waits for its first prices.
    ChartPageGate chartPageGate{quotes};
    // The account preferences' notices and the log-out's request for the sign-in page.
    MenuSettingsNotices menuSettingsNotices;
    // What the settings read of the market watch and ask of it.
    MarketWatchPort marketWatch;
    // The channel the listed symbol models report their changes on, for the
    // market watch rows.
    SymbolModelChanges symbolChanges;
    // The symbols' round icons, fetched once per address, for the market
    // watch's rows.
    SymbolIconCache symbolIcons;
    // The order request waiting for its answer, shared by every order surface.
    OrderRequestSlot orderRequests;
    // What the books ask of the trader and the window (the questions before
    // a request, the operation panels, the trading guards), also the order
    // operations' presenter: the books' registration makes them and sets them
    // here (a book panel that finds none makes them too), for the books' data
    // managers and the views and order operations they make; a test sets its
    // own. Without them nothing is asked (nor sent after a question), nothing
    // opens and the guards let everything through.
    std::shared_ptr<BookActionHooks> bookActions;
    // The loading overlay over the window while a request runs: start-up hands
    // it to the shared views and the application root, the features to the
    // pages and presenters that cover their requests with it.
    LoadingOverlay loadingOverlay;
    // What the sign-in asks of the views around it (the overlay, the toast
    // switch, the chart server's check, the browser), which the sign-in's
    // registration makes and sets here, for the sign-in's pages and view
    // models; none in a test that looks at none of it.
    std::shared_ptr<SignInPresenter> signInPresenter;
    // The run's client-certificate memory (the certificates and passwords held
    // for this run, the current sign-in's account and host, whether it signed
    // in with a certificate), handed to the sign-in, the certificate dialogs,
    // the settings' security panel and the message handlers.
    PFXFileViewModel certificates;
    // The certificate dialogs the message handler opens when the trading
    // server asks for a signature after sign-in, which start-up makes and
    // sets here for the main window's registration; none in a test that opens
    // none.
    std::shared_ptr<PfxImportDialogInterface> certificateDialogs;
    // The access-server switch's sign-in steps, which the sign-in's
    // registration makes and sets here, for the access-server prober and the
    // message handler's back-office sign-in; none in a test that signs in
    // nowhere.
    std::shared_ptr<AccessServerSignInLink> accessServerSignIn;
    // The access-server switch's link to the trading-server client, which the
    // main window's registration makes and sets here, for the access-server
    // prober; none in a test that switches no server.
    std::shared_ptr<AccessServerClientLink> accessServerClient;
    // The trading connection's state as the views show it: start-up hands it
    // to the application root, the business manager and the trade lists, the
    // features to the views that show it.
    ConnectedStatusCode connectionStatus;
    // The holder of the trading-server client, which start-up owns and sets
    // here; none in a test that signs in nowhere.
    BusinessManager *business = nullptr;
    // The market watch's tabs, symbol lists and depth subscription, which
    // start-up owns and sets here, for the depth view, the order messages and
    // the price alerts; a test that makes those sets its own.
    TradeManager *trades = nullptr;
    // The symbol models of the listed dictionary by name: the trade manager's
    // map, which start-up sets here (and on the order-request slot, for the
    // order surfaces), for the history's page; a test that makes that page or
    // the order panels through the context sets its own.
    SymbolMap *symbols = nullptr;
    // The connectivity observer and the HTTP layer's toast switch, which
    // start-up owns and sets here, for the presenters and views that turn the
    // toasts off around requests reporting their own failures; none in a test
    // that looks at no toast switch.
    NetWorkUtils *network = nullptr;
    // Whether the program is in the foreground, which start-up owns and sets
    // here, for the depth view, the status bar and the settings' log-out; none
    // in a test that follows no foreground.
    AppStateUtils *appState = nullptr;
    // The application's information, the chart server's address and the
    // trading server's time zone: start-up hands it to the application root
    // and the chart server, the features to the models that read it.
    AppUtils app;
    // The HTTP client of the back office and the web-trader endpoint, which
    // start-up owns and sets here, for the features' view models and the
    // helpers they call; a test that sends no request through a feature
    // leaves it none.
    HttpUtils *http = nullptr;
    // The back office's logins, the cancel handle of those under way and the
    // listeners waiting for the sign-in's background login, which start-up
    // owns and sets here, for the sign-in, the settings, order entry's symbol
    // settings, the symbol detail and the commission rates; a test whose
    // features sign in to the back office (the sign-in's and the settings'
    // registrations) sets its own. With none, the symbol settings, the symbol
    // detail and the commission rates only look whether that login has ended.
    SignInHelper *backOffice = nullptr;
    // The run's configuration (white label, theme, language, server version),
    // which start-up owns and sets here, for the features' view models and
    // views; a test sets the one its features read.
    AppConfigs *configs = nullptr;
    // The signed-in account's preferences, which start-up owns and sets here,
    // for the features' view models and views; a test sets the one its
    // features read.
    SettingsDataManager *accountSettings = nullptr;
    // The signed-in state: the login record, the shown and the signed-in
    // account's information, the trading server's address and execution mode
    // and the per-account switches, which start-up owns and sets here, for the
    // features' view models and views; a test sets the one its features read.
    Session *session = nullptr;
    // The preferences store (the INI file in the application's data folder),
    // which start-up opens and sets here, for the features that keep their own
    // records in it; a test sets the one its features read.
    SpUtils *preferencesStore = nullptr;
    // What the settings ask of the views around them (the log-out's toast
    // switch and the ended session's views), which the settings' registration
    // makes and sets here, for the settings' view model; none in a test that
    // looks at neither, and then neither happens.
    std::shared_ptr<SettingsPresenter> settingsPresenter;
    // The local chart web server as the shell sees it, which the charts'
    // registration sets here, for the application root, the sign-in and the
    // trading client's message handlers; none in a test that runs no chart
    // server.
    std::shared_ptr<ChartServerLink> chartServer;
    // The trading-server client as the shell sees it (heartbeat and
    // reconnection), which start-up makes over the business manager and sets
    // here, and hands to the foreground state and the application root; none
    // in a test that wakes no connection.
    std::shared_ptr<TradingClientLink> tradingClient;
    // What the main page asks of the trading-server client; none: the
    // business manager's client, as the program asks it (a test sets a fake).
    std::shared_ptr<MainClientLink> mainClient;
    // What order entry asks of the views around it (the confirmation, the
    // trading guard's refusal, the order buttons' lock, the toast switch),
    // which the order entry's registration makes and sets here, for the order
    // panels' view models and symbol settings, the market watch's and the
    // chart's order buttons and the books' order panel; none in a test that
    // asks nothing, and then nothing is asked (logged).
    std::shared_ptr<PlaceOrdersPresenter> placeOrdersPresenter;
    // The books' trade messages as the message handlers see them (reload,
    // deposits, held-back texts) and as order entry files its result
    // messages in them: one store, which the books' registration sets here,
    // for the handlers (through the main window's registration) and order
    // entry's message manager; none in a test that keeps no trade messages,
    // and then those steps are skipped and the messages only shown.
    std::shared_ptr<TradeMessageManagerInterface> tradeMessages;
    std::shared_ptr<TradeMessageSink> tradeMessageSink;
    // Order entry's messages of the executions and refusals, which its
    // registration makes and sets here (unless a test set its own first), for
    // the message handlers; none in a test that shows no order messages, and
    // then the handlers only log them.
    std::shared_ptr<PlaceOrdersMsgManagerInterface> orderMessages;
    // The pages one feature builds and another opens. The main window, which
    // its registration sets here and the sign-in page opens once a sign-in
    // completed; none: the sign-in stays (logged). The first page, the
    // sign-in page, which start-up sets here and hands to the application
    // root, and which the log-out opens; none: an empty page.
    std::function<QWidget *()> mainPage;
    FirstRoutePage::Factory firstPage;
};
