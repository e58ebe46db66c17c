// The settings edit model against the simulated back office: the working
// values read at opening, apply (save first, then each changed value written
// and announced in order, then the group events), a refused save, restore
// defaults, and the record built from the working values.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/messages_controller.h"
#include "bridge/mds/business_event_bus.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/market_view_model.h"
#include "business/settings/menu_settings_view_model_common.h"
#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"
#include "business/shell/session_context.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "support/fake_key_backend.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kAccount = u"10001"_s;
const QString kPassword = u"SimDemo#1"_s;

// What the settings bus carried, in order: texts as they are, members by number.
struct BusRecord
{
    QStringList texts;
    QList<UserSettingsChange> members;
    QStringList all;
};

} // namespace

class TestSettingsViewModel : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store and the signed-in state kept in it, made fresh for
    // each test and handed to the features through the context.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    // Made fresh for each test and handed to the features through the context.
    std::unique_ptr<HttpUtils> m_http;
    // The back-office logins and their listeners, fresh per test function like the client.
    std::unique_ptr<SignInHelper> m_backOffice;
    std::unique_ptr<SimBroker> m_sim;
    QStringList m_toasts;
    QStringList m_simLog;
    BusRecord m_bus;

    int simLines(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_simLog) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }

    void listen()
    {
        m_bus = {};
        m_accountSettings->changes().on<QString>(u"test"_s, this, [this](const QString &text) {
            m_bus.texts << text;
            m_bus.all << text;
        });
        m_accountSettings->changes().on<UserSettingsChange>(
            u"test"_s, this, [this](UserSettingsChange member) {
                m_bus.members << member;
                m_bus.all << u"#"_s + QString::number(int(member));
            });
    }

    QJsonObject stored() const { return m_sim->backOffice().accountPreference(kAccount); }

    // Settings as an applied record leaves them.
    void storedSettings()
    {
        SettingsDataManager &common = *m_accountSettings;
        SettingsDataManager &desktop = *m_accountSettings;
        common.orderRefreshText = u"1"_s;
        common.orderConfirmText = u"1"_s;
        common.lotTradingText = u"1"_s;
        common.priceIncrement = 1;
        common.marketDepth = 3;
        common.priceAlertText = u"W10="_s;
        desktop.numberOfDays = 2;
        desktop.showTradeLevels = true;
        desktop.showAskPriceLine = false;
        desktop.showOrderEntryMessage = true;
        desktop.showBSBtnOnChart = false;
        desktop.expandBSBtnOnChart = false;
        desktop.sound = false;
        desktop.showNewsUpdate = true;
        desktop.toastDuration = 5;
        desktop.toastTransparency = 20;
        desktop.timeZone = u"JST"_s;
        desktop.showSummaryHeader = false;
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        m_simLog.clear();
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
        m_http = std::make_unique<HttpUtils>(*m_session);
        m_context.http = m_http.get();
        m_backOffice = std::make_unique<SignInHelper>();
        m_context.backOffice = m_backOffice.get();
        m_context.session = m_session.get();
        m_context.preferencesStore = m_store.get();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        m_toasts.clear();
        m_http->hooks().showToast = [this](const QString &text) {
            m_toasts << text;
        };
        SettingsRegistration::install(m_context);
        m_configs.isDark = true;
        m_store->setListString(QString(PreferenceKeys::language), {u"en"_s, u"US"_s});
        Message::instance().setLocale(u"en"_s, u"US"_s);

        UserInfo &user = m_session->userInfo();
        user.hostUrl = m_sim->host();
        user.defaultAccount = kAccount;
        user.account = kAccount;
        // Nothing is fetched when the controller starts.
        m_session->isNewLoginProcess = true;
        const SignInBOResult result =
            QCoro::waitFor(m_backOffice->signInToBO(*m_http, kAccount, nullptr, m_sim->host(), kPassword));
        QVERIFY(result.value);
        user.boToken = result.token();
        storedSettings();
        // This session's record is applied, so saves go out at once.
        const auto settings = std::dynamic_pointer_cast<MenuSettingsViewModelCommon>(
            m_context.globalData.menuSettingsViewModel());
        QVERIFY(settings);
        settings->setAccountPreForEach(settings->getCurrentSettingsPreEntity());
        storedSettings();
    }

    void cleanup()
    {
        m_context.globalData.endSession();
        m_context.globalData.pageModels.clear();
        m_context.serverEvents.resetForTest();
        m_context.marketWatch = {};
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        m_context.http = nullptr;
        m_http.reset();
        m_context.backOffice = nullptr;
        m_backOffice.reset();
        m_configs = AppConfigs();
        // The account's preferences point at the state: they go first.
        m_context.accountSettings = nullptr;
        m_accountSettings.reset();
        m_context.session = nullptr;
        m_context.preferencesStore = nullptr;
        m_store->sync();
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
        m_env.reset();
        m_sim.reset();
    }

    void readsTheSettingsAtOpening()
    {
        m_accountSettings->orderRefreshText.reset();
        m_accountSettings->showTradeLevels.reset();
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        QVERIFY(model.orderRefresh()); // unset counts as "1"
        QVERIFY(!model.showTradeLevels());
        QCOMPARE(model.languageIndex(), 0);
        QVERIFY(model.isDarkTheme());
        QVERIFY(!model.change());
        QCOMPARE(model.currentItem(), UserSettings::market);
        // Its market-watch model is shared with the panels while the window is open.
        QCOMPARE(model.sharedMarketViewModel().get(), model.marketViewModel());
        model.clear();
        QVERIFY(!model.sharedMarketViewModel());
        QCOMPARE(titleKey(UserSettings::order), u"settings_order_entry"_s);
    }

    // Light theme: saved first, then "theme" and the chart group only.
    void applyTheLightTheme()
    {
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        listen();
        model.setIsDarkTheme(false);
        model.setThemeChanged(true);
        model.applyAction();
        QTRY_VERIFY_WITH_TIMEOUT(!model.change(), 15000);
        QTRY_COMPARE(m_bus.all.size(), 2);
        QCOMPARE(m_bus.all, QStringList({u"#11"_s, SettingsEvent::settingsChartValueChanged}));
        QVERIFY(!m_configs.isDark);
        QCOMPARE(stored().value("night_mode"_L1).toString(), u"0"_s);
        // The keys no panel edits keep what the settings hold.
        QCOMPARE(stored().value("timeZone"_L1).toString(), u"JST"_s);
        QCOMPARE(stored().value("showSummaryHeader"_L1).toString(), u"0"_s);
        QCOMPARE(stored().value("expand_buy_sell_button"_L1).toString(), u"0"_s);
        QCOMPARE(stored().value("price_alert"_L1).toString(), u"W10="_s);
    }

    // Each of the fifteen rows alone: its member, then its group events; the
    // settings then build exactly the record the back office kept.
    void applyEachRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("member");
        QTest::addColumn<QStringList>("groups");
        const QStringList chart{SettingsEvent::settingsChartValueChanged};
        const QStringList order{SettingsEvent::settingsOrderEntryValueChanged};
        const QStringList news{SettingsEvent::settingsNewsValueChanged};
        const auto add = [](const char *name, int row, UserSettingsChange member, const QStringList &groups) {
            QTest::newRow(name) << row << int(member) << groups;
        };
        add("number of days", 0, UserSettingsChange::numberOfDays, chart);
        add("trade levels", 1, UserSettingsChange::showTradeLevels, chart);
        add("ask-price line", 2, UserSettingsChange::showAskPriceLine, chart);
        add("price increment", 3, UserSettingsChange::pip, order);
        add("order refresh", 4, UserSettingsChange::orderRefresh, order);
        add("order confirmation", 5, UserSettingsChange::showOrderEntryConfirm, order);
        add("order-entry message", 6, UserSettingsChange::showOrderEntryMessage, order);
        add("lots", 7, UserSettingsChange::tradeByLot, order);
        add("buy and sell buttons", 8, UserSettingsChange::showBSBtnOnChart, chart + order);
        add("sound", 9, UserSettingsChange::sound, order);
        add("language", 10, UserSettingsChange::language, chart);
        add("theme", 11, UserSettingsChange::theme, chart);
        add("news updates", 12, UserSettingsChange::showNewsUpdate, news);
        add("alert duration", 13, UserSettingsChange::toastDuration, news);
        add("alert transparency", 14, UserSettingsChange::toastTransparency, news);
    }

    void applyEachRow()
    {
        QFETCH(int, row);
        QFETCH(int, member);
        QFETCH(QStringList, groups);
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        listen();
        switch (row) {
        case 0:
            model.setNumberOfDays(5);
            break;
        case 1:
            model.setShowTradeLevels(false);
            break;
        case 2:
            model.setShowAskPriceLine(true);
            break;
        case 3:
            model.setPip(3);
            break;
        case 4:
            model.setOrderRefresh(false);
            break;
        case 5:
            model.setShowOrderEntryConfirm(false);
            break;
        case 6:
            model.setShowOrderEntryMessage(false);
            break;
        case 7:
            model.setTradeByLot(!model.tradeByLot());
            break;
        case 8:
            model.setShowBSBtnOnChart(true);
            break;
        case 9:
            model.setSound(true);
            break;
        case 10:
            model.setLanguageIndex(3);
            break;
        case 11:
            model.setIsDarkTheme(false);
            break;
        case 12:
            model.setShowNewsUpdate(false);
            break;
        case 13:
            model.setToastDuration(9);
            break;
        case 14:
            model.setToastTransparency(40);
            break;
        }
        model.setChartChanged(true);
        model.applyAction();
        QTRY_COMPARE_WITH_TIMEOUT(m_bus.all.size(), 1 + groups.size(), 15000);
        QCoreApplication::processEvents();
        QCOMPARE(m_bus.all, QStringList{u"#"_s + QString::number(member)} + groups);
        QVERIFY(!model.change());
        const auto settings = std::dynamic_pointer_cast<MenuSettingsViewModelCommon>(
            m_context.globalData.menuSettingsViewModel());
        QCOMPARE(settings->getCurrentSettingsPreEntity(), model.getCurrentSettingsPreEntity());
        QCOMPARE(SettingsPreRecord::fromJson(stored().toVariantMap()), model.getCurrentSettingsPreEntity());
    }

    // Buy and sell buttons on the chart belong to two groups; sound and the
    // news duration follow in table order.
    void applySeveralRowsInOrder()
    {
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        listen();
        model.setToastDuration(9);
        model.setNewsChanged(true);
        model.setSound(true);
        model.setShowBSBtnOnChart(true);
        model.setOrderChanged(true);
        model.applyAction();
        QTRY_COMPARE_WITH_TIMEOUT(m_bus.all.size(), 6, 15000);
        QCOMPARE(m_bus.all, QStringList({u"#8"_s, u"#9"_s, u"#13"_s, SettingsEvent::settingsChartValueChanged,
                                         SettingsEvent::settingsOrderEntryValueChanged,
                                         SettingsEvent::settingsNewsValueChanged}));
        QCOMPARE(m_accountSettings->showBSBtnOnChart, std::optional(true));
        QCOMPARE(m_accountSettings->toastDuration, std::optional(9));
        QCOMPARE(stored().value("sound"_L1).toString(), u"1"_s);
        QCOMPARE(stored().value("toast_duration"_L1).toString(), u"9"_s);
    }

    // Edited back to the stored value: saved, nothing announced, flag off.
    void toggledTwiceSavesAndAnnouncesNothing()
    {
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        listen();
        model.setSound(true);
        model.setSound(false);
        model.setOrderChanged(true);
        model.applyAction();
        QTRY_VERIFY_WITH_TIMEOUT(!model.change(), 15000);
        QCoreApplication::processEvents();
        QVERIFY(m_bus.all.isEmpty());
        QCOMPARE(stored().size(), 21);
    }

    // Only the market watch: symbols written, event fired, record saved, nothing else.
    void applyOnlyTheMarketWatch()
    {
        QStringList storedEntries;
        MarketWatchPort &port = m_context.marketWatch;
        port.usedTabs = [] {
            return QList<MarketWatchTabView>{{u"FX"_s, u"3FX"_s, {u"EUR/USD"_s, u"GBP/USD"_s}}};
        };
        port.updateSymbolArr = [&](const QStringList &entries) {
            storedEntries = entries;
        };
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        listen();
        model.marketViewModel()->allSymbolList()[0].symbols[0].selected = false;
        model.setMarketChanged(true);
        model.applyAction();
        // The choice is written before the save is sent.
        QCOMPARE(storedEntries, QStringList{u"GBP/USD_3FX"_s});
        QCOMPARE(simLines(u"accountPreference"_s), 0);
        QVERIFY(!model.marketChanged());
        QTRY_COMPARE_WITH_TIMEOUT(stored().size(), 21, 15000);
        QCoreApplication::processEvents();
        QCOMPARE(m_bus.all, QStringList({SettingsEvent::settingsMarketWatchChanged}));
    }

    // A refused save writes and announces nothing; the flags stay for another Apply.
    void refusedSaveKeepsTheFlags()
    {
        m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        listen();
        model.setSound(true);
        model.setOrderChanged(true);
        model.applyAction();
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"BO PUT /v1/users/accountPreference"_s), 1, 15000);
        letAnswersArrive();
        QVERIFY(model.orderChanged());
        QCOMPARE(m_accountSettings->sound, std::optional(false));
        QVERIFY(m_bus.all.isEmpty());

        model.applyAction();
        QTRY_VERIFY_WITH_TIMEOUT(!model.orderChanged(), 15000);
        QCOMPARE(m_accountSettings->sound, std::optional(true));
    }

    // Apply, then the window closes before the back office answers (a save
    // held for a fetch that keeps failing, or a slow answer): once the back
    // office keeps the record, the settings here hold it too.
    void applyThenCloseStillWritesTheSettings()
    {
        m_sim->backOffice().holdAnswers(u"PUT"_s, u"/v1/users/accountPreference"_s);
        auto model = std::make_unique<SettingsViewModel>(
            m_context.globalData, m_context.marketWatch, m_context.business, *m_context.configs,
            *m_context.accountSettings, *m_context.preferencesStore);
        listen();
        model->setSound(true);
        model->setPip(3);
        model->setOrderChanged(true);
        model->applyAction();
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->backOffice().heldCount(), 1, 15000);
        model.reset(); // the window closes
        m_sim->backOffice().releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(m_accountSettings->sound, std::optional(true), 15000);
        QCOMPARE(m_accountSettings->priceIncrement, std::optional(3));
        QCOMPARE(stored().value("sound"_L1).toString(), u"1"_s);
        QCOMPARE(stored().value("price_increment"_L1).toString(), u"3"_s);
        QTRY_VERIFY(m_bus.texts.contains(SettingsEvent::settingsOrderEntryValueChanged));
        QVERIFY(m_bus.members.contains(UserSettingsChange::sound));
    }

    // The window hears that the Apply took.
    void savedIsAnnouncedOnlyOnceTheBackOfficeTookIt()
    {
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        QSignalSpy saved(&model, &SettingsViewModel::saved);
        m_sim->faults().answerError(u"bo"_s, u"/v1/users/accountPreference"_s, 5, u"Param is invalid."_s);
        model.setSound(true);
        model.setOrderChanged(true);
        model.applyAction();
        QTRY_COMPARE_WITH_TIMEOUT(simLines(u"BO PUT /v1/users/accountPreference"_s), 1, 15000);
        letAnswersArrive();
        QCOMPARE(saved.size(), 0);
        model.applyAction();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
    }

    // On an MT gateway lots are always on; applying quantity writes "0" and
    // announces it, and lots stay on.
    void mtTradeByLot()
    {
        m_configs.serverVersion = 5;
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        QVERIFY(model.tradeByLot());
        listen();
        model.setTradeByLot(false);
        model.setOrderChanged(true);
        model.applyAction();
        QTRY_COMPARE_WITH_TIMEOUT(m_bus.members, QList<UserSettingsChange>{UserSettingsChange::tradeByLot},
                                  15000);
        QCOMPARE(m_accountSettings->lotTradingText, std::optional(u"0"_s));
        QVERIFY(m_accountSettings->isTradeByLots());
    }

    // Restore when the settings equal the factory values: no flag stays on,
    // not even after edits in several panels.
    void restoreAtFactoryValues()
    {
        m_accountSettings->orderRefreshText = u"0"_s;
        m_accountSettings->lotTradingText = u"0"_s;
        m_context.marketWatch.usedTabs = [] {
            return QList<MarketWatchTabView>{{u"FX"_s, u"3FX"_s, {u"EUR/USD"_s}}};
        };
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        model.marketViewModel()->allSymbolList()[0].symbols[0].selected = false;
        model.setMarketChanged(true);
        model.setSound(true);
        model.setOrderChanged(true);
        model.setShowAskPriceLine(true);
        model.setChartChanged(true);
        model.restoreAction();
        QVERIFY(!model.change());
        QVERIFY(!model.sound());
        QVERIFY(model.marketViewModel()->allSymbolList()[0].symbols[0].selected);
    }

    // Unset trade levels differ from the factory's "on"; a light theme too.
    void restoreMarksWhatDiffers()
    {
        m_accountSettings->showTradeLevels.reset();
        m_configs.isDark = false;
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        model.restoreAction();
        QVERIFY(model.chartChanged());
        QVERIFY(model.themeChanged());
        // "order_refresh" is stored "1", the factory's is off.
        QVERIFY(model.orderChanged());
        QVERIFY(!model.newsChanged());
        QVERIFY(!model.languageChanged());
        QVERIFY(model.isDarkTheme());
    }

    // A stored language none of the nine: the record keeps the one on show.
    void unknownLanguageKeepsTheCurrentOne()
    {
        m_store->setListString(QString(PreferenceKeys::language), {u"de"_s, u"DE"_s});
        m_configs.language = MultiLanguage::jaJP;
        SettingsViewModel model(m_context.globalData, m_context.marketWatch, m_context.business,
                                *m_context.configs, *m_context.accountSettings, *m_context.preferencesStore);
        QCOMPARE(model.languageIndex(), -1);
        QCOMPARE(*model.getCurrentSettingsPreEntity().language, u"ja_JP"_s);
        model.setLanguageIndex(4);
        QCOMPARE(*model.getCurrentSettingsPreEntity().language, u"es_ES"_s);
    }
};

QTEST_MAIN(TestSettingsViewModel)
#include "tst_settings_view_model.moc"
