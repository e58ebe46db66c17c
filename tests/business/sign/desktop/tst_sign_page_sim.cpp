// The desktop sign-in page against the simulated broker over TLS, typed into
// with key events the way a trader does: a whole sign-in started with Enter
// that ends on the main window, the remembered login at the next start, a
// refused password, the watchdog on the manual clock, Cancel with the
// fastest access server, the button rule, certificate controls that appear
// while the account is typed, and the password-changed notice.
#include "../pfx/pfx_fixture.h"
#include "../sign_sim_fixture.h"
#include "app/first_route_page.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/messages_controller.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/sign_widgets/certificate_check_dialog.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/main/ui/main_index_page.h"
#include "business/shell/session_context.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/forgot_password_page.h"
#include "business/sign/ui/security/custom_code_input_widget.h"
#include "business/sign/ui/security/security_tfa_code_page.h"
#include "business/sign/ui/sign_autofill_list.h"
#include "business/sign/ui/sign_error_info_widget.h"
#include "business/sign/ui/sign_header_widget.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/sign/ui/sign_in_registration.h"
#include "business/sign/ui/sign_loading_widget.h"
#include "business/sign/ui/sign_login_info_save.h"
#include "business/sign/ui/sign_text_link.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "res/zd_color.h"
#include "sim_broker.h"
#include "support/app/app_state_reset.h"
#include "support/fake_key_backend.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

using Status = MasterKeyBackend::Status;

namespace {

const QString kPassword = SignSimFixture::kPassword;
const QString kCertificateAccount = SignSimFixture::kCertificateAccount;
const QString kTwoFactorAccount = SignSimFixture::kTwoFactorAccount;
const QByteArray kCertPassword = SignSimFixture::kCertPassword;

} // namespace

class TestSignPageSim : public QObject
{
    Q_OBJECT

    // The main window the title bars made here act on.
    WindowManager m_windows;
    // Whether the program is in the foreground, for the main window made here.
    AppStateUtils m_appState;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // The pages made here are handed this one, as start-up hands the terminal's.
    SessionContext m_context;

    SignSimFixture m_sim;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<QWidget> m_window;
    QPointer<PageNavigator> m_navigator;
    QPointer<SignInPage> m_page;
    // What the page handed over to redraw its form.
    std::function<void()> m_refresh;
    // What the page's certificate chooser answers.
    QString m_certificateFile;

    QString host() const { return m_sim.host(); }
    SignInViewModel *vm() const { return m_page->signViewModel(); }

    int simLines(const QString &part) const { return m_sim.lines(part); }

