/*
 * Checks how account figures are turned into text and colours, and how the asset view model turns
 * server events into account updates, with a fake client port in place of the trading connection.
 * The formatting tests are tables of input and expected result. The view-model tests build a
 * model, fire events, drain the queued deliveries and then compare two records: the updates the
 * callback received and the calls the port logged. The port, the fired events and the test share
 * one account object, so a change the model makes to it can be read back directly.
 */
#include "../../bridge/mds/business_msg_handler/bridge_fakes.h"
#include "../../bridge/mds/business_msg_handler/fake_business_client_port.h"
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/asset/asset_account_info.h"
#include "business/asset/asset_account_value_format.h"
#include "business/asset/asset_info_value_color.h"
#include "business/asset/asset_view_model.h"
#include "business/books/history_request_view_model_interface.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/view_model_registry.h"
#include "core/storage/session.h"
#include "res/current_theme.h"
#include "support/session_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>
#include <optional>

namespace {

// The session's user, the port's key and the account's login all carry this value, and the
// expected update texts begin with it.
const QString kAccount = QStringLiteral("50001");
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An account with just these three figures set. They are plain ratios and not percentages: a
// margin level of 1.5 is shown as 150.00%.
AccountInfo calculated(double marginLevel, double marginRatio = 0, double leverage = 0)
{
    AccountInfo info;
    info.calculated.marginLevel = marginLevel;
    info.calculated.marginRatio = marginRatio;
    info.calculated.leverage = leverage;
    return info;
}

// A history entry whose action decides whether its closed P&L counts towards the MT total: buys
// and sells do, balance and commission entries do not.
Ticket deal(MtDealAction action, double closedPL)
{
    Ticket t;
    t.dealAction = action;
    t.clsPL = closedPL;
    return t;
}

// Sets nothing but the type, which is all the list of asset classes needs.
SymbolPtr symbol(SecurityType type)
{
    auto s = std::make_shared<Symbol>();
    s->secType = type;
    return s;
}

// One call of the update callback, as text.
struct Update
{
    // The login, or "none" if the callback got a null account.
    QString account;
    // The type names joined by commas, or "-" if no list was passed. An empty list would give an
    // empty text, so the two cases stay distinct.
    QString secTypes;
    bool isQuote = false;
};

// Stands for the trade-history view model of the history page.
class FakeHistoryRequestViewModel : public QObject
{
};

} // namespace

// The event bus and the quote hub live as long as the test object, while the store, settings, port
// and account are made anew in init(). A test that needs a model calls makeModel() itself, after
// setting whatever the model should find when it starts.
class TestAssetViewModel : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Holds the session, so session() and user() may be called only between init() and cleanup().
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // Looks accounts up by login, logs calls as text, and acts as if there were no client when
    // clientHeld is false.
    std::shared_ptr<FakeBusinessClientPort> m_port;
    // The trading server's events the model hears (this test fires them).
    BusinessEventBus m_events;
    // The session's page models, emptied after each test.
    QuoteHub m_quotes;
    // Held by pointer so that cleanup() can swap in an empty registry; the initial one serves the
    // first test.
    std::unique_ptr<ViewModelRegistry> m_pageModels = std::make_unique<ViewModelRegistry>();
    std::shared_ptr<AssetViewModel> m_model;
    QList<Update> m_updates;
    AccountInfoPtr m_account;

    // The signed-in state of the test function under way.
    Session &session() { return m_store->session(); }
    UserInfo &user() { return session().userInfo(); }

    // The bus only queues an event, and drain() delivers what is queued, so the callbacks have run
    // when this returns. A test that wants to see the state before delivery calls m_events.fire()
    // directly.
    void fire(const QVariant &event)
    {
        m_events.fire(event);
        BusRecorder::drain();
    }

    // Writes an update as "50001|FOR,CFD,Metals" or "50001|-|quote", so that one list compare
    // checks the number, order and content of the updates.
    QStringList updateTexts() const
    {
        QStringList texts;
        for (const Update &u : m_updates) {
            texts << u.account + QLatin1Char('|') + u.secTypes +
                         (u.isQuote ? QStringLiteral("|quote") : QString());
        }
        return texts;
    }

    // Builds and subscribes the model, then sets the callback that records its updates. Setting it
    // after subscribe() loses nothing, because events wait for a drain. Without an argument the
    // model gets an empty history factory.
    void makeModel(std::function<std::shared_ptr<QObject>()> makeHistoryModel = {})
    {
        m_model =
            std::make_shared<AssetViewModel>(*m_pageModels, m_quotes, m_events, m_port, m_configs,
                                             *m_accountSettings, session(), std::move(makeHistoryModel));
        m_model->subscribe();
        m_model->setUpdateCallback(
            [this](AccountInfoPtr info, std::optional<QList<SecurityType>> secTypes, bool isQuote) {
                QStringList names;
                for (SecurityType type : secTypes.value_or(QList<SecurityType>())) {
                    names << enumName(type);
                }
                m_updates.append({info ? info->login : QStringLiteral("none"),
                                  secTypes ? names.join(QLatin1Char(',')) : QStringLiteral("-"), isQuote});
            });
    }

