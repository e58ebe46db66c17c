// The account-preference controller against the simulated back office: the
// log-out (back-office answers, transport failure, teardown order, the
// sign-in page and its password-changed notice) and what the main window's
// bars ask of it (fetch and apply at start, save, language, theme, the
// record built from the settings).
#include "app/first_route_page.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/messages_controller.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/books_registration.h"
#include "business/chart/ui/chart_registration.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/hooks/logout_hooks.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/menu_settings_view_model_common.h"
#include "business/settings/settings_presenter.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/shell/title_bar_hooks.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_registration.h"
#include "business/wrapper/local_web_server.h"
#include "business/wrapper/local_web_server_manager.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "sim_broker.h"
#include "support/fake_key_backend.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "zendra_ams/zendra_ams.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using Answer = SimBackOffice::Answer;

namespace {

const QString kAccount = u"10001"_s;
const QString kPassword = u"SimDemo#1"_s;

enum class LogoutAnswer { status200, code0, code5status500, transportFailure };

// Writes down what the settings ask of their views, in order.
class RecordingSettingsPresenter final : public SettingsPresenter
{
public:
    void setRequestErrorToastsShown(bool shown) override
    {
        steps << (shown ? u"request toasts on"_s : u"request toasts off"_s);
    }
    void clearSessionViews() override { steps << u"session views cleared"_s; }

    QStringList steps;
};

} // namespace

Q_DECLARE_METATYPE(LogoutAnswer)

