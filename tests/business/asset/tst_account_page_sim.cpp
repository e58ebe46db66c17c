// The account page against the simulated broker over TLS: the Account tab
// and the title-bar strip filled from the server's account values, the
// commission-rates dialog with both back-office lists, a failing commission
// list, the summary-header switch saved to the back office, and the MT
// account line under the tickets table.
#include "app/global/app_configs.h"
#include "business/asset/account_page_data_manager.h"
#include "business/asset/commission_rates_loader.h"
#include "business/asset/ui/account_header_info_widget.h"
#include "business/asset/ui/account_label.h"
#include "business/asset/ui/account_page_view.h"
#include "business/asset/ui/asset_registration.h"
#include "business/asset/ui/commission_rate_views.h"
#include "business/asset/ui/setting_panel_view.h"
#include "business/asset/ui/ticket_account_strip.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/books_registration.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "business/shell/title_bar_hooks.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/app/sim_app_fixture.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The demo account with no position; its tests expect a balance of 100,000.00 and a summary header
// that starts switched on.
const QString kPositionAccount = QStringLiteral("10001");
// The commission tests rely on this account's record, which gives one rate by value and one by
// share.
const QString kTicketAccount = QStringLiteral("10002");

} // namespace

// Signs in to the simulated broker in each test and drives the real widgets and managers. The
// context is a member and so outlives the fixture: init() points it at the new fixture's objects,
// and cleanup() empties its session data. A test calls signIn() first and builds its pages after
// that.
class TestAccountPageSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    // The back-office logins, fresh per test function.
    std::unique_ptr<SignInHelper> m_backOffice;
    // Built over the context's quotes, server events and connection status, so it is declared
    // after m_context, which makes it go first on destruction.
    std::unique_ptr<SimAppFixture> m_app;
    UserInfo &user() const { return m_app->user(); }

    // Starts the simulator, signs in to the trading server and then to the back office; true means
    // that all three worked. Version 0 stands for the own server, and the MT tests pass 5. A
    // failure in the first two steps returns before the back office is asked.
    bool signIn(const QString &account, int serverVersion = 0)
    {
        if (!m_app->start()) {
            return false;
        }
        // The simulator's addresses are read after start() and stored before the sign-in, so that
        // the session already points at the simulator when it connects.
        user().hostUrl = m_app->sim().host();
        m_app->session().setSvrAddress(m_app->sim().tradingAddress());
        if (!m_app->signIn(account, serverVersion)) {
            return false;
        }
        // QCoro::waitFor runs an event loop until the coroutine ends, so the HTTP reply can arrive
        // although this helper is an ordinary blocking function.
        const SignInBOResult result = QCoro::waitFor(m_backOffice->signInToBO(
            m_app->http(), account, nullptr, m_app->sim().host(), SimAppFixture::kPassword));
        // The token and the flag are copied into the user record whatever the result. The same
        // flag is returned, so QVERIFY(signIn(...)) stops a test whose back-office login failed.
        user().boToken = result.token();
        user().boSignedIn = result.value;
        return result.value;
    }

    // QList::value() gives a null pointer for an index out of range, where at() would assert. A
    // cell that is not there yet reads as an empty text, and a polling compare simply tries again.
    static QString cellText(const QList<AccountCellDataObj *> &cells, int index)
    {
        return cells.value(index) ? cells.at(index)->value() : QString();
    }

