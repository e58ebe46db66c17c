// The whole road against the simulated broker over TLS, through the entry's
// start-up path as main() takes it: start-up, a sign-in typed into the sign-in
// page, the main window with
// its bars, a quote of the chart's symbol reaching the main chart's model,
// the log-out through the settings' controller, and the sign-in page as the
// only page again; then the same for the MT5 gateway's account.
#include "main_window_fixture.h"
#include "support/fake_key_backend.h"

#include "app/global/app_utils.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/main/ui/main_index_page.h"
#include "business/main/ui/main_window_registration.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/trade_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace MainWindowTest;

namespace {

const QString kSymbol = QStringLiteral("EUR/USD");
const QString kSimPassword = QStringLiteral("SimDemo#1");

} // namespace

class TestMainWindowSim : public QObject
{
    Q_OBJECT

    // The session the terminal started here is handed; the test reaches its hooks.
    SessionContext m_context;

    std::unique_ptr<SimBroker> m_sim;
    std::shared_ptr<ChartLog> m_chart;

    PageNavigator *navigator() const { return ZendraApp::current()->navigator(); }

    static void type(SignCommonInputField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
        // Drop-downs that typing opened close with Escape.
        QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
    }
    MainIndexPage *mainPage() const { return qobject_cast<MainIndexPage *>(navigator()->currentPage()); }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));

        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'r')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        AppEntry::start(m_context);
        QTRY_VERIFY_WITH_TIMEOUT(ZendraApp::current() && navigator(), 10000);
        QVERIFY(MainWindowRegistration::isInstalled(m_context));
        m_chart = installChartFakes(m_context.mainChart);
    }

    void cleanupTestCase()
    {
        m_context.mainChart = {};
        AppEntry::shutDown();
        m_sim.reset();
    }

    void signInMainWindowQuoteLogOut_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("forced");
        QTest::addRow("own server, menu log-out") << QStringLiteral("10001") << false;
        QTest::addRow("MT5 gateway, menu log-out") << QStringLiteral("50001") << false;
        QTest::addRow("own server, forced log-out") << QStringLiteral("10001") << true;
        QTest::addRow("MT5 gateway, forced log-out") << QStringLiteral("50001") << true;
    }

    void signInMainWindowQuoteLogOut()
    {
        QFETCH(QString, account);
        QFETCH(bool, forced);
        const QString host = m_sim->host();
        QCOMPARE(navigator()->depth(), 1);
        auto *signInPage = qobject_cast<SignInPage *>(navigator()->currentPage());
        QVERIFY(signInPage);
        // The chart's tab from an earlier session on this host.
        m_context.preferencesStore->setListString(PreferenceKeys::chartPanelSymbols(host), {kSymbol});

        // Typed in as a trader does (over what an earlier sign-in left filled in).
        QWidget *window = navigator()->window();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        type(signInPage->nameField(), account);
        type(signInPage->pwdField(), kSimPassword);
        type(signInPage->hostField(), host);
        QTRY_VERIFY(signInPage->signInButton()->isEnabled());
        QTest::mouseClick(signInPage->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mainPage(), 20000);
        MainIndexPage *page = mainPage();
        QCOMPARE(navigator()->depth(), 1);
        QVERIFY(page->isVisible());
        QVERIFY(page->titleBar() && page->titleBar()->isVisible());
        QVERIFY(page->statusBar() && page->statusBar()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_context.session->mainPageReady, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_context.business->canExecuteCommands(), 10000);

        // The symbol list reaches the main chart's model (its symbol model),
        // then a quote pushed for the chart's symbol sets its prices.
        const std::shared_ptr<MainDataModel> model = m_context.globalData.mainDataModel();
        QVERIFY(model);
        QCOMPARE(model.get(), page->dataManager()->dataManager());
        QCOMPARE(model->title(), kSymbol);
        QTRY_VERIFY_WITH_TIMEOUT(model->symModel() && model->symModel()->name() == kSymbol, 10000);
        // The chart's quotes: the chart panel adds its symbol to the chart
        // category when it shows it (the market watch subscribes its own lists).
        m_context.mainChart.addChartInterest(kSymbol);
        // Published again until the subscription has reached the broker.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                m_sim->setPrice(kSymbol, 1.23456, 1.23478);
                return model->symModel()->bid() == 1.23456 && model->symModel()->ask() == 1.23478;
            }(),
            10000);

        QPointer<MainIndexPage> goneWithLogOut = page;
        if (forced) {
            // The broker disables the account: the refusal of the next request
            // ends the session, and the title bar shows its toast and logs out.
            m_sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("QReq"), 15,
                                        QStringLiteral("This account is disabled."));
            // The market watch quotes every listed symbol already: the depth of one is a new request.
            m_context.trades->subscribeMarketDataForDesktop(QStringLiteral("GBP/USD"), 1, false);
        } else {
            // Log-out as the title bar's menu row runs it.
            MenuSettingsViewModelInterface *settings =
                MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel());
            QVERIFY(settings);
            settings->logout(page->titleBar(), false);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!goneWithLogOut, 10000);
        QCOMPARE(navigator()->depth(), 1);
        QVERIFY(qobject_cast<SignInPage *>(navigator()->currentPage()));
        QVERIFY(navigator()->currentPage()->isVisible());
        QVERIFY(!m_context.business->client());
        QVERIFY(!m_context.globalData.mainDataManager());
        QVERIFY(!m_context.globalData.mainDataModel());
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->webSocketCount(account), 0, 10000);
    }
};

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ZendraApplication app(argc, argv);
    TestMainWindowSim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window_sim.moc"