    void openPage(bool userPwdChanged = false)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 900);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new PageNavigator(m_window.get());
        layout->addWidget(m_navigator);
        m_navigator->addOverlay(new ToastHost);
        SignInPageArgs args;
        args.userPwdChanged = userPwdChanged;
        args.signInRefresh = [this](std::function<void()> refresh) {
            m_refresh = std::move(refresh);
        };
        args.chooseCertificateFile = [this](QWidget *) {
            return m_certificateFile;
        };
        m_page = qobject_cast<SignInPage *>(
            SignInPage::make(m_windows, m_context.loadingOverlay, m_sim.business(), m_sim.events(),
                             m_sim.http(), m_sim.backOffice(), m_context.app, *m_context.configs,
                             *m_context.session, *m_context.preferencesStore, m_sim.certificates(),
                             &m_sim.network(), &m_context.globalData, m_sim.signInPresenter(), args));
        m_page->setMainPageMaker(m_context.mainPage);
        m_navigator->push(m_page);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Typing as a trader does: focus, then one key event per character.
    static void type(SignCommonInputField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->end(false);
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        QTest::keyClicks(field->lineEdit(), text);
    }

    static void clear(SignCommonInputField *field)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    }

    void fill(const QString &account, const QString &password)
    {
        QCOMPARE(m_page->hostField()->text(), QString());
        type(m_page->nameField(), account);
        type(m_page->pwdField(), password);
        type(m_page->hostField(), host());
    }

    bool mainPageShown() const
    {
        QWidget *current = m_navigator ? m_navigator->currentPage() : nullptr;
        return current && current->objectName() == QStringLiteral("mainIndexPage");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The main window's registration sets its page maker at start-up;
        // here the test does, with the manager the sign-in sets the client up
        // in (each test's).
        m_context.appState = &m_appState;
        m_context.configs = &m_sim.configs();
        m_context.globalData.setAccessServerMaker([this] {
            return std::make_shared<AccessServerViewModel>(m_appState, m_sim.http(), m_sim.session(), nullptr,
                                                           m_sim.accessServerSignIn());
        });
        m_context.mainPage = [this] {
            return new MainIndexPage(m_context, m_windows);
        };
        QVERIFY(m_sim.start());
    }

    void cleanupTestCase() { m_sim.stop(); }

    void init()
    {
        m_sim.beginTest();
        m_context.business = &m_sim.business();
        m_context.backOffice = &m_sim.backOffice();
        // Each test's: the previous test's ended with the application state.
        m_context.session = &m_sim.session();
        m_context.preferencesStore = &m_sim.store();
        m_context.configs = &m_sim.configs();
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        QVERIFY(DatabaseManager::initDatabase(QStringLiteral("SignPageSim")));
        QVERIFY(PFXModelAdapter::registerWithStore());
    }

    void cleanup()
    {
        m_window.reset();
        m_sim.endTest();
        m_clock.reset();
    }

    // Typed in, Enter in the host field: exactly one sign-in, the loading
    // panel while it runs, and the main window as the only page at the end.
    // The next page opens with the remembered login filled in.
    void signInWithEnterEndsOnTheMainWindow()
    {
        openPage();
        QVERIFY(!m_page->signInButton()->isEnabled());
        fill(QStringLiteral("10001"), kPassword);
        QCOMPARE(m_page->nameField()->text(), QStringLiteral("10001"));
        QVERIFY(m_page->signInButton()->isEnabled());
        QTest::keyClick(m_page->hostField()->lineEdit(), Qt::Key_Return);
        QVERIFY(m_page->loadingShown());
        QVERIFY(!m_page->formView()->isVisible());
        QCOMPARE(m_page->bodyColor(), ZDColor::loadingBackgroundColor());
        QVERIFY(m_refresh);
        QTRY_VERIFY_WITH_TIMEOUT(mainPageShown(), 20000);
        QCOMPARE(m_navigator->depth(), 1);
        QTRY_VERIFY(!m_page);
        m_refresh(); // the page has gone: nothing happens
        QCOMPARE(simLines(QStringLiteral("REST Login login=10001")), 1);
        QVERIFY(m_sim.session().signInCompleted);

        // After a log-out the page opens with the remembered login.
        m_window.reset();
        m_sim.business().clear();
        m_context.globalData.endSession();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        openPage();
        QCOMPARE(m_page->nameField()->text(), QStringLiteral("10001"));
        QCOMPARE(m_page->pwdField()->text(), kPassword);
        QCOMPARE(m_page->hostField()->text(), host());
        QVERIFY(m_page->signInButton()->isEnabled());
        // Filled in, not typed: the drop-downs stay closed.
        QVERIFY(!m_page->loginList()->isVisible());
        QVERIFY(!m_page->hostList()->isVisible());

        // The remembered login is offered while typing a part of it.
        clear(m_page->nameField());
        QVERIFY(!m_page->signInButton()->isEnabled());
        type(m_page->nameField(), QStringLiteral("100"));
        QTRY_VERIFY(m_page->loginList()->isVisible());
        QCOMPARE(m_page->loginList()->entries(), QStringList({QStringLiteral("10001")}));
        QCOMPARE(m_page->loginList()->height(), 52);
        QTest::mouseClick(m_page->loginList()->rows().at(0), Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(m_page->nameField()->text(), QStringLiteral("10001"));
        QVERIFY(!m_page->loginList()->isVisible());
        QVERIFY(m_page->signInButton()->isEnabled());

        // The remembered host: offered while typing, deleted for good.
        clear(m_page->hostField());
        type(m_page->hostField(), host().left(4));
        QTRY_VERIFY(m_page->hostList()->isVisible());
        QCOMPARE(m_page->hostList()->entries(), QStringList({host()}));
        QTest::mouseClick(m_page->hostList()->deleteIcons().at(0), Qt::LeftButton);
        QVERIFY(!m_page->hostList()->isVisible());
        clear(m_page->hostField());
        type(m_page->hostField(), host().left(4));
        QVERIFY(!m_page->hostList()->isVisible());

        // With the remember switch off no login is offered.
        QTest::mouseClick(m_page->rememberSwitch()->label(), Qt::LeftButton);
        QVERIFY(!vm()->rememberPassword());
        clear(m_page->nameField());
        type(m_page->nameField(), QStringLiteral("100"));
        QVERIFY(!m_page->loginList()->isVisible());
    }

    // Where no credential store keeps the master key, the form says under
    // the remember switch that the password cannot be remembered.
    void passwordNotRememberedWithoutCredentialStore()
    {
        openPage();
        QVERIFY(!m_page->rememberSwitch()->notRememberedNote()->isVisible());
        m_window.reset();

        MasterKeyStore::resetForTest();
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::unavailable),
                                    std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'f')));
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        openPage();
        QLabel *note = m_page->rememberSwitch()->notRememberedNote();
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), Message::text(QStringLiteral("sign_password_not_remembered")));
        QCOMPARE(note->textFormat(), Qt::PlainText);
    }

    // The retry event of a failed sign-in through the fastest access server:
    // the selected host goes back into the form and a sign-in starts without
    // a press of Sign In.
    void retryEventStartsASignInOnTheSelectedHost()
    {
        openPage();
        fill(QStringLiteral("10001"), kPassword);
        QVERIFY(m_sim.session().saveLowestHost(host(), m_sim.fastHost()));
        m_sim.events().fire(BusinessEventText::kToLoginOnLoginPage);
        QTRY_VERIFY(vm()->isLoggingIn());
        QTRY_VERIFY_WITH_TIMEOUT(mainPageShown(), 20000);
        QCOMPARE(simLines(QStringLiteral("REST Login login=10001")), 1);
    }

    // The second factor: the code page over the sign-in page; leaving it
    // shows the form again with nothing further sent; the code typed there
    // ends on the main window.
    void secondFactorThroughTheCodePage()
    {
        openPage();
        fill(kTwoFactorAccount, kPassword);
        QTest::mouseClick(m_page->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SecurityTFACodePage *>(m_navigator->currentPage()), 15000);
        auto *codePage = qobject_cast<SecurityTFACodePage *>(m_navigator->currentPage());
        QVERIFY(!m_page->loadingShown());
        codePage->goBack();
        QTRY_COMPARE(m_navigator->currentPage(), static_cast<QWidget *>(m_page.data()));
        QVERIFY(m_page->formView()->isVisible());
        // A session opened anyway would reach the broker by now.
        letAnswersArrive();
        QCOMPARE(m_sim->webSocketCount(kTwoFactorAccount), 0);

        QTest::mouseClick(m_page->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SecurityTFACodePage *>(m_navigator->currentPage()), 15000);
        codePage = qobject_cast<SecurityTFACodePage *>(m_navigator->currentPage());
        const QString pin = m_sim->backOffice().lastPinCode(kTwoFactorAccount);
        QVERIFY(!pin.isEmpty());
        QLineEdit *edit = codePage->codeInput()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, pin);
        QTest::mouseClick(codePage->continueButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mainPageShown(), 20000);
        QCOMPARE(m_navigator->depth(), 1);
    }

    // A refused password: the form again with the error line under the host
    // field, red titles, everything typed kept.
    void refusedPasswordShowsTheErrorLine()
    {
        openPage();
        fill(QStringLiteral("10001"), QStringLiteral("wrong"));
        QTest::mouseClick(m_page->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->errorLine()->isVisible(), 15000);
        QVERIFY(!m_page->loadingShown());
        QVERIFY(m_page->formView()->isVisible());
        QVERIFY(!m_page->errorLine()->message().message.isEmpty());
        QCOMPARE(m_page->errorLine()->messageLabel()->textFormat(), Qt::PlainText);
        QVERIFY(m_page->nameTitled()->isError());
        QCOMPARE(m_page->nameField()->textColor(), QColor(0xFF, 0, 0));
        QCOMPARE(m_page->nameField()->text(), QStringLiteral("10001"));
        QCOMPARE(m_page->pwdField()->text(), QStringLiteral("wrong"));
        QCOMPARE(m_page->hostField()->text(), host());
        QVERIFY(!mainPageShown());

        // The forgot-password page starts from what the form holds.
        QTest::mouseClick(m_page->forgotPasswordLink(), Qt::LeftButton);
        auto *forgot = qobject_cast<ForgetPasswordPage *>(m_navigator->currentPage());
        QVERIFY(forgot);
        QCOMPARE(forgot->loginField()->text(), QStringLiteral("10001"));
        QCOMPARE(forgot->hostField()->text(), host());
    }

    // The watchdog: 40 s without an answer stop the sign-in; the form shows
    // again without an error line.
    void watchdogStopsTheSignIn()
    {
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        m_sim->scenario().legacyLoginReply = true;
        m_sim->faults().delay(QStringLiteral("rest"), QStringLiteral("Login"), 300, 1);
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/v1/demousers/islive"), 60000, 1);
        openPage();
        fill(QStringLiteral("10001"), kPassword);
        QTest::mouseClick(m_page->signInButton(), Qt::LeftButton);
        QVERIFY(m_page->loadingShown());
        m_clock->advance(12000);
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("BO /v1/demousers/islive delayed")), 1, 15000);
        QVERIFY(m_page->loadingShown());
        m_clock->advance(28000);
        QTRY_VERIFY(!m_page->loadingShown());
        QVERIFY(vm()->interrupted());
        QVERIFY(!m_page->errorLine()->isVisible());
        QCOMPARE(m_page->nameField()->text(), QStringLiteral("10001"));
        QVERIFY(!mainPageShown());
    }

    // A stored fastest access server is where the sign-in goes while the
    // host field keeps the selected host; Cancel returns to the form with
    // everything typed and the selected host in the form again.
    void cancelKeepsTheTextsAndTheSelectedHost()
    {
        m_sim->faults().delay(QStringLiteral("rest"), QStringLiteral("Login"), 500, 1);
        openPage();
        fill(QStringLiteral("10001"), kPassword);
        QVERIFY(m_sim.session().saveLowestHost(host(), m_sim.fastHost()));
        QTest::mouseClick(m_page->signInButton(), Qt::LeftButton);
        QVERIFY(m_page->loadingShown());
        QCOMPARE(vm()->formHost(), m_sim.fastHost());
        QCOMPARE(m_page->hostField()->text(), host());
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("REST Login delayed")), 1, 10000);
        QTest::mouseClick(m_page->loadingWidget()->cancelLink(), Qt::LeftButton);
        QVERIFY(!m_page->loadingShown());
        QVERIFY(m_page->formView()->isVisible());
        QVERIFY(!m_page->errorLine()->isVisible());
        QCOMPARE(vm()->formHost(), host());
        QCOMPARE(m_page->nameField()->text(), QStringLiteral("10001"));
        QCOMPARE(m_page->pwdField()->text(), kPassword);
        QCOMPARE(m_page->hostField()->text(), host());
        // The cancelled attempt's late answer changes nothing.
        QTRY_COMPARE_WITH_TIMEOUT(simLines(QStringLiteral("a delayed answer goes out")), 1, 5000);
        letAnswersArrive();
        QVERIFY(!m_page->loadingShown());
        QVERIFY(!mainPageShown());
    }

    // The button rule, Enter without a focused field, and a paste before any
    // key press.
    void buttonRuleAndKeyboard()
    {
        openPage();
        QLineEdit *account = m_page->nameField()->lineEdit();
        account->setFocus();
        account->insert(QStringLiteral("PASTED"));
        Q_EMIT account->textEdited(account->text());
        QCOMPARE(account->text(), QString());

        fill(QStringLiteral("10001"), kPassword);
        QVERIFY(m_page->signInButton()->isEnabled());
        QCOMPARE(m_page->pwdField()->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(m_page->eyeButton(), Qt::LeftButton);
        QCOMPARE(m_page->pwdField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(m_page->eyeButton(), Qt::LeftButton);
        QCOMPARE(m_page->pwdField()->lineEdit()->echoMode(), QLineEdit::Password);
        for (SignCommonInputField *field : {m_page->nameField(), m_page->pwdField(), m_page->hostField()}) {
            const QString kept = field->text();
            clear(field);
            QVERIFY(!m_page->signInButton()->isEnabled());
            type(field, kept);
            QVERIFY(m_page->signInButton()->isEnabled());
        }
        // Lower case is shown and kept in upper case; other characters are dropped.
        clear(m_page->nameField());
        type(m_page->nameField(), QStringLiteral("ab#1"));
        QCOMPARE(m_page->nameField()->text(), QStringLiteral("AB1"));
        QCOMPARE(vm()->formAccount(), QStringLiteral("AB1"));

        m_page->nameField()->lineEdit()->clearFocus();
        m_page->setFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(!m_page->loadingShown());
        QVERIFY(!vm()->isLoggingIn());
        QCOMPARE(simLines(QStringLiteral("REST Login")), 0);
    }

    // A stored certificate for the account typed and the selected host makes
    // the certificate controls appear; without its password Sign In toasts
    // and does not start. A lookup answered after the account changed is
    // dropped.
    void certificateControlsFollowTheTyping()
    {
        const PfxFixture::Made made = PfxFixture::make(PfxFixture::KeyKind::rsa, kCertPassword);
        {
            // Stored by an earlier run, whose memory of it is gone.
            PFXFileViewModel earlierRun;
            QVERIFY(QCoro::waitFor(earlierRun.saveCertificate(m_sim.store(), kCertificateAccount, host(),
                                                              QStringLiteral("client.pfx"), made.pfx,
                                                              QString::fromLatin1(kCertPassword))));
        }
        openPage();
        type(m_page->hostField(), host());
        type(m_page->pwdField(), kPassword);
        QCOMPARE(m_page->gapAboveSignInButton(), 80);
        type(m_page->nameField(), kCertificateAccount);
        QTRY_VERIFY(vm()->hasCertificate());
        QVERIFY(m_page->certificateField());
        QVERIFY(m_page->reImportLink()->isVisible());
        QCOMPARE(m_page->gapAboveSignInButton(), 40);

        QTest::mouseClick(m_page->signInButton(), Qt::LeftButton);
        QVERIFY(ToastHost::current());
        QTRY_COMPARE(ToastHost::current()->texts().value(0),
                     InputTipUtils::errorTipText(QStringLiteral("certificate_password_tips")));
        QVERIFY(!m_page->loadingShown());
        QVERIFY(!vm()->isLoggingIn());

        // Typed over before the answers came: only the answer for the form's
        // account counts, whichever arrives last.
        m_page->state().onNameChanged(QStringLiteral("70002"));
        m_page->state().onNameChanged(kCertificateAccount);
        m_page->state().onNameChanged(QStringLiteral("10001"));
        QTRY_VERIFY(!vm()->hasCertificate());
        // The lookups of the accounts typed over end meanwhile.
        letAnswersArrive();
        QVERIFY(!vm()->hasCertificate());
        QVERIFY(!m_page->certificateField());
        QVERIFY(!m_page->reImportLink()->isVisible());
        QCOMPARE(m_page->gapAboveSignInButton(), 80);

        // Back to the certificate's account; an emptied account field hides
        // the certificate controls again.
        clear(m_page->nameField());
        type(m_page->nameField(), kCertificateAccount);
        QTRY_VERIFY(vm()->hasCertificate());
        QVERIFY(m_page->reImportLink()->isVisible());
        clear(m_page->nameField());
        QVERIFY(!vm()->hasCertificate());
        QVERIFY(!m_page->certificateField());
        QVERIFY(!m_page->reImportLink()->isVisible());
        QCOMPARE(m_page->gapAboveSignInButton(), 80);

        // The certificate imported again through the re-import link signs in at once.
        type(m_page->nameField(), kCertificateAccount);
        QTRY_VERIFY(vm()->hasCertificate());
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("client.pfx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(made.pfx);
        file.close();
        m_certificateFile = path;
        QTest::mouseClick(m_page->reImportLink(), Qt::LeftButton);
        CertificateCheckDialog *dialog = CertificateCheckDialog::lastShown();
        QVERIFY(dialog);
        dialog->passwordField()->lineEdit()->setFocus();
        QTest::keyClicks(dialog->passwordField()->lineEdit(), QString::fromLatin1(kCertPassword));
        dialog->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(mainPageShown(), 20000);
        QVERIFY(m_sim.certificates().loggedInWithCertificate());
    }

    // Opened after a password change: the notice from the start, and in the
    // new language after a language is picked in the header.
    void passwordChangedNoticeFollowsTheLanguage()
    {
        openPage(true);
        // Start-up learns the version after the page was made and refreshes it
        // through what the page handed over.
        QCOMPARE(m_page->versionLabel()->text(), QString());
        PackageInfo package;
        package.version = QStringLiteral("2.0.1");
        package.buildNumber = QStringLiteral("15");
        m_context.app.updatePackageInfo(package);
        QVERIFY(m_refresh);
        m_refresh();
        QCOMPARE(m_page->versionLabel()->text(), QStringLiteral("v2.0.1.15"));
        m_context.app.updatePackageInfo(PackageInfo());
        QVERIFY(m_page->errorLine()->isVisible());
        QCOMPARE(m_page->errorLine()->message().message, Message::text(QStringLiteral("user_pwd_changed")));
        const QString english = m_page->errorLine()->message().message;
        m_page->header()->showLanguageMenu();
        MessagesController::changeLanguageToUse(m_sim.configs(), m_sim.store(), 8);
        m_page->header()->hideLanguageMenu();
        m_page->onLanguageChanged();
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(m_page->errorLine()->message().message, Message::text(QStringLiteral("user_pwd_changed")));
        QVERIFY(m_page->errorLine()->message().message != english);
        QCOMPARE(m_page->signInButton()->text(), Message::text(QStringLiteral("sign_signin_str")));
    }
};

QTEST_MAIN(TestSignPageSim)
#include "tst_sign_page_sim.moc"
