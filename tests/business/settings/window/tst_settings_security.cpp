// The certificate transfer and the security panel: the sealed copy that the
// trading server keeps (it opens with the transfer password and with nothing
// the server received), copies of the older kind, and against the simulated
// trading server a transfer, then an import that round-trips the PKCS#12
// certificate; removal; the reset-password panel and popup.
#include "../../sign/pfx/pfx_fixture.h"
#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_model_dao.h"
#include "bridge/pfx/pfx_transfer_box.h"
#include "business/common/sign_widgets/certificate_check_dialog.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/settings/security_change_password_view_model.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "business/settings/ui/settings_reset_password_widget.h"
#include "business/settings/ui/settings_security_widget.h"
#include "business/sign/ui/security/pfx_file_import_dialogs.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/sp_utils.h"
#include "core/utils/string_utils.h"
#include "settings_window_fixture.h"
#include "sim_back_office.h"
#include "sim_trading_server.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace SettingsWindowTest;

namespace {

const QString kCertPassword = u"Cert-Pass#42"_s;
const QString kTransfer = u"Transfer#2026"_s;
constexpr int kFastRounds = 1000;

const PfxFixture::Made &made()
{
    static const PfxFixture::Made m = PfxFixture::make(PfxFixture::KeyKind::rsa, kCertPassword.toUtf8());
    return m;
}

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

void confirmWith(CertificateCheckDialog *dialog, const QString &password)
{
    QLineEdit *edit = dialog->passwordField()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, password);
    dialog->confirm();
}

void closeAlert()
{
    if (MovableAlertBox *box = DialogUtil::lastShownAlert()) {
        box->cancel();
    }
}

// Every message the program writes while it lives.
QStringList *g_messages = nullptr;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_messages) {
        g_messages->append(message);
    }
}

} // namespace

class TestSettingsSecurity : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> m_f;

    QString host() const { return m_f->user().wlHost; }

    void storeCertificate()
    {
        PFXModel model;
        model.host = host();
        model.account = kAccount;
        model.pfxData = made().pfx;
        model.fileName = u"client.pfx"_s;
        QVERIFY(QCoro::waitFor(m_f->context.certificates.dao().insertOne(m_f->app->store(), model)));
        m_f->context.certificates.setLoggedInWithCertificate(true);
    }

    QPointer<SettingsPage> m_page;

    SettingsSecurityWidget *openSecurity()
    {
        if (m_page) {
            m_page->close();
            (void)QTest::qWaitFor([this] { return !m_page; }, 5000);
        }
        SettingsPage *page = m_f->open(UserSettings::market);
        m_page = page;
        if (!page || page->menuList().last() != UserSettings::security) {
            return nullptr;
        }
        page->model()->switchToItem(UserSettings::security);
        auto *panel = qobject_cast<SettingsSecurityWidget *>(page->currentPanel());
        if (panel && !panel->isLoaded()) {
            QSignalSpy loaded(panel, &SettingsSecurityWidget::loaded);
            loaded.wait(5000);
        }
        return panel;
    }

