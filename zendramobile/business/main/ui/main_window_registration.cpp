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

// The feed's quotes of the chart's symbol, from the context's hub.
void subscribeQuoteFeed(SessionContext &context)
{
    GlobalDataManager &global = context.globalData;
    context.quotes.on(kFeedKey, context.mainChartFeed.get(), [&global](const MarketData &quote) {
        const std::shared_ptr<MainDataModel> model = global.mainDataModel();
        if (model && quote.symbol && quote.symbol->sym == model->title()) {
            model->onMarketDataUpdated(quote);
        }
    });
}

// The feed's symbol lists, chart history and server information, from the
// context's trading-server bus.
void subscribeServerEventFeed(SessionContext &context)
{
    GlobalDataManager &global = context.globalData;
    QObject *receiver = context.mainChartFeed.get();
    EventBus &bus = context.serverEvents;
    bus.on<QList<SymbolPtr>>(kFeedKey, receiver, [&global](const QList<SymbolPtr> &symbols) {
        if (const std::shared_ptr<MainDataModel> model = global.mainDataModel()) {
            model->onSymbolDataUpdated(symbols);
        }
    });
    bus.on<ChartData>(kFeedKey, receiver, [&global](const ChartData &chart) {
        if (const std::shared_ptr<MainDataModel> model = global.mainDataModel()) {
            model->onChartHistoryChunk(chart);
        }
    });
    bus.on<ServerInfo>(kFeedKey, receiver, [&global](const ServerInfo &) {
        if (const std::shared_ptr<MainDataModel> model = global.mainDataModel()) {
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
    fillMainChartHooks(context.mainChart, business, context.app);
    // The account page the indicators come from is the latest context's too.
    AccountPageIndicatorsInterface::Lookup accountPage =
        [&context]() -> std::shared_ptr<AccountPageIndicatorsInterface> {
        const std::shared_ptr<GlobalDataManagerItem> page = context.globalData.accountPageDataManager();
        auto *indicators = dynamic_cast<AccountPageIndicatorsInterface *>(page.get());
        return indicators ? std::shared_ptr<AccountPageIndicatorsInterface>(page, indicators) : nullptr;
    };
    // The access-server prober's link to the client this registration is
    // handed, announcing on this context's bus.
    context.accessServerClient = MainWindowClientLinks::accessServerLink(business, context.serverEvents);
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
    // The client's handlers post to this context's hub and fire on its bus;
    // its time zone follows the server.
    BusinessMsgHandler::install(business, context.quotes, context.serverEvents, *context.configs,
                                *context.session, *context.preferencesStore, context.app, links);
    // The feed of this context's main chart model: made by the first install,
    // kept by a later one, which hears the quotes again and gives a bus
    // emptied by a test its feed back.
    const bool feedOnBus = context.mainChartFeed && context.serverEvents.hasListener(kFeedKey);
    if (!context.mainChartFeed) {
        context.mainChartFeed = std::make_unique<QObject>();
    }
    subscribeQuoteFeed(context);
    if (!feedOnBus) {
        subscribeServerEventFeed(context);
    }
}

void MainWindowRegistration::uninstall(SessionContext &context, BusinessManager &business)
{
    context.serverEvents.off(kFeedKey);
    context.mainChartFeed.reset();
    MainChartHooks &hooks = context.mainChart;
    hooks.findSymByName = nullptr;
    hooks.addChartInterest = nullptr;
    hooks.changeChartInterest = nullptr;
    hooks.removeChartInterest = nullptr;
    context.accessServerClient = nullptr;
    context.mainPage = nullptr;
    context.orderRequests.setNotices(nullptr);
    business.setMsgHandlerFactory(nullptr);
}

bool MainWindowRegistration::isInstalled(const SessionContext &context)
{
    return context.mainChartFeed != nullptr;
}
