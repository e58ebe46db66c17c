// The account page: the cells' texts and colours, the margin gauge, the
// 30 ms refresh with its trailing run, quotes that refresh the Account tab
// only while it shows, the class visibility of the statistics, the summary
// header switch, and the Account tab's layout at narrow and wide panels.
#include "../../bridge/mds/business_msg_handler/fake_business_client_port.h"
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/asset/account_page_data_manager.h"
#include "business/asset/ui/account_header_info_widget.h"
#include "business/asset/ui/account_label.h"
#include "business/asset/ui/account_page_view.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/models/refresh_intervals.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "support/app/app_state_reset.h"
#include "support/session_store_fixture.h"
#include "ui_kit/widgets/common_radio_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Serves as the session's account, the login and the key in the fake port. The manager finds the
// account only while these agree.
const QString kAccount = QStringLiteral("50001");
const QColor kRed = QColor::fromRgba(0xFFFF0000);
const QColor kGreen = QColor::fromRgba(0xFF18B004);

// Stands in for the settings view model the page manager saves through. It reads the switch from
// the test's real preferences and records each save without applying it, so a changed preference
// in a test comes from the manager itself.
class FakeMenuSettings final : public GlobalDataManagerItem, public MenuSettingsViewModelInterface
{
public:
    explicit FakeMenuSettings(const SettingsDataManager &accountSettings)
        : m_accountSettings(accountSettings)
    {}

    void clear() override {}
    void chooseLanguage(int, std::function<void()>) override {}
    void chooseThemeAction(bool) override {}
    SettingsPreRecord getCurrentSettingsPreEntity() const override
    {
        // The switch travels as the text 1 or 0. A preference never set is answered with its
        // default rather than left out.
        SettingsPreRecord entity;
        const auto &desktop = m_accountSettings;
        entity.showSummaryHeader =
            desktop.showSummaryHeaderOrDefault() ? QStringLiteral("1") : QStringLiteral("0");
        return entity;
    }
    // The completion callback is dropped, so nothing that waits for it runs here. A record without
    // a switch value is noted as an empty string.
    void setAccountPreference(const SettingsPreRecord &entity, std::function<void()>) override
    {
        saved << entity.showSummaryHeader.value_or(QString());
    }
    void logout(QWidget *, bool) override {}

    // One entry for each save, in call order, so a test can tell a doubled save from a single one.
    QStringList saved;

private:
    // A reference, so the fake sees the manager's changes at once. The preferences have to outlive
    // it.
    const SettingsDataManager &m_accountSettings;
};

// Cells are told apart by their position only, so reordering a list in the manager means changing
// the indexes used throughout these tests.
QString valueOf(const QList<AccountCellDataObj *> &cells, int index)
{
    return cells.at(index)->value();
}

} // namespace