private Q_SLOTS:
    // The store comes first, since user() and session() read from it. The account must be in the
    // port before a model is made: the model's currency is checked right after makeModel(), with
    // no event in between.
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_configs = AppConfigs();
        user().account = kAccount;
        user().defaultAccount = kAccount;
        m_accountSettings.emplace(m_configs, session());
        m_port = std::make_shared<FakeBusinessClientPort>();
        m_account = std::make_shared<AccountInfo>();
        m_account->login = kAccount;
        // Not USD, so a currency read from the account can be told from the model's fallback.
        m_account->setting.settlCurrency = QStringLiteral("EUR");
        m_port->accounts[kAccount] = m_account;
        m_updates.clear();
    }

    // The model goes first, while the settings and the session it was built with still exist. The
    // formatting tests make no model, hence the null check.
    void cleanup()
    {
        if (m_model) {
            m_model->unsubscribe();
        }
        m_model.reset();
        // The bus outlives the test and the list of asset classes is static, so whatever one test
        // leaves in them would show up in the next.
        m_events.resetForTest();
        AssetAccountInfo::availableSecList().clear();
        // The MT5 row registers a history model here; without a new registry the own-server row,
        // which expects none, would still find it.
        m_pageModels = std::make_unique<ViewModelRegistry>();
        m_configs = AppConfigs();
        m_accountSettings.reset();
        m_store.reset();
    }

    // ---- formatting -------------------------------------------------------------------

    void formatValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        QTest::addRow("decimal grouped") << QStringLiteral("1234.5") << QStringLiteral("1,234.5");
        // The sign must not count as a digit: four characters stand before the point, but grouping
        // them as four digits would give "-,698.45".
        QTest::addRow("short negative unchanged") << QStringLiteral("-698.45") << QStringLiteral("-698.45");
        QTest::addRow("negative whole grouped") << QStringLiteral("-1234") << QStringLiteral("-1,234");
        QTest::addRow("negative zero loses its sign") << QStringLiteral("-0.00") << QStringLiteral("0.00");
        QTest::addRow("negative whole zero") << QStringLiteral("-0") << QStringLiteral("0");
        // Positive infinity alone becomes 0; the rows below show negative infinity, NaN and other
        // text coming back unchanged.
        QTest::addRow("infinity") << QStringLiteral("Infinity") << QStringLiteral("0");
        QTest::addRow("millions") << QStringLiteral("-1234567.891") << QStringLiteral("-1,234,567.891");
        QTest::addRow("three digits") << QStringLiteral("999.99") << QStringLiteral("999.99");
        QTest::addRow("whole thousands") << QStringLiteral("100000") << QStringLiteral("100,000");
        // Grouping has to work on the text itself: a 64-bit integer cannot hold 24 digits, and a
        // double would change the last ones. The closing zero of ".50" stays as well.
        QTest::addRow("beyond 64-bit integers") << QStringLiteral("123456789012345678901234.50")
                                                << QStringLiteral("123,456,789,012,345,678,901,234.50");
        QTest::addRow("not a number") << QStringLiteral("NaN") << QStringLiteral("NaN");
        QTest::addRow("negative infinity") << QStringLiteral("-Infinity") << QStringLiteral("-Infinity");
        QTest::addRow("not a number with a point") << QStringLiteral("abcd.5") << QStringLiteral("abcd.5");
        QTest::addRow("empty") << QString() << QString();
    }

    void formatValue()
    {
        QFETCH(QString, text);
        // QTEST compares with the named column of the current row, so the expected value need not
        // be fetched.
        QTEST(AssetAccountValueFormat::formatValue(text), "formatted");
    }

    void marginLevel_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QString>("text");
        // The level is multiplied by 100 and then grouped: 12.3456 becomes 1,234.56. Right to left
        // moves the percent sign to the front.
        QTest::addRow("left to right") << 12.3456 << false << QStringLiteral("1,234.56%");
        QTest::addRow("right to left") << 12.3456 << true << QStringLiteral("%1,234.56");
        QTest::addRow("below a thousand") << 1.5 << false << QStringLiteral("150.00%");
        // A level of zero or below shows the bare percent sign with no figure, unlike an infinite
        // level, which shows "0%".
        QTest::addRow("zero") << 0.0 << false << QStringLiteral("%");
        QTest::addRow("zero right to left") << 0.0 << true << QStringLiteral("%");
        QTest::addRow("negative") << -0.5 << false << QStringLiteral("%");
        QTest::addRow("no margin in use") << kInf << false << QStringLiteral("0%");
    }

    void marginLevel()
    {
        QFETCH(double, level);
        QFETCH(bool, rtl);
        // The reading direction comes from the configuration passed in, so it must be set before
        // the call.
        m_configs.directionMode = rtl ? DirectionMode::dRTL : DirectionMode::dLTR;
        QTEST(AssetAccountInfo::marginLevel(calculated(level), m_configs), "text");
    }

    void marginGauge_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QColor>("colour");
        const QColor green(0x00, 0x80, 0x00);
        const QColor red(0xFF, 0x00, 0x00);
        const QColor orange(0xFF, 0xA5, 0x00);
        const QColor yellow(0xFF, 0xFF, 0x00);
        // NaN, negative and zero ratios all give an empty green gauge.
        QTest::addRow("not a number") << kNaN << 0.0 << green;
        QTest::addRow("negative") << -0.1 << 0.0 << green;
        QTest::addRow("zero") << 0.0 << 0.0 << green;
        // Low ratios are drawn larger than they are: 0.01 fills 0.2 and 0.05 fills 0.35. Each
        // limit belongs to the band above it, so exactly 0.05 is already orange, 0.1 yellow and
        // 0.2 green.
        QTest::addRow("just above zero") << 0.01 << 0.2 << red;
        QTest::addRow("exactly 0.05") << 0.05 << 0.35 << orange;
        QTest::addRow("exactly 0.1") << 0.1 << 0.5 << yellow;
        QTest::addRow("0.19") << 0.19 << 0.5 << yellow;
        // The fill is 0.5 for 0.19 and 0.2 alike, so only the colour tells these two rows apart.
        // The 0.7 row shows the fill following the ratio above one half.
        QTest::addRow("exactly 0.2") << 0.2 << 0.5 << green;
        QTest::addRow("exactly 0.5") << 0.5 << 0.5 << green;
        QTest::addRow("0.7") << 0.7 << 0.7 << green;
    }

    void marginGauge()
    {
        QFETCH(double, ratio);
        const auto [fill, colour] = AssetAccountInfo::pctValueDesktop(calculated(0, ratio));
        QTEST(fill, "fill");
        QTEST(colour, "colour");
    }

    void leverage_data()
    {
        QTest::addColumn<double>("leverage");
        QTest::addColumn<QString>("text");
        // The fraction is dropped towards zero, so 99.9 gives 99 and -2.7 gives -2, where rounding
        // would give 100 and -3.
        QTest::addRow("cut, not rounded") << 99.9 << QStringLiteral("99:1");
        QTest::addRow("whole") << 100.0 << QStringLiteral("100:1");
        QTest::addRow("below one") << 0.4 << QStringLiteral("0:1");
        QTest::addRow("negative towards zero") << -2.7 << QStringLiteral("-2:1");
        // Cutting -0.3 as a floating-point number leaves negative zero, which could print as "-0";
        // the text must have no sign.
        QTest::addRow("negative below one has no sign") << -0.3 << QStringLiteral("0:1");
        // Infinity and NaN have no integer value, and converting them to an integer type is
        // undefined in C++, so they need this result of their own.
        QTest::addRow("no equity: infinite") << kInf << QStringLiteral("0:1");
        QTest::addRow("not a number") << kNaN << QStringLiteral("0:1");
    }

    void leverage()
    {
        QFETCH(double, leverage);
        QTEST(AssetAccountInfo::leverageRatio(calculated(0, 0, leverage)), "text");
    }

    void positionSize_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("text");
        // A data row must supply exactly the column's type, so the empty value is a typed variable
        // and the numbers below are wrapped in std::optional<double>.
        const std::optional<double> none;
        QTest::addRow("none with 2 decimals") << 2 << none << QStringLiteral("0.00");
        QTest::addRow("none with 4 decimals") << 4 << none << QStringLiteral("0.0000");
        // Position sizes are not grouped: the result is 1234.57 without a comma, unlike the
        // amounts in formatValue().
        QTest::addRow("rounded half away from zero")
            << 2 << std::optional<double>(1234.565) << QStringLiteral("1234.57");
        QTest::addRow("more decimals") << 3 << std::optional<double>(0.5) << QStringLiteral("0.500");
        QTest::addRow("negative") << 2 << std::optional<double>(-12.3) << QStringLiteral("-12.30");
    }

    void positionSize()
    {
        QFETCH(int, decimals);
        QFETCH(std::optional<double>, value);
        // The number of decimals is read from the session. init() runs before each row, so the
        // setting does not carry over.
        session().acctValueDecimals = decimals;
        QTEST(AssetAccountInfo::formatPositionSize(value, session()), "text");
    }

    // Each helper looks up its own text key in the map. There is no stock entry, and the missing
    // class must read as 0.00. The session's decimals are left alone, which gives two.
    void positionValuePerAssetClass()
    {
        AccountInfo info;
        info.calculated.positionValueBySecType.insert(QStringLiteral("FOR"), 100000);
        info.calculated.positionValueBySecType.insert(QStringLiteral("Metals"), 2345.5);
        info.calculated.positionValueBySecType.insert(QStringLiteral("CFD"), -10);
        // A binary double holds 0.125 exactly, so this is a true tie: rounding half away from zero
        // gives 0.13, while rounding half to even would give 0.12.
        info.calculated.positionValueBySecType.insert(QStringLiteral("Crypto"), 0.125);
        QCOMPARE(AssetAccountInfo::fxValue(info, session()), QStringLiteral("100000.00"));
        QCOMPARE(AssetAccountInfo::metalValue(info, session()), QStringLiteral("2345.50"));
        QCOMPARE(AssetAccountInfo::cfdValue(info, session()), QStringLiteral("-10.00"));
        QCOMPARE(AssetAccountInfo::stockValue(info, session()), QStringLiteral("0.00"));
        QCOMPARE(AssetAccountInfo::cryptoValue(info, session()), QStringLiteral("0.13"));
    }

    void amountColour_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        QTest::addRow("loss") << -0.01 << true << QColor(0xFF, 0x00, 0x00);
        QTest::addRow("profit") << 0.01 << true << QColor(0x18, 0xB0, 0x04);
        // NaN is neither less than zero nor equal to it, so tests for loss and for zero both fail
        // and the profit colour is left.
        QTest::addRow("not a number counts as profit") << kNaN << false << QColor(0x18, 0xB0, 0x04);
        QTest::addRow("zero, dark theme") << 0.0 << true << QColor(0xB8, 0xB8, 0xB8);
        QTest::addRow("zero, light theme") << 0.0 << false << QColor(0x50, 0x50, 0x59);
        // Negative zero compares equal to zero, so it gets the neutral grey and not the loss
        // colour.
        QTest::addRow("negative zero, light theme") << -0.0 << false << QColor(0x50, 0x50, 0x59);
    }

    void amountColour()
    {
        QFETCH(double, amount);
        QFETCH(bool, dark);
        // The theme on show decides, not the stored preference.
        m_configs.isDark = !dark;
        CurrentTheme::instance().show(dark);
        QTEST(AssetInfoValueColor::currentColorDesktop(amount), "colour");
        // The theme is process-wide and outlives this test, so the dark look is put back for the
        // tests that follow.
        CurrentTheme::instance().show(true);
        m_configs.isDark = true;
    }

    // ---- the view model ---------------------------------------------------------------

    // Every event the model listens to becomes one update with the current
    // account: bus events in the order they were fired, the turn's quotes
    // (coalesced by the quote hub) after them.
    void eventsBecomeUpdates()
    {
        makeModel();
        QCOMPARE(m_model->accountCurrency(), QStringLiteral("EUR"));
        // Six bus events and one quote are sent without a drain. Account, orders, tickets and net
        // positions give four plain updates, the text and the server info give none, and the
        // quote, although posted second, comes last.
        m_events.fire(m_account);
        MarketData quote;
        quote.symbol = std::make_shared<Symbol>();
        m_quotes.post(quote);
        m_events.fire(QList<Order>());
        m_events.fire(QList<Ticket>());
        m_events.fire(QList<NetPosition>());
        m_events.fire(QStringLiteral("orderHistoryRefreshData")); // not its text
        m_events.fire(ServerInfo());                              // not its type
        // Nothing may reach the callback before the drain, which shows that delivery is queued and
        // not direct.
        QVERIFY(m_updates.isEmpty());
        BusRecorder::drain();
        QCOMPARE(updateTexts(),
                 (QStringList{QStringLiteral("50001|-"), QStringLiteral("50001|-"), QStringLiteral("50001|-"),
                              QStringLiteral("50001|-"), QStringLiteral("50001|-|quote")}));

        // Without a client the account is none and the currency falls back to USD.
        m_updates.clear();
        QSignalSpy currency(m_model.get(), &AssetViewModel::accountCurrencyChanged);
        m_port->clientHeld = false;
        // The event carries an account, yet the update says none: the model asks the port for the
        // account and does not take it from the event.
        fire(QVariant::fromValue(m_account));
        QCOMPARE(updateTexts(), QStringList{QStringLiteral("none|-")});
        QCOMPARE(m_model->accountCurrency(), QStringLiteral("USD"));
        QCOMPARE(currency.count(), 1);

        // Unsubscribed: nothing more.
        m_updates.clear();
        // cleanup() unsubscribes the same model again, so a second call has to be harmless.
        m_model->unsubscribe();
        fire(QVariant::fromValue(MarketData()));
        QVERIFY(m_updates.isEmpty());
    }

    void symbolListGivesTheAssetClasses()
    {
        makeModel();
        // FOR, CFD, FOR, null, Metals becomes FOR, CFD, Metals: a repeated type counts once, a
        // null symbol is skipped and the order of first appearance is kept.
        fire(QVariant::fromValue(QList<SymbolPtr>{symbol(SecurityType::FOR), symbol(SecurityType::CFD),
                                                  symbol(SecurityType::FOR), nullptr,
                                                  symbol(SecurityType::Metals)}));
        QCOMPARE(AssetAccountInfo::availableSecList(),
                 (QList<SecurityType>{SecurityType::FOR, SecurityType::CFD, SecurityType::Metals}));
        QCOMPARE(updateTexts(), QStringList{QStringLiteral("50001|FOR,CFD,Metals")});

        // A new list replaces the classes; unsubscribing empties them.
        fire(QVariant::fromValue(QList<SymbolPtr>{symbol(SecurityType::Crypto)}));
        QCOMPARE(AssetAccountInfo::availableSecList(), QList<SecurityType>{SecurityType::Crypto});
        m_model->unsubscribe();
        QVERIFY(AssetAccountInfo::availableSecList().isEmpty());
    }

    void tradeSettingChangeRecomputesTheAccount()
    {
        makeModel();
        QSignalSpy changed(m_model.get(), &AssetViewModel::changed);
        // A marker for the recompute: this quantity must be gone afterwards, so figures from
        // before the change do not linger.
        m_account->calculated.netQtyBySecType.insert(QStringLiteral("FOR"), 2.5);
        fire(QVariant::fromValue(QStringLiteral("tradeSettingChanged")));
        // Lots are on by default: an account with lot trading and the choice unset.
        QCOMPARE(m_port->calls, (QStringList{QStringLiteral("setShowByLot:lots"),
                                             QStringLiteral("feedAccountInfo:50001:request")}));
        QVERIFY(!m_account->calculated.netQtyBySecType.contains(QStringLiteral("FOR")));
        QCOMPARE(changed.count(), 1);
        // This change is announced by the changed() signal and not through the update callback.
        QVERIFY(m_updates.isEmpty());

        // Without a client there is nothing to recompute.
        m_port->calls.clear();
        m_port->clientHeld = false;
        fire(QVariant::fromValue(QStringLiteral("tradeSettingChanged")));
        QCOMPARE(m_port->calls, QStringList());
        QCOMPARE(changed.count(), 1);
    }

    void mtClosedTotal()
    {
        makeModel();
        // Buys and sells add up to 120 + 80 = 200; the balance entry of 5000 and the commission of
        // -7 are left out.
        fire(QVariant::fromValue(
            MtTradeHistory{{deal(MtDealAction::buy, 120), deal(MtDealAction::sell, 80),
                            deal(MtDealAction::balance, 5000), deal(MtDealAction::commission, -7)}}));
        QCOMPARE(m_model->mtClosedTotal(), std::optional<double>(200));
        // The total is written into the shared account, which is then fed to the port as an
        // update.
        QCOMPARE(m_account->value.clsPL, 200.0);
        QCOMPARE(m_port->calls, QStringList{QStringLiteral("feedAccountInfo:50001:update")});
        QCOMPARE(updateTexts(), QStringList{QStringLiteral("50001|-")});

        // A later reply that sums to less keeps the larger total.
        fire(QVariant::fromValue(
            MtTradeHistory{{deal(MtDealAction::buy, 100), deal(MtDealAction::sell, 50)}}));
        QCOMPARE(m_model->mtClosedTotal(), std::optional<double>(200));

        // Fresh account values from the server get the total put back.
        m_account->value.clsPL = 0;
        fire(QVariant::fromValue(m_account));
        QCOMPARE(m_account->value.clsPL, 200.0);

        // A larger one is taken.
        fire(QVariant::fromValue(MtTradeHistory{{deal(MtDealAction::sell, 260.5)}}));
        QCOMPARE(m_model->mtClosedTotal(), std::optional<double>(260.5));
    }

    void mtHistoryWithoutAccount()
    {
        // Taken away before the model is made, so the model has no account at any time. The
        // history must still produce an update, with none as its account, and nothing may be fed
        // to the port.
        m_port->clientHeld = false;
        makeModel();
        fire(QVariant::fromValue(MtTradeHistory{{deal(MtDealAction::buy, -40)}}));
        // A loss total is kept against the initial none (taken as 0).
        QCOMPARE(m_model->mtClosedTotal(), std::optional<double>(0));
        QCOMPARE(m_port->calls, QStringList());
        QCOMPARE(updateTexts(), QStringList{QStringLiteral("none|-")});
    }

    void historyViewModelRegisteredOnMt_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<bool>("registered");
        QTest::addRow("MT5") << 5 << true;
        QTest::addRow("own server") << 0 << false;
    }

    void historyViewModelRegisteredOnMt()
    {
        QFETCH(int, serverVersion);
        // Set before makeModel(), because the server version decides whether a history model is
        // registered.
        m_configs.serverVersion = serverVersion;
        // Counts the factory's runs. Both models get a copy of the lambda, but the copies refer to
        // this one variable.
        int made = 0;
        const auto makeHistoryModel = [&made]() -> std::shared_ptr<QObject> {
            ++made;
            return std::make_shared<FakeHistoryRequestViewModel>();
        };
        makeModel(makeHistoryModel);
        const QString &tag = HistoryRequestViewModelInterface::historyRequestViewModelTag;
        QTEST(m_pageModels->isRegistered<FakeHistoryRequestViewModel>(tag), "registered");

        // One is enough: a second account page finds it.
        auto second = std::make_shared<AssetViewModel>(*m_pageModels, m_quotes, m_events, m_port, m_configs,
                                                       *m_accountSettings, session(), makeHistoryModel);
        second->subscribe();
        QCOMPARE(made, serverVersion > 0 ? 1 : 0);
        // cleanup() unsubscribes m_model alone, so this one has to be taken off the bus here.
        second->unsubscribe();
    }
};

// The Qt test runner calls init() and cleanup() around each data row, not just around each
// function, so every row starts with its own configuration and registry.
QTEST_MAIN(TestAssetViewModel)
#include "tst_asset_view_model.moc"
