// The account switcher against the simulated broker: the rows before and
// after the signed-in account's information, the repeated requests for it,
// a switch to the linked account and back (domain, current login, pools,
// quotes, the account-changed notice), refusals and the title bar's hook.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/session_account_info_adapter.h"
#include "business/common/buses/account_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/settings/account_list_view_model.h"
#include "business/settings/ui/account_list_page.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/market_watch_port.h"
#include "business/shell/session_context.h"
#include "business/shell/title_bar_hooks.h"
#include "core/languages/message_utils.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "sim_http_server.h"
#include "sim_json.h"
#include "sim_trading_server.h"
#include "support/session_store_fixture.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"

#include <QListView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kAccount = u"10001"_s;
const QString kLinked = u"10002"_s;
const QString kPassword = u"SimDemo#1"_s;
const QString kEur = u"EUR/USD"_s;

QStringList rowsOf(const AccountListViewModel &model)
{
    QStringList rows;
    for (const LinkedAccount &row : model.rows()) {
        rows << row.login + u"@"_s + row.domain;
    }
    return rows;
}

} // namespace

class TestAccountList : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed, a new one per test
    // reading that test's signed-in state.
    std::unique_ptr<HttpUtils> m_http;

    // The main window the title bars made here act on.
    WindowManager m_windows;
    // What the features installed here are handed, as start-up hands the terminal's.
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    SessionContext m_context;

    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<SimBroker> m_sim;
    QStringList m_simLog;
    QStringList m_toasts;
    int m_closes = 0;
    int m_accountChanges = 0;
    int m_reloads = 0;

    UserInfo &user() { return m_store->session().userInfo(); }

    int simLines(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_simLog) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }

    void signIn()
    {
        user().account = kAccount;
        user().defaultAccount = kAccount;
        user().password = kPassword;
        user().hostUrl = m_sim->host();
        m_business->setConnectionStatus(m_context.connectionStatus);
        m_business->setupBiz(kAccount, nullptr, m_sim->tradingAddress(), *m_http, m_configs, m_store->store(),
                             m_store->session());
        KorrinClientAPI *api = m_business->api();
        QVERIFY(api);
        const BizApiRet3 rest = QCoro::waitFor(api->login(kAccount, kPassword));
        QVERIFY2(rest.success, qPrintable(rest.message));
        user().token = rest.data.value(u"Tok"_s).toString();
        QVERIFY(QCoro::waitFor(api->loginSuccessAndInitWS(rest)).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_business->canExecuteCommands(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(signedInInformation(), 15000);
    }

    AccountInfoPtr signedInInformation() const
    {
        return SessionAccountInfoAdapter::accountOf(m_store->session().defaultAccountInfo());
    }

    SymbolPtr eur() const
    {
        SymbolDict *dict = m_business->symDict();
        return dict ? dict->findSymByName(kEur) : nullptr;
    }

    // The price the sim sets, as the client sees it after a push. The push
    // is repeated until it arrives: the client's subscription (or, after a
    // switch, its new domain) may not be in on the server yet.
    bool bidBecomes(double bid)
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            m_sim->setPrice(kEur, 1.0850, 1.0852);
            if (QTest::qWaitFor([&] { return eur() && qAbs(eur()->bid - bid) < 1e-9; }, 100)) {
                return true;
            }
        }
        return false;
    }

    void switchTo(AccountListViewModel &model, const QString &login)
    {
        for (const LinkedAccount &row : model.rows()) {
            if (row.login == login) {
                model.subscribeAccount(row, [this] { ++m_closes; });
                return;
            }
        }
        QFAIL("no such row");
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_business = std::make_unique<BusinessManager>();
        m_store = std::make_unique<SessionStoreFixture>();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        m_simLog.clear();
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        // A fresh client (no reused connections) for each test.
        m_http = std::make_unique<HttpUtils>(m_configs, m_store->session());
        Message::instance().setLocale(u"en"_s, u"US"_s);
        m_context.business = m_business.get();
        m_context.http = m_http.get();
        m_context.session = &m_store->session();
        m_context.preferencesStore = &m_store->store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        BusinessMsgHandler::install(*m_context.business, m_context.quotes, m_context.serverEvents,
                                    *m_context.configs, *m_context.session, *m_context.preferencesStore,
                                    m_context.app);
        m_toasts.clear();
        m_closes = 0;
        m_accountChanges = 0;
        m_reloads = 0;
        m_context.session->accountChanges().on<QString>(u"test"_s, this, [this](const QString &text) {
            m_accountChanges += text == AccountChangedEvent::accountChangedNotification ? 1 : 0;
        });
        m_context.marketWatch.reloadAfterAccountSwitch = [this] {
            ++m_reloads;
        };
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (const QString &line : std::as_const(m_simLog)) {
                qInfo().noquote() << "sim:" << line;
            }
        }
        m_business->clear();
        m_context.serverEvents.resetForTest();
        m_context.marketWatch = {};
        m_context.titleBar = {};
        m_context.loadingOverlay.release();
        AppClock::install(nullptr);
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        m_http.reset();
        m_sim.reset();
        // What holds this test's state goes before it.
        m_accountSettings.reset();
        m_business.reset();
        m_store.reset();
    }

    // Before the information: the signed-in login alone with domain "-1" and
    // the spinner; its information brings the linked account.
    void rowsBeforeAndAfterTheInformation()
    {
        user().account = kAccount;
        user().defaultAccount = kAccount;
        m_context.titleBar = {};
        SettingsRegistration::install(m_context);
        int closes = 0;
        std::unique_ptr<QWidget> widget(m_context.titleBar.makeAccountListPage([&] { ++closes; }));
        auto *page = qobject_cast<AccountListPage *>(widget.get());
        QVERIFY(page);
        QCOMPARE(page->size(), QSize(320, 240));
        QCOMPARE(rowsOf(*page->model()), QStringList{u"10001@-1"_s});
        QVERIFY(!page->model()->loaded());
        QVERIFY(page->spinnerShown());
        QCOMPARE(page->list()->filteredItems(), QStringList{kAccount});

        signIn();
        QTRY_VERIFY_WITH_TIMEOUT(page->model()->loaded(), 15000);
        QCOMPARE(rowsOf(*page->model()), QStringList({u"10001@1"_s, u"10002@2"_s}));
        QVERIFY(!page->spinnerShown());
        QCOMPARE(page->list()->filteredItems(), QStringList({kAccount, kLinked}));

        // The current account closes the list and sends nothing.
        page->model()->subscribeAccount(page->model()->rows().at(0), [&] { ++closes; });
        QCOMPARE(closes, 1);
        QCOMPARE(simLines(u"SubscribeToDomain"_s), 0);
    }

    // Missing information is asked for again 10 s and 20 s later, then no more.
    void informationAskedTwiceMore()
    {
        signIn();
        // The model asks at once only after the login's own request has
        // ended, which can come a turn after its information arrived: on a
        // loaded machine the model was made in between and asked nothing.
        ZendraClientBiz *client = m_business->client();
        QTRY_VERIFY_WITH_TIMEOUT(client->basicBiz()->accountInfoQueried, 15000);
        ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(&clock);
        m_store->session().setDefaultAccountInfo(nullptr);
        const int before = simLines(u"REST GetAcctInfo login=10001"_s);
        AccountListViewModel model(m_context.marketWatch, m_context.business, m_context.serverEvents,
                                   *m_context.session);
        // So one is sent at once. Each answer is let in before the
        // information is taken away again, so a late answer cannot stop the
        // next retry.
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"REST GetAcctInfo login=10001"_s), before + 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(signedInInformation(), 15000);
        m_store->session().setDefaultAccountInfo(nullptr);
        for (int tick = 1; tick <= 2; ++tick) {
            clock.advance(AccountListViewModel::kRetryIntervalMs);
            QTRY_COMPARE_WITH_TIMEOUT(simLines(u"REST GetAcctInfo login=10001"_s), before + 1 + tick, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(signedInInformation(), 15000);
            m_store->session().setDefaultAccountInfo(nullptr);
        }
        clock.advance(AccountListViewModel::kRetryIntervalMs);
        clock.advance(AccountListViewModel::kRetryIntervalMs);
        // No request is due: a short grace for one sent anyway to show.
        letAnswersArrive();
        QCOMPARE(simLines(u"REST GetAcctInfo login=10001"_s), before + 3);
        AppClock::install(nullptr);
    }

    // To the linked account and back: the domain changes on the server, the
    // current login, the pools, the quotes and the market watch follow, and
    // the pages are told.
    void switchToTheLinkedAccountAndBack()
    {
        signIn();
        m_business->symbolSubscribe()->addSymName(kEur, EssentialSymbolType::market);
        QVERIFY(bidBecomes(1.0850));
        AccountListViewModel model(m_context.marketWatch, m_context.business, m_context.serverEvents,
                                   *m_context.session);
        model.prepareDatasourceForDesktop();
        QVERIFY(model.loaded());
        QSignalSpy switching(&model, &AccountListViewModel::switchingChanged);
        const int queries = simLines(u"REST GetAcctInfo"_s);

        switchTo(model, kLinked);
        QTRY_COMPARE_WITH_TIMEOUT(m_closes, 1, 15000);
        QCOMPARE(switching.size(), 2); // on, then off
        QCOMPARE(simLines(u"SubscribeToDomain login=10001 domain=2 -> ok"_s), 1);
        QCOMPARE(user().account, kLinked);
        QCOMPARE(user().defaultAccount, kAccount);
        QTRY_COMPARE_WITH_TIMEOUT(m_accountChanges, 1, 15000);
        QCOMPARE(m_reloads, 1);
        // The new account's information arrives and fills the pool again.
        QTRY_VERIFY_WITH_TIMEOUT(m_business->ams()->getAccountInfo(kLinked), 15000);
        QCOMPARE(simLines(u"REST GetAcctInfo"_s), queries + 1);
        // The linked account's domain prices one pip wider.
        QVERIFY(bidBecomes(1.0849));
        QVERIFY(m_toasts.isEmpty());

        switchTo(model, kAccount);
        QTRY_COMPARE_WITH_TIMEOUT(m_closes, 2, 15000);
        QCOMPARE(simLines(u"SubscribeToDomain login=10001 domain=1 -> ok"_s), 1);
        QCOMPARE(user().account, kAccount);
        QTRY_COMPARE_WITH_TIMEOUT(m_accountChanges, 2, 15000);
        QVERIFY(bidBecomes(1.0850));
    }

    // The list's page may close, and its model go, as soon as it is told to
    // close: the switch still ends (the market watch reloads, the pages are
    // told) without touching the gone model.
    void switchEndsWhenClosingEndsTheModel()
    {
        signIn();
        auto *model = new AccountListViewModel(m_context.marketWatch, m_context.business,
                                               m_context.serverEvents, *m_context.session);
        model->prepareDatasourceForDesktop();
        QVERIFY(model->loaded());
        const QPointer<AccountListViewModel> alive(model);
        for (const LinkedAccount &row : model->rows()) {
            if (row.login == kLinked) {
                model->subscribeAccount(row, [model, this] {
                    ++m_closes;
                    delete model;
                });
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_closes, 1, 15000);
        QVERIFY(!alive);
        QCOMPARE(user().account, kLinked);
        QCOMPARE(m_reloads, 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_accountChanges, 1, 15000);
    }

    // From the title bar: its switcher opens the list, a tap on the linked
    // account switches, the list closes and the bar names the new account.
    void titleBarFollowsTheSwitch()
    {
        SimAccount other = *m_sim->scenario().account(kLinked);
        other.login = u"1000299"_s;
        other.domain = 3;
        m_sim->addAccount(other);
        m_sim->scenario().account(kAccount)->linkedLogins << other.login;
        m_store->session().isNewLoginProcess = true;
        signIn();
        SettingsRegistration::install(m_context);
        PageNavigator navigator;
        PageNavigator::setAppNavigator(&navigator);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *bar = new TopTitleBarWidget(m_context.titleBar, m_context.globalData, m_windows,
                                          *m_context.configs, *m_context.accountSettings, *m_context.session,
                                          m_context.serverEvents, nullptr);
        column->addWidget(bar);
        column->addStretch(1);
        navigator.push(page);
        navigator.resize(1600, 1000);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        const double before = bar->accountsTextWidth();

        QTest::mouseClick(bar->accountNameButton(), Qt::LeftButton);
        QVERIFY(bar->accountsOverlay());
        auto *list = bar->accountsOverlay()->content()->findChild<AccountListPage *>();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->list()->filteredItems(),
                                  QStringList({kAccount, kLinked, other.login}), 15000);
        QListView *view = list->list()->listView();
        const QRect row = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY_WITH_TIMEOUT(!bar->accountsOverlay(), 15000);
        QCOMPARE(simLines(u"SubscribeToDomain login=10001 domain=3 -> ok"_s), 1);
        QCOMPARE(user().account, other.login);
        QVERIFY(bar->accountsTextWidth() > before);
        QTRY_COMPARE_WITH_TIMEOUT(m_accountChanges, 1, 15000);
        PageNavigator::setAppNavigator(nullptr);
    }

    // A domain that is not the signed-in account's: told without a request.
    void foreignDomainRefusedWithoutARequest()
    {
        signIn();
        AccountListViewModel model(m_context.marketWatch, m_context.business, m_context.serverEvents,
                                   *m_context.session);
        connect(&model, &AccountListViewModel::toast, this,
                [this](const QString &text) { m_toasts << text; });
        model.subscribeAccount(LinkedAccount{u"10003"_s, u"9"_s}, [this] { ++m_closes; });
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 15000);
        QCOMPARE(m_toasts.value(0),
                 u"Permission violation, user 10001 does not allowed to access domain 9"_s);
        QCOMPARE(simLines(u"SubscribeToDomain"_s), 0);
        QCOMPARE(user().account, kAccount);
        QCOMPARE(m_closes, 0);
        QCOMPARE(m_accountChanges, 0);
        QVERIFY(!model.switching());
    }

    // The server refuses: its description and hint on two lines, nothing changes.
    void serverRefusalShowsTheHint()
    {
        signIn();
        m_sim->tradingServer().addRoute(u"SubscribeToDomain"_s, [](SimTradingServer &,
                                                                   SimTradingServer::Request &r) {
            const QJsonObject errInfo{
                {u"code"_s, 9}, {u"desc"_s, u"Domain closed"_s}, {u"hint"_s, u"Ask your broker"_s}};
            r.exchange->reply(200, SimJson::text(QJsonObject{{u"MT"_s, r.type}, {u"ErrInfo"_s, errInfo}}));
        });
        AccountListViewModel model(m_context.marketWatch, m_context.business, m_context.serverEvents,
                                   *m_context.session);
        model.prepareDatasourceForDesktop();
        connect(&model, &AccountListViewModel::toast, this,
                [this](const QString &text) { m_toasts << text; });
        switchTo(model, kLinked);
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 15000);
        QCOMPARE(m_toasts.value(0), u"Domain closed\nAsk your broker"_s);
        QCOMPARE(user().account, kAccount);
        QCOMPARE(m_closes, 0);
        QCOMPARE(m_accountChanges, 0);
        QVERIFY(!model.switching());
    }

    // Without a client nothing can be asked; the switch says so and ends.
    void noClient()
    {
        user().account = kAccount;
        user().defaultAccount = kAccount;
        AccountListViewModel model(m_context.marketWatch, m_context.business, m_context.serverEvents,
                                   *m_context.session);
        connect(&model, &AccountListViewModel::toast, this,
                [this](const QString &text) { m_toasts << text; });
        model.subscribeAccount(LinkedAccount{kLinked, u"2"_s}, [this] { ++m_closes; });
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 15000);
        QVERIFY(!model.switching());
        QCOMPARE(user().account, kAccount);
    }
};

QTEST_MAIN(TestAccountList)
#include "tst_account_list.moc"
