/*
 * Runs the two certificate import flows as chains of dialogs and coroutines. A local import goes
 * question, file choice, password dialog, then check and store; a server import asks for the
 * transfer password, fetches and opens the sealed copy, then joins the same password dialog.
 * onReady() ties both to events on the bus and turns their outcome into the caller's result. Since
 * dialogs and background work can outlast widgets and the preferences, those are held in QPointers
 * and tested again after a wait, while the business client and certificate memory are plain
 * references that must stay alive throughout.
 */
#include "business/sign/ui/security/pfx_file_import_dialogs.h"

#include "app/global.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/pfx/pfx_file_utils_for_windows.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_transfer_box.h"
#include "business/common/sign_widgets/certificate_check_dialog.h"
#include "core/languages/message_utils.h"
#include "core/storage/sp_utils.h"
#include "core/utils/log_utils.h"
#include "res/desktop_images.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

// Parents the dialog to the whole window of the context; a null context gives it no parent. Qt
// answers an empty string on cancel, which selectFile() takes as "stop quietly".
QString systemFileChooser(QWidget *context)
{
    return QFileDialog::getOpenFileName(context ? context->window() : nullptr);
}

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

} // namespace

// The instance entry only adapts its arguments to the static flow. done takes no flag, so the
// wrapper runs it on a true result and drops a false one; an empty done is accepted.
void PFXFileImportDialogs::showImportCertFromLocalDialog(QWidget *context, SpUtils &store,
                                                         const QString &account, std::function<void()> done,
                                                         const QString &host)
{
    showImportCertFromLocalDialog(context, store, m_certificates, account,
                                  Imported([done = std::move(done)](bool imported) {
                                      if (imported && done) {
                                          done();
                                      }
                                  }),
                                  host, m_chooseFile);
}

// Registers one listener under kListenerKey. The page and the store are captured weakly, but the
// overlay, business client and certificates are captured by reference, so they must outlive the
// registration. Call dispose() with the same bus before any of them goes.
void PFXFileImportDialogs::onReady(QWidget *page, LoadingOverlay &overlay, BusinessManager &business,
                                   EventBus &events, SpUtils &store, PFXFileViewModel &certificates,
                                   FileChooser chooseFile, CertificateResult onCertificateResult)
{
    events.on<QString>(
        kListenerKey, page,
        [page = QPointer<QWidget>(page), &overlay, &business, store = QPointer<SpUtils>(&store),
         &certificates, chooseFile, onCertificateResult](const QString &event) {
            // An import that reports back lets the sign-in go on, whatever its flag. A cancelled
            // or failed import never gets here, so in that case onCertificateResult is not called
            // at all.
            auto importedThenContinue = [onCertificateResult](bool imported) {
                if (onCertificateResult) {
                    onCertificateResult(imported, true);
                }
            };
            // The dialogs prefer the navigator's widget as their context and fall back to the
            // page, which is itself a weak pointer and may be null.
            QWidget *context = Global::navigatorKey();
            if (!context) {
                context = page;
            }
            // Account and host are read when the event arrives, not when the listener is
            // registered, so the certificate is filed under the sign-in that is current at that
            // moment.
            const QString account = certificates.currentAccount();
            const QString host = certificates.currentHost();
            const bool importing = event == BusinessEventText::certificateRequiredFromLocal ||
                                   event == BusinessEventText::certificateRequiredFromKorrin;
            // This test must stay ahead of both import branches, since each dereferences store.
            // Other events pass it even without a store, because they only report a result.
            if (importing && !store) {
                // No preferences to store a certificate with: the run is ending.
                return;
            }
            if (event == BusinessEventText::certificateRequiredFromLocal) {
                showImportCertFromLocalDialog(context, *store, certificates, account,
                                              Imported(importedThenContinue), host, chooseFile);
            } else if (event == BusinessEventText::certificateRequiredFromKorrin) {
                showImportCertFromKorrinDialog(context, overlay, business, *store, certificates, account,
                                               importedThenContinue, host);
            } else if (onCertificateResult) {
                // Any other text on this bus means no certificate import is wanted: nothing was
                // imported and the sign-in is not to continue.
                onCertificateResult(false, false);
            }
        });
}