private Q_SLOTS:
    // The order counts: the fixture is made from the context's own objects, the context is then
    // pointed at the fixture's, and the install calls come last because they are handed the filled
    // context.
    void init()
    {
        // Assigned over in place, so the address of m_configs stays the same while settings left
        // by an earlier test are dropped.
        m_configs = AppConfigs();
        m_backOffice = std::make_unique<SignInHelper>();
        m_context.backOffice = m_backOffice.get();
        m_app = std::make_unique<SimAppFixture>(m_context.quotes, m_context.serverEvents,
                                                m_context.connectionStatus, m_context.app, m_configs);
        m_context.business = &m_app->business();
        m_context.http = &m_app->http();
        m_context.session = &m_app->session();
        m_context.preferencesStore = &m_app->store();
        m_context.configs = &m_configs;
        // emplace() destroys the previous test's manager, builds the new one and returns a
        // reference to it, whose address goes into the context. The configs and session pointers
        // dereferenced here must be set by now.
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        // The books feature is not installed here; the two tickets tests add it themselves,
        // together with its trade message manager.
        SettingsRegistration::install(m_context);
        AssetRegistration::install(m_context);
    }

    // The session data and page models go while the fixture's session, HTTP client and store still
    // exist. Resetting m_app first would leave the context's pointers to them dangling during that
    // teardown.
    void cleanup()
    {
        m_context.globalData.endSession();
        m_context.globalData.pageModels.clear();
        m_app.reset();
    }

    // The page and the strip work on one manager, taken from the session data after the sign-in,
    // so the cells checked here are the ones both widgets show.
    void accountTabShowsTheServerValues()
    {
        QVERIFY(signIn(kPositionAccount));
        const auto page = AccountPageDataManager::of(m_context.globalData);
        QVERIFY(page);
        AccountPageView view(m_context.globalData, *m_context.session);
        view.resize(1200, 300);
        view.show();
        // The demo account's balance of 100,000 with no position yet.
        QTRY_COMPARE(cellText(page->summaryCells(), 0), QStringLiteral("100,000.00"));
        // No polling from here on: once the balance has arrived, the margin cell, the margin text
        // and the gauge's currency must already be filled.
        QCOMPARE(cellText(page->marginCells(), 1), QStringLiteral("100,000.00"));
        QCOMPARE(page->availableMarginText(), QStringLiteral("100,000.00"));
        QCOMPARE(view.gauge()->currencyLabel()->text(), QStringLiteral("USD"));
        // The symbol list said which classes the account trades.
        QTRY_VERIFY(page->statisticsCells().at(1)->isVisible());

        // The own server's title-bar strip, while the switch is on.
        QVERIFY(page->showSummaryHeader());
        // The first argument picks the strip: false gives the own server's widget, true the MT
        // one. The caller owns the widget that comes back.
        std::unique_ptr<QWidget> strip(m_context.titleBar.makeAccountStrip(false, page));
        auto *header = qobject_cast<AccountHeaderInfoWidget *>(strip.get());
        QVERIFY(header);
        // Refreshes the header values now, because the compares that follow do not wait.
        page->updateAccountHeaderInfo();
        QCOMPARE(header->values().at(1)->text(), QStringLiteral("100,000.00"));
        QCOMPARE(header->labels().at(3)->text(), QStringLiteral("Available Margin"));

        // No position: the open P&L is 0 in the theme's grey, and a switch
        // recolours it although no value changes (the stored preference
        // follows the look only after the switch).
        const QColor darkZero(0xB8, 0xB8, 0xB8);
        const QColor lightZero(0x50, 0x50, 0x59);
        QCOMPARE(page->profitLossCells().at(0)->color(), std::optional(darkZero));
        QCOMPARE(page->headerCells().at(0)->color(), std::optional(darkZero));
        CurrentTheme::instance().show(false);
        QCOMPARE(page->profitLossCells().at(0)->color(), std::optional(lightZero));
        QCOMPARE(page->headerCells().at(0)->color(), std::optional(lightZero));
        // Tests the way back from light to dark and also leaves the process-wide theme as this
        // test found it.
        CurrentTheme::instance().show(true);
        QCOMPARE(page->profitLossCells().at(0)->color(), std::optional(darkZero));
    }

    // Waits twice: for the account itself before the strip is built, then for the balance text,
    // which ends in " USD" once the amount and its currency are both there.
    void mtStripShowsTheBalance()
    {
        QVERIFY(signIn(QStringLiteral("50001"), 5));
        const auto page = AccountPageDataManager::of(m_context.globalData);
        QTRY_VERIFY(page->accountInfo());
        std::unique_ptr<QWidget> strip(m_context.titleBar.makeAccountStrip(true, page));
        auto *mt = qobject_cast<AccountMTHeaderInfoWidget *>(strip.get());
        QVERIFY(mt);
        QCOMPARE(mt->labels().size(), 6);
        QCOMPARE(mt->labels().at(0)->text(), QStringLiteral("Balance"));
        QTRY_VERIFY(mt->values().at(0)->text().endsWith(QStringLiteral(" USD")));
        // Five cells serve six labels: the cells hold open P&L, equity, margin, available margin
        // and margin level, and the balance is not among them.
        QCOMPARE(page->headerCells().size(), 5);
    }

    // On an MT gateway the tickets page ends with the account's line under
    // its table, which follows the account page's cells; on the own server
    // the page has no such line.
    void ticketsPageAccountStrip()
    {
        // The manager is handed to install() and read back from the context for the fixture, so
        // that both use the same one. This happens before the sign-in, so it is in place when the
        // first server messages come.
        BooksRegistration::install(m_context, std::make_shared<TradeMessageManager>(
                                                  m_context.business, m_context.app, *m_accountSettings,
                                                  m_app->session(), m_context.serverEvents));
        m_app->setTradeMessages(m_context.tradeMessages);
        QVERIFY(signIn(QStringLiteral("50001"), 5));
        const auto page = AccountPageDataManager::of(m_context.globalData);
        QTRY_VERIFY(page->accountInfo());
        page->updateAccountHeaderInfo();
        const QList<AccountCellDataObj *> &cells = page->headerCells();
        QCOMPARE(cells.size(), 5);
        QCOMPARE(cells.at(1)->value(), QStringLiteral("100,000.00"));

        TicketPageView tickets(m_context.globalData, nullptr, &m_context.bookPages);
        tickets.resize(1200, 300);
        tickets.show();
        // The layout must have been applied before positions are compared, so the test waits until
        // the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&tickets));
        auto *strip = tickets.findChild<TicketAccountStripWidget *>();
        QVERIFY(strip);
        QCOMPARE(strip->height(), TicketAccountStripWidget::kHeight);
        // QRect::bottom() is the last row inside the rectangle, top + height - 1. On a page 300
        // pixels high, a strip flush with the lower edge therefore ends at 299.
        QCOMPARE(strip->geometry().bottom(), tickets.height() - 1);
        QVERIFY(tickets.table()->geometry().bottom() < strip->geometry().top());
        // Margin, available margin and margin level are taken from the cells, so the check is that
        // the strip copies them. Balance and equity are spelled out, as the account has the full
        // 100,000.00.
        QCOMPARE(strip->startText(),
                 QStringLiteral("Balance: 100,000.00 USD  Equity: 100,000.00  Margin: %1  "
                                "Available Margin: %2  Margin Level: %3")
                     .arg(cells.at(2)->value(), cells.at(3)->value(), cells.at(4)->value()));
        QCOMPARE(strip->profitLabel()->text(), QStringLiteral("Open P&L: "));
        QCOMPARE(strip->profitValue()->text(), cells.at(0)->value());

        // The line follows the cells, the P&L in its cell's colour.
        const QColor loss(Qt::red);
        // The cells are written directly, without a server message, so the strip can learn of it
        // only from the cells. The compares do not poll, so it must follow at once. The figures
        // agree: 100,000.00 - 12.50 = 99,987.50.
        cells.at(0)->setValue(QStringLiteral("-12.50"), loss);
        cells.at(1)->setValue(QStringLiteral("99,987.50"));
        QCOMPARE(strip->profitValue()->text(), QStringLiteral("-12.50"));
        QCOMPARE(strip->profitValue()->textColor(), loss);
        QVERIFY(strip->startText().contains(QStringLiteral("  Equity: 99,987.50  ")));
    }

    // Set up like the MT test except for the account and the server version, which stays 0, so a
    // missing strip is not due to a missing books feature.
    void ownServerTicketsPageHasNoAccountStrip()
    {
        BooksRegistration::install(m_context, std::make_shared<TradeMessageManager>(
                                                  m_context.business, m_context.app, *m_accountSettings,
                                                  m_app->session(), m_context.serverEvents));
        m_app->setTradeMessages(m_context.tradeMessages);
        QVERIFY(signIn(kTicketAccount));
        // The account page's manager exists on the own server too, so the strip is not absent for
        // want of its data.
        QVERIFY(AccountPageDataManager::of(m_context.globalData));
        TicketPageView tickets(m_context.globalData, nullptr, &m_context.bookPages);
        QVERIFY(!tickets.findChild<TicketAccountStripWidget *>());
    }

    void commissionDialogShowsBothLists()
    {
        QVERIFY(signIn(kTicketAccount));
        QWidget window;
        window.resize(1400, 900);
        // The window owns the page as its parent. The page gets the dialog as a callback that runs
        // on the button's click, with the parent widget it should open over.
        auto *view =
            new AccountPageView(m_context.globalData, *m_context.session, &window, [this](QWidget *parent) {
                SettingPanelView::showCommissionDialog(parent, *m_context.http, m_context.backOffice,
                                                       *m_context.session);
            });
        view->resize(1200, 300);
        window.show();
        QCOMPARE(view->summaryButton()->text(), QStringLiteral("Commission Rates"));
        view->summaryButton()->click();
        auto *layer = window.findChild<OverlayLayer *>(QStringLiteral("commissionRatesLayer"));
        QVERIFY(layer);
        auto *panel = qobject_cast<SettingPanelView *>(layer->content());
        QVERIFY(panel);
        // The rates arrive through the event loop, which the test does not run between the click
        // and the wait below, so the spinner must still be showing here.
        QVERIFY(panel->spinner()->isVisible());
        QTRY_VERIFY(panel->loader()->loaded());
        QVERIFY(!panel->spinner()->isVisible());

        CommissionRatesLoader *loader = panel->loader();
        QCOMPARE(loader->accountRows().size(), 2);
        QCOMPARE(loader->accountRows().at(0).symbol, QStringLiteral("Calculate by Value"));
        QCOMPARE(loader->accountRows().at(0).perUnitValue(), QStringLiteral("3/100,000"));
        // The ticket account's record charges by share in the dealt currency.
        QCOMPARE(loader->accountRows().at(1).symbol, QStringLiteral("By Share"));
        QCOMPARE(loader->accountRows().at(1).perUnitValue(), QStringLiteral("0.5/2,500"));
        QCOMPARE(loader->accountRows().at(1).useDealtCcy, std::optional<bool>(true));
        // Each row becomes "symbol:type", so one list compare covers the number of rows, their
        // order and the type names. Metals belong with the FX rows.
        QStringList fx;
        for (const AccountRateSymbolModel &row : loader->fxRows()) {
            fx << row.symbol + QLatin1Char(':') + row.assetTypeName();
        }
        QCOMPARE(fx, (QStringList{QStringLiteral("EUR/USD:FX"), QStringLiteral("GBP/USD:FX"),
                                  QStringLiteral("XAU/USD:Metals")}));
        QStringList others;
        for (const AccountRateSymbolModel &row : loader->otherRows()) {
            others << row.symbol + QLatin1Char(':') + row.assetTypeName();
        }
        QCOMPARE(others, (QStringList{QStringLiteral("US30:CFD Indices"), QStringLiteral("AAPL:Stock"),
                                      QStringLiteral("BTC/USD:Crypto Spot")}));

        // The FX tab first, the other tab on its menu entry.
        QVERIFY(panel->content()->accountView());
        QCOMPARE(panel->content()->rowWidgets().size(), 3);
        panel->menuButtons().at(1)->click();
        // Both tabs have three rows, so the row count alone would not prove the change of tab.
        QCOMPARE(panel->selectedTab(), 1);
        QCOMPARE(panel->content()->rowWidgets().size(), 3);
        QCOMPARE(panel->content()->accountView()->lines().at(1), QStringLiteral("By Share|0.5/2,500"));

        // CANCEL closes the dialog.
        auto *cancel = panel->findChild<QPushButton *>(QStringLiteral("commissionRatesCancel"));
        QVERIFY(cancel);
        // The guard turns null when the layer is deleted. It is polled because the deletion may
        // wait for the event loop, and the raw layer and panel pointers must not be used after the
        // click.
        QPointer<OverlayLayer> guard(layer);
        cancel->click();
        QTRY_VERIFY(guard.isNull());
    }

    void failedCommissionListLeavesOnlyTheAccountRates()
    {
        QVERIFY(signIn(kTicketAccount));
        // Set after the sign-in and before the dialog opens, since opening it starts the loading.
        // Just this one path answers 404, so the account's own two rates still come through.
        m_app->sim().faults().answerHttpStatus(
            QStringLiteral("bo"), QStringLiteral("/v1/users/symbolcommissiongroupsetting/account"), 404);
        QWidget window;
        window.resize(1400, 900);
        window.show();
        SettingPanelView::showCommissionDialog(&window, m_app->http(), m_backOffice.get(),
                                               *m_context.session);
        auto *layer = window.findChild<OverlayLayer *>(QStringLiteral("commissionRatesLayer"));
        QVERIFY(layer);
        auto *panel = qobject_cast<SettingPanelView *>(layer->content());
        // The loader has to finish although a request failed; otherwise the spinner would stay for
        // good.
        QTRY_VERIFY(panel->loader()->loaded());
        QVERIFY(!panel->spinner()->isVisible());
        QCOMPARE(panel->loader()->accountRows().size(), 2);
        QVERIFY(panel->loader()->fxRows().isEmpty());
        QVERIFY(panel->loader()->otherRows().isEmpty());
    }

    void summaryHeaderSwitchReachesTheBackOffice()
    {
        QVERIFY(signIn(kPositionAccount));
        // The account's preferences fetched and applied first, as after a sign-in.
        bool fetched = false;
        m_accountSettings->changes().on<QString>(
            QStringLiteral("test"), this, [&fetched](const QString &event) {
                // Once set, the flag stays set: a plain assignment would lose it if another event
                // followed the awaited one.
                fetched = fetched || event == SettingsEvent::settingsFetchedFromServer;
            });
        // The listener is registered before this call, so an event sent while the view model is
        // being set up is not missed.
        QVERIFY(m_context.globalData.menuSettingsViewModel());
        QTRY_VERIFY(fetched);
        // The handler holds a reference to a local variable, so it is taken off as soon as it has
        // done its work.
        m_accountSettings->changes().off(QStringLiteral("test"));
        const auto page = AccountPageDataManager::of(m_context.globalData);
        // The header must start switched on, or the click below would turn it on instead of off.
        QVERIFY(page->showSummaryHeader());
        AccountPageView view(m_context.globalData, *m_context.session);
        view.resize(1200, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CommonRadioWidget *row = view.summaryHeaderSwitch();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The manager changes at once, but the save travels over HTTP, so the simulator's stored
        // value is polled. It is kept as text, "0" for off and "1" for on.
        QVERIFY(!page->showSummaryHeader());
        QTRY_COMPARE(m_app->sim()
                         .backOffice()
                         .accountPreference(kPositionAccount)
                         .value(QStringLiteral("showSummaryHeader"))
                         .toString(),
                     QStringLiteral("0"));
        // Back on (from the manager: a second tap this soon would read as a double tap).
        page->toggleSummaryHeader();
        // The earlier wait saw "0" in the store, so finding "1" now proves that a second save
        // arrived.
        QTRY_COMPARE(m_app->sim()
                         .backOffice()
                         .accountPreference(kPositionAccount)
                         .value(QStringLiteral("showSummaryHeader"))
                         .toString(),
                     QStringLiteral("1"));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include is required because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestAccountPageSim)
#include "tst_account_page_sim.moc"
