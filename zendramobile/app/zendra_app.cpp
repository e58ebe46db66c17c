/*
 * Builds the one application root and ties its services together. start() creates the object, then
 * runs initState(), which sets up hooks, observers and the language before it makes the frame and
 * the first page, and then build(), which applies the theme and the window title. After that,
 * control comes in through callbacks: network changes probe or reconnect the trading client,
 * window events keep the full-screen flag, and the first page may ask for another build(). The
 * services passed by reference must outlive the object, which dispose() destroys.
 */
#include "app/zendra_app.h"

#include "app/first_route_page.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "core/languages/language_utils.h"
#include "core/network/http_hooks.h"
#include "core/network/zendra_http_overrides.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "res/current_theme.h"
#include "res/themes_utils.h"
#include "ui_kit/chrome/window_chrome.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/chart_server_link.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/frameless_window.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/trading_client_link.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/helpers/windows_event_manager.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/system_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QGuiApplication>

#include <memory>

namespace {

// The function-local static holds the single instance; dispose() empties it ahead of static
// destruction.
std::unique_ptr<ZendraApp> &holder()
{
    static std::unique_ptr<ZendraApp> app;
    return app;
}

// The heartbeat after the network came back gives up after this many missed pongs.
constexpr int kNetworkHeartbeatCountdown = 3;

} // namespace

ZendraApp *ZendraApp::start(WindowManager &windows, WindowsEventManager &windowEvents,
                            LoadingOverlay &overlay, HttpHooks &http, ConnectedStatusCode &connection,
                            AppStateUtils &appState, NetWorkUtils &network, AppUtils &app,
                            AppConfigs &configs, Session &session, SpUtils &preferences,
                            std::shared_ptr<ChartServerLink> chartServer,
                            std::shared_ptr<TradingClientLink> tradingClient,
                            FirstRoutePage::Factory firstPage)
{
    // Later calls return the existing object and ignore their arguments. The holder is filled
    // before initState() runs, so current() already answers while the first page is being made.
    if (!holder()) {
        holder().reset(new ZendraApp(windows, windowEvents, overlay, http, connection, appState, network, app,
                                     configs, session, preferences, std::move(chartServer),
                                     std::move(tradingClient), std::move(firstPage)));
        holder()->initState();
        holder()->build();
    }
    return holder().get();
}

ZendraApp *ZendraApp::current()
{
    return holder().get();
}

void ZendraApp::dispose()
{
    holder().reset();
}

ZendraApp::ZendraApp(WindowManager &windows, WindowsEventManager &windowEvents, LoadingOverlay &overlay,
                     HttpHooks &http, ConnectedStatusCode &connection, AppStateUtils &appState,
                     NetWorkUtils &network, AppUtils &app, AppConfigs &configs, Session &session,
                     SpUtils &preferences, std::shared_ptr<ChartServerLink> chartServer,
                     std::shared_ptr<TradingClientLink> tradingClient, FirstRoutePage::Factory firstPage)
    : m_windows(&windows)
    , m_windowEvents(windowEvents)
    , m_overlay(overlay)
    , m_http(http)
    , m_connection(connection)
    , m_appState(appState)
    , m_network(network)
    , m_app(app)
    , m_configs(configs)
    , m_session(&session)
    , m_preferences(preferences)
    , m_chartServer(std::move(chartServer))
    , m_tradingClient(std::move(tradingClient))
    , m_firstPage(std::move(firstPage))
{}

ZendraApp::~ZendraApp()
{
    // Both callbacks capture this, so they are withdrawn under the same keys they were added with.
    m_windowEvents.removeListener(identityText());
    m_network.removeObserver(networkObserverKey);
    // Another navigator may have been set since; only this object's own one is cleared.
    if (PageNavigator::appNavigator() == m_navigator) {
        PageNavigator::setAppNavigator(nullptr);
    }
    if (m_frame) {
        m_frame->deleteLater();
    }
    // The root goes at shut-down while the application object still lives:
    // the overlay's mask must not outlive it.
    m_overlay.release();
}

// Serves as the key of the window listener, so it must stay the same for the object's life, which
// the address ensures. For 0x12345678 the shift gives 0x1234567, the mask keeps 0x34567 and the
// text is "ZendraApp#34567"; shorter values are padded, 0x12 to "00012".
QString ZendraApp::identityText() const
{
    const auto hash = quintptr(this) >> 4;
    return QStringLiteral("ZendraApp#") +
           QString::number(hash & 0xFFFFF, 16).rightJustified(5, QLatin1Char('0'));
}