void PFXFileImportDialogs::dispose(EventBus &events)
{
    events.off(kListenerKey);
}

bool PFXFileImportDialogs::isListening(EventBus &events)
{
    return events.hasListener(kListenerKey);
}

// Returns as soon as the question is shown; the flow continues from the callback on yes. Answering
// no starts nothing and leaves onImported uncalled.
void PFXFileImportDialogs::showImportCertFromLocalDialog(QWidget *context, SpUtils &store,
                                                         PFXFileViewModel &certificates,
                                                         const QString &account, Imported onImported,
                                                         const QString &host, FileChooser chooseFile)
{
    QPointer<QWidget> guard(context);
    const QPointer<SpUtils> preferences(&store);
    MovableAlertArgs args;
    args.flagImageName = DesktopImages::alertAskIcon();
    args.leftText = text("certificate_verify_yes");
    args.rightText = text("no");
    args.okCallBack = [guard, preferences, &certificates, account, onImported, host,
                       chooseFile = std::move(chooseFile)] {
        // The trader may answer much later, so both the parent widget and the preferences are
        // tested at the moment of the press. The certificate memory has no such test and must
        // outlive the dialog.
        if (guard && preferences) {
            selectFile(guard, *preferences, certificates, account, onImported, host, chooseFile);
        }
    };
    DialogUtil::showMovableAlertInfoDialog(context, text("certificate_verify_title"), std::move(args));
}

// Checks run from cheap to costly: cancel, file name, existence, then reading. Each failure ends
// the flow with at most a toast and without calling onImported, so the trader has to start the
// import again.
void PFXFileImportDialogs::selectFile(QWidget *context, SpUtils &store, PFXFileViewModel &certificates,
                                      const QString &account, Imported onImported, const QString &host,
                                      const FileChooser &chooseFile)
{
    QPointer<QWidget> guard(context);
    const QString path = chooseFile ? chooseFile(context) : systemFileChooser(context);
    if (path.isEmpty()) {
        Log::d(QStringLiteral("======PFXFileManager: cancel select file"));
        return;
    }
    const QFileInfo info(path);
    // Lowercasing first makes the test ignore case: "Trader.PFX" becomes "trader.pfx" and passes,
    // while "trader.p12" is refused. Only the name is judged here; the content is tested later
    // with the password.
    if (!info.fileName().toLower().endsWith(QLatin1String("pfx"))) {
        UIUtils::showPlatformToast(QStringLiteral("Error selecting file"));
        return;
    }
    if (!info.isFile()) {
        UIUtils::showPlatformToast(QStringLiteral("File does not exist"));
        return;
    }
    // Read once: the bytes checked against the password are the ones stored.
    const std::optional<QByteArray> bytes = PFXFileUtilsForWindows::readPfxFile(path);
    if (!bytes) {
        UIUtils::showPlatformToast(text("certificate_error"));
        return;
    }
    // The file dialog runs its own event loop, so the context can be destroyed while the trader is
    // choosing. The raw pointer would then dangle; the guard turns null instead.
    if (!guard) {
        return;
    }
    showCertPwdInputDialog(guard, store, certificates, Certificate{info.fileName(), *bytes}, account,
                           std::move(onImported), host);
}

// Shared last step of both imports. The dialog stays open after a press (autoClose is false), so a
// wrong password can be corrected without picking or fetching the certificate again.
void PFXFileImportDialogs::showCertPwdInputDialog(QWidget *context, SpUtils &store,
                                                  PFXFileViewModel &certificates,
                                                  const Certificate &certificate, const QString &account,
                                                  Imported onImported, const QString &host)
{
    // The confirm handler must exist before open() returns the dialog it needs. It therefore
    // captures this shared slot, which is filled on the last line. The slot holds only a weak
    // pointer, so handler and dialog do not keep each other alive.
    auto dialog = std::make_shared<QPointer<CertificateCheckDialog>>();
    // One check at a time: a second press while the library works is ignored.
    auto checking = std::make_shared<bool>(false);
    CertificateCheckDialogArgs args;
    args.confirmText = text("certificate_password_input_OK");
    args.autoClose = false;
    args.barrierDismissible = true;
    args.onConfirm = [dialog, checking, preferences = QPointer<SpUtils>(&store), held = &certificates,
                      certificate, account, onImported, host](const QString &password) {
        if (*checking || !*dialog) {
            return;
        }
        *checking = true;
        // The flag is lifted when the coroutine ends, whatever its outcome, which allows the next
        // attempt. The dialog is the context of that callback, so nothing runs once it is
        // destroyed.
        QCoro::connect(
            checkAndStore(*dialog, preferences, held, certificate, password, account, onImported, host),
            dialog->data(), [checking] { *checking = false; });
    };
    *dialog = CertificateCheckDialog::open(context, std::move(args));
}

