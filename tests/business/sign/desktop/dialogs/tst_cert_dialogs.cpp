// The certificate password dialog and field, and the certificate import from
// a local PFX file and from the trading server's copy, on a real record store.
// An imported certificate is then used against the simulated broker: its
// signed login is accepted there.
#include "../../pfx/pfx_fixture.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "bridge/pfx/pfx_model_dao.h"
#include "bridge/pfx/pfx_transfer_box.h"
#include "business/common/sign_widgets/certificate_check_dialog.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/sign/ui/security/certificate_password_widget.h"
#include "business/sign/ui/security/pfx_file_import_dialogs.h"
#include "core/languages/input_tip_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "core/utils/string_utils.h"
#include "dialogs_fixture.h"
#include "res/desktop_images.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/loading_overlay.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using DialogsTest::Frame;

namespace {

const QString kAccount = QStringLiteral("70001");
const QString kCertPassword = QStringLiteral("Cert-Pass#42");
const QString kSimPassword = QStringLiteral("SimDemo#1");

const PfxFixture::Made &made()
{
    static const PfxFixture::Made m = PfxFixture::make(PfxFixture::KeyKind::rsa, kCertPassword.toUtf8());
    return m;
}

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

void typeInto(QLineEdit *edit, const QString &typed)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
}

} // namespace

class TestCertDialogs : public QObject
{
    Q_OBJECT

