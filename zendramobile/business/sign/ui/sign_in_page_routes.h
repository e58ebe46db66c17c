#pragma once

#include "business/sign/data/sign_in.h"

#include <QString>

#include <functional>
#include <memory>

class AppConfigs;
class BusinessManager;
class EventBus;
class HttpUtils;
class LoadingOverlay;
class PFXFileViewModel;
class QWidget;
class Session;
class SignInPresenter;
class SpUtils;
class WindowManager;

// The views the sign-in page opens that belong to other parts of the
// sign-in: the main window, the second-factor code page, the forgot-password
// page, the certificate password field and the certificate import. Each is
// made here, in one place, so the page itself names none of them.
class SignInPageRoutes
{
public:
    // (certificate held, go on with the sign-in)
    using CertificateResult = std::function<void(bool held, bool continueSignIn)>;
    // Picks a local certificate file; an empty text when the trader cancelled.
    // None: the system file dialog.
    using FileChooser = std::function<QString(QWidget *context)>;

    // The second-factor code page for the account and host the code was sent
    // for; it reports once: true after a confirmed code, false when left.
    // nullptr when the code page cannot be made. The overlay, which outlives
    // the page, covers its requests; the code is checked through http, and
    // an empty account or host is that of the signed-in state `session`.
    static QWidget *makeCodePage(LoadingOverlay &overlay, HttpUtils &http, const Session &session,
                                 std::function<void(bool confirmed)> onResult, const QString &account,
                                 const QString &host);
    // The forgot-password page, started from the sign-in form; its window
    // buttons act on the main window of `windows`; its error line follows the
    // layout direction of `configs`, whose language its header's menu sets;
    // its host is the white-label host of `session`; its language menu
    // remembers a choice in `store`; the sign-in's `presenter` switches the
    // toasts around its request and opens its redirect.
    static QWidget *makeForgotPasswordPage(WindowManager &windows, HttpUtils &http, AppConfigs &configs,
                                           Session &session, SpUtils &store, const SignIn &form,
                                           std::shared_ptr<SignInPresenter> presenter);

    // The certificate password field of the form: shows password, reports
    // each edit trimmed; focusTarget receives the widget that takes the focus.
    static QWidget *makeCertificatePasswordField(std::function<void(const QString &)> onChanged,
                                                 const QString &password, QWidget *&focusTarget);
    // Shows the held password again (the page calls it on each refresh).
    static void setCertificatePassword(QWidget *field, const QString &password);

    // Local certificate import into `store` and `certificates` of the file
    // `chooseFile` picks; onImported runs after a certificate was stored.
    static void selectCertificateFile(QWidget *context, SpUtils &store, PFXFileViewModel &certificates,
                                      const QString &account, std::function<void(bool)> onImported,
                                      const QString &host, const FileChooser &chooseFile);
    // The certificate events of the sign-in, heard on `events`, while the page
    // exists (until stopListeningForCertificates on the same bus); a local
    // import picks its file through `chooseFile`, an import of the server's
    // copy asks the client `business` holds, and the overlay covers its
    // request. Imported certificates are stored into `store` and held in
    // `certificates`, whose current sign-in names the account and host.
    static void listenForCertificates(QWidget *page, LoadingOverlay &overlay, BusinessManager &business,
                                      EventBus &events, SpUtils &store, PFXFileViewModel &certificates,
                                      FileChooser chooseFile, CertificateResult onResult);
    static void stopListeningForCertificates(EventBus &events);
};