private Q_SLOTS:
    void cleanup()
    {
        if (CertificateCheckDialog *dialog = CertificateCheckDialog::lastShown()) {
            dialog->dismiss();
        }
        m_f.reset();
    }

    // The box opens with the transfer password only: not with the verifier
    // or the MD5 the server could hold, not with another password, not when
    // damaged, and not when it asks for an unbounded number of rounds.
    void sealedCopyOpensOnlyWithThePassword()
    {
        const QByteArray certificate = made().pfx;
        const std::optional<PfxTransferBox::Sealed> sealed =
            PfxTransferBox::seal(certificate, kTransfer, kAccount, kFastRounds);
        QVERIFY(sealed);
        QVERIFY(PfxTransferBox::isVersioned(sealed->box));
        QVERIFY(!sealed->box.contains(certificate.left(64)));
        QCOMPARE(PfxTransferBox::open(sealed->box, kTransfer), std::optional(certificate));
        QCOMPARE(sealed->verifier, PfxTransferBox::verifier(kTransfer, kAccount, kFastRounds));
        QVERIFY(!PfxTransferBox::open(sealed->box, sealed->verifier));
        QVERIFY(!PfxTransferBox::open(sealed->box, PfxTransferBox::legacyDigest(kTransfer)));
        QVERIFY(!PfxTransferBox::open(sealed->box, u"Transfer#2027"_s));
        QVERIFY(!PfxTransferBox::open(sealed->box, kTransfer + u" "_s));
        // Each seal draws its own salt and nonce.
        const std::optional<PfxTransferBox::Sealed> again =
            PfxTransferBox::seal(certificate, kTransfer, kAccount, kFastRounds);
        QVERIFY(again->box != sealed->box);
        QCOMPARE(again->verifier, sealed->verifier);
        // The verifier is bound to the login.
        QVERIFY(PfxTransferBox::verifier(kTransfer, u"10002"_s, kFastRounds) != sealed->verifier);

        QByteArray damaged = sealed->box;
        damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x01);
        QVERIFY(!PfxTransferBox::open(damaged, kTransfer));
        QByteArray header = sealed->box;
        header[8] = char(header.at(8) ^ 0x01); // the salt is bound to the tag
        QVERIFY(!PfxTransferBox::open(header, kTransfer));
        QByteArray greedy = sealed->box;
        greedy[4] = char(0x7f); // about two thousand million rounds
        QVERIFY(!PfxTransferBox::open(greedy, kTransfer));
        QVERIFY(!PfxTransferBox::open(sealed->box.left(20), kTransfer));
        QVERIFY(!PfxTransferBox::open(QByteArray(), kTransfer));

        // Copies of the older kind still open; a wrong password does not.
        const std::optional<QByteArray> legacy = PfxTransferBox::legacySeal(certificate, kTransfer);
        QVERIFY(legacy && !PfxTransferBox::isVersioned(*legacy));
        QCOMPARE(PfxTransferBox::open(*legacy, kTransfer), std::optional(certificate));
        QCOMPARE(PfxTransferBox::legacyDigest(kTransfer), StringUtils::generateMD5(kTransfer));
        QVERIFY(!PfxTransferBox::open(legacy->left(legacy->size() - 3), kTransfer));
    }

    // The security panel: the stored certificate's row; a transfer password
    // that is blank or weak sends nothing; a strong one leaves the server a
    // copy it cannot open; an import on a profile without the certificate
    // takes it back through the trading server; cert_b64 never reaches a log.
    void transferThenImportRoundTrips()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(true));
        storeCertificate();
        SettingsSecurityWidget *panel = openSecurity();
        QVERIFY(panel);
        QVERIFY(panel->hasCertificate());
        QCOMPARE(panel->rowLabel()->text(), host() + u"_"_s + kAccount);

        QStringList messages;
        g_messages = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        // A failed check returns early: the handler must not outlive the list.
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            g_messages = nullptr;
        });

        panel->transfer();
        CertificateCheckDialog *dialog = panel->transferDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titledField()->titleLabel()->text(), text("certificate_transfer_password_tips"));
        // Blanks only: nothing happens, the dialog keeps the text.
        confirmWith(dialog, u"   "_s);
        QVERIFY(!dialog->isClosed());
        QCOMPARE(dialog->passwordField()->text(), u"   "_s);
        // Too weak for a copy anyone holding it could attack offline.
        confirmWith(dialog, u"abc12345"_s);
        QCOMPARE(Fixture::alertText(), text("sign_password_fmt_hints"));
        closeAlert();
        QVERIFY(!dialog->isClosed());
        QVERIFY(m_f->app->sim().tradingServer().transferredCertificate(kAccount).isEmpty());

        QSignalSpy transferred(panel, &SettingsSecurityWidget::transferred);
        confirmWith(dialog, kTransfer);
        QTRY_VERIFY(dialog->isClosed() || !CertificateCheckDialog::lastShown());
        QTRY_COMPARE_WITH_TIMEOUT(transferred.count(), 1, 20000);
        QCOMPARE(transferred.first().first().toBool(), true);
        QCOMPARE(Fixture::alertText(), text("certificate_transfer_success"));
        closeAlert();
        // The overlay is shared: a back-office call of the signed-in session
        // may still hold it for a moment after the transfer let go.
        QTRY_VERIFY(!m_f->context.loadingOverlay.isShowing());

        // What the server holds opens with nothing it received.
        const QJsonObject kept = m_f->app->sim().tradingServer().transferredCertificate(kAccount);
        const QString proof = kept.value("transfer_pwd"_L1).toString();
        const QByteArray box = QByteArray::fromBase64(kept.value("cert_b64"_L1).toString().toLatin1());
        QCOMPARE(proof, PfxTransferBox::verifier(kTransfer, kAccount));
        QVERIFY(proof != StringUtils::generateMD5(kTransfer));
        QVERIFY(!proof.contains(kTransfer));
        QVERIFY(PfxTransferBox::isVersioned(box));
        QVERIFY(!PfxTransferBox::open(box, proof));
        QVERIFY(!PfxTransferBox::open(box, StringUtils::generateMD5(kTransfer)));
        QCOMPARE(PfxTransferBox::open(box, kTransfer), std::optional(made().pfx));

        // A profile without the certificate takes it back.
        QCoro::waitFor(m_f->context.certificates.dao().deleteOne(m_f->app->store(), kAccount, host()));
        m_f->context.certificates.clear();
        QVERIFY(
            !QCoro::waitFor(m_f->context.certificates.dao().findOne(m_f->app->store(), kAccount, host())));
        QList<bool> imported;
        PFXFileImportDialogs::showImportCertFromKorrinDialog(
            m_f->page, m_f->context.loadingOverlay, m_f->app->business(), *m_f->context.preferencesStore,
            m_f->context.certificates, kAccount, [&](bool ok) { imported << ok; }, host());
        CertificateCheckDialog *importDialog = CertificateCheckDialog::lastShown();
        QVERIFY(importDialog);
        confirmWith(importDialog, kTransfer);
        QTRY_VERIFY_WITH_TIMEOUT(CertificateCheckDialog::lastShown() &&
                                     CertificateCheckDialog::lastShown() != importDialog,
                                 20000);
        confirmWith(CertificateCheckDialog::lastShown(), kCertPassword);
        QTRY_COMPARE_WITH_TIMEOUT(imported, QList<bool>{true}, 20000);
        const std::optional<PFXModel> back =
            QCoro::waitFor(m_f->context.certificates.dao().findOne(m_f->app->store(), kAccount, host()));
        QVERIFY(back);
        QCOMPARE(back->pfxData, made().pfx);

        const QString copy = kept.value("cert_b64"_L1).toString();
        for (const QString &line : std::as_const(messages)) {
            QVERIFY2(!line.contains(copy.left(32)), qPrintable(line));
        }
    }

    // A copy that a terminal of the older kind left (the MD5 as proof, the
    // box AES-CBC under it) still imports.
    void importsACopyOfTheOlderKind()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(true));
        const std::optional<QByteArray> legacy = PfxTransferBox::legacySeal(made().pfx, kTransfer);
        m_f->app->sim().tradingServer().setTransferredCertificate(
            kAccount, QJsonObject{{u"transfer_pwd"_s, StringUtils::generateMD5(kTransfer)},
                                  {u"cert_b64"_s, QString::fromLatin1(legacy->toBase64())}});
        QList<bool> imported;
        PFXFileImportDialogs::showImportCertFromKorrinDialog(
            m_f->page, m_f->context.loadingOverlay, m_f->app->business(), *m_f->context.preferencesStore,
            m_f->context.certificates, kAccount, [&](bool ok) { imported << ok; }, host());
        CertificateCheckDialog *importDialog = CertificateCheckDialog::lastShown();
        confirmWith(importDialog, kTransfer);
        QTRY_VERIFY_WITH_TIMEOUT(CertificateCheckDialog::lastShown() &&
                                     CertificateCheckDialog::lastShown() != importDialog,
                                 20000);
        confirmWith(CertificateCheckDialog::lastShown(), kCertPassword);
        QTRY_COMPARE_WITH_TIMEOUT(imported, QList<bool>{true}, 20000);
        const std::optional<PFXModel> back =
            QCoro::waitFor(m_f->context.certificates.dao().findOne(m_f->app->store(), kAccount, host()));
        QVERIFY(back);
        QCOMPARE(back->pfxData, made().pfx);
    }

    // Remove asks first; "no" keeps everything; "yes" deletes the record,
    // forgets the certificate, makes requests go unsigned and leaves the
    // heading alone. The Security item stays listed.
    void removeAfterConfirmation()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(true));
        storeCertificate();
        m_f->context.certificates.setPFXData(made().pfx, kAccount, host());
        m_f->context.certificates.setPFXFilePwd(kCertPassword, kAccount, host());
        KorrinClientAPI *api = m_f->app->business().api();
        QVERIFY(api);
        api->setEncryptor(m_f->context.certificates.createEncryptor(kAccount, host()));
        QVERIFY(api->encryptor());
        SettingsSecurityWidget *panel = openSecurity();
        QVERIFY(panel && panel->hasCertificate());

        panel->remove();
        QCOMPARE(Fixture::alertText(), text("certificate_remove_confirm_title"));
        DialogUtil::lastShownAlert()->cancel();
        QVERIFY(panel->hasCertificate());
        QVERIFY(QCoro::waitFor(m_f->context.certificates.dao().findOne(m_f->app->store(), kAccount, host())));

        QSignalSpy removed(panel, &SettingsSecurityWidget::removed);
        panel->remove();
        DialogUtil::lastShownAlert()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 5000);
        QVERIFY(!panel->hasCertificate());
        QVERIFY(!panel->rowLabel());
        QVERIFY(
            !QCoro::waitFor(m_f->context.certificates.dao().findOne(m_f->app->store(), kAccount, host())));
        QVERIFY(!m_f->context.certificates.hasPfxData(kAccount, host()));
        QVERIFY(!api->encryptor());

        // Opened again: still listed, the heading alone.
        SettingsSecurityWidget *again = openSecurity();
        QVERIFY(again);
        QVERIFY(!again->hasCertificate());
    }

    // The Reset Password panel opens the popup: the controller is registered
    // while it is open; fields take 50 characters, show "•" until their own
    // eye button shows them; checks show their alert and keep the popup; a
    // press beside it flashes; closing drops the controller and the texts.
    void resetPasswordPopup()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start());
        SettingsPage *page = m_f->open(UserSettings::resetPwd);
        auto *panel = qobject_cast<SettingsResetPasswordWidget *>(page->currentPanel());
        QVERIFY(panel);
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_f->navigator->findChildren<SettingsResetPasswordPopup *>().isEmpty());
        SettingsResetPasswordPopup *popup = nullptr;
        for (SettingsResetPasswordPopup *candidate :
             m_f->navigator->findChildren<SettingsResetPasswordPopup *>()) {
            popup = candidate;
        }
        QVERIFY(popup);
        QCoreApplication::processEvents();
        QVERIFY(popup->floatingPanel());
        QCOMPARE(popup->floatingPanel()->start(), (1400 - SettingsResetPasswordPopup::kWidth) / 2);

        QLineEdit *fresh = popup->newField()->lineEdit();
        fresh->setFocus();
        QTest::keyClicks(fresh, QString(51, u'a'));
        QCOMPARE(popup->viewModel()->newPwd().size(), 50);
        QCOMPARE(fresh->echoMode() == QLineEdit::Normal, false);
        QTest::mouseClick(popup->eyeButton(1), Qt::LeftButton);
        QVERIFY(popup->viewModel()->showNewPwd());
        QVERIFY(!popup->newField()->obscureText());
        QVERIFY(popup->currentField()->obscureText());
        QVERIFY(popup->confirmField()->obscureText());

        // All empty: only the current password's sentence; the popup stays.
        popup->newField()->setText(QString());
        popup->viewModel()->setNewPwd(QString());
        QTest::mouseClick(popup->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!Fixture::alertText().isEmpty());
        QVERIFY(Fixture::alertText().contains(text("security_current_password_title").toLower()) ||
                Fixture::alertText().contains(text("security_current_password_title")));
        closeAlert();
        QVERIFY(!popup->isClosed());

        // A press beside the popup flashes it, and it stays.
        popup->onTapOutside();
        QVERIFY(popup->frame()->isHighlighted());
        QTRY_VERIFY(!popup->frame()->isHighlighted());

        QPointer<SettingsResetPasswordPopup> guard(popup);
        QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!guard);
    }
    // While the change runs the loading overlay is up and the popup stands
    // above it: visible, and the trader can still close it.
    void popupStaysAboveTheOverlayDuringTheChange()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(true));
        m_f->user().password = SimAppFixture::kPassword;
        m_f->app->sim().faults().delay(u"bo"_s, u"/v1/password"_s, 3000, 1);
        SettingsPage *page = m_f->open(UserSettings::resetPwd);
        auto *panel = qobject_cast<SettingsResetPasswordWidget *>(page->currentPanel());
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QPointer<SettingsResetPasswordPopup> popup;
        QTRY_VERIFY((popup = m_f->navigator->findChild<SettingsResetPasswordPopup *>()));
        popup->currentField()->setText(SimAppFixture::kPassword);
        popup->viewModel()->setCurrentPwd(SimAppFixture::kPassword);
        popup->viewModel()->setNewPwd(u"Changed#22"_s);
        popup->viewModel()->setConfirmPwd(u"Changed#22"_s);
        popup->confirm();
        QTRY_VERIFY(m_f->context.loadingOverlay.isShowing());
        m_f->context.loadingOverlay.finishAnimation();
        QWidget *close = popup->closeIcon();
        const QPoint centre = close->mapTo(m_f->navigator.get(), close->rect().center());
        QWidget *hit = m_f->navigator->childAt(centre);
        QVERIFY(hit && (hit == close || close->isAncestorOf(hit)));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!popup);
        // The change runs on to its end, and the overlay goes with it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_f->context.loadingOverlay.isShowing(), 20000);
    }

    // The trader closes the popup while the back office holds the change's
    // answer: the window stays covered only while the change runs; when the
    // answer comes the terminal signs in again with the new password, the
    // trader is told, and the overlay ends. Another request's claim on the
    // overlay neither ends the change's nor is ended by it. (The overlay used
    // to stay over the window for good, the terminal keeping the old password.)
    void closedPopupStillEndsTheChange()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(true));
        LoadingOverlay &overlay = m_f->context.loadingOverlay;
        // Only the claims made here count: the session's own requests keep off it.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay.isShowing(), 15000);
        m_f->app->http().hooks().showLoading = nullptr;
        m_f->app->http().hooks().dismissLoading = nullptr;
        m_f->user().password = SimAppFixture::kPassword;
        m_f->app->sim().backOffice().holdAnswers(u"PUT"_s, u"/v1/password"_s);
        SettingsPage *page = m_f->open(UserSettings::resetPwd);
        auto *panel = qobject_cast<SettingsResetPasswordWidget *>(page->currentPanel());
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QPointer<SettingsResetPasswordPopup> popup;
        QTRY_VERIFY((popup = m_f->navigator->findChild<SettingsResetPasswordPopup *>()));
        const QString next = u"Changed#22"_s;
        popup->viewModel()->setCurrentPwd(SimAppFixture::kPassword);
        popup->viewModel()->setNewPwd(next);
        popup->viewModel()->setConfirmPwd(next);
        popup->confirm();
        QVERIFY(overlay.isShowing());
        QTRY_VERIFY_WITH_TIMEOUT(!m_f->app->simLog().filter(u"BO PUT /v1/password held back"_s).isEmpty(),
                                 15000);

        // Another request covers the window meanwhile and ends first.
        LoadingOverlay::Hold other = overlay.hold();
        QTest::mouseClick(popup->closeIcon(), Qt::LeftButton);
        QTRY_VERIFY(!popup);
        other.release();
        QVERIFY(overlay.isShowing());
        QCOMPARE(m_f->user().password, SimAppFixture::kPassword);

        // A request that outlasts the change.
        LoadingOverlay::Hold longer = overlay.hold();
        m_f->app->sim().backOffice().releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(Fixture::alertText(), text("reset_password_success"), 20000);
        QCOMPARE(m_f->app->sim().scenario().account(kAccount)->password, next);
        QCOMPARE(m_f->user().password, next);
        QVERIFY(!m_f->user().boToken.isEmpty());
        QCOMPARE(m_f->app->business().api()->loginInfo.tok, m_f->user().token);
        QVERIFY(overlay.isShowing());
        longer.release();
        QVERIFY(!overlay.isShowing());
        closeAlert();
    }

    // The popup closed while the terminal signs in again with the new
    // password: the sign-in runs to its end and the overlay goes with it,
    // not with the popup, and never stays over the window.
    void overlayEndsWithTheSignInAfterThePopupCloses()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(true));
        // Requests of other parts (a preference save) show and end the same
        // overlay: here only the change's own showing counts.
        QTRY_VERIFY_WITH_TIMEOUT(!m_f->context.loadingOverlay.isShowing(), 15000);
        m_f->app->http().hooks().showLoading = nullptr;
        m_f->app->http().hooks().dismissLoading = nullptr;
        m_f->user().password = SimAppFixture::kPassword;
        SettingsPage *page = m_f->open(UserSettings::resetPwd);
        auto *panel = qobject_cast<SettingsResetPasswordWidget *>(page->currentPanel());
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QPointer<SettingsResetPasswordPopup> popup;
        QTRY_VERIFY((popup = m_f->navigator->findChild<SettingsResetPasswordPopup *>()));
        const QString next = u"Changed#22"_s;
        popup->viewModel()->setCurrentPwd(SimAppFixture::kPassword);
        popup->viewModel()->setNewPwd(next);
        popup->viewModel()->setConfirmPwd(next);
        // The back office's sign-in with the new password is the last step: it waits.
        m_f->app->sim().faults().delay(u"bo"_s, u"/login"_s, 1500, 1);
        popup->confirm();
        QTRY_VERIFY(m_f->context.loadingOverlay.isShowing());
        QTRY_COMPARE_WITH_TIMEOUT(m_f->app->sim().scenario().account(kAccount)->password, next, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_f->app->simLog().filter(u"BO /login delayed"_s).size() == 1, 15000);
        QTest::mouseClick(popup->closeIcon(), Qt::LeftButton);
        QTRY_VERIFY(!popup);
        QVERIFY(m_f->context.loadingOverlay.isShowing());
        QTRY_VERIFY_WITH_TIMEOUT(!m_f->context.loadingOverlay.isShowing(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_f->user().boToken.isEmpty(), 15000);
        QCOMPARE(m_f->user().password, next);
    }

    // Confirm on the own server: the password changes on the back office,
    // the terminal signs in again with it, the popup closes and the alert
    // stands over the settings window; a second tap within 2 s starts nothing.
    void resetPasswordSucceeds()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(true));
        m_f->user().password = SimAppFixture::kPassword;
        SettingsPage *page = m_f->open(UserSettings::resetPwd);
        auto *panel = qobject_cast<SettingsResetPasswordWidget *>(page->currentPanel());
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QPointer<SettingsResetPasswordPopup> popup;
        QTRY_VERIFY((popup = m_f->navigator->findChild<SettingsResetPasswordPopup *>()));
        const QString next = u"Changed#22"_s;
        const auto type = [](SignCommonInputField *field, const QString &text) {
            field->lineEdit()->setFocus();
            QTest::keyClicks(field->lineEdit(), text);
        };
        type(popup->currentField(), SimAppFixture::kPassword);
        type(popup->newField(), next);
        type(popup->confirmField(), next);
        QCOMPARE(popup->viewModel()->confirmPwd(), next);
        popup->confirm();
        popup->confirm(); // refused by the double-tap guard and the overlay
        QTRY_VERIFY_WITH_TIMEOUT(!popup, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Fixture::alertText(), text("reset_password_success"), 5000);
        QCOMPARE(m_f->app->sim().scenario().account(kAccount)->password, next);
        QCOMPARE(m_f->user().password, next);
        closeAlert();
    }
};

QTEST_MAIN(TestSettingsSecurity)
#include "tst_settings_security.moc"
