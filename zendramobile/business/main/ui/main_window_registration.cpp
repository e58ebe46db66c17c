#include "business/main/ui/main_window_registration.h"

#include "bridge/mds/access_server_client_link.h"
#include "bridge/mds/account_page_indicators_interface.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/quote_hub.h"
#include "business/main/main_window_client_links.h"
#include "business/main/ui/main_index_page.h"
#include "business/main/ui/main_window_notice_presenter.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "ui_kit/helpers/trading_client_link.h"

#include <QObject>

#include <memory>

namespace {

const QString kFeedKey = QStringLiteral("MainWindowRegistration.mainDataModelFeed");

bool g_installed = false;

// The session of the latest install, whose main window the feed serves.
GlobalDataManager *&feedSession()
{
    static GlobalDataManager *session = nullptr;
    return session;
}

// The main chart's model of the signed-in window, or nullptr outside it.
std::shared_ptr<MainDataModel> mainDataModel()
{
    return feedSession() ? feedSession()->mainDataModel() : nullptr;
}

// The receiver of the feed's subscriptions; they end with it.
QObject *&feedContext()
{
    static QObject *context = nullptr;
    return context;
}

// The feed's quotes, from the hub of the latest install's session.
void subscribeQuoteFeed(QuoteHub &quotes)
{
    quotes.on(kFeedKey, feedContext(), [](const MarketData &quote) {
        const std::shared_ptr<MainDataModel> model = mainDataModel();
        if (model && quote.symbol && quote.symbol->sym == model->title()) {
            model->onMarketDataUpdated(quote);
        }
    });
}

void subscribeMainDataModelFeed(QuoteHub &quotes)
{
    delete feedContext();
    feedContext() = new QObject;
    QObject *context = feedContext();
    EventBus &bus = businessEventBus();
    subscribeQuoteFeed(quotes);
    bus.on<QList<SymbolPtr>>(kFeedKey, context, [](const QList<SymbolPtr> &symbols) {
        if (const std::shared_ptr<MainDataModel> model = mainDataModel()) {
            model->onSymbolDataUpdated(symbols);
        }
    });
    bus.on<ChartData>(kFeedKey, context, [](const ChartData &chart) {
        if (const std::shared_ptr<MainDataModel> model = mainDataModel()) {
            model->onChartHistoryChunk(chart);
        }
    });
    bus.on<ServerInfo>(kFeedKey, context, [](const ServerInfo &) {
        if (const std::shared_ptr<MainDataModel> model = mainDataModel()) {
            model->onTimeZoneChanged();
        }
    });
}

void fillMainChartHooks(MainChartHooks &hooks, BusinessManager &business, const AppUtils &app)
{
    hooks.serverTimeZone = [&app] {
        return app.timezone();
    };
    hooks.findSymByName = [&business](const QString &name) {
        return business.findSymByName(name);
    };
    hooks.addChartInterest = [&business](const QString &name) {
        MainWindowClientLinks::addChartInterest(business, name);
    };
    hooks.changeChartInterest = [&business](const QString &from, const QString &to) {
        MainWindowClientLinks::changeChartInterest(business, from, to);
    };
    hooks.removeChartInterest = [&business](const QString &name) {
        MainWindowClientLinks::removeChartInterest(business, name);
    };
}

} // namespace

void MainWindowRegistration::install(SessionContext &context, WindowManager &windows,
                                     BusinessManager &business)
{
    // The page the sign-in opens once a sign-in completed.
    context.mainPage = [&context, &windows] {
        return new MainIndexPage(context, windows);
    };
    feedSession() = &context.globalData;
    fillMainChartHooks(context.mainChart, business, context.app);
    // The account page the indicators come from is the latest context's too.
    AccountPageIndicatorsInterface::Lookup accountPage =
        [&context]() -> std::shared_ptr<AccountPageIndicatorsInterface> {
        const std::shared_ptr<GlobalDataManagerItem> page = context.globalData.accountPageDataManager();
        auto *indicators = dynamic_cast<AccountPageIndicatorsInterface *>(page.get());
        return indicators ? std::shared_ptr<AccountPageIndicatorsInterface>(page, indicators) : nullptr;
    };
    // The access-server prober's link to the client this registration is handed.
    context.accessServerClient = MainWindowClientLinks::accessServerLink(business);
    // The message handlers open the context's certificate dialogs and sign in
    // to the back office through the sign-in's steps.
    // The chart server is the one the charts' registration keeps in the
    // context; the trade and order messages those of the books' and order
    // entry's registrations, which come later. The certificates are the
    // context's, which the sign-in sets the current sign-in in.
    const BusinessMsgLinks links{.certificateDialogs = context.certificateDialogs,
                                 .signIn = context.accessServerSignIn,
                                 .accountPage = std::move(accountPage),
                                 .chartServer = &context.chartServer,
                                 .tradeMessages = &context.tradeMessages,
                                 .orderMessages = &context.orderMessages,
                                 .certificates = &context.certificates};
    // What the order surfaces and the trade messages show, over this
    // context's loading overlay, on the slot every order surface shares.
    context.orderRequests.setNotices(std::make_shared<MainWindowNoticePresenter>(
        context.loadingOverlay, context.turnOffOrderEntryMessages));
    if (g_installed) {
        // The client's quotes go to the latest context's hub, and the feed
        // hears them there; a bus emptied by a test gets its feed back.
        business.setMsgHandlerFactory(
            BusinessMsgHandler::factory(business, context.quotes, context.serverEvents, *context.configs,
                                        *context.session, *context.preferencesStore, links));
        // Its time zone follows the server, as the first context's does.
        BusinessMsgHandler::followServerTimeZone(business, context.app);
        if (!businessEventBus().hasListener(kFeedKey)) {
            subscribeMainDataModelFeed(context.quotes);
        } else {
            subscribeQuoteFeed(context.quotes);
        }
        return;
    }
    g_installed = true;
    BusinessMsgHandler::install(business, context.quotes, context.serverEvents, *context.configs,
                                *context.session, *context.preferencesStore, context.app, links);
    subscribeMainDataModelFeed(context.quotes);
}

void MainWindowRegistration::uninstall(SessionContext &context, BusinessManager &business)
{
    businessEventBus().off(kFeedKey);
    delete feedContext();
    feedContext() = nullptr;
    if (feedSession() == &context.globalData) {
        feedSession() = nullptr;
    }
    MainChartHooks &hooks = context.mainChart;
    hooks.findSymByName = nullptr;
    hooks.addChartInterest = nullptr;
    hooks.changeChartInterest = nullptr;
    hooks.removeChartInterest = nullptr;
    context.accessServerClient = nullptr;
    context.mainPage = nullptr;
    context.orderRequests.setNotices(nullptr);
    business.setMsgHandlerFactory(nullptr);
    g_installed = false;
}

bool MainWindowRegistration::isInstalled()
{
    return g_installed;
}