class TestMenuSettings : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The market watch's tabs and symbol lists the market watch's
    // registration is handed, kept as long as the context's hooks.
    // The holder of the trading-server client, emptied after every test function.
    // First, so it outlives what each case hands it to; a new one per case,
    // reading that case's signed-in state.
    std::unique_ptr<HttpUtils> m_http;
    // The back-office logins and their listeners, fresh per test function like the client.
    std::unique_ptr<SignInHelper> m_backOffice;
    BusinessManager m_business;
    // Made per case, with that case's client.
    std::unique_ptr<TradeManager> m_trades;
    // The foreground state the chart server and the charts made here report to
    // and listen to, whose listeners the log-out drops.
    AppStateUtils m_appState;
    // The HTTP layer's toast switch the settings' presenter and about view turn.
    NetWorkUtils m_network;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store (in the environment above) and the signed-in
    // state, made fresh for each test and handed to the features through the
    // context.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<SimBroker> m_sim;
    QStringList m_simLog;
    std::unique_ptr<PageNavigator> m_navigator;
    QPointer<QWidget> m_mainPage;
    QPointer<QWidget> m_titleBar; // the context log-out is started from
    ToastHost *m_toasts = nullptr;
    QStringList m_layerToasts;
    // Sign-in pages made, and the arguments of the last one.
    int m_signInPages = 0;
    SignInPageArgs m_signInArgs;

    UserInfo &user() { return m_session->userInfo(); }

    int simLines(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_simLog) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<MenuSettingsViewModelCommon> controller()
    {
        return std::dynamic_pointer_cast<MenuSettingsViewModelCommon>(
            m_context.globalData.menuSettingsViewModel());
    }

    // Signed in to the back office as the account (token in UserInfo).
    void signInToBackOffice()
    {
        user().hostUrl = m_sim->host();
        user().defaultAccount = kAccount;
        user().account = kAccount;
        const SignInBOResult result =
            QCoro::waitFor(m_backOffice->signInToBO(*m_http, kAccount, nullptr, m_sim->host(), kPassword));
        QVERIFY(result.value);
        user().boToken = result.token();
        user().token = u"trading-token"_s;
    }

    // This session's record applied as the settings hold it now, so saves go out.
    void applyCurrentSettings()
    {
        const auto settings = controller();
        settings->setAccountPreForEach(settings->getCurrentSettingsPreEntity());
        QCOMPARE(settings->heldSaves(), 0);
    }

    bool currentPageIsSignIn() const
    {
        return m_navigator->depth() == 1 && m_navigator->currentPage() &&
               m_navigator->currentPage()->objectName() == "signInPage"_L1;
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        // A broker of its own per test: tests replace its routes.
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        m_env = std::make_unique<IsolatedTestEnvironment>();
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'l')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
        m_configs.whiteLabelConfigs.initCfg();
        // A fresh client (no reused connections, no hooks) and the trade
        // manager that asks through it.
        m_trades.reset();
        HttpClient::cancelAll();
        m_http = std::make_unique<HttpUtils>(m_configs, *m_session);
        m_backOffice = std::make_unique<SignInHelper>();
        m_trades = std::make_unique<TradeManager>(TradeClientPort::over(m_business, *m_session), *m_http,
                                                  *m_session, *m_store);
        m_network.showRequestErrors = true;
        HttpHooks &hooks = m_http->hooks();
        hooks.transportToastsEnabled = [this] {
            return m_network.showRequestErrors;
        };
        hooks.showToast = [this](const QString &text) {
            m_layerToasts << text;
        };
        m_layerToasts.clear();
        m_simLog.clear();

        m_navigator = std::make_unique<PageNavigator>();
        m_navigator->resize(1200, 800);
        PageNavigator::setAppNavigator(m_navigator.get());
        m_toasts = new ToastHost;
        m_navigator->addOverlay(m_toasts);
        m_mainPage = new QWidget;
        m_titleBar = new QWidget(m_mainPage);
        m_navigator->push(new QWidget);
        m_navigator->push(m_mainPage);

        m_signInPages = 0;
        m_signInArgs = {};
        m_context.firstPage = [this](const SignInPageArgs &args) {
            ++m_signInPages;
            m_signInArgs = args;
            auto *page = new QWidget;
            page->setObjectName(u"signInPage"_s);
            return page;
        };
        m_context.business = &m_business;
        m_context.business->setMsgHandlerFactory(BusinessMsgHandler::factory(
            *m_context.business, m_context.quotes, m_context.serverEvents, m_configs, *m_session, *m_store));
        m_context.network = &m_network;
        m_context.appState = &m_appState;
        m_context.http = m_http.get();
        m_context.backOffice = m_backOffice.get();
        m_context.session = m_session.get();
        m_context.preferencesStore = m_store.get();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        SettingsRegistration::install(m_context);
        m_configs.isDark = true;
        m_store->setListString(QString(PreferenceKeys::language), {u"en"_s, u"US"_s});
        Message::instance().setLocale(u"en"_s, u"US"_s);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (const QString &line : std::as_const(m_simLog)) {
                qInfo().noquote() << "sim:" << line;
            }
        }
        m_context.globalData.endSession();
        // The client goes, and with it what this case installed on the manager.
        m_business.clear();
        m_business.setMsgHandlerFactory(nullptr);
        m_business.setSymbolMapLookup(nullptr);
        QObject::disconnect(&m_business, &BusinessManager::clientChanged, nullptr, nullptr);
        AppClock::install(nullptr);
        m_context.logout = {};
        m_context.certificates.clear();
        m_context.globalData.pageModels.clear();
        m_context.serverEvents.resetForTest();
        m_accountSettings->changes().resetForTest();
        m_appState.clear();
        PageNavigator::setAppNavigator(nullptr);
        m_navigator.reset();
        if (m_http) {
            m_http->hooks() = HttpHooks();
        }
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        // It holds the signed-in state and the store, which go next.
        m_trades.reset();
        m_configs = AppConfigs();
        m_accountSettings.reset();
        if (m_store) {
            m_store->sync();
        }
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
        m_env.reset();
        m_sim.reset();
    }

    // ---- log-out ----------------------------------------------------------------------

    // Every back-office outcome ends in exactly one teardown and one sign-in
    // page; the trader sees no message of the back office and no transport
    // toast. A second log-out while the first runs changes nothing.
    void logoutWhateverTheBackOfficeAnswers_data()
    {
        QTest::addColumn<LogoutAnswer>("answer");
        QTest::addColumn<bool>("userPwdChanged");
        QTest::addRow("{status: 200}") << LogoutAnswer::status200 << false;
        QTest::addRow("{code: 0}, password changed") << LogoutAnswer::code0 << true;
        QTest::addRow("{code: 5, status: 500}") << LogoutAnswer::code5status500 << false;
        QTest::addRow("transport failure, password changed") << LogoutAnswer::transportFailure << true;
    }

    void logoutWhateverTheBackOfficeAnswers()
    {
        QFETCH(LogoutAnswer, answer);
        QFETCH(bool, userPwdChanged);
        signInToBackOffice();
        m_session->isNewLoginProcess = true; // nothing is fetched at start
        switch (answer) {
        case LogoutAnswer::status200:
        case LogoutAnswer::code0:
        case LogoutAnswer::code5status500: {
            QJsonObject body;
            if (answer == LogoutAnswer::status200) {
                body = {{u"status"_s, 200}};
            } else if (answer == LogoutAnswer::code0) {
                body = {{u"code"_s, 0}};
            } else {
                body = {{u"code"_s, 5}, {u"status"_s, 500}};
            }
            m_sim->backOffice().addRoute(u"POST"_s, u"/logout"_s, true, [body](const SimBackOffice::Call &) {
                Answer reply;
                reply.body = body;
                return reply;
            });
            break;
        }
        case LogoutAnswer::transportFailure:
            // Every attempt: the network layer may send a dropped request again.
            m_sim->faults().refuse(u"bo"_s, u"/logout"_s, -1);
            break;
        }
        int teardowns = 0;
        m_context.logout.stopLocalWebServer = [&] {
            ++teardowns;
        };

        const auto settings = controller();
        QVERIFY(settings);
        settings->logout(m_titleBar, userPwdChanged);
        settings->logout(m_titleBar, false);
        QVERIFY(!m_network.showRequestErrors); // off while the request runs

        QTRY_COMPARE_WITH_TIMEOUT(m_signInPages, 1, 15000);
        QCOMPARE(teardowns, 1);
        QVERIFY(currentPageIsSignIn());
        QCOMPARE(m_signInArgs.userPwdChanged, userPwdChanged);
        QCOMPARE(simLines(u"BO POST /logout ->"_s), answer == LogoutAnswer::transportFailure ? 0 : 1);
        QVERIFY(m_toasts->texts().isEmpty());
        QVERIFY(m_layerToasts.isEmpty());
        // Back on when the request ends, also when it failed.
        QVERIFY(m_network.showRequestErrors);

        // Nothing more follows, and the controller takes no further log-out.
        settings->logout(m_titleBar, false);
        QCoreApplication::processEvents();
        QCOMPARE(m_signInPages, 1);
        QCOMPARE(teardowns, 1);
    }

    // The log-out reaches the views only through the installed presenter: the
    // request's quiet and the session's views let go are asked of it, and
    // nothing of the widget kit is touched behind its back.
    void logoutNoticesReachThePresenter_data()
    {
        QTest::addColumn<LogoutAnswer>("answer");
        QTest::addRow("back office answers") << LogoutAnswer::status200;
        QTest::addRow("transport failure") << LogoutAnswer::transportFailure;
    }

    void logoutNoticesReachThePresenter()
    {
        QFETCH(LogoutAnswer, answer);
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        if (answer == LogoutAnswer::transportFailure) {
            m_sim->faults().refuse(u"bo"_s, u"/logout"_s, -1);
        }
        const auto recording = std::make_shared<RecordingSettingsPresenter>();
        const std::shared_ptr<SettingsPresenter> before =
            std::exchange(m_context.settingsPresenter, recording);
        QVERIFY(before); // the registration's
        int backgroundCalls = 0;
        m_appState.addOnBackgroundListener([&] { ++backgroundCalls; }, u"test"_s);

        controller()->logout(m_titleBar, false);
        QCOMPARE(recording->steps, QStringList{u"request toasts off"_s});
        QVERIFY(m_network.showRequestErrors);
        QTRY_COMPARE_WITH_TIMEOUT(m_signInPages, 1, 15000);
        QCOMPARE(recording->steps,
                 QStringList({u"request toasts off"_s, u"request toasts on"_s, u"session views cleared"_s}));
        // The recording presenter kept the listener the desktop one lets go.
        // Away, back, away again: the second departure is the one that tells the listeners.
        m_appState.onAppForegroundChanged(false);
        m_appState.onAppForegroundChanged(true);
        m_appState.onAppForegroundChanged(false);
        QCOMPARE(backgroundCalls, 1);
        m_context.settingsPresenter = before;
    }

    // The sim's own log-out route: the token is no longer accepted afterwards.
    void logoutEndsTheBackOfficeSession()
    {
        signInToBackOffice();
        const QString token = user().boToken;
        m_session->isNewLoginProcess = true;
        controller()->logout(m_titleBar, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_signInPages, 1, 15000);
        QCOMPARE(simLines(u"BO POST /logout -> code 0"_s), 1);
        QVERIFY(user().boToken.isEmpty());

        // The old token is refused now.
        user().boToken = token;
        user().hostUrl = m_sim->host();
        user().defaultAccount = kAccount;
        MenuSettingsViewModelCommon probe(m_context);
        int code = 0;
        probe.getAccountPreferenceRequest([&](const PreferenceAnswer &a) { code = int(a.code); });
        QTRY_VERIFY_WITH_TIMEOUT(code != 0, 15000);
        QCOMPARE(code, 401);
    }

    void emptyTokenLogsOutAtOnceWithoutARequest()
    {
        user().hostUrl = m_sim->host();
        user().defaultAccount = kAccount;
        user().account = kAccount;
        m_session->isNewLoginProcess = true;
        controller()->logout(m_titleBar, true);
        // No answer to wait for: the sign-in page is there when the call returns.
        QCOMPARE(m_signInPages, 1);
        QVERIFY(m_signInArgs.userPwdChanged);
        QCoreApplication::processEvents();
        QVERIFY(currentPageIsSignIn());
        QCOMPARE(simLines(u"/logout"_s), 0);
        QVERIFY(m_network.showRequestErrors);
    }

    // The teardown in its order, told by what each later subsystem's step
    // finds done, and what is left afterwards.
    void teardownOrderAndWhatIsLeft()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_session->signInCompleted = true;
        m_business.setupBiz(kAccount, nullptr, m_sim->tradingAddress(), *m_http, m_configs, *m_store,
                            *m_session);
        QVERIFY(m_business.client());
        m_context.certificates.setPFXData(QByteArrayLiteral("pfx-bytes"), kAccount, m_sim->host());
        m_context.certificates.setPFXFilePwd(u"pfx-password"_s, kAccount, m_sim->host());
        QVERIFY(m_context.certificates.hasPfxData(kAccount, m_sim->host()));
        m_accountSettings->timeZone = u"JST"_s;
        m_accountSettings->priceAlertText = u"W10="_s;
        int appStateCalls = 0;
        m_appState.addOnBackgroundListener([&] { ++appStateCalls; }, u"test"_s);
        int helperCalls = 0;
        m_backOffice->addEventListener([&] { ++helperCalls; }, {}, u"test"_s);
        const auto settings = controller();
        QVERIFY(m_context.globalData.heldItem(GlobalDataManager::Item::menuSettingsViewModel));

        QStringList steps;
        LogoutHooks &hooks = m_context.logout;
        hooks.clearTradeManager = [&] {
            // First: the trading-server client is still there.
            QVERIFY(m_business.client());
            steps << u"trade manager"_s;
        };
        hooks.clearTradeMessages = [&] {
            // After the client and the session, before the certificates and the main window's models.
            QVERIFY(!m_business.client());
            QVERIFY(user().boToken.isEmpty());
            QVERIFY(m_context.certificates.hasPfxData(kAccount, m_sim->host()));
            QVERIFY(!settings->isCleared());
            steps << u"trade messages"_s;
        };
        hooks.stopLocalWebServer = [&] {
            // Last before the page: everything else is gone.
            QVERIFY(settings->isCleared());
            QVERIFY(!m_context.certificates.hasPfxData(kAccount, m_sim->host()));
            QCOMPARE(m_signInPages, 0);
            steps << u"chart server"_s;
        };

        settings->logout(m_titleBar, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_signInPages, 1, 15000);
        QCOMPARE(steps, QStringList({u"trade manager"_s, u"trade messages"_s, u"chart server"_s}));

        QVERIFY(!m_business.client());
        QVERIFY(user().token.isEmpty());
        QVERIFY(user().boToken.isEmpty());
        QVERIFY(!m_session->signInCompleted);
        QVERIFY(!m_session->isNewLoginProcess);
        // The stored login stays for the sign-in page.
        QCOMPARE(user().account, kAccount);
        QCOMPARE(user().hostUrl, m_sim->host());
        QVERIFY(!m_context.certificates.hasPfxData(kAccount, m_sim->host()));
        QVERIFY(m_context.certificates.getPFXFilePwd(kAccount, m_sim->host()).isEmpty());
        QVERIFY(!m_context.globalData.heldItem(GlobalDataManager::Item::menuSettingsViewModel));
        QVERIFY(!m_accountSettings->timeZone);
        QVERIFY(!m_accountSettings->priceAlertText);
        // Away, back, away again: the second departure is the one that tells the listeners.
        m_appState.onAppForegroundChanged(false);
        m_appState.onAppForegroundChanged(true);
        m_appState.onAppForegroundChanged(false);
        QCOMPARE(appStateCalls, 0);
        m_backOffice->noticeEventListener();
        QCOMPARE(helperCalls, 0);
        // The main window's pages are gone.
        QTRY_VERIFY_WITH_TIMEOUT(!m_mainPage, 15000);
        QVERIFY(currentPageIsSignIn());
    }

    // The context went away before the back office answered: the sign-in page
    // opens on the application's navigator.
    void contextGoneDuringTheRequest()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_sim->faults().delay(u"bo"_s, u"/logout"_s, 200, 1);
        controller()->logout(m_titleBar, false);
        delete m_titleBar;
        QTRY_COMPARE_WITH_TIMEOUT(m_signInPages, 1, 15000);
        QVERIFY(currentPageIsSignIn());
    }

    // ---- the preferences at start --------------------------------------------------------

    void fetchAndApplyAtStart_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<int>("marketDepth");
        QTest::addColumn<bool>("tradeLevels");
        QTest::addColumn<bool>("orderEntryMessages");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("priceIncrement");
        // An empty record takes the default record; a missing key its own fallback.
        QTest::addRow("nothing stored") << QJsonObject() << 1 << false << true << false << 1;
        QTest::addRow("only sound") << QJsonObject{{u"sound"_s, u"1"_s}} << 3 << true << false << true << 1;
        QTest::addRow("numbers as JSON numbers")
            << QJsonObject{{u"price_increment"_s, 2.0}, {u"market_depth"_s, 5}, {u"sound"_s, true}} << 5
            << true << false << false << 2;
        QTest::addRow("number that is none")
            << QJsonObject{{u"price_increment"_s, u"2.5"_s}, {u"show_trade_level"_s, u"0"_s}} << 3 << false
            << false << false << 1;
    }

    void fetchAndApplyAtStart()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(int, marketDepth);
        QFETCH(bool, tradeLevels);
        QFETCH(bool, orderEntryMessages);
        QFETCH(bool, sound);
        QFETCH(int, priceIncrement);
        signInToBackOffice();
        m_sim->backOffice().setAccountPreference(kAccount, stored);
        QStringList texts;
        QList<UserSettingsChange> changes;
        m_accountSettings->changes().on<QString>(u"test"_s, this,
                                                 [&](const QString &text) { texts << text; });
        m_accountSettings->changes().on<UserSettingsChange>(
            u"test"_s, this, [&](UserSettingsChange change) { changes << change; });

        QVERIFY(controller()); // the old process fetches at once
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 15000);
        QCOMPARE(texts, QStringList({SettingsEvent::settingsFetchedFromServer,
                                     SettingsEvent::settingsChartValueChanged,
                                     SettingsEvent::settingsOrderEntryValueChanged,
                                     SettingsEvent::settingsTimeZoneChanged}));
        QCOMPARE(changes.value(0), UserSettingsChange::tradeByLot);
        const SettingsDataManager &settings = *m_accountSettings;
        QCOMPARE(settings.marketDepth, std::optional(marketDepth));
        QCOMPARE(settings.priceIncrement, std::optional(priceIncrement));
        QCOMPARE(settings.showTradeLevels, std::optional(tradeLevels));
        QCOMPARE(settings.showOrderEntryMessage, std::optional(orderEntryMessages));
        QCOMPARE(settings.sound, std::optional(sound));
        QCOMPARE(settings.timeZone, std::optional(u"EST"_s));
        QCOMPARE(settings.priceAlertText, std::optional(QString()));
        QCOMPARE(simLines(u"BO GET /v1/users/accountPreference -> code 0"_s), 1);
    }

    // Every value the settings hold after a stored record was applied, by
    // name, and the readers that combine them.
    QStringList heldValues() const
    {
        const SettingsDataManager &settings = *m_accountSettings;
        const auto text = [](const std::optional<QString> &value) {
            return value ? u'"' + *value + u'"' : u"unset"_s;
        };
        const auto flag = [](const std::optional<bool> &value) {
            return value ? (*value ? u"on"_s : u"off"_s) : u"unset"_s;
        };
        const auto number = [](const std::optional<int> &value) {
            return value ? NumberFormat::integer(*value) : u"unset"_s;
        };
        const auto on = [](bool value) {
            return value ? u"on"_s : u"off"_s;
        };
        return {
            u"orderRefresh="_s + text(settings.orderRefreshText),
            u"orderConfirm="_s + text(settings.orderConfirmText),
            u"lotTrading="_s + text(settings.lotTradingText),
            u"oneClick="_s + text(settings.oneClickText),
            u"priceIncrement="_s + number(settings.priceIncrement),
            u"marketDepth="_s + number(settings.marketDepth),
            u"priceAlert="_s + text(settings.priceAlertText),
            u"numberOfDays="_s + number(settings.numberOfDays),
            u"tradeLevels="_s + flag(settings.showTradeLevels),
            u"askPriceLine="_s + flag(settings.showAskPriceLine),
            u"orderEntryMessage="_s + flag(settings.showOrderEntryMessage),
            u"buySellButton="_s + flag(settings.showBSBtnOnChart),
            u"expandBuySellButton="_s + flag(settings.expandBSBtnOnChart),
            u"sound="_s + flag(settings.sound),
            u"newsUpdate="_s + flag(settings.showNewsUpdate),
            u"toastDuration="_s + number(settings.toastDuration),
            u"toastTransparency="_s + number(settings.toastTransparency),
            u"timeZone="_s + text(settings.timeZone),
            u"summaryHeader="_s + flag(settings.showSummaryHeader),
            u"byLots="_s + on(settings.isTradeByLots()),
            u"confirm="_s + on(settings.isOrderConfirm()),
            u"oneClickTrading="_s + on(settings.oneClickTrading()),
        };
    }

    // Records as the back office keeps them, written by the terminal over
    // the years: each reads into the same values, and a full record is
    // written back unchanged.
    void storedRecordReadsTheSameValues_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("writtenBackUnchanged");

        QTest::addRow("every key, none at its default")
            << QByteArray(R"({"order_refresh":"0","order_entry_confirm":"0","price_increment":"5",)"
                          R"("lot_trading":"0","trade_one_click":"1","market_depth":"10","language":"en_US",)"
                          R"("night_mode":"1","number_days":"7","show_trade_level":"1","show_ask_price":"1",)"
                          R"("show_order_entry_message":"0","show_buy_sell_button":"1",)"
                          R"("expand_buy_sell_button":"0","sound":"1","show_news_update":"0",)"
                          R"("toast_duration":"9","toast_transparency":"40","timeZone":"GMT",)"
                          R"("showSummaryHeader":"0","price_alert":"EURUSD|1|1.1"})")
            << QStringList{u"orderRefresh=\"0\""_s,
                           u"orderConfirm=\"0\""_s,
                           u"lotTrading=\"0\""_s,
                           u"oneClick=\"1\""_s,
                           u"priceIncrement=5"_s,
                           u"marketDepth=10"_s,
                           u"priceAlert=\"EURUSD|1|1.1\""_s,
                           u"numberOfDays=7"_s,
                           u"tradeLevels=on"_s,
                           u"askPriceLine=on"_s,
                           u"orderEntryMessage=off"_s,
                           u"buySellButton=on"_s,
                           u"expandBuySellButton=off"_s,
                           u"sound=on"_s,
                           u"newsUpdate=off"_s,
                           u"toastDuration=9"_s,
                           u"toastTransparency=40"_s,
                           u"timeZone=\"GMT\""_s,
                           u"summaryHeader=off"_s,
                           u"byLots=off"_s,
                           u"confirm=off"_s,
                           u"oneClickTrading=on"_s}
            << true;
        QTest::addRow("shared keys only: the window's keys take their defaults")
            << QByteArray(R"({"order_refresh":"1","order_entry_confirm":"1","price_increment":"2",)"
                          R"("lot_trading":"1","trade_one_click":"0","market_depth":"5","language":"en_US",)"
                          R"("night_mode":"1","price_alert":""})")
            << QStringList{u"orderRefresh=\"1\""_s,
                           u"orderConfirm=\"1\""_s,
                           u"lotTrading=\"1\""_s,
                           u"oneClick=\"0\""_s,
                           u"priceIncrement=2"_s,
                           u"marketDepth=5"_s,
                           u"priceAlert=\"\""_s,
                           u"numberOfDays=2"_s,
                           u"tradeLevels=on"_s,
                           u"askPriceLine=off"_s,
                           u"orderEntryMessage=off"_s,
                           u"buySellButton=off"_s,
                           u"expandBuySellButton=on"_s,
                           u"sound=off"_s,
                           u"newsUpdate=on"_s,
                           u"toastDuration=5"_s,
                           u"toastTransparency=20"_s,
                           u"timeZone=\"EST\""_s,
                           u"summaryHeader=on"_s,
                           u"byLots=on"_s,
                           u"confirm=on"_s,
                           u"oneClickTrading=off"_s}
            << false;
        // Without "trade_one_click" one-click trading follows the account's
        // own default (on for this account).
        QTest::addRow("nulls, numbers and a JSON true")
            << QByteArray(
                   R"({"order_refresh":null,"price_increment":3,"market_depth":null,"language":"en_US",)"
                   R"("night_mode":"1","number_days":4,"sound":true,"toast_duration":"x",)"
                   R"("timeZone":null,"price_alert":null})")
            << QStringList{u"orderRefresh=\"1\""_s,
                           u"orderConfirm=\"1\""_s,
                           u"lotTrading=\"1\""_s,
                           u"oneClick=\"1\""_s,
                           u"priceIncrement=3"_s,
                           u"marketDepth=3"_s,
                           u"priceAlert=\"\""_s,
                           u"numberOfDays=4"_s,
                           u"tradeLevels=on"_s,
                           u"askPriceLine=off"_s,
                           u"orderEntryMessage=off"_s,
                           u"buySellButton=off"_s,
                           u"expandBuySellButton=on"_s,
                           u"sound=off"_s,
                           u"newsUpdate=on"_s,
                           u"toastDuration=5"_s,
                           u"toastTransparency=20"_s,
                           u"timeZone=\"EST\""_s,
                           u"summaryHeader=on"_s,
                           u"byLots=on"_s,
                           u"confirm=on"_s,
                           u"oneClickTrading=on"_s}
            << false;
    }

    void storedRecordReadsTheSameValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, values);
        QFETCH(bool, writtenBackUnchanged);
        user().enableLotTrading = true;
        signInToBackOffice();
        const QJsonObject record = QJsonDocument::fromJson(stored).object();
        QVERIFY(!record.isEmpty());
        m_sim->backOffice().setAccountPreference(kAccount, record);
        int applied = 0;
        m_accountSettings->changes().on<UserSettingsChange>(u"test"_s, this,
                                                            [&](UserSettingsChange) { ++applied; });

        QVERIFY(controller());
        QTRY_COMPARE_WITH_TIMEOUT(applied, 1, 15000);
        QCOMPARE(heldValues(), values);
        if (writtenBackUnchanged) {
            QCOMPARE(controller()->getCurrentSettingsPreEntity().toJson(), stored);
        }
    }

    void refusedFetchAppliesNothing()
    {
        signInToBackOffice();
        m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        int events = 0;
        m_accountSettings->changes().onAny(u"test"_s, this, [&](const QVariant &) { ++events; });
        QVERIFY(controller());
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts->texts(), QStringList({u"Param is invalid."_s}), 15000);
        QCoreApplication::processEvents();
        QCOMPARE(events, 0);
        QVERIFY(!m_accountSettings->marketDepth);
        QVERIFY(!m_accountSettings->sound);
    }

    // A language of the record the terminal does not offer falls back to the
    // white label's language; the theme follows "night_mode".
    void appliesLanguageAndTheme()
    {
        signInToBackOffice();
        m_sim->backOffice().setAccountPreference(kAccount,
                                                 {{u"language"_s, u"ja_JP"_s}, {u"night_mode"_s, u"0"_s}});
        const auto settings = controller();
        QSignalSpy darkMode(settings.get(), &MenuSettingsViewModel::isDarkModeChanged);
        QTRY_COMPARE_WITH_TIMEOUT(LanguageUtils::getSaveLanguageStr(*m_store), u"ja_JP"_s, 15000);
        QVERIFY(!m_configs.isDark);
        QVERIFY(!m_store->getBool(QString(PreferenceKeys::theme), true));
        QVERIFY(!settings->isDarkMode());
        QCOMPARE(darkMode.size(), 1);
        QCOMPARE(int(m_configs.language), int(MultiLanguage::jaJP));
    }

    // New process: the record of the account information is applied 500 ms
    // after start and once more on the first information of the account.
    void newProcessAppliesTheAccountInformation()
    {
        ManualClock clock;
        AppClock::install(&clock);
        m_session->isNewLoginProcess = true;
        user().defaultAccount = kAccount;
        user().account = kAccount;
        m_business.setupBiz(kAccount, nullptr, m_sim->tradingAddress(), *m_http, m_configs, *m_store,
                            *m_session);
        const auto information = [](const QString &login, const QString &depth) {
            auto info = std::make_shared<AccountInfo>();
            info->login = login;
            info->profile.personalPreferenceJson = QVariantMap{{u"market_depth"_s, depth}};
            return info;
        };
        m_business.ams()->onAccountInfo(information(kAccount, u"7"_s), true);
        int applies = 0;
        m_accountSettings->changes().on<UserSettingsChange>(u"test"_s, this,
                                                            [&](UserSettingsChange) { ++applies; });

        QVERIFY(controller());
        clock.advance(499);
        QCoreApplication::processEvents();
        QCOMPARE(applies, 0);
        clock.advance(1);
        QTRY_COMPARE_WITH_TIMEOUT(applies, 1, 15000);
        QCOMPARE(m_accountSettings->marketDepth, std::optional(7));

        // Another account's information, then the account's own twice: applied once.
        m_context.serverEvents.fire(information(u"10002"_s, u"9"_s));
        m_context.serverEvents.fire(information(kAccount, u"8"_s));
        m_context.serverEvents.fire(information(kAccount, u"6"_s));
        QTRY_COMPARE_WITH_TIMEOUT(applies, 2, 15000);
        QCOMPARE(m_accountSettings->marketDepth, std::optional(8));
        clock.advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(applies, 2);
        QCOMPARE(simLines(u"accountPreference"_s), 0);
        AppClock::install(nullptr);
    }

    // New process, the account information carries no record (as the
    // trading server sends it when it keeps none): the back office's record
    // is fetched and applied, never the defaults; a save meanwhile waits, and
    // one after it keeps every stored value. A refused fetch is asked again
    // by the next save, which goes out only once the record was read.
    void informationWithoutARecordFetchesIt_data()
    {
        QTest::addColumn<bool>("informationAtStart");
        QTest::addColumn<bool>("fetchRefusedFirst");
        QTest::addRow("information at start: defaults were applied") << true << false;
        QTest::addRow("information as an event: defaults were applied") << false << false;
        QTest::addRow("fetch refused first: defaults were saved") << true << true;
    }

    void informationWithoutARecordFetchesIt()
    {
        QFETCH(bool, informationAtStart);
        QFETCH(bool, fetchRefusedFirst);
        const QJsonObject record{{u"price_increment"_s, u"2"_s},
                                 {u"show_buy_sell_button"_s, u"1"_s},
                                 {u"sound"_s, u"1"_s},
                                 {u"price_alert"_s, u"W3t9XQ=="_s}};
        m_sim->backOffice().setAccountPreference(kAccount, record);
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_business.setupBiz(kAccount, nullptr, m_sim->tradingAddress(), *m_http, m_configs, *m_store,
                            *m_session);
        auto info = std::make_shared<AccountInfo>();
        info->login = kAccount;
        if (informationAtStart) {
            m_business.ams()->onAccountInfo(info, true);
        }
        if (fetchRefusedFirst) {
            m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        }
        const auto settings = controller();
        QVERIFY(settings);
        if (!informationAtStart) {
            m_context.serverEvents.fire(info);
        }
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"BO GET /v1/users/accountPreference"_s), 1, 15000);
        if (fetchRefusedFirst) {
            QTRY_COMPARE_WITH_TIMEOUT(m_toasts->texts(), QStringList({u"Param is invalid."_s}), 15000);
            // Nothing read: the defaults are not applied, a save is held.
            QVERIFY(!m_accountSettings->priceIncrement);
            bool heldSaveSent = false;
            settings->setAccountPreference(settings->getCurrentSettingsPreEntity(),
                                           [&] { heldSaveSent = true; });
            QCOMPARE(settings->heldSaves(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(heldSaveSent, 15000);
            QCOMPARE(simLines(u"BO GET /v1/users/accountPreference"_s), 2);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_accountSettings->priceIncrement, std::optional(2), 15000);
        QCOMPARE(m_accountSettings->showBSBtnOnChart, std::optional(true));
        QCOMPARE(m_accountSettings->sound, std::optional(true));
        QCOMPARE(m_accountSettings->priceAlertText, std::optional(u"W3t9XQ=="_s));

        // A save of what the settings hold writes the record read, not defaults.
        bool saved = false;
        settings->setAccountPreference(settings->getCurrentSettingsPreEntity(), [&] { saved = true; });
        QTRY_VERIFY_WITH_TIMEOUT(saved, 15000);
        const QJsonObject stored = m_sim->backOffice().accountPreference(kAccount);
        for (auto it = record.begin(); it != record.end(); ++it) {
            QCOMPARE(stored.value(it.key()).toString(), it.value().toString());
        }
        QCOMPARE(simLines(u"BO GET /v1/users/accountPreference"_s), fetchRefusedFirst ? 2 : 1);
    }

    // Switched to a linked account: its information applies nothing.
    void linkedAccountInformationAppliesNothing()
    {
        m_session->isNewLoginProcess = true;
        user().defaultAccount = kAccount;
        user().account = u"10002"_s;
        int applies = 0;
        m_accountSettings->changes().on<UserSettingsChange>(u"test"_s, this,
                                                            [&](UserSettingsChange) { ++applies; });
        QVERIFY(controller());
        auto info = std::make_shared<AccountInfo>();
        info->login = u"10002"_s;
        m_context.serverEvents.fire(info);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(applies, 0);
        QVERIFY(!m_accountSettings->marketDepth);
    }

    // ---- what the bars call ---------------------------------------------------------

    void savesTheCurrentRecord()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_accountSettings->timeZone = u"JST"_s;
        m_accountSettings->marketDepth = 4;
        const auto settings = controller();
        applyCurrentSettings();
        const SettingsPreRecord record = settings->getCurrentSettingsPreEntity();
        bool saved = false;
        settings->setAccountPreference(record, [&] { saved = true; });
        QTRY_VERIFY_WITH_TIMEOUT(saved, 15000);
        const QJsonObject stored = m_sim->backOffice().accountPreference(kAccount);
        QCOMPARE(stored.size(), 21);
        QCOMPARE(stored.value("timeZone"_L1).toString(), u"JST"_s);
        QCOMPARE(stored.value("market_depth"_L1).toString(), u"4"_s);
        QCOMPARE(stored.value("price_alert"_L1).toString(), QString());
        QCOMPARE(SettingsPreRecord::fromJson(stored.toVariantMap()), record);

        // A refusal is shown and the completion does not run.
        saved = false;
        m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        settings->setAccountPreference(record, [&] { saved = true; });
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts->texts(), QStringList({u"Param is invalid."_s}), 15000);
        QVERIFY(!saved);
    }

    // The alert text is kept only once the back office has it.
    void savePriceAlert()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_accountSettings->priceAlertText = u"W10="_s;
        const auto settings = controller();
        applyCurrentSettings();
        m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        int saved = 0;
        settings->savePriceAlert(u"W3t9XQ=="_s, [&] { ++saved; });
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts->texts().size(), 1, 15000);
        QCOMPARE(m_accountSettings->priceAlertText, std::optional(u"W10="_s));

        settings->savePriceAlert(u"W3t9XQ=="_s, [&] { ++saved; });
        QTRY_COMPARE_WITH_TIMEOUT(saved, 1, 15000);
        QCOMPARE(m_accountSettings->priceAlertText, std::optional(u"W3t9XQ=="_s));
        QCOMPARE(m_sim->backOffice().accountPreference(kAccount).value("price_alert"_L1).toString(),
                 u"W3t9XQ=="_s);
    }

    // The message stack's "don't show again" turns the order-entry messages
    // off in the record the back office keeps, not only for this run.
    void doNotShowAgainIsSaved()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_accountSettings->showOrderEntryMessage = true;
        QVERIFY(controller());
        applyCurrentSettings();
        QVERIFY(m_context.turnOffOrderEntryMessages);
        m_context.turnOffOrderEntryMessages();
        QCOMPARE(m_accountSettings->showOrderEntryMessage, std::optional(false));
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"BO PUT /v1/users/accountPreference -> code 0"_s), 1, 15000);
        QCOMPARE(
            m_sim->backOffice().accountPreference(kAccount).value("show_order_entry_message"_L1).toString(),
            u"0"_s);
    }

    // A save asked for while another is on its way (the price-alert list
    // saved right after an Apply, whose values the settings take only once
    // it is answered) waits for that answer and goes out on top of it: it
    // put the values the Apply replaced back on the back office.
    void saveWhileAnotherIsOnItsWayKeepsItsValues()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_accountSettings->sound = false;
        const auto settings = controller();
        applyCurrentSettings();
        m_sim->backOffice().holdAnswers(u"PUT"_s, u"/v1/users/accountPreference"_s);
        // As the settings window's Apply does: the record first, the setting once saved.
        SettingsPreRecord applied = settings->getCurrentSettingsPreEntity();
        applied.sound = u"1"_s;
        settings->setAccountPreference(applied, [this] { m_accountSettings->sound = true; });
        int alertSaved = 0;
        settings->savePriceAlert(u"W3t9XQ=="_s, [&] { ++alertSaved; });
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->backOffice().heldCount(), 1, 15000);
        QCOMPARE(settings->heldSaves(), 1);
        m_sim->backOffice().releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(alertSaved, 1, 15000);
        QCOMPARE(simLines(u"BO PUT /v1/users/accountPreference -> code 0"_s), 2);
        const QJsonObject stored = m_sim->backOffice().accountPreference(kAccount);
        QCOMPARE(stored.value("sound"_L1).toString(), u"1"_s);
        QCOMPARE(stored.value("price_alert"_L1).toString(), u"W3t9XQ=="_s);
        QCOMPARE(m_accountSettings->sound, std::optional(true));
    }

    // The settings window's second Apply, made while its first is on its
    // way, puts a switch back as it was: the value it sends equals the
    // settings not yet updated, and was read as no change of the caller's, so
    // the first Apply's value went out again and the trader's was lost.
    void heldSaveThatPutsAValueBackKeepsIt()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        m_accountSettings->sound = false;
        const auto settings = controller();
        applyCurrentSettings();
        m_sim->backOffice().holdAnswers(u"PUT"_s, u"/v1/users/accountPreference"_s);
        SettingsPreRecord soundOn = settings->getCurrentSettingsPreEntity();
        soundOn.sound = u"1"_s;
        settings->setAccountPreference(soundOn, [this] { m_accountSettings->sound = true; });
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->backOffice().heldCount(), 1, 15000);
        // As the window sends it: every value it shows is its own.
        const SettingsPreRecord soundOff = settings->getCurrentSettingsPreEntity();
        SettingsPreRecord shownUnset = soundOff;
        shownUnset.sound.reset();
        bool saved = false;
        settings->setAccountPreference(
            soundOff, [&] { saved = true; }, nullptr, {}, shownUnset);
        QCOMPARE(settings->heldSaves(), 1);
        m_sim->backOffice().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(saved, 15000);
        QCOMPARE(m_sim->backOffice().accountPreference(kAccount).value("sound"_L1).toString(), u"0"_s);
    }

    // Unset settings build the values a reader uses meanwhile.
    void recordBuiltFromUnsetSettings()
    {
        m_session->isNewLoginProcess = true;
        m_store->setListString(QString(PreferenceKeys::language), {});
        const SettingsPreRecord record = controller()->getCurrentSettingsPreEntity();
        const auto value = [&](const char *key) {
            for (const auto &[name, field] : record.members()) {
                if (name == QLatin1String(key)) {
                    return field.value_or(u"<unset>"_s);
                }
            }
            return u"<absent>"_s;
        };
        QCOMPARE(value("market_depth"), u"3"_s);
        QCOMPARE(value("show_trade_level"), u"0"_s);
        QCOMPARE(value("show_order_entry_message"), u"1"_s);
        QCOMPARE(value("price_alert"), QString());
        QCOMPARE(value("language"), QString());
        QCOMPARE(value("night_mode"), u"1"_s);
        QCOMPARE(value("timeZone"), u"EST"_s);
        QCOMPARE(value("toast_transparency"), u"20"_s);
        // On an MT gateway the record says lots, whatever was chosen.
        m_accountSettings->setTradeByLot(false);
        m_configs.serverVersion = 5;
        QCOMPARE(controller()->getCurrentSettingsPreEntity().lotTrading, std::optional(u"1"_s));
    }

    // Before this session's record is applied the settings may hold the last
    // account's values: saves wait, then go out as the applied record with
    // what each caller set over it, never the last account's values.
    void saveBeforeTheFirstApplyIsHeld()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        // Left from the account signed in before.
        m_accountSettings->timeZone = u"JST"_s;
        m_accountSettings->marketDepth = 9;
        const auto settings = controller();
        int saved = 0;
        settings->savePriceAlert(u"W3t9XQ=="_s, [&] { ++saved; });
        settings->setAccountPreference(settings->getCurrentSettingsPreEntity(), [&] { ++saved; });
        QCOMPARE(settings->heldSaves(), 2);
        // A save sent anyway would reach the broker by now.
        letAnswersArrive();
        QCOMPARE(simLines(u"BO PUT /v1/users/accountPreference"_s), 0);

        // This account's record arrives with its account information.
        auto info = std::make_shared<AccountInfo>();
        info->login = kAccount;
        info->profile.personalPreferenceJson = QVariantMap{
            {u"timeZone"_s, u"CET"_s}, {u"market_depth"_s, u"2"_s}, {u"price_alert"_s, u"W10="_s}};
        m_context.serverEvents.fire(info);
        QTRY_COMPARE_WITH_TIMEOUT(saved, 2, 15000);
        QCOMPARE(settings->heldSaves(), 0);
        QCOMPARE(simLines(u"BO PUT /v1/users/accountPreference -> code 0"_s), 2);
        const QJsonObject stored = m_sim->backOffice().accountPreference(kAccount);
        QCOMPARE(stored.value("timeZone"_L1).toString(), u"CET"_s);
        QCOMPARE(stored.value("market_depth"_L1).toString(), u"2"_s);
        // The last save carried no change of its own; the alert save's text stays with the account.
        QCOMPARE(m_accountSettings->priceAlertText, std::optional(u"W3t9XQ=="_s));
    }

    // The trader turns "Show Summary on Header" off while the record is on its
    // way: the answer (with the switch on) applies everything else, the
    // trader's switch stays off and is saved with the record.
    void traderChangeDuringTheFetchWins()
    {
        signInToBackOffice();
        m_sim->backOffice().setAccountPreference(
            kAccount, {{u"timeZone"_s, u"CET"_s}, {u"showSummaryHeader"_s, u"1"_s}});
        m_sim->faults().delay(u"bo"_s, u"/v1/users/accountPreference"_s, 300, 1);
        SettingsDataManager &desktop = *m_accountSettings;
        const auto settings = controller(); // the old process fetches at once
        const auto toggle = [&](bool on) {
            // As the account page's switch does: the setting, then the record.
            desktop.showSummaryHeader = on;
            settings->setAccountPreference(settings->getCurrentSettingsPreEntity(), [] {});
        };
        toggle(false);
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"BO PUT /v1/users/accountPreference -> code 0"_s), 1, 15000);
        QCOMPARE(desktop.showSummaryHeader, std::optional(false));
        QCOMPARE(desktop.timeZone, std::optional(u"CET"_s));
        QJsonObject stored = m_sim->backOffice().accountPreference(kAccount);
        QCOMPARE(stored.value("showSummaryHeader"_L1).toString(), u"0"_s);
        QCOMPARE(stored.value("timeZone"_L1).toString(), u"CET"_s);

        // Applied already: a later answer that still has the switch off
        // while the trader turned it on meanwhile.
        const QVariantMap late = stored.toVariantMap();
        toggle(true);
        settings->setAccountPreferenceFromData(late, [] {});
        QCOMPARE(desktop.showSummaryHeader, std::optional(true));
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"BO PUT /v1/users/accountPreference -> code 0"_s), 3, 15000);
        stored = m_sim->backOffice().accountPreference(kAccount);
        QCOMPARE(stored.value("showSummaryHeader"_L1).toString(), u"1"_s);
    }

    // Old process, the first fetch refused: a save asks for the record again
    // and goes out once it is applied.
    void refusedFetchIsAskedAgainBySave()
    {
        signInToBackOffice();
        m_sim->backOffice().setAccountPreference(kAccount, {{u"timeZone"_s, u"CET"_s}});
        m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        m_accountSettings->timeZone = u"JST"_s;
        const auto settings = controller();
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts->texts(), QStringList({u"Param is invalid."_s}), 15000);
        int saved = 0;
        settings->savePriceAlert(u"W3t9XQ=="_s, [&] { ++saved; });
        settings->savePriceAlert(u"W3t9XQ=="_s, [&] { ++saved; });
        QTRY_COMPARE_WITH_TIMEOUT(saved, 2, 15000);
        // One fetch again for both saves.
        QCOMPARE(simLines(u"BO GET /v1/users/accountPreference"_s), 2);
        const QJsonObject stored = m_sim->backOffice().accountPreference(kAccount);
        QCOMPARE(stored.value("timeZone"_L1).toString(), u"CET"_s);
        QCOMPARE(stored.value("price_alert"_L1).toString(), u"W3t9XQ=="_s);
    }

    // The teardown with the steps every later subsystem registers at start.
    void teardownWithEverySubsystemRegistered()
    {
        TradeRegistration::install(m_context, m_business, *m_trades);
        BooksRegistration::install(
            m_context, std::make_shared<TradeMessageManager>(&m_business, m_context.app, *m_accountSettings,
                                                             *m_session, m_context.serverEvents));
        const auto chartServer =
            std::make_shared<LocalWebServerManager>(m_appState, m_context.app, m_context.serverEvents);
        ChartRegistration::install(m_context, chartServer, m_appState);
        LogoutHooks &hooks = m_context.logout;
        QVERIFY(hooks.clearTradeManager);
        QVERIFY(hooks.clearTradeMessages);
        QVERIFY(hooks.stopLocalWebServer);
        QStringList steps;
        const auto record = [&steps](const QString &name, std::function<void()> &step) {
            step = [&steps, name, original = step] {
                steps << name;
                original();
            };
        };
        record(u"market watch"_s, hooks.clearTradeManager);
        record(u"trade messages"_s, hooks.clearTradeMessages);
        record(u"chart server"_s, hooks.stopLocalWebServer);
        QVERIFY(chartServer->start(true));
        QVERIFY(chartServer->server()->isListening());
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        controller()->logout(m_titleBar, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_signInPages, 1, 15000);
        QCOMPARE(steps, QStringList({u"market watch"_s, u"trade messages"_s, u"chart server"_s}));
        QVERIFY(!chartServer->server()->isListening());
        ChartRegistration::uninstall(m_context);
        m_context.tradeMessages = nullptr;
        m_context.tradeMessageSink = nullptr;
    }

    // The language switches only once the back office kept it.
    void registrationFillsTheHooksOfTheWindow()
    {
        // The message stack's "don't show again" link turns the setting off.
        m_accountSettings->showOrderEntryMessage = true;
        QVERIFY(m_context.turnOffOrderEntryMessages);
        m_context.turnOffOrderEntryMessages();
        QCOMPARE(m_accountSettings->showOrderEntryMessage, std::optional<bool>(false));
        // The title bar's About row opens the settings' About panel.
        QVERIFY(m_context.titleBar.showAbout);
    }

    void chooseLanguage()
    {
        signInToBackOffice();
        m_session->isNewLoginProcess = true;
        MenuSettingsViewModelInterface *settings = MenuSettingsViewModelInterface::of(controller());
        QVERIFY(settings);
        applyCurrentSettings();

        m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        int completions = 0;
        settings->chooseLanguage(3, [&] { ++completions; });
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts->texts(), QStringList({u"Param is invalid."_s}), 15000);
        QCOMPARE(completions, 0);
        QCOMPARE(LanguageUtils::getSaveLanguageStr(*m_store), u"en_US"_s);

        settings->chooseLanguage(3, [&] {
            ++completions;
            // The interface is Japanese when the completion runs.
            QCOMPARE(LanguageUtils::getSaveLanguageStr(*m_store), u"ja_JP"_s);
        });
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 15000);
        QCOMPARE(m_sim->backOffice().accountPreference(kAccount).value("language"_L1).toString(), u"ja_JP"_s);
    }

    void chooseTheme()
    {
        m_session->isNewLoginProcess = true;
        const auto settings = controller();
        QSignalSpy darkMode(settings.get(), &MenuSettingsViewModel::isDarkModeChanged);
        MenuSettingsViewModelInterface::of(settings)->chooseThemeAction(false);
        QVERIFY(!m_configs.isDark);
        QVERIFY(!m_store->getBool(QString(PreferenceKeys::theme), true));
        QCOMPARE(darkMode.size(), 1);
        QCOMPARE(settings->getCurrentSettingsPreEntity().nightMode, std::optional(u"0"_s));
        settings->chooseThemeAction(false);
        QCOMPARE(darkMode.size(), 1);
    }
};

QTEST_MAIN(TestMenuSettings)
#include "tst_menu_settings.moc"