void ZendraApp::initState()
{
    ZendraHttpOverrides::install();
    m_http.showToast = [](const QString &message) {
        UIUtils::showToast(message);
    };
    // Captures the network object rather than this, so the hook does not depend on the application
    // root; the flag is read anew at each call.
    m_http.transportToastsEnabled = [network = &m_network] {
        return network->showRequestErrors;
    };

    // build() hands this value to the theme and themed image names are chosen by it, so it is read
    // first.
    m_configs.isDark = m_preferences.getBool(PreferenceKeys::theme, true);

    // QCoro tasks start at once and initData() itself awaits nothing, so the package information
    // is in place before the first page is made; only the chart server's start may still be
    // running.
    AppErrorHooks::runGuarded(initData());

    // Going to the background and back: the application stops or starts being
    // the active one when its windows lose or regain the focus.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            m_appState.onAppForegroundChanged(true);
        } else if (state == Qt::ApplicationInactive) {
            m_appState.onAppForegroundChanged(false);
        }
    });

    checkNetwork();
    addWindowsFocusListener();

    if (!m_locale) {
        m_locale = configLocal();
    }
    if (!m_translations) {
        m_translations = Message::keys();
    }
    // Follows configLocal(), since the name and the logo ratios are looked up in the language it
    // has put in force.
    m_title = m_configs.whiteLabelConfigs.getStringCfgBy(QStringLiteral("wl_app_name"));
    m_configs.applyLogoRatios();

    if (!m_frame) {
        auto *navigator = new PageNavigator;
        m_navigator = navigator;
        m_frame = SystemUtils::getMaterialAppBuilder(navigator);
        m_toastHost = new ToastHost;
        navigator->addOverlay(m_toastHost);
        // Registered before the first page is made, so that code run while building it can already
        // find the navigator.
        PageNavigator::setAppNavigator(navigator);
        // The first page; the bottom page of the navigator is never popped.
        navigator->push(getFirstRoutePage());
        if (FramelessWindow *window = m_windows ? m_windows->window() : nullptr) {
            window->setContent(m_frame);
            // Shared dialogs, loading overlay and resize grips of the borderless window.
            WindowChrome::install(window, m_overlay, m_http, m_configs);
        }
    }
}

QCoro::Task<> ZendraApp::initData()
{
    if (m_chartServer) {
        // The server and the AppUtils are parameters, not captures: a coroutine copies its
        // parameters into its own frame, while captures would go with the temporary lambda at the
        // end of this statement. The shared pointer keeps the server alive until start() has
        // finished.
        AppErrorHooks::runGuarded(
            [](std::shared_ptr<ChartServerLink> server, AppUtils *app) -> QCoro::Task<> {
                app->chartServerUrl = co_await server->start();
            }(m_chartServer, &m_app));
    }

    PackageInfo info;
    info.appName = QCoreApplication::applicationName();
    info.packageName = QCoreApplication::organizationDomain();
    info.version = QCoreApplication::applicationVersion();
    // With this build number getAboutVersion() turns 1.2.3 into 1.2.3.0.
    info.buildNumber = QStringLiteral("0");
    info.buildSignature = QString();
    m_app.updatePackageInfo(info);

    if (m_refreshSignIn) {
        m_refreshSignIn();
    }
    // The system overlay style (status bar icons) has no counterpart on a desktop window.
    co_return;
}

// The remembered pair and the white label's default go to LanguageUtils; the codes it answers are
// made canonical before Message and m_configs take them over.
QLocale ZendraApp::configLocal()
{
    const QStringList pair = LanguageUtils::convert2LocallySupported(
        m_preferences.getListString(PreferenceKeys::language),
        m_configs.whiteLabelConfigs.getLanguage().first, m_preferences);
    QString languageCode = pair.value(0);
    QString countryCode = pair.value(1);
    // Canonical codes, e.g. the retired "in" becomes "id".
    const QLocale::Language language = QLocale(languageCode).language();
    // QLocale answers C for a code it does not know; the code is then kept as it came, and so is
    // an unknown country below.
    if (language != QLocale::C && language != QLocale::AnyLanguage) {
        languageCode = QLocale::languageToCode(language);
    }
    const QLocale::Territory territory = QLocale::codeToTerritory(countryCode);
    if (territory != QLocale::AnyTerritory) {
        countryCode = QLocale::territoryToCode(territory);
    }
    Message &message = Message::instance();
    message.setLocale(languageCode, countryCode);
    message.useLanguage(MultiLanguage::formLocale(languageCode, countryCode), m_configs.language,
                        m_configs.directionMode);
    return QLocale(languageCode + QLatin1Char('_') + countryCode);
}