// Each test gets a fresh store, clock, port and account from init, while the global manager, quote
// hub and event bus stay for the whole run and are emptied in cleanup. The page manager is made
// only when first asked for, so a test sets its values and preferences before calling manager() or
// building a view.
class TestAccountPage : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Held by pointer so that cleanup can close one test's store before the next test opens its
    // own.
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // Time stands still unless a test advances it, which makes the refresh interval exact and free
    // of real waiting.
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeBusinessClientPort> m_port;
    std::shared_ptr<FakeMenuSettings> m_settings;
    // The very object the port hands out. Changing it alters what the next refresh reads, but no
    // cell changes until a refresh runs.
    AccountInfoPtr m_account;
    // The session's shared managers the pages made here read.
    QuoteHub m_quotes;
    BusinessEventBus m_events;
    GlobalDataManager m_global;

    // The first call makes the manager through the factory set in init, and later calls return the
    // same one until it is released.
    std::shared_ptr<AccountPageDataManager> manager() { return AccountPageDataManager::of(m_global); }

    // Puts a title-bar strip alone into `bar`, laid out in `direction`; answers its scrolling row.
    static QScrollArea *placeInBar(QWidget &bar, QWidget *strip, Qt::LayoutDirection direction)
    {
        // Set on the bar and not on the strip, so the strip takes its direction from its parent.
        bar.setLayoutDirection(direction);
        auto *row = new QHBoxLayout(&bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(strip);
        // Null when the strip has no scroll area, which callers check. The layout has made the
        // strip a child of the bar, so the bar deletes it.
        return strip->findChild<QScrollArea *>();
    }

    // Equity 500 over a position value of 20,000: the gauge's ratio 0.025.
    void setValues(double equity, double floating)
    {
        // Free margin equals equity and the total equals the floating result, as if no margin were
        // in use and nothing had been closed. The ratio is left unbounded: equity 50,000 gives
        // 2.5.
        AcctValueCalculated &calc = m_account->calculated;
        calc.equity = equity;
        calc.unrealizedPL = floating;
        calc.freeMargin = equity;
        calc.totalPL = floating;
        calc.positionValue = 20000;
        calc.marginRatio = equity / 20000;
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_clock = std::make_unique<ManualClock>();
        // Installed before any manager exists, so that its refresh timing runs on this clock from
        // the start. Only the raw pointer is handed over, and the test keeps ownership.
        AppClock::install(m_clock.get());
        // The account has to be in the session before the preferences and the manager are built on
        // that session.
        UserInfo &user = m_store->session().userInfo();
        user.account = kAccount;
        user.defaultAccount = kAccount;
        m_accountSettings.emplace(m_configs, m_store->session());
        m_port = std::make_shared<FakeBusinessClientPort>();
        m_account = std::make_shared<AccountInfo>();
        m_account->login = kAccount;
        // Differs from the USD shown without an account, so a test can tell the account's own
        // currency from the fallback.
        m_account->setting.settlCurrency = QStringLiteral("EUR");
        m_port->accounts[kAccount] = m_account;
        m_settings = std::make_shared<FakeMenuSettings>(*m_accountSettings);
        // Hands out the same fake every time, so the saves a test inspects are the ones the
        // manager made.
        m_global.setFactory(GlobalDataManager::Item::menuSettingsViewModel,
                            [held = m_settings] { return held; });
        // Registering makes nothing yet. When the manager is first asked for, it is built on this
        // test's port, preferences and session, and initialised before anyone sees it.
        m_global.setFactory(GlobalDataManager::Item::accountPageDataManager, [this, port = m_port] {
            auto made = std::make_shared<AccountPageDataManager>(
                m_global, m_quotes, m_events, port, m_configs, *m_accountSettings, m_store->session());
            made->onInit();
            return made;
        });
        // Starts with another tab in front, so a quote leaves the Account tab's cells alone until
        // a test shows that tab.
        m_global.bookTabType = BookPanelTitleType::order;
    }

    void cleanup()
    {
        // The session ends first, while the store, clock and preferences its manager was built on
        // still exist.
        m_global.endSession();

        // The global manager outlives the single test, so page models left in it would carry over
        // into the next one.
        m_global.pageModels.clear();
        resetApplicationState();
        m_configs = AppConfigs();
        // The clock and the store go last, after everything that was timed by the one or built on
        // the other has been let go.
        m_clock.reset();
        m_store.reset();
    }

    // ---- values ------------------------------------------------------------------------

    void valueTexts()
    {
        // Set before the manager is made, since it writes its cells as it starts. Three decimals
        // instead of two show that the money texts follow the session's setting.
        m_store->session().acctValueDecimals = 3;
        setValues(1234567.891, -0.0004);
        m_account->calculated.leverage = 0;
        m_account->calculated.buyingPower = 0;
        m_account->value.numTickets = 12;
        const auto page = manager();
        QVERIFY(page);
        // The account held at start-up is written at once.
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("1,234,567.891"));
        // No margin rate: no leverage and no buying power.
        QCOMPARE(valueOf(page->summaryCells(), 1), QStringLiteral("0.000"));
        QCOMPARE(valueOf(page->summaryCells(), 2), QStringLiteral("0:1"));
        // A required margin of 0 leaves no margin level.
        QCOMPARE(valueOf(page->marginCells(), 4), QStringLiteral("%"));
        // A loss too small to show keeps the colour of its exact value.
        AccountCellDataObj *floating = page->profitLossCells().at(0);
        // At three decimals -0.0004 comes out as zero, and the text carries no minus sign.
        QCOMPARE(floating->value(), QStringLiteral("0.000"));
        QCOMPARE(floating->color(), std::optional<QColor>(kRed));
        QCOMPARE(valueOf(page->statisticsCells(), 0), QStringLiteral("20,000.000"));
        // The account has no value entered for this class, so its cell reads zero at the session's
        // decimals rather than staying empty.
        QCOMPARE(valueOf(page->statisticsCells(), 1), QStringLiteral("0.000"));
        // A count of tickets, so it is written without decimals.
        QCOMPARE(valueOf(page->statisticsCells(), 6), QStringLiteral("12"));
        QCOMPARE(page->availableMarginText(), QStringLiteral("1,234,567.891"));
        // Equity-only cells have no colour of their own.
        QCOMPARE(page->summaryCells().at(0)->color(), std::nullopt);
        QCOMPARE(page->accountCurrency(), QStringLiteral("EUR"));
    }

    void gauge_data()
    {
        QTest::addColumn<double>("equity");
        QTest::addColumn<double>("positionValue");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QColor>("colour");
        // The fill is not the ratio itself: 500 / 20,000 = 0.025 already fills 0.2 of the gauge.
        QTest::addRow("ratio 0.025: a fifth in red") << 500.0 << 20000.0 << 0.2 << kRed;
        // An empty gauge still has a colour, and it is the one of the full gauge, not red.
        QTest::addRow("no position: empty") << 500.0 << 0.0 << 0.0 << QColor(0x00, 0x80, 0x00);
        // 50,000 / 20,000 = 2.5, which would overrun the gauge if it were not held to 1.
        QTest::addRow("ratio above 1 is held to 1") << 50000.0 << 20000.0 << 1.0 << QColor(0x00, 0x80, 0x00);
    }

    void gauge()
    {
        QFETCH(double, equity);
        QFETCH(double, positionValue);
        setValues(equity, 0);
        // Overrides the ratio setValues worked out from its fixed 20,000. Without a position the
        // ratio is 0 instead of a division by zero. The position value in the account stays as it
        // was, so the expected fill depends on the ratio alone.
        m_account->calculated.marginRatio = positionValue > 0 ? equity / positionValue : 0;
        const auto page = manager();
        QTEST(page->marginGaugeFill(), "fill");
        // A missing colour becomes an invalid QColor, which equals none of the expected ones, so
        // the row fails instead of passing by accident.
        QTEST(page->marginGaugeColor().value_or(QColor()), "colour");
    }

    void withoutAccount()
    {
        // The port now has no client to offer, so the manager starts without an account although
        // one is still entered in the port.
        m_port->clientHeld = false;
        const auto page = manager();
        // Cells stay blank without an account, while the margin text, gauge and currency below
        // each have a fallback of their own.
        QCOMPARE(valueOf(page->summaryCells(), 0), QString());
        QCOMPARE(page->availableMarginText(), QStringLiteral("0.00"));
        // Without an account the gauge stands full. That differs from an account without
        // positions, where it is empty.
        QCOMPARE(page->marginGaugeFill(), 1.0);
        QCOMPARE(page->accountCurrency(), QStringLiteral("USD"));
        // A call without an account changes nothing, not even the classes.
        page->onAccountUpdate(nullptr, QList<SecurityType>{SecurityType::Crypto}, false);
        // Cell 5 belongs to crypto, the class passed in the call above. It stays hidden because
        // the missing account stops the call before the list is applied.
        QVERIFY(!page->statisticsCells().at(5)->isVisible());
    }

    // ---- refresh -------------------------------------------------------------------------

    void trailingRunKeepsTheLatestValues()
    {
        // Entered before the manager is made, so its first write and the update that follows both
        // give 100.00.
        setValues(100, 1);
        const auto page = manager();
        page->onAccountUpdate(m_account, std::nullopt, false);
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("100.00"));
        // A burst within 30 ms: nothing now, the last values when the interval ends.
        m_clock->advance(5);
        setValues(200, 2);
        page->onAccountUpdate(m_account, std::nullopt, false);
        m_clock->advance(5);
        // The last update of the burst turns the profit into a loss, so the trailing run has to
        // bring the colour along with the number.
        setValues(300, -3);
        page->onAccountUpdate(m_account, std::nullopt, false);
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("100.00"));
        // The clock stands 10 ms after the first update. Another full interval takes it to 40 ms,
        // past the end at 30, so the waiting run has fired.
        m_clock->advance(RefreshInterval::kAccountValuesMs);
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("300.00"));
        QCOMPARE(page->profitLossCells().at(0)->color(), std::optional<QColor>(kRed));
        // Nothing waits any more.
        setValues(400, 4);
        // The account changed but no update was announced. If the trailing run had left a timer
        // going, 400.00 would show up here.
        m_clock->advance(100);
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("300.00"));
    }

    void quotesRefreshTheTabOnlyWhileItShows()
    {
        // With the summary header on, a quote has something to write even while the tab is hidden,
        // which separates the two sets of cells below.
        m_accountSettings->showSummaryHeader = true;
        setValues(100, 1);
        const auto page = manager();
        QVERIFY(page->showSummaryHeader());
        m_global.bookTabType = BookPanelTitleType::history;
        // Well past the interval, so the next update runs at once and a missing value cannot be
        // put down to a waiting run.
        m_clock->advance(100);
        setValues(150, 5);
        // The last argument marks the update as coming from a quote. With the history tab in front
        // it reaches the header, which reads 150.00, and leaves the tab's cells at 100.00.
        page->onAccountUpdate(m_account, std::nullopt, true);
        QCOMPARE(valueOf(page->headerCells(), 1), QStringLiteral("150.00"));
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("100.00"));
        // The Account tab showing catches up at once.
        AccountPageView view(m_global, m_store->session());
        view.resize(1200, 300);
        // Showing the view brings the cells up to date without a new update, even though the tab
        // type still says history.
        view.show();
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("150.00"));
        // From here the tab counts as showing, so the next quote writes its cells too.
        m_global.bookTabType = BookPanelTitleType::account;
        m_clock->advance(100);
        setValues(175, 5);
        page->onAccountUpdate(m_account, std::nullopt, true);
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("175.00"));
        // A non-quote event folded into a quote's trailing run still refreshes the tab.
        m_global.bookTabType = BookPanelTitleType::history;
        // The clock has not moved since the last run, so both updates below wait and are merged.
        // The quote comes second and must not cancel the tab refresh the first one asked for, or
        // 175.00 would remain.
        setValues(180, 5);
        page->onAccountUpdate(m_account, std::nullopt, false);
        page->onAccountUpdate(m_account, std::nullopt, true);
        m_clock->advance(RefreshInterval::kAccountValuesMs);
        QCOMPARE(valueOf(page->summaryCells(), 0), QStringLiteral("180.00"));
    }

    void classesShowTheirCells_data()
    {
        QTest::addColumn<QList<SecurityType>>("classes");
        QTest::addColumn<QString>("shown");
        QTest::addRow("no crypto hides crypto")
            << QList<SecurityType>{SecurityType::FOR, SecurityType::Metals, SecurityType::CFD,
                                   SecurityType::Stock}
            << QStringLiteral("FX,Metal,CFD,Stock");
        QTest::addRow("stocks without metals")
            << QList<SecurityType>{SecurityType::Stock} << QStringLiteral("Stock");
        // Crypto is listed first but appears last: the order on the page is that of the cells, not
        // of the list.
        QTest::addRow("crypto shows once listed")
            << QList<SecurityType>{SecurityType::Crypto, SecurityType::FOR} << QStringLiteral("FX,Crypto");
    }

    void classesShowTheirCells()
    {
        QFETCH(QList<SecurityType>, classes);
        const auto page = manager();
        // Right after a quote: the run waits, the classes apply at once.
        page->onAccountUpdate(m_account, std::nullopt, true);
        page->onAccountUpdate(m_account, classes, false);
        QStringList shown;
        // Names for cells 1 to 5 in their order on the page.
        const QStringList names{QStringLiteral("FX"), QStringLiteral("Metal"), QStringLiteral("CFD"),
                                QStringLiteral("Stock"), QStringLiteral("Crypto")};
        // Cell i goes with name i - 1, so a list holding only stocks shows cell 4 and yields
        // Stock.
        for (int i = 1; i <= 5; ++i) {
            if (page->statisticsCells().at(i)->isVisible()) {
                shown << names.at(i - 1);
            }
        }
        QTEST(shown.join(QLatin1Char(',')), "shown");
        // The total at 0 and the ticket count at 6 belong to no class and stay visible whatever
        // the list holds.
        QVERIFY(page->statisticsCells().at(0)->isVisible());
        QVERIFY(page->statisticsCells().at(6)->isVisible());
    }

    void summaryHeaderSwitch()
    {
        // Set before the manager exists, so that it starts with the header switched off.
        m_accountSettings->showSummaryHeader = false;
        setValues(100, 1);
        const auto page = manager();
        int flagChanges = 0;
        page->addHeaderFlagsListener(QStringLiteral("test"), [&flagChanges] { ++flagChanges; });
        // Off: quotes leave the header alone.
        m_global.bookTabType = BookPanelTitleType::account;
        // The Account tab is in front, so this quote does have cells to refresh, and the header is
        // still left blank.
        page->onAccountUpdate(m_account, std::nullopt, true);
        QCOMPARE(valueOf(page->headerCells(), 1), QString());
        // On: the header is written at once from the held account.
        page->toggleSummaryHeader();
        QVERIFY(page->showSummaryHeader());
        QCOMPARE(valueOf(page->headerCells(), 1), QStringLiteral("100.00"));
        // The fake only records saves, so this shows that the manager changes the preference
        // itself besides sending it on.
        QCOMPARE(m_accountSettings->showSummaryHeader, std::optional<bool>(true));
        QCOMPARE(m_settings->saved, QStringList{QStringLiteral("1")});
        // One toggle tells the listeners once, although it writes the preference, the save and the
        // header cells.
        QCOMPARE(flagChanges, 1);
        page->toggleSummaryHeader();
        QVERIFY(!page->showSummaryHeader());
        QCOMPARE(m_settings->saved, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
        // Past the interval again, so the update runs at once. The header keeps its old 100.00:
        // switching off stops the writing but does not clear the cells.
        m_clock->advance(100);
        setValues(999, 1);
        page->onAccountUpdate(m_account, std::nullopt, false);
        QCOMPARE(valueOf(page->headerCells(), 1), QStringLiteral("100.00"));
        // Nor does a theme switch while it is off.
        const bool dark = CurrentTheme::isDark();
        CurrentTheme::instance().show(!dark);
        QCOMPARE(valueOf(page->headerCells(), 1), QStringLiteral("100.00"));
        // The theme is shared by the whole process, so the one found at the start is put back.
        CurrentTheme::instance().show(dark);
    }

    void clearLetsGo()
    {
        const auto page = manager();
        // Becomes null only when the cell object is destroyed, so the check below proves more than
        // its removal from the list.
        QPointer<AccountCellDataObj> cell = page->summaryCells().at(0);
        // The local pointer keeps the manager alive after the release, so its emptied state can
        // still be looked at and called.
        m_global.releaseAccountPageDataManager();
        QVERIFY(cell.isNull());
        QVERIFY(page->summaryCells().isEmpty());
        QVERIFY(!page->accountInfo());
        // Later calls find nothing to write.
        page->onAccountUpdate(m_account, std::nullopt, false);
        // Time for a run left waiting to fire. With the cells gone it has to find nothing to do.
        m_clock->advance(100);
        page->updateAccountDataInfo();
        // A new manager is made on the next use.
        QVERIFY(manager() != page);
    }

    // ---- the Account tab -------------------------------------------------------------------

    void layout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("columnHeight");
        // Four columns of 230 need 920, more than the 600 there are, so the tab scrolls. The
        // height loses 35 as in the other rows, and 8 more only where it scrolls.
        QTest::addRow("600 wide") << QSize(600, 300) << 230 << true << 300 - 35 - 8;
        // Four columns of 300 fill the 1,200 exactly, so nothing scrolls and the column keeps the
        // whole 265.
        QTest::addRow("1,200 wide") << QSize(1200, 300) << 300 << false << 300 - 35;
        // Below a height of 260 the layout stops shrinking: 260 - 35 = 225, not 200 - 35 = 165.
        QTest::addRow("200 high lays out as 260") << QSize(1200, 200) << 300 << false << 225;
    }

    void layout()
    {
        QFETCH(QSize, size);
        AccountPageView view(m_global, m_store->session());
        view.resize(size);
        view.show();
        // Sizes and the scroll bar's visibility are settled only once the window is really up.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTEST(view.columnWidth(), "columnWidth");
        QTEST(view.scrollsSideways(), "scrolls");
        QTEST(view.columnHeight(), "columnHeight");
        QFETCH(bool, scrolls);
        // Compares the scroll bar itself with the expectation, so the view's own answer above is
        // not simply taken at its word.
        QCOMPARE(view.scrollArea()->horizontalScrollBar()->isVisible(), scrolls);
        QCOMPARE(view.columns().size(), 4);
        QCOMPARE(view.columns().at(0)->width(), view.columnWidth());
        QCOMPARE(view.titles().at(0)->text(), QStringLiteral("SUMMARY"));
    }

    void rightToLeftLegends()
    {
        // Set before the view is built, because new widgets take the application's direction. In
        // right-to-left the percent sign stands in front of the number.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        AccountPageView view(m_global, m_store->session());
        view.resize(1200, 300);
        view.show();
        QCOMPARE(view.gauge()->zeroPercentLabel()->text(), QStringLiteral("%0"));
        QCOMPARE(view.gauge()->fullPercentLabel()->text(), QStringLiteral("%100.00"));
        // Back to normal before the second view is made. The setting belongs to the whole
        // application and would also reach later tests.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AccountPageView ltr(m_global, m_store->session());
        QCOMPARE(ltr.gauge()->zeroPercentLabel()->text(), QStringLiteral("0%"));
        QCOMPARE(ltr.gauge()->fullPercentLabel()->text(), QStringLiteral("100.00%"));
    }

    void summaryButtonFollowsTheMode()
    {
        // Both openers only record, so the test can press the button without a browser or a dialog
        // coming up.
        QStringList opened;
        const AccountPageView::UrlOpener openUrl = [&opened](const QUrl &url) {
            opened << url.toString();
            return true;
        };
        int commissionDialogs = 0;
        const AccountPageView::CommissionOpener openCommission = [&commissionDialogs](QWidget *) {
            ++commissionDialogs;
        };
        // The host and server address are in place before any statement link is asked for. The
        // host uses a name reserved for testing.
        m_store->session().userInfo().hostUrl = QStringLiteral("demo.zendra.test");
        m_store->session().setSvrAddress(QStringLiteral("wss://trade.zendra.test"));

        // The execution mode decides what the button offers: commission rates for ticket, the
        // account statement for position. It is set before each view is made.
        m_store->session().setExecutionMode(QStringLiteral("ticket"));
        {
            AccountPageView view(m_global, m_store->session(), nullptr, openCommission, openUrl);
            QCOMPARE(view.summaryButton()->text(), QStringLiteral("Commission Rates"));
            view.summaryButton()->click();
            QCOMPARE(commissionDialogs, 1);
            QVERIFY(opened.isEmpty());
        }
        {
            // A page handed no opener keeps its button and opens nothing.
            AccountPageView view(m_global, m_store->session(), nullptr, {}, openUrl);
            QCOMPARE(view.summaryButton()->text(), QStringLiteral("Commission Rates"));
            view.summaryButton()->click();
            // Still 1 from the block before: the press neither opened a dialog nor fell back to
            // the link.
            QCOMPARE(commissionDialogs, 1);
            QVERIFY(opened.isEmpty());
        }
        m_store->session().setExecutionMode(QStringLiteral("position"));
        AccountPageView view(m_global, m_store->session(), nullptr, openCommission, openUrl);
        QCOMPARE(view.summaryButton()->text(), QStringLiteral("Account Statement"));
        view.summaryButton()->click();
        QCOMPARE(commissionDialogs, 1);
        QCOMPARE(opened.size(), 1);
        // The server address has the wss scheme, but the link has to open as an ordinary https
        // page.
        QVERIFY(opened.first().startsWith(QStringLiteral("https://")));
    }

    // The statement button's arrow comes after its text in reading order and
    // points onward: mirrored in Arabic, also when the language changes later.
    void summaryArrowFollowsTheDirection()
    {
        m_store->session().setExecutionMode(QStringLiteral("position"));
        // The expected arrow comes from the same asset at the same size and in the same pixel
        // format as the button's icon, so the images can be compared pixel by pixel.
        const QImage onward = AssetImage::pixmap(DesktopImages::pageIndicatorNext(), QSize(12, 12))
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const auto arrow = [](const AccountPageView &view) {
            return view.summaryButton()
                ->icon()
                .pixmap(QSize(12, 12))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        AccountPageView view(m_global, m_store->session());
        // A button puts its icon before its text. Giving it the direction opposite to the page's
        // moves the arrow behind the text, hence right-to-left on a left-to-right page.
        QCOMPARE(view.summaryButton()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(arrow(view), onward);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // Here the view is already open when the direction turns, so the check allows time for the
        // change to reach the button.
        QTRY_COMPARE(view.summaryButton()->layoutDirection(), Qt::LeftToRight);
        // Flipped left to right only; the arrow is not turned upside down.
        QCOMPARE(arrow(view), onward.mirrored(true, false));
        // A page made while the direction is already Arabic has to end up the same as one that was
        // switched.
        AccountPageView arabic(m_global, m_store->session());
        QCOMPARE(arabic.summaryButton()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(arrow(arabic), onward.mirrored(true, false));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QTRY_COMPARE(view.summaryButton()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(arrow(view), onward);
    }

    // The title bar's strip lets the bar's own colour through, also after
    // the theme changed while it was shown.
    void stripFollowsTheTheme()
    {
        CurrentTheme::instance().show(true);
        QWidget bar;
        bar.setAutoFillBackground(true);
        QPalette palette = bar.palette();
        // Red lies under the strip, so a strip that fills its own background would show up in the
        // pixel checks.
        palette.setColor(QPalette::Window, Qt::red);
        bar.setPalette(palette);
        auto *row = new QHBoxLayout(&bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new AccountHeaderInfoWidget(manager()));
        bar.resize(1400, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // A point near the left edge at half the height, clear of the groups in a bar this wide.
        QCOMPARE(bar.grab().toImage().pixelColor(5, 20), QColor(Qt::red));
        CurrentTheme::instance().show(false);
        // Lets updates queued by the theme change run before the second picture is taken.
        QCoreApplication::processEvents();
        QCOMPARE(bar.grab().toImage().pixelColor(5, 20), QColor(Qt::red));
        CurrentTheme::instance().show(true);
    }

    void stripStartsAtItsStartEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // A title-bar strip a little too narrow for its groups starts at its
    // start edge, and the room it keeps at its end
    // scrolls with the groups, so the last value (the available margin) still
    // reads whole. The room once stood outside the scrolling row, on the
    // right also in Arabic, and the value showed as ".00".
    void stripStartsAtItsStartEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget bar;
        auto *strip = new AccountHeaderInfoWidget(manager());
        QScrollArea *scroll = placeInBar(bar, strip, direction);
        QVERIFY(scroll);
        // The width at which all groups fit. The bar is made 20 pixels narrower, just enough to
        // need scrolling.
        const int natural = scroll->widget()->minimumSizeHint().width();
        bar.resize(natural - 20, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The scroll range exists only after the row has been laid out, hence the wait. A position
        // of 0 is the start edge in both directions, since Qt mirrors the bar in right-to-left.
        QTRY_VERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(scroll->horizontalScrollBar()->value(), 0);

        // The labels sit inside the scrolled content, so they and the viewport are brought into
        // the strip's coordinates before being compared.
        const auto inStrip = [strip](QWidget *label) {
            return QRect(label->mapTo(strip, QPoint(0, 0)), label->size());
        };
        const QRect first = inStrip(strip->labels().first());
        if (direction == Qt::LeftToRight) {
            QCOMPARE(first.left(), 0);
        } else {
            // QRect::right() is the last pixel inside, so a label flush with the edge of a strip
            // 500 wide ends at 499.
            QCOMPARE(first.right(), strip->width() - 1);
        }
        const QRect last = inStrip(strip->values().last());
        const QRect shown(scroll->viewport()->mapTo(strip, QPoint(0, 0)), scroll->viewport()->size());
        // The whole rectangle has to lie within the visible part, so a value cut by even one pixel
        // fails. The message gives both ranges.
        QVERIFY2(shown.contains(last), qPrintable(QStringLiteral("value %1..%2, shown %3..%4")
                                                      .arg(last.left())
                                                      .arg(last.right())
                                                      .arg(shown.left())
                                                      .arg(shown.right())));
    }

    // Fonts that grow after the row was laid out (a language's fonts come
    // after its texts): the row lays its groups out again, no text is cut.
    void stripRowFollowsItsLabelsFonts()
    {
        QWidget bar;
        auto *row = new AccountStripRow(62);
        auto *frame = new QHBoxLayout(&bar);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(row);
        QList<AccountLabel *> texts;
        for (int i = 0; i < 4; ++i) {
            auto *label = new AccountLabel(AccountLabel::Role::label);
            auto *value = new AccountLabel(AccountLabel::Role::headerValue);
            label->setText(QStringLiteral("Available Margin"));
            value->setText(QStringLiteral("100,000.00"));
            row->addGroup(label, 4, value);
            texts << label << value;
        }
        // Only 10 pixels more than the full layout needs, so it fits now and any real growth of
        // the texts overflows it.
        bar.resize(row->neededWidth(AccountStripRow::Fit::full) + 10, 60);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        row->fit();
        QCOMPARE(row->currentFit(), AccountStripRow::Fit::full);
        for (AccountLabel *text : std::as_const(texts)) {
            // Changes each label's own font and does not tell the row, which has to notice by
            // itself.
            QFont larger = text->font();
            larger.setPixelSize(24);
            text->setFont(larger);
        }
        // The row may lay itself out again a little later, so the check waits for it to leave the
        // full layout.
        QTRY_VERIFY(row->currentFit() != AccountStripRow::Fit::full);
        for (AccountLabel *text : std::as_const(texts)) {
            // Either outcome is right: each text has the width it asks for, or the arrows are
            // there to scroll to what does not fit.
            QTRY_VERIFY2(
                text->width() >= text->sizeHint().width() || row->arrowsShown(),
                qPrintable(QStringLiteral("%1 < %2").arg(text->width()).arg(text->sizeHint().width())));
        }
    }

    // Qt Test finds a test's rows by its name plus _data, so this one passes on the two directions
    // of the test above.
    void mtStripArrowsReachTheLastValue_data() { stripStartsAtItsStartEdge_data(); }

    // The MT strip's six groups are wider than the room a title bar leaves
    // them at the usual window sizes, and the strip never scrolled by itself:
    // the open P&L at its end could not be seen. Arrows now follow whenever
    // the groups do not fit, and stepping onward brings the last value in.
    void mtStripArrowsReachTheLastValue()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget bar;
        auto *strip = new AccountMTHeaderInfoWidget(manager(), m_store->session());
        QScrollArea *scroll = placeInBar(bar, strip, direction);
        QVERIFY(scroll);
        const int natural = scroll->widget()->minimumSizeHint().width();
        // First with 40 pixels to spare, to show that the arrows stay away while everything fits.
        bar.resize(natural + 40, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTRY_VERIFY(!strip->arrowsShown());

        // Half the needed width, so the last value lies well outside the visible part, as the
        // check before the clicks confirms.
        bar.resize(natural / 2, 40);
        QTRY_VERIFY(strip->arrowsShown());
        // Measures afresh at each call, since every step moves the content under the viewport.
        const auto lastShown = [strip, scroll] {
            AccountLabel *last = strip->values().last();
            const QRect value(last->mapTo(strip, QPoint(0, 0)), last->size());
            const QRect shown(scroll->viewport()->mapTo(strip, QPoint(0, 0)), scroll->viewport()->size());
            return shown.contains(value);
        };
        QVERIFY(!lastShown());
        // Onward is the arrow pointing the way the text reads.
        const Qt::ArrowType onward = direction == Qt::LeftToRight ? Qt::RightArrow : Qt::LeftArrow;
        QToolButton *step = nullptr;
        // Picks the button by the way its arrow points and not by its place among the children.
        // Without a match the pointer stays null and the check below fails.
        for (QToolButton *arrow : strip->findChildren<QToolButton *>()) {
            step = arrow->arrowType() == onward ? arrow : step;
        }
        QVERIFY(step && step->isVisible());
        // Stops at 20 clicks, so a strip that never gets there fails the test instead of hanging
        // it.
        for (int i = 0; i < 20 && !lastShown(); ++i) {
            step->click();
        }
        QVERIFY(lastShown());

        // With room again the arrows have to go, so the strip works in both directions of a
        // resize.
        bar.resize(natural + 40, 40);
        QTRY_VERIFY(!strip->arrowsShown());
    }

    void switchRowTogglesTheHeader()
    {
        // Has to be set before the view, which brings the manager into being and takes its switch
        // state from it.
        m_accountSettings->showSummaryHeader = false;
        AccountPageView view(m_global, m_store->session());
        view.resize(1200, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CommonRadioWidget *row = view.summaryHeaderSwitch();
        QVERIFY(!row->isSelected());
        // A real click in the middle of the row, so the way from the mouse to the manager is
        // tested and not just the toggle call.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QTRY_VERIFY(manager()->showSummaryHeader());
        QVERIFY(view.summaryHeaderSwitch()->isSelected());
        // Exactly one save for one click.
        QCOMPARE(m_settings->saved, QStringList{QStringLiteral("1")});
    }

    void switchTitleShowsWhole_data()
    {
        QTest::addColumn<int>("language");
        // One row for every language the program knows, so a newly added one is tested without a
        // change here. The language travels as its index and is turned back in the test.
        for (const MultiLanguage language : MultiLanguage::values()) {
            QTest::addRow("%s", qPrintable(language.shortName())) << language.index();
        }
    }

    // The switch paints its title itself and asked its column for no room:
    // in the book panel of the usual window its title ran under the next
    // column ("Show Summary on Heade").
    void switchTitleShowsWhole()
    {
        QFETCH(int, language);
        const MultiLanguage chosen = MultiLanguage::fromIndex(language);
        Message::instance().setLocale(chosen.languageCode(), chosen.countryCode());
        // Runs on every way out, also when a check fails and returns early. Other tests compare
        // English texts and would fail in a language left behind.
        const auto restore =
            qScopeGuard([] { Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US")); });
        AccountPageView view(m_global, m_store->session());
        view.resize(888, 260);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CommonRadioWidget *row = view.summaryHeaderSwitch();
        QWidget *column = view.columns().at(2);
        // Wide enough for the title by the row's own reckoning. Layout may need a moment, hence
        // the wait.
        QTRY_VERIFY2(row->width() >= row->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 < %2").arg(row->width()).arg(row->sizeHint().width())));
        // A row wide enough could still stick out under the next column, so it also has to lie
        // within its own.
        QVERIFY(column->rect().contains(QRect(row->mapTo(column, QPoint(0, 0)), row->size())));
    }

    void disposalReleasesTheManager()
    {
        // Held here so that the manager survives its release and its emptied cells can be seen.
        const auto page = manager();
        // Deleting the view is enough to release the manager, even if the view was never shown.
        delete new AccountPageView(m_global, m_store->session());
        QVERIFY(page->summaryCells().isEmpty());
        // Kept while the chart is full screen.
        const auto next = manager();
        // With this set, deleting a view leaves the manager and its cells alone, as other widgets
        // may still be reading them.
        m_global.keepPageManagers = true;
        delete new AccountPageView(m_global, m_store->session());
        QVERIFY(!next->summaryCells().isEmpty());
    }

    void titleBarStripFollowsTheTheme()
    {
        // The title bar paints under the strip, which shows it through in
        // every theme it is switched to while it shows.
        const QPalette appPalette = QApplication::palette();
        // The palette and font belong to the application and may change while the theme is
        // attached to it, so both are noted here and put back at the end.
        const QFont appFont = QApplication::font();
        CurrentTheme::instance().attachTo(qobject_cast<QApplication *>(QCoreApplication::instance()));
        CurrentTheme::instance().show(true);
        // A colour of the bar's own, which tells the bar showing through from a strip painting its
        // own background.
        const QColor under(0xC0, 0x30, 0xA0);
        QWidget bar;
        QPalette barColours = bar.palette();
        barColours.setColor(QPalette::Window, under);
        bar.setPalette(barColours);
        bar.setAutoFillBackground(true);
        auto *strip = new AccountHeaderInfoWidget(manager(), &bar);
        bar.resize(900, 40);
        // This bar has no layout, so the strip is sized by hand to cover it. Otherwise the pixel
        // checked could lie beside the strip.
        strip->resize(bar.size());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The theme is dark at this point, so starting with light makes every step a real change,
        // including a return to a theme already seen.
        for (const bool dark : {false, true, false}) {
            CurrentTheme::instance().show(dark);
            QCoreApplication::processEvents();
            const QImage shot = bar.grab().toImage();
            // Left of the groups, which stand at the end.
            QCOMPARE(shot.pixelColor(5, 20), under);
            // A label made now takes its colour from the current theme, so it gives the colour the
            // strip's older labels should have changed to.
            const AccountLabel fresh(AccountLabel::Role::label);
            QCOMPARE(strip->labels().at(1)->textColor(), fresh.textColor());
        }
        // Detached first, so that the theme no longer has the application in hand when the saved
        // palette and font are put back.
        CurrentTheme::instance().attachTo(nullptr);
        QApplication::setPalette(appPalette);
        QApplication::setFont(appFont);
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc output is included below
// because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestAccountPage)
#include "tst_account_page.moc"
