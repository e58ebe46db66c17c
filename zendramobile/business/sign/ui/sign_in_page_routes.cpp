/*
 * Builds the widgets the sign-in page opens and forwards its certificate calls, so that callers
 * see only QWidget pointers and plain callbacks. No state is kept here: whatever a view needs
 * comes in as an argument, and callbacks are moved on to the object that will run them.
 * Certificate listening comes as a pair, a start bound to a page and a stop that knows only the
 * bus.
 */
#include "business/sign/ui/sign_in_page_routes.h"

#include "business/sign/ui/forgot_password_page.h"
#include "business/sign/ui/security/certificate_password_widget.h"
#include "business/sign/ui/security/pfx_file_import_dialogs.h"
#include "business/sign/ui/security/security_tfa_code_page.h"

QWidget *SignInPageRoutes::makeCodePage(LoadingOverlay &overlay, HttpUtils &http, const Session &session,
                                        std::function<void(bool)> onResult, const QString &account,
                                        const QString &host)
{
    return new SecurityTFACodePage(overlay, http, session, std::move(onResult), account, host);
}

QWidget *SignInPageRoutes::makeForgotPasswordPage(WindowManager &windows, HttpUtils &http,
                                                  AppConfigs &configs, Session &session, SpUtils &store,
                                                  const SignIn &form,
                                                  std::shared_ptr<SignInPresenter> presenter)
{
    return new ForgetPasswordPage(windows, http, configs, session, store, form, std::move(presenter));
}

QWidget *SignInPageRoutes::makeCertificatePasswordField(std::function<void(const QString &)> onChanged,
                                                        const QString &password, QWidget *&focusTarget)
{
    auto *field = new CertificatePasswordWidget(std::move(onChanged), password);
    // Handed out separately because the caller gets the field only as a plain QWidget and could
    // not ask it for its focus target.
    focusTarget = field->focusTarget();
    return field;
}

void SignInPageRoutes::setCertificatePassword(QWidget *field, const QString &password)
{
    // The cast gives null for a null field or a widget of another class, and the call then does
    // nothing.
    if (auto *certificate = qobject_cast<CertificatePasswordWidget *>(field)) {
        certificate->setPassword(password);
    }
}

void SignInPageRoutes::selectCertificateFile(QWidget *context, SpUtils &store, PFXFileViewModel &certificates,
                                             const QString &account, std::function<void(bool)> onImported,
                                             const QString &host, const FileChooser &chooseFile)
{
    PFXFileImportDialogs::selectFile(context, store, certificates, account, std::move(onImported), host,
                                     chooseFile);
}

void SignInPageRoutes::listenForCertificates(QWidget *page, LoadingOverlay &overlay,
                                             BusinessManager &business, EventBus &events, SpUtils &store,
                                             PFXFileViewModel &certificates, FileChooser chooseFile,
                                             CertificateResult onResult)
{
    PFXFileImportDialogs::onReady(page, overlay, business, events, store, certificates, std::move(chooseFile),
                                  std::move(onResult));
}

void SignInPageRoutes::stopListeningForCertificates(EventBus &events)
{
    // Only the bus is passed, so this cannot tell whose listener it stops. A caller that may have
    // been replaced by a newer page must check first, as SignInPageState::dispose() does.
    PFXFileImportDialogs::dispose(events);
}