void ZendraApp::checkNetwork()
{
    m_network.addObserver([this](NetWorkStatus status) { onNetworkChanged(status); }, networkObserverKey);
}

void ZendraApp::addWindowsFocusListener()
{
    m_windowEvents.addListener([this](WindowsEvent event) { onWindowsEvent(event); }, identityText());
}

QWidget *ZendraApp::getFirstRoutePage()
{
    ThemesUtils::configLoadingByTheme(m_configs);
    SignInPageArgs args;
    args.isFirst = false;
    args.userPwdChanged = false;
    // The page may keep these callbacks longer than this object lives, since the frame is only
    // deleted later; a cleared pointer turns them into no-ops.
    QPointer<ZendraApp> guard(this);
    args.rebuild = [guard] {
        if (guard && guard->mounted()) {
            guard->build();
        }
    };
    args.signInRefresh = [guard](std::function<void()> refresh) {
        if (guard) {
            guard->setSignInRefresh(std::move(refresh));
        }
    };
    return FirstRoutePage::make(m_firstPage, args);
}

void ZendraApp::setSignInRefresh(std::function<void()> refresh)
{
    m_refreshSignIn = std::move(refresh);
}

// Makes no widgets: it hands the theme and the language index to CurrentTheme and sets the title
// again. The first page's rebuild callback ends here as well.
void ZendraApp::build()
{
    CurrentTheme::instance().show(m_configs.isDark, LanguageUtils::indexOfSelectLanguage(m_preferences));
    if (FramelessWindow *window = m_windows ? m_windows->window() : nullptr) {
        window->setWindowTitle(m_title);
    }
}

bool ZendraApp::mounted() const
{
    // Already true while the first page is being made, because initState() sets the frame before
    // it.
    return m_frame != nullptr;
}

void ZendraApp::onNetworkChanged(NetWorkStatus status)
{
    if (status == NetWorkStatus::disconnected) {
        Log::d(QStringLiteral("The network is disconnected."));
        // Only the connected state turns into lost; another one is left as it is.
        if (m_connection.value() == ConnectedStatusCode::connected) {
            m_connection.setValue(ConnectedStatusCode::lost);
        }
        return;
    }
    Log::d(QStringLiteral("The network is connected."));
    TradingClientLink *client = m_tradingClient.get();
    if (!m_session || !m_session->isLogin() || !client || !client->hasClient()) {
        return;
    }
    // A closed socket is first reported as disconnected and then reconnected, and the chart server
    // is checked as well.
    if (client->websocketClosed()) {
        client->onWebsocketDisconnected(
            QStringLiteral("connection set status disconnected to reconnect network rescue"));
        client->reconnect();
        if (m_chartServer) {
            m_chartServer->checkWebServer(QStringLiteral("Companion detection when network is reconnected."));
        }
    } else {
        // The socket still counts as open but may have died with the network, so heartbeats probe
        // it.
        client->sendHeartPacket(kNetworkHeartbeatCountdown);
    }
}

void ZendraApp::onWindowsEvent(WindowsEvent event)
{
    if (!m_windows) {
        return;
    }
    WindowManager &windowManager = *m_windows;
    switch (event) {
    case WindowsEvent::focus:
        Log::d(identityText() + QStringLiteral(" onWindowsFocusListenerCallback: ") +
               QString::fromLatin1(windowsEventName(event)) + QStringLiteral(", mounted: ") +
               (mounted() ? QStringLiteral("true") : QStringLiteral("false")));
        break;
    case WindowsEvent::maximize:
        windowManager.setFullScreen(true);
        break;
    case WindowsEvent::unmaximize:
        windowManager.setFullScreen(false);
        break;
    case WindowsEvent::resize:
        // Takes the state from the window itself, so a resize that ends maximized or restored
        // leaves the flag in step.
        windowManager.setFullScreen(windowManager.isMaximized());
        break;
    default:
        break;
    }
}
