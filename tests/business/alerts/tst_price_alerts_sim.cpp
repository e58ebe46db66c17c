// The price alerts against the simulated back office: the list loaded with
// the account preferences, then created, refused, edited, switched and
// deleted from the Price alerts page and its dialog, with the back office's
// record read after every step.
#include "app/global/app_configs.h"
#include "business/alerts/price_alert_data_manager.h"
#include "business/alerts/ui/alerts_registration.h"
#include "business/alerts/ui/price_alert_add_widget.h"
#include "business/alerts/ui/price_alert_page_view.h"
#include "business/books/book_panel_view_model.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/app/sim_app_fixture.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/toast_utils.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "zendra_mds/business/symbol.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kAccount = QStringLiteral("10001");
const QString kEur = QStringLiteral("EUR/USD");
constexpr int kWaitMs = 15'000;

// Tells the panel's pages that the trader chose this tab.
void choose(BookPanelViewModel &panel, BookDesktopTabType tab)
{
    const int main = int(panel.mainTabs().indexOf(tab));
    panel.pageChangedNotify(main >= 0 ? main : int(panel.mainTabs().size() + panel.rightTabs().indexOf(tab)));
}

} // namespace

class TestPriceAlertsSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;
    // The foreground state the alerts' managers listen to, a fresh one for each test.
    std::unique_ptr<AppStateUtils> m_appState;

    // The back-office logins, fresh per test function.
    std::unique_ptr<SignInHelper> m_backOffice;
    std::unique_ptr<SimAppFixture> m_app;
    UserInfo &user() const { return m_app->user(); }
    std::unique_ptr<PageNavigator> m_navigator;
    QWidget *m_window = nullptr;
    ToastHost *m_toastHost = nullptr;
    QStringList m_toasts;

    bool toasted(const QString &text) const
    {
        return m_toasts.contains(text) || m_toastHost->texts().contains(text);
    }

    // The alerts the back office keeps for the account now.
    PriceAlertList stored()
    {
        const QString text =
            m_app->sim().backOffice().accountPreference(kAccount).value(u"price_alert").toString();
        return PriceAlertCodec::decode(text).value_or(PriceAlertList());
    }

    int saves() const
    {
        int n = 0;
        for (const QString &line : m_app->simLog()) {
            n += line.contains(QLatin1String("PUT /v1/users/accountPreference")) ? 1 : 0;
        }
        return n;
    }

    static void tap(QWidget *widget)
    {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

private Q_SLOTS:
    void init()
    {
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
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        QVERIFY(m_app->start());
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        user().hostUrl = m_app->sim().host();
        user().defaultAccount = kAccount;
        user().account = kAccount;
        const SignInBOResult result = QCoro::waitFor(m_backOffice->signInToBO(
            m_app->http(), kAccount, nullptr, m_app->sim().host(), SimAppFixture::kPassword));
        QVERIFY(result.value);
        user().boToken = result.token();
        m_toasts.clear();
        m_app->http().hooks().showToast = [this](const QString &text) {
            m_toasts << text;
        };
        SettingsRegistration::install(m_context);
        m_appState = std::make_unique<AppStateUtils>();
        AlertsRegistration::install(m_context, *m_appState);
        m_navigator = std::make_unique<PageNavigator>();
        m_navigator->resize(1200, 600);
        PageNavigator::setAppNavigator(m_navigator.get());
        m_toastHost = new ToastHost;
        m_navigator->addOverlay(m_toastHost);
        m_window = new QWidget;
        m_navigator->push(m_window);
    }

    void cleanup()
    {
        PageNavigator::setAppNavigator(nullptr);
        m_navigator.reset();
        // The next test starts a session of its own.
        m_context.globalData.endSession();
        m_context.globalData.pageModels.clear();
        m_app.reset();
        m_appState.reset();
    }

    void createRefuseEditSwitchDelete()
    {
        auto first = std::make_shared<PriceAlertModel>();
        first->id = QStringLiteral("1700000000000");
        first->symName = QStringLiteral("GBP/USD");
        first->price = 1.25;
        first->quotes = PriceAlertQuotes::bid;
        m_app->sim().backOffice().setAccountPreference(
            kAccount, QJsonObject{{QStringLiteral("price_alert"), PriceAlertCodec::encode({first})}});

        // The preferences are fetched and applied; the alert manager takes the list.
        QVERIFY(m_context.globalData.menuSettingsViewModel());
        const std::shared_ptr<PriceAlertDataManager> manager =
            PriceAlertDataManager::of(m_context.globalData);
        QVERIFY(manager);
        QTRY_VERIFY_WITH_TIMEOUT(manager->isLoaded() && manager->alerts().size() == 1, kWaitMs);

        BookPanelViewModel panel(0, QStringLiteral("position"));
        auto *page = new PriceAlertPageView(m_context.globalData, *m_context.accountSettings,
                                            m_context.serverEvents, m_window, &panel);
        page->resize(m_window->size());
        m_navigator->show();
        page->show();
        // Choosing the tab reloads the list, with the indicator until it arrives.
        choose(panel, BookDesktopTabType::priceAlert);
        QVERIFY(page->showsLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->showsLoading(), kWaitMs);
        QCOMPARE(page->rows().size(), 1);
        QCOMPARE(page->rows().constFirst()->alert()->condition(), QStringLiteral("Bid > 1.25"));

        // Create: the dialog closes once the back office accepted the list of two.
        tap(page->createButton());
        PriceAlertAddWidget *dialog = PriceAlertAddWidget::current();
        QVERIFY(dialog);
        QVERIFY(!dialog->args().id);
        dialog->priceField()->field()->setText(QStringLiteral("1.2345"));
        tap(dialog->confirmButton());
        QTRY_VERIFY_WITH_TIMEOUT(!PriceAlertAddWidget::current(), kWaitMs);
        QCOMPARE(stored().size(), 2);
        QCOMPARE(stored().at(1)->price, 1.2345);
        QCOMPARE(stored().at(1)->quotes, PriceAlertQuotes::bid);
        QTRY_COMPARE(page->rows().size(), 2);

        // A price that is no positive number stays in the dialog with the tip.
        dialog = PriceAlertAddWidget::open(page, {.symName = kEur,
                                                  .manager = page->manager(),
                                                  .accountSettings = *m_context.accountSettings,
                                                  .events = m_context.serverEvents});
        const int savesBefore = saves();
        for (const QString &text : {QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("abc")}) {
            dialog->priceField()->field()->setText(text);
            dialog->confirm();
            QVERIFY2(!dialog->inputTip()->isHidden(), qPrintable(text));
        }
        QCOMPARE(saves(), savesBefore);

        // A refused save: the toast, the dialog stays open, nothing changes.
        m_app->sim().faults().answerError(QStringLiteral("bo"), QStringLiteral("/v1/users/accountPreference"),
                                          5, QStringLiteral("Param is invalid."));
        dialog->priceField()->field()->setText(QStringLiteral("2"));
        dialog->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(toasted(QStringLiteral("Param is invalid.")), kWaitMs);
        QTRY_VERIFY(!manager->isSaving());
        QCOMPARE(PriceAlertAddWidget::current(), dialog);
        QCOMPARE(dialog->priceField()->field()->text(), QStringLiteral("2"));
        QCOMPARE(manager->alerts().size(), 2);
        QCOMPARE(stored().size(), 2);
        dialog->close();
        QTRY_VERIFY(!PriceAlertAddWidget::current());

        // Edit the new alert: shortest price shown, the side switched to ask, a new price.
        manager->alerts().at(1)->counter = 3;
        const QString editedId = manager->alerts().at(1)->id;
        tap(page->rows().at(1)->editButton());
        dialog = PriceAlertAddWidget::current();
        QVERIFY(dialog);
        QCOMPARE(dialog->args().id, std::optional(editedId));
        QCOMPARE(dialog->priceField()->field()->text(), QStringLiteral("1.2345"));
        dialog->sideMenu()->choose(int(PriceAlertQuotes::ask));
        dialog->directionMenu()->choose(int(PriceAlertCompare::less));
        dialog->priceField()->field()->setText(QStringLiteral("1.5"));
        dialog->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!PriceAlertAddWidget::current(), kWaitMs);
        QCOMPARE(stored().at(1)->id, editedId);
        QCOMPARE(stored().at(1)->quotes, PriceAlertQuotes::ask);
        QCOMPARE(stored().at(1)->compare, PriceAlertCompare::less);
        QCOMPARE(stored().at(1)->price, 1.5);
        QCOMPARE(manager->alerts().at(1)->counter, 3);
        QTRY_COMPARE(page->rows().at(1)->alert()->condition(), QStringLiteral("Ask < 1.5"));

        // Choosing another tab writes the counters on this computer, and
        // nothing to the back office; coming back reloads the list.
        const int savesBeforeTabs = saves();
        QVERIFY(!manager->getCounterMap().contains(editedId));
        choose(panel, BookDesktopTabType::news);
        QTRY_COMPARE(manager->getCounterMap().value(editedId), 3);
        choose(panel, BookDesktopTabType::priceAlert);
        QVERIFY(page->showsLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->showsLoading(), kWaitMs);
        QCOMPARE(page->rows().size(), 2);
        QCOMPARE(saves(), savesBeforeTabs);

        // A refused edit and a refused switch change nothing, in memory or on the page.
        m_app->sim().faults().answerError(QStringLiteral("bo"), QStringLiteral("/v1/users/accountPreference"),
                                          5, QStringLiteral("Param is invalid."), 2);
        bool edited = false;
        manager->edit(editedId, kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 9.0,
                      [&edited] { edited = true; });
        QTRY_VERIFY_WITH_TIMEOUT(!manager->isSaving(), kWaitMs);
        manager->updateByModel(manager->alerts().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(!manager->isSaving(), kWaitMs);
        QVERIFY(!edited);
        QCOMPARE(manager->alerts().at(1)->price, 1.5);
        QCOMPARE(manager->alerts().at(1)->quotes, PriceAlertQuotes::ask);
        QVERIFY(manager->alerts().at(0)->open);
        QCOMPARE(stored().at(1)->price, 1.5);
        QVERIFY(stored().at(0)->open);
        QCOMPARE(page->rows().at(1)->alert()->condition(), QStringLiteral("Ask < 1.5"));

        // Switch the first off from its state button.
        tap(page->rows().at(0)->stateButton());
        QTRY_VERIFY_WITH_TIMEOUT(!manager->alerts().at(0)->open, kWaitMs);
        QVERIFY(!stored().at(0)->open);
        QTRY_VERIFY(page->rows().at(0)->stateButton()->imagePath().endsWith(
            QLatin1String("price_alert_notification_off.png")));

        // Delete both, the first through the question box.
        tap(page->rows().at(0)->deleteButton());
        MovableAlertBox *question = DialogUtil::lastShownAlert();
        QVERIFY(question);
        question->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(stored().size(), 1, kWaitMs);
        QTRY_COMPARE(page->rows().size(), 1);
        manager->deleteByModel(manager->alerts().constFirst());
        QTRY_VERIFY_WITH_TIMEOUT(manager->alerts().isEmpty(), kWaitMs);
        // No alerts left is the empty list, not an empty field.
        QCOMPARE(m_app->sim().backOffice().accountPreference(kAccount).value(u"price_alert").toString(),
                 QStringLiteral("W10="));
        QTRY_COMPARE(page->rows().size(), 0);

        // The page's observer goes with it: choosing the tab reloads nothing.
        delete page;
        choose(panel, BookDesktopTabType::priceAlert);
        QVERIFY(manager->isLoaded());
    }

    // In the book panel: the page made for the tab reloads the list when the
    // trader chooses it, and writes the counters when another tab is chosen.
    void bookPanelTabsReloadAndSaveCounters()
    {
        QVERIFY(m_context.globalData.menuSettingsViewModel());
        const std::shared_ptr<PriceAlertDataManager> manager =
            PriceAlertDataManager::of(m_context.globalData);
        QTRY_VERIFY_WITH_TIMEOUT(manager->isLoaded(), kWaitMs);
        QVERIFY(manager->alerts().isEmpty());
        m_app->sim().backOffice().setAccountPreference(
            kAccount, QJsonObject{{QStringLiteral("price_alert"),
                                   PriceAlertCodec::encode({std::make_shared<PriceAlertModel>(PriceAlertModel{
                                       .id = QStringLiteral("5"), .symName = kEur, .price = 1.1})})}});
        BookPanelMainView books(m_context);
        books.resize(1000, 400);
        books.show();
        const int alertsTab = int(books.titleTypes().indexOf(BookPanelTitleType::priceAlert));
        const int newsTab = int(books.titleTypes().indexOf(BookPanelTitleType::news));
        QVERIFY(alertsTab >= 0 && newsTab >= 0);
        books.selectTab(alertsTab);
        auto *page = qobject_cast<PriceAlertPageView *>(books.page(alertsTab));
        QVERIFY(page);
        QVERIFY(page->showsLoading());
        QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 1, kWaitMs);
        manager->alerts().constFirst()->counter = 4;
        books.selectTab(newsTab);
        QTRY_COMPARE(manager->getCounterMap().value(QStringLiteral("5")), 4);
    }

    // What the alerts' views hook up at registration: a fired alert joins
    // the message stack of the window, and the counters are written when the program
    // leaves the foreground (not only at log-out).
    void registrationShowsFiredAlertsAndSavesCountersInTheBackground()
    {
        m_app->sim().backOffice().setAccountPreference(
            kAccount, QJsonObject{{QStringLiteral("price_alert"),
                                   PriceAlertCodec::encode({std::make_shared<PriceAlertModel>(PriceAlertModel{
                                       .id = QStringLiteral("7"), .symName = kEur, .price = 1.1})})}});
        QVERIFY(m_context.globalData.menuSettingsViewModel());
        const std::shared_ptr<PriceAlertDataManager> manager =
            PriceAlertDataManager::of(m_context.globalData);
        QVERIFY(manager);
        QTRY_VERIFY_WITH_TIMEOUT(manager->isLoaded() && manager->alerts().size() == 1, kWaitMs);
        m_navigator->show();
        const auto symbol = std::make_shared<Symbol>();
        symbol->sym = kEur;
        const auto quote = [&symbol](double bid) {
            MarketData data(0);
            data.type = MarketDataType::L1;
            data.symbol = symbol;
            data.bids.append(MDEntry{bid, 1, {}});
            data.asks.append(MDEntry{bid + 0.0002, 1, {}});
            return data;
        };
        manager->onQuote(quote(1.05));
        manager->onQuote(quote(1.15));
        QCOMPARE(manager->alerts().constFirst()->counter, 1);
        QCOMPARE(ToastUtils::messages(), QStringList{manager->alerts().constFirst()->firedText()});

        QVERIFY(manager->getCounterMap().isEmpty());
        // The first departure after start is not reported; one after a return is.
        AppStateUtils &state = *m_appState;
        state.onAppForegroundChanged(false);
        state.onAppForegroundChanged(true);
        state.onAppForegroundChanged(false);
        QCOMPARE(manager->getCounterMap().value(QStringLiteral("7")), 1);
    }

    // Changes asked for while a save is on its way go out together next,
    // built on the list the first save leaves.
    void changesDuringASaveGoTogether()
    {
        QVERIFY(m_context.globalData.menuSettingsViewModel());
        const std::shared_ptr<PriceAlertDataManager> manager =
            PriceAlertDataManager::of(m_context.globalData);
        QTRY_VERIFY_WITH_TIMEOUT(manager->isLoaded(), kWaitMs);
        m_app->sim().faults().delay(QStringLiteral("bo"), QStringLiteral("/v1/users/accountPreference"), 300,
                                    1);
        int done = 0;
        manager->create(kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1, [&] { ++done; });
        QVERIFY(manager->isSaving());
        manager->create(kEur, PriceAlertQuotes::ask, PriceAlertCompare::less, 1.0, [&] { ++done; });
        manager->create(kEur, PriceAlertQuotes::ask, PriceAlertCompare::less, 0.9, [&] { ++done; });
        QTRY_COMPARE_WITH_TIMEOUT(done, 3, kWaitMs);
        QTRY_VERIFY(!manager->isSaving());
        QCOMPARE(manager->alerts().size(), 3);
        QCOMPARE(stored().size(), 3);
        QCOMPARE(stored().at(2)->price, 0.9);
    }

    // Alerts made within one millisecond (a batch), and twins of one id in a
    // list stored that way, each keep an id of their own: deleting one
    // deletes no other.
    void alertsOfOneMillisecondKeepTheirOwnIds()
    {
        ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(&clock);
        const auto restoreClock = qScopeGuard([] { AppClock::install(nullptr); });
        const auto alert = [](const QString &id, double price) {
            return std::make_shared<PriceAlertModel>(
                PriceAlertModel{.id = id, .symName = kEur, .price = price});
        };
        m_app->sim().backOffice().setAccountPreference(
            kAccount, QJsonObject{{QStringLiteral("price_alert"),
                                   PriceAlertCodec::encode(
                                       {alert(QStringLiteral("7"), 1.1), alert(QStringLiteral("7"), 1.2)})}});
        QVERIFY(m_context.globalData.menuSettingsViewModel());
        const std::shared_ptr<PriceAlertDataManager> manager =
            PriceAlertDataManager::of(m_context.globalData);
        QTRY_VERIFY_WITH_TIMEOUT(manager->isLoaded() && manager->alerts().size() == 2, kWaitMs);
        int done = 0;
        manager->create(kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.3, [&] { ++done; });
        manager->create(kEur, PriceAlertQuotes::ask, PriceAlertCompare::less, 1.4, [&] { ++done; });
        QTRY_COMPARE_WITH_TIMEOUT(done, 2, kWaitMs);
        QTRY_VERIFY(!manager->isSaving());
        QSet<QString> ids;
        for (const PriceAlertPtr &each : stored()) {
            ids.insert(each->id);
        }
        QCOMPARE(ids.size(), 4);

        // Deleting the first twin and the last new alert leaves the others.
        manager->deleteByModel(manager->alerts().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(!manager->isSaving() && stored().size() == 3, kWaitMs);
        manager->deleteByModel(manager->alerts().at(2));
        QTRY_VERIFY_WITH_TIMEOUT(!manager->isSaving() && stored().size() == 2, kWaitMs);
        QCOMPARE(stored().at(0)->price, 1.2);
        QCOMPARE(stored().at(1)->price, 1.3);
        QCOMPARE(manager->alerts().size(), 2);
    }
};

QTEST_MAIN(TestPriceAlertsSim)
#include "tst_price_alerts_sim.moc"
