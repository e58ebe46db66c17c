// The order-entry panel against the simulated broker over TLS: opened from
// the title bar's place-order entry, a market order placed with the BUY tile
// (no confirmation) ends in the trade message, and a limit order placed with
// the BUY LIMIT button after the confirmation becomes a working order.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/books/trade_message_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/place_orders/place_orders_msg_manager.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/place_orders/ui/place_orders_registration.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/session_context.h"
#include "business/shell/title_bar_hooks.h"
#include "business/trade/symbol_map.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/session_store_fixture.h"
#include "support/shown_alerts.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kPassword = QStringLiteral("SimDemo#1");
const QString kEurUsd = QStringLiteral("EUR/USD");

} // namespace

class TestOrderEntrySim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the fixture's
    // signed-in state, handed to it for each case.
    HttpUtils m_http;

    // The main window the title bars made here act on.
    WindowManager m_windows;
    // What the features installed here are handed, as start-up hands the terminal's.
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    SessionContext m_context;
    // The order messages' memory of the texts that just came, a fresh one for each test.
    std::unique_ptr<TradeManager> m_trades;

    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimBroker> m_sim;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    bool m_initDone = false;
    QString m_account;

    Session &session() { return m_store->session(); }
    SpUtils &store() { return m_store->store(); }
    UserInfo &user() { return session().userInfo(); }

    ZendraClientBiz *client() const { return m_business->client(); }
    ZendraAMS *ams() const { return m_business->ams(); }

    bool signIn(const QString &account)
    {
        m_account = account;
        m_configs.serverVersion = 0;
        user().account = account;
        user().defaultAccount = account;
        m_context.business = m_business.get();
        m_context.orderRequests.setBusiness(*m_business);
        m_context.orderRequests.setSession(session());
        BusinessMsgHandler::install(*m_business, m_context.quotes, m_context.serverEvents, m_configs,
                                    session(), store(), m_context.app,
                                    BusinessMsgLinks{.tradeMessages = &m_context.tradeMessages,
                                                     .orderMessages = &m_context.orderMessages});
        m_business->setConnectionStatus(m_context.connectionStatus);
        m_business->setupBiz(account, nullptr, m_sim->tradingAddress(), m_http, m_configs, store(),
                             session());
        if (!client()) {
            return false;
        }
        const BizApiRet3 rest = QCoro::waitFor(client()->api()->login(account, kPassword));
        if (!rest.success) {
            return false;
        }
        user().token = rest.data.value(QStringLiteral("Tok")).toString();
        if (!QCoro::waitFor(client()->api()->loginSuccessAndInitWS(rest)).success) {
            return false;
        }
        if (!QTest::qWaitFor([this] { return m_initDone && m_business->canExecuteCommands(); }, 10000)) {
            return false;
        }
        const SymbolPtr symbol = ams()->findSymbolByName(kEurUsd);
        if (!QTest::qWaitFor([&symbol] { return symbol->bid > 0 && symbol->ask > 0; }, 10000)) {
            return false;
        }
        m_trades->symbols().insert(kEurUsd, SymbolModel::fromSym(symbol, m_configs, session()));
        return true;
    }

    // Types into a field as the trader does: everything selected first.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_business = std::make_unique<BusinessManager>();
        m_store = std::make_unique<SessionStoreFixture>();
        m_http.setSession(session());
        m_clock = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        m_sim->setPrice(kEurUsd, 1.0850, 1.0852);
        session().setSvrAddress(m_sim->tradingAddress());
        user().hostUrl = m_sim->tradingAddress();
        user().password = kPassword;
        user().boToken = QStringLiteral("bo-token");
        m_presenter = RecordingTradeNoticePresenter::setOn(m_context.orderRequests);
        m_accountSettings.emplace(m_configs, session());
        const auto messages = std::make_shared<TradeMessageManager>(
            m_business.get(), m_context.app, *m_accountSettings, session(), m_context.serverEvents,
            m_context.orderRequests.notices());
        m_context.tradeMessages = messages;
        m_context.tradeMessageSink = messages;
        m_trades = std::make_unique<TradeManager>(TradeClientPort::over(*m_business, session()), m_http,
                                                  session(), store());
        m_context.trades = m_trades.get();
        m_context.symbols = &m_trades->symbols();
        m_context.orderRequests.setSymbols(m_trades->symbols());
        m_context.http = &m_http;
        m_context.session = &session();
        m_context.preferencesStore = &store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &*m_accountSettings;
        m_context.orderMessages = std::make_shared<PlaceOrdersMsgManager>(
            m_context.orderRequests, m_business.get(), m_context.serverEvents, *m_trades, m_context.app,
            m_configs, *m_accountSettings, session(), messages);
        m_context.titleBar = {};
        PlaceOrdersRegistration::install(m_context);
        TitleBarHooks &hooks = m_context.titleBar;
        hooks.isInSymbolMap = [this](const QString &name) {
            return m_trades->symbols().contains(name);
        };
        hooks.currentTradeSymbols = [] {
            return QList<MarketWatchSymbolRow>{{kEurUsd, true}};
        };
        m_initDone = false;
        m_context.serverEvents.on<LoginInitSequences>(
            QStringLiteral("test"), this, [this](LoginInitSequences step) {
                m_initDone = m_initDone || step == LoginInitSequences::InitDone;
            });
    }

    void cleanup()
    {
        m_business->clear();
        m_clock->advance(1000);
        QCoreApplication::processEvents();
        m_trades->symbols().clear();
        m_context.titleBar = {};
        m_context.tradeMessages = nullptr;
        m_context.tradeMessageSink = nullptr;
        m_context.orderMessages = nullptr;
        // Nothing left pending for the next case.
        m_context.orderRequests.clear();
        m_context.trades = nullptr;
        m_context.symbols = nullptr;
        m_trades.reset();
        m_context.serverEvents.resetForTest();
        m_context.orderRequests.setNotices(nullptr);
        m_sim.reset();
        AppClock::install(nullptr);
        m_clock.reset();
        m_context.accountSettings = nullptr;
        m_accountSettings.reset();
        m_store.reset();
    }

    void placeFromTheTitleBar()
    {
        QVERIFY(signIn(QStringLiteral("10001")));
        PageNavigator navigator;
        PageNavigator::setAppNavigator(&navigator);
        auto *page = new QWidget;
        auto *bar =
            new TopTitleBarWidget(m_context.titleBar, m_context.globalData, m_windows, m_configs,
                                  *m_accountSettings, session(), m_context.serverEvents, nullptr, page);
        navigator.push(page);
        navigator.resize(1600, 1000);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        m_clock->advance(2100);
        bar->advanceOrderClicked();
        PlaceOrderEntryWidget *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = navigator.findChild<PlaceOrderEntryWidget *>()) != nullptr, 10000);
        QCOMPARE(panel->manager()->title(), kEurUsd);

        // Market: confirmation off, 0.1 lots, the BUY tile.
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        PlaceOrderFormWidget *market = panel->form(0);
        // 0.1 lots, typed in the unit the account trades in.
        const bool byLots = market->lotsRow()->editorModel()->isLots;
        retype(market->lotsRow()->lotsEditor()->field(),
               byLots ? QStringLiteral("0.1") : QStringLiteral("10k"));
        QCOMPARE(market->item(PlaceOrdersItemType::quantity)->doubleValue(), 0.1);
        m_clock->advance(2100);
        QTest::mouseClick(market->priceButtons()->rightTile(), Qt::LeftButton);
        QVERIFY(shownAlerts(&navigator).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->tradeMessages.isEmpty(), 10000);
        // One toast for the order: its fill.
        QVERIFY2(m_presenter->tradeMessages.first().contains(QStringLiteral("Bought 10,000 EUR/USD at ")),
                 qPrintable(m_presenter->tradeMessages.first()));
        QVERIFY(m_presenter->messageBoxes.isEmpty());

        // Limit: confirmation on, a buy limit below the market.
        m_accountSettings->orderConfirmText = QStringLiteral("1");
        panel->selectTab(1);
        PlaceOrderFormWidget *limit = panel->form(1);
        retype(limit->lotsRow()->lotsEditor()->field(),
               byLots ? QStringLiteral("0.2") : QStringLiteral("20k"));
        retype(limit->priceRow()->stepper()->field(), QStringLiteral("1.06"));
        QCOMPARE(limit->item(PlaceOrdersItemType::limitPrice)->doubleValue(), 1.06);
        m_clock->advance(2100);
        QTest::mouseClick(limit->placeButtons()->buyButton(), Qt::LeftButton);
        // The question opens over the window; its YES sends the order.
        QCOMPARE(shownAlerts(&navigator).size(), 1);
        MovableAlertBox *question = shownAlerts(&navigator).first();
        QVERIFY(!question->isSingle());
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(shownAlerts(&navigator).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), 10000);
        bool working = false;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Order &order : ams()->orderPool().getAccountOrders(m_account)) {
                    working =
                        working || (order.ordType == OrderType::limit && std::abs(order.px - 1.06) < 1e-9);
                }
                return working;
            }(),
            10000);
        QVERIFY(m_presenter->messageBoxes.isEmpty());
        PageNavigator::setAppNavigator(nullptr);
    }

    // The market form's value and margin follow the live price: after the
    // margin rate arrives from the back office, and after each quote, the
    // line reads the notional of the lots at the price now.
    void valueAndMarginFollowThePrice()
    {
        QVERIFY(signIn(QStringLiteral("10001")));
        auto *panel = new PlaceOrderEntryWidget(kEurUsd, m_context);
        const std::unique_ptr<PlaceOrderEntryWidget> owner(panel);
        panel->resize(800, 1000);
        panel->show();
        PlaceOrderFormWidget *market = panel->form(0);
        QVERIFY(market);
        const bool byLots = market->lotsRow()->editorModel()->isLots;
        retype(market->lotsRow()->lotsEditor()->field(),
               byLots ? QStringLiteral("0.1") : QStringLiteral("10k"));
        OrderMarginValueTip *tip = market->lotsRow()->marginTip();
        QVERIFY(tip);
        QVERIFY2(tip->valueText().endsWith(QStringLiteral(" 10,851.00 USD")), qPrintable(tip->valueText()));

        const SymbolPtr symbol = ams()->findSymbolByName(kEurUsd);
        const SymbolModelPtr model = m_trades->symbols().value(kEurUsd);
        // A quote of the symbol as the client takes it in: the record the
        // estimates read, then the panel's model as the trade list updates it.
        const auto quoteArrives = [&](double bid, double ask) {
            m_sim->setPrice(kEurUsd, bid, ask);
            symbol->bid = bid;
            symbol->ask = ask;
            model->setBid(bid);
            model->setAsk(ask);
            model->updateBSObs();
        };

        // The margin rate of the symbol settings, then the market moves.
        market->setMarginRate(1);
        QVERIFY2(tip->marginText().endsWith(QStringLiteral(" 108.51 USD")), qPrintable(tip->marginText()));
        quoteArrives(1.2850, 1.2852);
        tip = market->lotsRow()->marginTip();
        QVERIFY2(tip->valueText().endsWith(QStringLiteral(" 12,851.00 USD")), qPrintable(tip->valueText()));
        QVERIFY2(tip->marginText().endsWith(QStringLiteral(" 128.51 USD")), qPrintable(tip->marginText()));

        // The same line again after another rate: still live, not rebuilt.
        market->setMarginRate(2);
        quoteArrives(1.1850, 1.1852);
        QCOMPARE(market->lotsRow()->marginTip(), tip);
        QVERIFY2(tip->valueText().endsWith(QStringLiteral(" 11,851.00 USD")), qPrintable(tip->valueText()));
        QVERIFY2(tip->marginText().endsWith(QStringLiteral(" 237.02 USD")), qPrintable(tip->marginText()));
    }
};

QTEST_MAIN(TestOrderEntrySim)
#include "tst_order_entry_sim.moc"