// Parameters are taken by value because the coroutine outlives the call that starts it: references
// to the handler's captures or its password argument could dangle after the first co_await.
QCoro::Task<> PFXFileImportDialogs::checkAndStore(QPointer<CertificateCheckDialog> dialog,
                                                  QPointer<SpUtils> store, PFXFileViewModel *certificates,
                                                  Certificate certificate, QString password, QString account,
                                                  Imported onImported, QString host)
{
    QCoro::Task<QString> check = PFXFileUtilsForWindows::verifyPasswordWithData(password, certificate.bytes);
    const QString answer = co_await std::move(check);
    // Closing the dialog during the check counts as cancelling: even a correct password then
    // stores nothing and reports nothing.
    if (!dialog || dialog->isClosed()) {
        co_return;
    }
    // Only a certificate the library opened with this password is kept: one
    // stored under a password that does not open it fails every signature.
    if (answer == QLatin1String("1")) {
        UIUtils::showPlatformToast(text("certificate_password_error"));
        co_return;
    }
    // Three outcomes are told apart: "0" goes on to store, "1" is a wrong password, and anything
    // else is reported as a general certificate error. In both error cases the dialog stays open
    // for another try.
    if (answer != QLatin1String("0")) {
        UIUtils::showPlatformToast(text("certificate_error"));
        co_return;
    }
    // Dismissed before saving, so no further password can be entered while the save runs. The
    // dialog is not touched after this point.
    dialog->dismiss();
    if (!store) {
        // The preferences went with the run while the library checked.
        co_return;
    }
    QCoro::Task<bool> save = certificates->saveCertificate(*store, account, host, certificate.fileName,
                                                           certificate.bytes, password);
    const bool stored = co_await std::move(save);
    if (stored) {
        Log::d(QStringLiteral("======PFXFileManager: pfx file saved successfully on windows platform."));
    } else {
        // Held for this run all the same, so the sign-in can go on.
        Log::e(QStringLiteral("======PFXFileManager: pfx file not stored; held for this run only"));
    }
    if (onImported) {
        onImported(true);
    }
}

// Asks for the transfer password only; the certificate's own password follows in a second dialog
// after the copy is opened. An empty serverImport makes importFromServer() use the business
// client.
void PFXFileImportDialogs::showImportCertFromKorrinDialog(QWidget *context, LoadingOverlay &overlay,
                                                          BusinessManager &business, SpUtils &store,
                                                          PFXFileViewModel &certificates,
                                                          const QString &account, Imported onImported,
                                                          const QString &host, ServerImport serverImport)
{
    const QPointer<LoadingOverlay> loading(&overlay);
    QPointer<QWidget> guard(context);
    auto dialog = std::make_shared<QPointer<CertificateCheckDialog>>();
    auto running = std::make_shared<bool>(false);
    CertificateCheckDialogArgs args;
    args.confirmText = text("certificate_import");
    args.inputTitle = text("certificate_import_verify_title");
    args.hintText = text("certificate_transfer_password_hint");
    args.autoClose = false;
    args.barrierDismissible = false;
    args.onConfirm = [guard, loading, business = &business, preferences = QPointer<SpUtils>(&store),
                      held = &certificates, dialog, running, account, onImported, host,
                      serverImport = std::move(serverImport)](const QString &transferPassword) {
        if (transferPassword.isEmpty()) {
            UIUtils::showPlatformToast(QStringLiteral("Password cannot be empty."));
            return;
        }
        // One import at a time: presses during a running request are ignored. The empty-password
        // test comes earlier, so it never sets the flag.
        if (*running || !*dialog) {
            return;
        }
        *running = true;
        QCoro::connect(importFromServer(guard, loading, business, preferences, held, *dialog,
                                        transferPassword, account, onImported, host, serverImport),
                       dialog->data(), [running] { *running = false; });
    };
    *dialog = CertificateCheckDialog::open(context, std::move(args));
}

