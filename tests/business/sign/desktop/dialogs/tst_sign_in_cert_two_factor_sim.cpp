// Whole sign-ins against the simulated broker with the real views of this
// folder in them: the second factor passed through the code page, and a
// certificate the trading server demands during the sign-in, imported from a
// local file through the question and the password dialog, after which the
// sign-in goes on and completes signed.
#include "../../pfx/pfx_fixture.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/sign_widgets/certificate_check_dialog.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/shell/session_context.h"
#include "business/sign/sign_in_page_steps.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/security/custom_code_input_widget.h"
#include "business/sign/ui/security/pfx_file_import_dialogs.h"
#include "business/sign/ui/security/security_tfa_code_page.h"
#include "business/sign/ui/sign_in_registration.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "dialogs_fixture.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/net_work_utils.h"

#include <QFile>
#include <QLineEdit>
#include <QtTest>

using DialogsTest::Frame;

namespace {

const QString kPassword = QStringLiteral("SimDemo#1");
const QString kTwoFactorAccount = QStringLiteral("10003");
const QString kCertificateAccount = QStringLiteral("70001");
const QString kCertPassword = QStringLiteral("Cert-Pass#42");

const PfxFixture::Made &made()
{
    static const PfxFixture::Made m = PfxFixture::make(PfxFixture::KeyKind::rsa, kCertPassword.toUtf8());
    return m;
}

// The sign-in page as far as these views need it: Sign In, the code page
// pushed on the navigator, the certificate listener, the main window.
class Page final : public QObject, public SignInPageHost
{
public:
    Page(PageNavigator *navigator, LoadingOverlay &overlay, BusinessManager &business, EventBus &events,
         HttpUtils &http, SignInHelper &backOffice, NetWorkUtils &network, AppConfigs &configs,
         Session &session, SpUtils &store, PFXFileViewModel &certificates,
         const std::shared_ptr<SignInPresenter> &presenter, PFXFileImportDialogs::FileChooser chooseFile)
        : navigator(navigator)
        , overlay(overlay)
        , events(events)
        , http(http)
        , session(session)
        , vm(std::make_shared<SignInViewModel>(business, events, http, backOffice, configs, session, store,
                                               certificates, &network, nullptr, presenter))
    {
        steps = std::make_shared<SignInPageSteps>(vm.get(), this, configs, session, presenter);
        vm->setSignInForm(form);
        QPointer<Page> guard(this);
        PFXFileImportDialogs::onReady(navigator->currentPage(), overlay, business, events, store,
                                      certificates, std::move(chooseFile), [guard](bool held, bool goOn) {
                                          if (guard && held && goOn) {
                                              ++guard->imports;
                                              guard->login();
                                          }
                                      });
    }
    ~Page() override
    {
        PFXFileImportDialogs::dispose(events);
        vm->clearAndClean();
    }

    void fill(const QString &account, const QString &host)
    {
        form->account = account;
        form->password = kPassword;
        form->host = host;
        session.userInfo().wlHost = host;
    }

    void login()
    {
        vm->startLoginProcess();
        vm->signInKorrin(steps, false);
    }

    void pushCodePage(std::function<void(bool)> onResult) override
    {
        codePage = new SecurityTFACodePage(overlay, http, session, std::move(onResult),
                                           form->account.value_or(QString()), form->host.value_or(QString()));
        navigator->push(codePage);
    }
    void replaceWithMainPage() override { ++mainPages; }

    PageNavigator *navigator;
    LoadingOverlay &overlay;
    // The trading server's events of the test's context, where the
    // certificate listener runs; they outlive the page.
    EventBus &events;
    HttpUtils &http;
    Session &session;
    std::shared_ptr<SignIn> form = std::make_shared<SignIn>();
    std::shared_ptr<SignInViewModel> vm;
    std::shared_ptr<SignInPageSteps> steps;
    QPointer<SecurityTFACodePage> codePage;
    int mainPages = 0;
    int imports = 0;
};

} // namespace

class TestSignInCertTwoFactorSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // What the features installed here are handed, as start-up hands the terminal's.
    // First, so it outlives what the registration made with it; a fresh client
    // per test function, reading that function's signed-in state.
    std::unique_ptr<HttpUtils> m_http;
    // The back-office logins and their listeners, fresh per test function like the client.
    std::unique_ptr<SignInHelper> m_backOffice;
    NetWorkUtils m_network;
    // A new one for each test function: a new run, with its own certificate memory.
    std::unique_ptr<SessionContext> m_context;

    std::unique_ptr<SimBroker> m_sim;
    std::unique_ptr<Frame> m_frame;
    // The holder of the trading-server client, one per test function.
    std::unique_ptr<BusinessManager> m_business;
    std::unique_ptr<Page> m_page;
    QTemporaryDir m_files;

    QString host() const { return m_sim->host(); }
    // The file the page's certificate chooser answers.
    QString certificatePath() const { return m_files.filePath(QStringLiteral("client.pfx")); }

