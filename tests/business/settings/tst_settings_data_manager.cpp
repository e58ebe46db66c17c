/*
 * Checks how the preferences object turns raw, possibly unset fields into the answers views use:
 * lots or quantity, order confirmation, one-click trading and the defaults after a log-out. The
 * answers draw on the stored choice, the signed-in account and the run's configuration. The
 * preferences refer to the last two rather than copying them, so a case can change either and ask
 * again without rebuilding anything. init() therefore builds environment, key backends, store,
 * session and preferences in that order, and cleanup() takes them down in reverse.
 */
#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/test_env.h"

#include "support/fake_key_backend.h"

#include <QtTest>

#include <memory>
#include <optional>

using Text = std::optional<QString>;

class TestSettingsDataManager : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store (in the environment above) and the signed-in
    // state, fresh for each test.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    // Made fresh for each test, on the configuration and the signed-in state.
    std::optional<SettingsDataManager> m_settings;

    // Two names for one object: a value written through one must be seen through the other, which
    // several cases rely on.
    SettingsDataManager &common() { return *m_settings; }
    SettingsDataManager &desktop() { return *m_settings; }

    void signIn()
    {
        Session &session = *m_session;
        UserInfo &user = session.userInfo();
        user.hostUrl = QStringLiteral("trade.example.com");
        user.account = QStringLiteral("9001");
        user.defaultAccount = user.account;
        session.setSvrAddress(QStringLiteral("wss://trade.example.com/ws"));
    }

    // The key carries the account's distinguish() text after the fixed prefix, so call this after
    // signIn() and while the account fields stay unchanged.
    QString oneClickKey() const
    {
        return QString(PreferenceKeys::showTradeInBigChart) + m_session->userInfo().distinguish();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        // Cases change serverVersion, so the configuration goes back to its defaults before the
        // preferences are built on it.
        m_configs = AppConfigs();
        // Fake key sources are put in place before the store is opened: the first has a 32-byte
        // key ready, the second reports itself unavailable.
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'k')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        // init() is a coroutine; waiting here means it has finished before the session is built on
        // the store.
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
        signIn();
        m_settings.emplace(m_configs, *m_session);
    }

    void cleanup()
    {
        m_settings.reset();
        m_session.reset();
        m_store.reset();
        // The backends are set through a static call and would otherwise carry over into whatever
        // runs next.
        MasterKeyStore::resetForTest();
        m_configs = AppConfigs();
        m_env.reset();
    }

    // Rows pair the inputs with two answers: tradeByLot() is the choice once server and mode are
    // considered, isTradeByLots() is that answer with the account's permission applied. In every
    // row byLots is therefore tradeByLot and permission together. For MT4 in position mode without
    // permission that is true and false, giving false.
    void lotsOrQuantity_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<Text>("lotTrading");
        QTest::addColumn<bool>("tradeByLot");
        // The one switch every view reads, whichever of its two names.
        QTest::addColumn<bool>("byLots");

        // An MT gateway trades lots, unless the account has no lot-trading
        // permission (the two switches disagreed there).
        QTest::addRow("MT5 ticket, choice quantity") << 5 << "ticket" << true << Text("0") << true << true;
        QTest::addRow("MT4 position, no permission: the switches disagreed")
            << 4 << "position" << false << Text("0") << true << false;
        QTest::addRow("MT5 na, no permission, unset: the switches disagreed")
            << 5 << "na" << false << Text() << true << false;
        // Position mode on the own server: always quantity.
        QTest::addRow("own position, choice lots") << 0 << "position" << true << Text("1") << false << false;
        // Unset counts as lots in ticket mode, but position mode on version 0 does not follow the
        // choice.
        QTest::addRow("own position, unset") << 0 << "position" << true << Text() << false << false;
        // Ticket mode and no mode follow the choice, unset counting as lots.
        QTest::addRow("own ticket, lots") << 0 << "ticket" << true << Text("1") << true << true;
        QTest::addRow("own ticket, quantity") << 0 << "ticket" << true << Text("0") << false << false;
        QTest::addRow("own ticket, unset") << 0 << "ticket" << true << Text() << true << true;
        QTest::addRow("own na, lots") << 0 << "na" << true << Text("1") << true << true;
        // Once a text is present, "1" means lots; "true" and the empty text both mean quantity.
        QTest::addRow("own na, 'true' is not '1'") << 0 << "na" << true << Text("true") << false << false;
        QTest::addRow("own ticket, empty text") << 0 << "ticket" << true << Text("") << false << false;
        // Without the permission the switch is off while the choice stays.
        QTest::addRow("own ticket, lots, no permission")
            << 0 << "ticket" << false << Text("1") << true << false;
        QTest::addRow("own na, unset, no permission") << 0 << "na" << false << Text() << true << false;
    }

    void lotsOrQuantity()
    {
        QFETCH(int, serverVersion);
        QFETCH(QString, mode);
        QFETCH(bool, permission);
        QFETCH(Text, lotTrading);
        m_configs.serverVersion = serverVersion;
        m_session->setExecutionMode(mode);
        m_session->userInfo().enableLotTrading = permission;
        common().lotTradingText = lotTrading;

        QTEST(common().tradeByLot(), "tradeByLot");
        QTEST(common().isTradeByLots(), "byLots");
        QTEST(desktop().isTradeByLots(), "byLots");
    }

    // Readers ask at every use, so a mode learnt later changes the answer.
    void switchesFollowTheServerAtTheTimeOfUse()
    {
        // The version is still the default and the choice unset, so ticket gives lots and position
        // then gives quantity. Version 4 gives lots again with the mode still at position. The
        // first and last answers also need a new session to have the lot permission by default.
        m_session->setExecutionMode(QStringLiteral("ticket"));
        QVERIFY(desktop().isTradeByLots());
        m_session->setExecutionMode(QStringLiteral("position"));
        QVERIFY(!desktop().isTradeByLots());
        m_configs.serverVersion = 4;
        QVERIFY(desktop().isTradeByLots());
    }

    // The server version comes from the configuration it was handed.
    void readsTheConfigurationItWasHanded()
    {
        AppConfigs gateway;
        gateway.serverVersion = 5;
        m_session->setExecutionMode(QStringLiteral("position"));
        m_session->userInfo().enableLotTrading = true;
        // Shares the session with common(), so the configuration is the input that differs:
        // version 5 gives lots in position mode, the default version gives quantity.
        const SettingsDataManager onGateway(gateway, *m_session);
        QVERIFY(onGateway.isTradeByLots());
        QVERIFY(!common().isTradeByLots());

        // A log-out unsets the fields and keeps the configuration it was handed.
        SettingsDataManager afterLogout(gateway, *m_session);
        afterLogout.lotTradingText = QStringLiteral("0");
        afterLogout.resetForLogout();
        QVERIFY(!afterLogout.lotTradingText);
        // If the reset had dropped the version 5 configuration, position mode would answer
        // quantity here.
        QVERIFY(afterLogout.isTradeByLots());
    }

    void lotSettersWriteTheRecordText()
    {
        // The setters store on and off as "1" and "0", the texts the readers compare with; the
        // price step is kept as a number.
        desktop().setTradeByLot(false);
        QCOMPARE(common().lotTradingText, Text("0"));
        common().setTradeByLot(true);
        QCOMPARE(common().lotTradingText, Text("1"));
        desktop().setShowOrderEntryConfirm(false);
        desktop().setOrderRefresh(true);
        desktop().setPip(5);
        QCOMPARE(common().orderConfirmText, Text("0"));
        QCOMPARE(common().orderRefreshText, Text("1"));
        QCOMPARE(common().priceIncrement, std::optional<int>(5));
    }

    // An unset text means confirm; a text that is present must be exactly "1".
    void orderConfirmation_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("expected");
        QTest::addRow("unset") << Text() << true;
        QTest::addRow("1") << Text("1") << true;
        QTest::addRow("0") << Text("0") << false;
        QTest::addRow("true is not 1") << Text("true") << false;
        QTest::addRow("empty") << Text("") << false;
    }

    void orderConfirmation()
    {
        QFETCH(Text, text);
        common().orderConfirmText = text;
        QTEST(common().isOrderConfirm(), "expected");
    }

    // Unset falls back to the account's own switch, and a text overrides it. Unlike order
    // confirmation, "0" is the one text in these rows that turns it off, so "true" and the empty
    // text count as on.
    void oneClick_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("accountSwitch");
        QTest::addColumn<bool>("expected");
        QTest::addRow("unset, account on") << Text() << true << true;
        QTest::addRow("unset, account off") << Text() << false << false;
        QTest::addRow("0 beats the account") << Text("0") << true << false;
        QTest::addRow("1") << Text("1") << false << true;
        QTest::addRow("true counts as on") << Text("true") << false << true;
        QTest::addRow("empty counts as on") << Text("") << false << true;
    }

    void oneClick()
    {
        QFETCH(Text, text);
        QFETCH(bool, accountSwitch);
        common().oneClickText = text;
        m_session->userInfo().showTradeInBigChart = accountSwitch;
        QTEST(common().oneClickTrading(), "expected");
    }

    void oneClickIsStoredOnlyWhenItChanges()
    {
        SpUtils &sp = *m_store;
        UserInfo &user = m_session->userInfo();
        user.showTradeInBigChart = true;
        // A stored value that differs from the account's switch shows whether a write happened.
        sp.setBool(oneClickKey(), false);

        // The account's switch is already on, so the text is set to "1" but nothing is stored: the
        // false planted above must still be there.
        common().setOneClickTrading(true);
        QCOMPARE(common().oneClickText, Text("1"));
        // The default of true makes a missing key fail this check as well.
        QVERIFY(!sp.getBool(oneClickKey(), true));

        // Plants the opposite value. Turning off now differs from the account's switch, so the
        // switch goes to false and false is stored.
        sp.setBool(oneClickKey(), true);
        common().setOneClickTrading(false);
        QCOMPARE(common().oneClickText, Text("0"));
        QVERIFY(!user.showTradeInBigChart);
        QVERIFY(!sp.getBool(oneClickKey(), true));
    }

    // Log-out leaves nothing of this account for the next one to save.
    void logoutResetClearsBothSingletons()
    {
        // Fields whose default is checked below get a different value here, so one that the reset
        // missed shows up: priceIncrement 9 against 1, toastDuration 30 against 5.
        common().orderRefreshText = QStringLiteral("0");
        common().orderConfirmText = QStringLiteral("0");
        common().lotTradingText = QStringLiteral("0");
        common().oneClickText = QStringLiteral("0");
        common().priceIncrement = 9;
        common().marketDepth = 7;
        common().priceAlertText = QStringLiteral("W3siaWQiOiJhIn1d");
        desktop().numberOfDays = 9;
        desktop().showTradeLevels = true;
        desktop().showAskPriceLine = true;
        desktop().showOrderEntryMessage = false;
        desktop().showBSBtnOnChart = true;
        desktop().expandBSBtnOnChart = false;
        desktop().sound = true;
        desktop().showNewsUpdate = false;
        desktop().toastDuration = 30;
        desktop().toastTransparency = 80;
        desktop().timeZone = QStringLiteral("HKT");
        desktop().showSummaryHeader = false;

        desktop().resetForLogout();

        QVERIFY(!common().orderRefreshText && !common().orderConfirmText && !common().lotTradingText);
        QVERIFY(!common().oneClickText && !common().priceIncrement && !common().marketDepth);
        QVERIFY(!common().priceAlertText);
        QCOMPARE(common().priceAlertTextOrDefault(), QString());
        QCOMPARE(common().priceIncrementOrDefault(), 1);
        QCOMPARE(common().marketDepthOrDefault(), 3);

        // The readers' values for unset desktop fields.
        QCOMPARE(desktop().numberOfDaysOrDefault(), 2);
        QVERIFY(!desktop().showTradeLevelsOrDefault());
        QVERIFY(!desktop().showAskPriceLineOrDefault());
        QVERIFY(desktop().showOrderEntryMessageOrDefault());
        QVERIFY(!desktop().showBSBtnOnChartOrDefault());
        QVERIFY(desktop().expandBSBtnOnChartOrDefault());
        QVERIFY(!desktop().soundOrDefault());
        QVERIFY(desktop().showNewsUpdateOrDefault());
        QCOMPARE(desktop().toastDurationOrDefault(), 5);
        QCOMPARE(desktop().toastTransparencyOrDefault(), 20);
        QCOMPARE(desktop().timeZoneOrDefault(), QStringLiteral("EST"));
        QVERIFY(desktop().showSummaryHeaderOrDefault());
        // The OrDefault readers cannot tell an unset field from one holding the default, so some
        // fields are looked at directly.
        QVERIFY(!desktop().timeZone && !desktop().showSummaryHeader && !desktop().sound);
    }
};

QTEST_GUILESS_MAIN(TestSettingsDataManager)
#include "tst_settings_data_manager.moc"