    // The trading server's events the sign-in's certificate listener hears,
    // across the test functions: emptied after each.
    BusinessEventBus m_events;
    BusinessManager m_business;
    std::unique_ptr<Frame> m_frame;
    // The run's certificate memory, a new run for each test function.
    std::unique_ptr<PFXFileViewModel> m_certificates;
    QTemporaryDir m_files;
    QString m_host = QStringLiteral("wl.example.com");

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(bytes);
        return path;
    }

    // Confirms the open password dialog with the password and waits for the
    // library's answer.
    static void confirmWith(CertificateCheckDialog *dialog, const QString &password)
    {
        typeInto(dialog->passwordField()->lineEdit(), password);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        m_frame = std::make_unique<Frame>();
        QVERIFY(DatabaseManager::initDatabase(QStringLiteral("Zendra Test")));
        QVERIFY(PFXModelAdapter::registerWithStore());
        m_certificates = std::make_unique<PFXFileViewModel>();
    }

    void cleanup()
    {
        if (CertificateCheckDialog *dialog = CertificateCheckDialog::lastShown()) {
            dialog->dismiss();
        }
        m_certificates.reset();
        m_frame->overlay->dismiss();
        m_events.resetForTest();
        m_frame.reset();
        DatabaseManager::resetForTest();
    }

    void passwordDialogLooks()
    {
        QString confirmed = QStringLiteral("never");
        CertificateCheckDialog *dialog = CertificateCheckDialog::open(
            m_frame->page,
            {.onConfirm = [&](const QString &p) { confirmed = p; }, .confirmText = QStringLiteral("OK")});
        QVERIFY(dialog);
        Frame::settle();
        QCOMPARE(dialog->panelRect().size(),
                 QSize(CertificateCheckDialog::kWidth, CertificateCheckDialog::kHeight));
        QCOMPARE(dialog->panelRect().center(), dialog->rect().center());
        QCOMPARE(dialog->titledField()->width(), CertificateCheckDialog::kColumnWidth);
        QCOMPARE(dialog->closeIcon()->size(), QSize(20, 20));
        QVERIFY(dialog->passwordField()->lineEdit()->echoMode() == QLineEdit::Password);
        QCOMPARE(dialog->passwordField()->lineEdit()->placeholderText(),
                 InputTipUtils::hintText(QStringLiteral("sign_password_title")));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->cancelButton()->text(), text("cancel"));
        // The eye shows the text and back.
        QTest::mouseClick(dialog->eyeButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->showPassword());
        QVERIFY(dialog->passwordField()->lineEdit()->echoMode() == QLineEdit::Normal);
        QCOMPARE(dialog->eyeButton()->currentImagePath(), DesktopImages::signPwdShow());

        // A 51st character is not taken; confirm hands over the text untrimmed.
        typeInto(dialog->passwordField()->lineEdit(), QStringLiteral(" ") + QString(55, QLatin1Char('x')));
        QCOMPARE(dialog->passwordField()->text().size(), 50);
        QPointer<CertificateCheckDialog> guard(dialog);
        dialog->confirm();
        QCOMPARE(confirmed, QStringLiteral(" ") + QString(49, QLatin1Char('x')));
        QVERIFY(!CertificateCheckDialog::lastShown()); // auto-closed
    }

    void emptyConfirmCancelAndOutsideClicks()
    {
        QStringList confirmed;
        auto open = [&](bool autoClose, bool dismissible) {
            return CertificateCheckDialog::open(m_frame->page,
                                                {.onConfirm = [&](const QString &p) { confirmed << p; },
                                                 .confirmText = QStringLiteral("OK"),
                                                 .autoClose = autoClose,
                                                 .barrierDismissible = dismissible});
        };
        // Without auto-close the dialog and its text stay after confirm.
        CertificateCheckDialog *dialog = open(false, false);
        dialog->confirm();
        QCOMPARE(confirmed, QStringList{QString()});
        typeInto(dialog->passwordField()->lineEdit(), QStringLiteral("wrong"));
        dialog->confirm();
        QCOMPARE(confirmed.last(), QStringLiteral("wrong"));
        QCOMPARE(dialog->passwordField()->text(), QStringLiteral("wrong"));
        QCOMPARE(CertificateCheckDialog::lastShown(), dialog);
        // A click on the veil does not close this one; cancel does, without confirming.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(CertificateCheckDialog::lastShown(), dialog);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(dialog->isClosed());
        QCOMPARE(confirmed.size(), 2);

        dialog = open(true, true);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->panelRect().center());
        QVERIFY(!dialog->isClosed()); // inside the panel
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog->isClosed());
        QCOMPARE(confirmed.size(), 2);
    }

    void passwordFieldTrimsAndFollowsTheHeldPassword()
    {
        QStringList changes;
        CertificatePasswordWidget field([&](const QString &p) { changes << p; }, QStringLiteral("held"));
        field.resize(435, 100);
        field.show();
        QCOMPARE(field.passwordField()->text(), QStringLiteral("held"));
        QCOMPARE(field.titledField()->titleLabel()->text(), text("certificate_password_tips"));
        typeInto(field.passwordField()->lineEdit(), QStringLiteral("  secret "));
        QCOMPARE(changes.last(), QStringLiteral("secret"));
        QTest::keyClicks(field.passwordField()->lineEdit(), QString(60, QLatin1Char('y')));
        QCOMPARE(field.passwordField()->text().size(), 50);
        const int before = int(changes.size());
        field.setPassword(QStringLiteral("other"));
        QCOMPARE(field.passwordField()->text(), QStringLiteral("other"));
        QCOMPARE(changes.size(), before); // shown, not reported
    }

    void localImportRefusesWhatIsNoCertificateFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("alert");
        QTest::addRow("p12 file") << "client.p12" << true << "Error selecting file";
        QTest::addRow("pfx that is gone") << "gone.pfx" << false << "File does not exist";
    }

    void localImportRefusesWhatIsNoCertificateFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(QString, alert);
        const QString path = exists ? writeFile(name, made().pfx) : m_files.filePath(name);
        int imported = 0;
        PFXFileImportDialogs::selectFile(
            m_frame->page, m_frame->store(), *m_certificates, kAccount, [&](bool) { ++imported; }, m_host,
            [path](QWidget *) { return path; });
        Frame::settle();
        QCOMPARE(Frame::alertText(), alert);
        QVERIFY(!CertificateCheckDialog::lastShown());
        QCOMPARE(imported, 0);
    }

    void cancelledChooserDoesNothing()
    {
        PFXFileImportDialogs::selectFile(
            m_frame->page, m_frame->store(), *m_certificates, kAccount, [](bool) { QFAIL("no import"); },
            m_host, [](QWidget *) { return QString(); });
        Frame::settle();
        QVERIFY(Frame::alertText().isEmpty());
        QVERIFY(!CertificateCheckDialog::lastShown());
    }

    // Wrong password, then a file that is no certificate under its name, then
    // the right password: only the last is stored, the dialog stays open
    // until then.
    void localImportWithWrongThenRightPassword()
    {
        const QString path = writeFile(QStringLiteral("Client.PFX"), made().pfx);
        QList<bool> imported;
        PFXFileImportDialogs::showImportCertFromLocalDialog(
            m_frame->page, m_frame->store(), *m_certificates, kAccount,
            PFXFileImportDialogs::Imported([&](bool ok) { imported << ok; }), m_host,
            [path](QWidget *) { return path; });
        Frame::settle();
        QCOMPARE(Frame::alertText(), text("certificate_verify_title"));
        QCOMPARE(DialogUtil::lastShownAlert()->iconPath(), DesktopImages::alertAskIcon());
        Frame::closeAlert(); // yes
        QPointer<CertificateCheckDialog> dialog = CertificateCheckDialog::lastShown();
        QVERIFY(dialog);
        QCOMPARE(dialog->confirmButton()->text(), text("certificate_password_input_OK"));

        confirmWith(dialog, QStringLiteral("not-it"));
        QTRY_COMPARE_WITH_TIMEOUT(Frame::alertText(), text("certificate_password_error"), 10000);
        Frame::closeAlert();
        QCOMPARE(CertificateCheckDialog::lastShown(), dialog);
        QVERIFY(imported.isEmpty());
        QVERIFY(!QCoro::waitFor(m_certificates->dao().findOne(m_frame->store(), kAccount, m_host)));

        confirmWith(dialog, kCertPassword);
        QTRY_COMPARE_WITH_TIMEOUT(imported, QList<bool>{true}, 10000);
        QVERIFY(dialog.isNull() || dialog->isClosed());
        const std::optional<PFXModel> stored =
            QCoro::waitFor(m_certificates->dao().findOne(m_frame->store(), kAccount, m_host));
        QVERIFY(stored);
        QCOMPARE(stored->pfxData, made().pfx);
        QCOMPARE(stored->fileName, QStringLiteral("Client.PFX"));
        QCOMPARE(m_certificates->getPFXFilePwd(kAccount, m_host), kCertPassword);
        QVERIFY(QCoro::waitFor(m_certificates->verifyPassword(kAccount, m_host)));
    }

    // The library cannot open the file at all: not stored, the certificate
    // error is shown and the dialog stays for another file or password.
    void unreadableCertificateIsNotStored()
    {
        const QString path = writeFile(QStringLiteral("broken.pfx"), QByteArray("not a certificate"));
        int imported = 0;
        PFXFileImportDialogs::selectFile(
            m_frame->page, m_frame->store(), *m_certificates, kAccount, [&](bool) { ++imported; }, m_host,
            [path](QWidget *) { return path; });
        CertificateCheckDialog *dialog = CertificateCheckDialog::lastShown();
        QVERIFY(dialog);
        confirmWith(dialog, kCertPassword);
        QTRY_COMPARE_WITH_TIMEOUT(Frame::alertText(), text("certificate_error"), 10000);
        QCOMPARE(CertificateCheckDialog::lastShown(), dialog);
        QCOMPARE(imported, 0);
        QVERIFY(!m_certificates->hasPfxData(kAccount, m_host));
        QVERIFY(!QCoro::waitFor(m_certificates->dao().findOne(m_frame->store(), kAccount, m_host)));
    }

    void serverImport()
    {
        const QString transfer = QStringLiteral("Transfer#7");
        // A copy of the older kind: AES-CBC under the password's MD5.
        const std::optional<QByteArray> sealed = PfxTransferBox::legacySeal(made().pfx, transfer);
        QVERIFY(sealed);
        QStringList digests;
        bool succeed = false;
        const PFXFileImportDialogs::ServerImport serverImport =
            [&](QString digest) -> QCoro::Task<BizApiRet3> {
            digests << digest;
            if (!succeed) {
                co_return BizApiRet3{
                    false,
                    QStringLiteral("refused"),
                    {{QStringLiteral("ErrInfo"),
                      QVariantMap{{QStringLiteral("hint"), QStringLiteral("<b>No copy</b> kept.")}}}}};
            }
            co_return BizApiRet3{
                true, QString(), {{QStringLiteral("cert_b64"), QString::fromLatin1(sealed->toBase64())}}};
        };
        QList<bool> imported;
        PFXFileImportDialogs::showImportCertFromKorrinDialog(
            m_frame->page, *m_frame->overlay, m_business, m_frame->store(), *m_certificates, kAccount,
            [&](bool ok) { imported << ok; }, m_host, serverImport);
        CertificateCheckDialog *transferDialog = CertificateCheckDialog::lastShown();
        QVERIFY(transferDialog);
        QCOMPARE(transferDialog->titledField()->titleLabel()->text(),
                 text("certificate_import_verify_title"));
        QCOMPARE(transferDialog->passwordField()->lineEdit()->placeholderText(),
                 text("certificate_transfer_password_hint"));

        // Nothing typed: no request.
        transferDialog->confirm();
        QCOMPARE(Frame::alertText(), QStringLiteral("Password cannot be empty."));
        Frame::closeAlert();
        QVERIFY(digests.isEmpty());

        // Refused: the server's hint; the dialog stays.
        confirmWith(transferDialog, transfer);
        QTRY_COMPARE_WITH_TIMEOUT(Frame::alertText(), QStringLiteral("<b>No copy</b> kept."), 10000);
        QCOMPARE(DialogUtil::lastShownAlert()->messageLabel()->textFormat(), Qt::PlainText);
        Frame::closeAlert();
        // The verifier first, then what terminals of the older kind sent.
        QCOMPARE(digests, QStringList({PfxTransferBox::verifier(transfer, kAccount),
                                       StringUtils::generateMD5(transfer)}));
        QVERIFY(!m_frame->overlay->isShowing());

        // Regression: a copy sealed under another password showed nothing. The
        // trader is told, and the dialog stays for another try.
        succeed = true;
        confirmWith(transferDialog, QStringLiteral("another"));
        QTRY_COMPARE_WITH_TIMEOUT(digests.size(), 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Frame::alertText(), text("certificate_import_failed"), 10000);
        Frame::closeAlert();
        QCOMPARE(CertificateCheckDialog::lastShown(), transferDialog);
        QVERIFY(!transferDialog->isClosed());
        QVERIFY(!m_frame->overlay->isShowing());

        // The right one: the transfer dialog gives way to the password dialog.
        confirmWith(transferDialog, transfer);
        QTRY_VERIFY(CertificateCheckDialog::lastShown() &&
                    CertificateCheckDialog::lastShown() != transferDialog);
        CertificateCheckDialog *passwordDialog = CertificateCheckDialog::lastShown();
        confirmWith(passwordDialog, kCertPassword);
        QTRY_COMPARE_WITH_TIMEOUT(imported, QList<bool>{true}, 10000);
        const std::optional<PFXModel> stored =
            QCoro::waitFor(m_certificates->dao().findOne(m_frame->store(), kAccount, m_host));
        QVERIFY(stored);
        QCOMPARE(stored->fileName, kAccount + QStringLiteral(".pfx"));
        QCOMPARE(stored->pfxData, made().pfx);
    }

    void certificateEventsWhileTheSignInPageExists()
    {
        QList<std::pair<bool, bool>> results;
        m_certificates->setCurrentSignIn(kAccount, m_host);
        const QString path = writeFile(QStringLiteral("client.pfx"), made().pfx);
        PFXFileImportDialogs::onReady(
            m_frame->page, *m_frame->overlay, m_business, m_events, m_frame->store(), *m_certificates,
            [path](QWidget *) { return path; },
            [&](bool held, bool goOn) {
                results << std::pair{held, goOn};
            });
        QVERIFY(PFXFileImportDialogs::isListening(m_events));
        m_events.fire(BusinessEventText::certificateNoRequired);
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.first(), std::pair(false, false));

        m_events.fire(BusinessEventText::certificateRequiredFromLocal);
        QTRY_COMPARE(Frame::alertText(), text("certificate_verify_title"));
        Frame::closeAlert();
        CertificateCheckDialog *dialog = CertificateCheckDialog::lastShown();
        QVERIFY(dialog);
        confirmWith(dialog, kCertPassword);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 10000);
        QCOMPARE(results.last(), std::pair(true, true));

        m_events.fire(BusinessEventText::certificateRequiredFromKorrin);
        QTRY_VERIFY(CertificateCheckDialog::lastShown());
        CertificateCheckDialog::lastShown()->dismiss();

        PFXFileImportDialogs::dispose(m_events);
        QVERIFY(!PFXFileImportDialogs::isListening(m_events));
        m_events.fire(BusinessEventText::certificateNoRequired);
        Frame::settle();
        QCOMPARE(results.size(), 2);
    }

    // The certificate as imported signs a login the simulated broker accepts.
    void importedCertificateSignsInAtTheBroker()
    {
        SimAccount account;
        account.login = kAccount;
        account.password = kSimPassword;
        account.certificatePem = made().certificatePem;
        account.requireSignature = true;
        const std::unique_ptr<SimBroker> sim = DialogsTest::startSim({account});
        QVERIFY(sim);
        const QString host = sim->host();

        const QString path = writeFile(QStringLiteral("client.pfx"), made().pfx);
        bool imported = false;
        PFXFileImportDialogs::selectFile(
            m_frame->page, m_frame->store(), *m_certificates, kAccount, [&](bool ok) { imported = ok; }, host,
            [path](QWidget *) { return path; });
        confirmWith(CertificateCheckDialog::lastShown(), kCertPassword);
        QTRY_VERIFY_WITH_TIMEOUT(imported, 10000);

        const std::shared_ptr<MsgEncryptor> signer = m_certificates->createEncryptor(kAccount, host);
        QVERIFY(signer);
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(kSimPassword.toUpper().toUtf8(), QCryptographicHash::Sha256).toBase64());
        const QString login =
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("MT"), "Login"},
                                                        {QStringLiteral("UserInfo"),
                                                         QJsonObject{{QStringLiteral("login"), kAccount},
                                                                     {QStringLiteral("password"), hash},
                                                                     {QStringLiteral("clientType"), 9}}},
                                                        {QStringLiteral("WL_info_ver"), 0}})
                                  .toJson(QJsonDocument::Compact));
        const MsgSignResult signature = QCoro::waitFor(signer->sign(login));
        QVERIFY(signature.success);
        const QJsonObject envelope{{QStringLiteral("MT"), "SignedReq"},
                                   {QStringLiteral("signerId"), signer->signerId()},
                                   {QStringLiteral("rawReq"), login},
                                   {QStringLiteral("signature"), signature.signature},
                                   {QStringLiteral("password"), kSimPassword}};
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(QStringLiteral("https://") + host + QStringLiteral("/WEBTRADER/rest")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = nam.post(request, QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        QVERIFY2(!answer.contains(QLatin1String("ErrInfo")) ||
                     answer.value(QLatin1String("ErrInfo")).toObject().value(QLatin1String("code")).toInt() ==
                         0,
                 QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
        QVERIFY(!answer.value(QLatin1String("Tok")).toString().isEmpty());
    }
};

QTEST_MAIN(TestCertDialogs)
#include "tst_cert_dialogs.moc"