// Derives the proof, sends it, decodes and opens the answer, then hands the bytes to the password
// dialog. As in checkAndStore(), parameters are copies or weak pointers because they are used
// after suspension; business and certificates are raw and must outlive the run.
QCoro::Task<> PFXFileImportDialogs::importFromServer(
    QPointer<QWidget> context, QPointer<LoadingOverlay> overlay, BusinessManager *business,
    QPointer<SpUtils> store, PFXFileViewModel *certificates, QPointer<CertificateCheckDialog> dialog,
    QString transferPassword, QString account, Imported onImported, QString host, ServerImport serverImport)
{
    // One hold spans key derivation, both requests and the opening, so the overlay does not
    // flicker between steps. Without an overlay the hold is empty and releasing it is still part
    // of the normal path.
    LoadingOverlay::Hold busy = overlay ? overlay->hold(context) : LoadingOverlay::Hold();
    const auto ask = [serverImport, business](QString proof) {
        return serverImport ? serverImport(std::move(proof))
                            : CertificateImportLink::importFromServer(*business, std::move(proof));
    };
    // The server holds a verifier of the transfer password next to a copy it
    // cannot open; copies left by terminals of the older kind are kept under
    // the password's MD5 instead, so that is asked for when the first is refused.
    QCoro::Task<QString> deriving = PfxTransferBox::verifierInBackground(transferPassword, account);
    const QString verifier = co_await std::move(deriving);
    QCoro::Task<BizApiRet3> call = ask(verifier);
    BizApiRet3 result = co_await std::move(call);
    if (!result.success) {
        QCoro::Task<BizApiRet3> legacy = ask(PfxTransferBox::legacyDigest(transferPassword));
        BizApiRet3 older = co_await std::move(legacy);
        // The older answer replaces the first only on success. If both are refused, result still
        // carries the first refusal, and its hint is the one shown.
        if (older.success) {
            result = std::move(older);
        }
    }
    if (!result.success) {
        busy.release();
        // The hint is looked up as data["ErrInfo"]["hint"]. A missing key at either level yields
        // an empty string, which selects the fixed message.
        const QString hint =
            result.data.value(QStringLiteral("ErrInfo")).toMap().value(QStringLiteral("hint")).toString();
        UIUtils::showPlatformToast(hint.isEmpty() ? QStringLiteral("Import of Cert failed.") : hint);
        co_return;
    }
    // Decoding is strict: one invalid character gives an empty array rather than partly decoded
    // bytes. An empty array skips the opening, so a missing or malformed field ends in the same
    // message as a wrong transfer password.
    const QByteArray sealed =
        QByteArray::fromBase64(result.data.value(QStringLiteral("cert_b64")).toString().toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);
    std::optional<QByteArray> bytes;
    if (!sealed.isEmpty()) {
        QCoro::Task<std::optional<QByteArray>> opening =
            PfxTransferBox::openInBackground(sealed, transferPassword);
        bytes = co_await std::move(opening);
    }
    // Released before any toast or new dialog, so that neither is covered by the overlay.
    busy.release();
    if (!bytes || bytes->isEmpty()) {
        // Not sealed under this transfer password: the trader is told and may
        // try another in the same dialog.
        Log::e(QStringLiteral("======PFXFileManager: the server's certificate did not decrypt"));
        UIUtils::showPlatformToast(text("certificate_import_failed"));
        co_return;
    }
    // Everything the next dialog needs may have gone during the waits. Closing this dialog in the
    // meantime cancels the import, even though the copy was opened.
    if (!dialog || dialog->isClosed() || !context || !store) {
        co_return;
    }
    dialog->dismiss();
    // The server copy has no file name, so one is made from the account: account "1001" gives
    // "1001.pfx". onImported is called only after this second dialog has succeeded.
    showCertPwdInputDialog(context, *store, *certificates,
                           Certificate{account + QStringLiteral(".pfx"), *bytes}, account,
                           std::move(onImported), host);
}