private Q_SLOTS:
    void initTestCase()
    {
        SimAccount twoFactor;
        twoFactor.login = kTwoFactorAccount;
        twoFactor.password = kPassword;
        twoFactor.enable2FA = true;
        SimAccount certificate;
        certificate.login = kCertificateAccount;
        certificate.password = kPassword;
        certificate.certificatePem = made().certificatePem;
        certificate.requireSignature = true;
        certificate.encryptToken = true;
        m_sim = DialogsTest::startSim({twoFactor, certificate});
        QVERIFY(m_sim);
    }

    void cleanupTestCase()
    {
        // Whatever is still in flight ends, cancelled, before the client goes.
        HttpClient::cancelAll();
        m_http.reset();
        m_sim.reset();
    }

    void init()
    {
        m_context = std::make_unique<SessionContext>();
        m_business = std::make_unique<BusinessManager>();
        m_frame = std::make_unique<Frame>();
        QVERIFY(DatabaseManager::initDatabase(QStringLiteral("Zendra Test")));
        QVERIFY(PFXModelAdapter::registerWithStore());
        // A fresh client for each test, after the last test's manager; the old
        // one's requests end first.
        HttpClient::cancelAll();
        m_http.reset();
        m_http = std::make_unique<HttpUtils>(m_configs, m_frame->session());
        m_backOffice = std::make_unique<SignInHelper>();
        m_context->backOffice = m_backOffice.get();
        m_network.showRequestErrors = true;
        m_context->network = &m_network;
        m_context->http = m_http.get();
        m_context->session = &m_frame->session();
        SignInRegistration::install(*m_context, *m_business, *m_http);
        // One overlay, the context's, as start-up has it: the presenter the
        // registration set in the context and the HTTP layer's requests show it.
        SharedViews::install(m_context->loadingOverlay, m_http->hooks(), m_configs);
        m_business->setMsgHandlerFactory(BusinessMsgHandler::factory(
            *m_business, m_context->quotes, m_context->serverEvents, m_configs, m_frame->session(),
            m_frame->store(),
            {.signIn = m_context->accessServerSignIn, .certificates = &m_context->certificates}));
        m_sim->faults().clear();
        m_sim->scenario().secondFactorConfirmed.clear();
        m_page = std::make_unique<Page>(m_frame->navigator.get(), m_context->loadingOverlay, *m_business,
                                        m_context->serverEvents, *m_http, *m_backOffice, m_network, m_configs,
                                        m_frame->session(), m_frame->store(), m_context->certificates,
                                        m_context->signInPresenter,
                                        [this](QWidget *) { return certificatePath(); });
    }

    void cleanup()
    {
        if (CertificateCheckDialog *dialog = CertificateCheckDialog::lastShown()) {
            dialog->dismiss();
        }
        m_page.reset();
        m_business->clear();
        m_context->globalData.endSession();
        // Let stopped clients and cancelled requests finish.
        QTRY_VERIFY(!m_context->loadingOverlay.isShowing());
        Frame::settle();
        SignInRegistration::uninstall(*m_context, m_http->hooks());
        SharedViews::uninstall(m_http->hooks());
        SignInViewModel::resetForTest();
        m_context->globalData.pageModels.clear();
        m_context->serverEvents.resetForTest();
        m_configs = AppConfigs();
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        m_frame.reset();
        DatabaseManager::resetForTest();
        m_context.reset();
    }

    void secondFactorThroughTheCodePage()
    {
        m_page->fill(kTwoFactorAccount, host());
        m_page->login();
        QTRY_VERIFY_WITH_TIMEOUT(m_page->codePage, 15000);
        Frame::settle();
        QCOMPARE(m_frame->navigator->currentPage(), m_page->codePage.data());
        const QString pin = m_sim->backOffice().lastPinCode(kTwoFactorAccount);
        QCOMPARE(pin.size(), 6);

        QLineEdit *edit = m_page->codePage->codeInput()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, pin);
        QTest::mouseClick(m_page->codePage->continueButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 20000);
        QVERIFY(m_sim->scenario().secondFactorConfirmed.contains(kTwoFactorAccount));
        QVERIFY(m_page->codePage.isNull() || m_frame->navigator->currentPage() != m_page->codePage.data());
        QVERIFY(m_frame->session().signInCompleted);
    }

    void certificateDemandedDuringTheSignIn()
    {
        QFile file(certificatePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(made().pfx);
        file.close();

        m_page->fill(kCertificateAccount, host());
        m_page->login();
        QTRY_COMPARE_WITH_TIMEOUT(Frame::alertText(),
                                  Message::text(QStringLiteral("certificate_verify_title")), 20000);
        QCOMPARE(m_page->mainPages, 0);
        Frame::closeAlert();
        CertificateCheckDialog *dialog = CertificateCheckDialog::lastShown();
        QVERIFY(dialog);
        dialog->passwordField()->lineEdit()->setFocus();
        QTest::keyClicks(dialog->passwordField()->lineEdit(), kCertPassword);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(m_page->imports, 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->mainPages, 1, 20000);
        QVERIFY(m_context->certificates.loggedInWithCertificate());
        QVERIFY(
            QCoro::waitFor(m_context->certificates.hasCache(m_frame->store(), kCertificateAccount, host())));
    }
};

QTEST_MAIN(TestSignInCertTwoFactorSim)
#include "tst_sign_in_cert_two_factor_sim.moc"
