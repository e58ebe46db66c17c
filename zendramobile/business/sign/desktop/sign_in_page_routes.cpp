/*
 * Builds the widgets the sign-in page moves on to or embeds. The second-factor and forgot-password
 * makers log and return null here, so a caller has to test the pointer before showing a page. The
 * certificate password field is made by one method and updated by another, which finds the input
 * again through the widget's type.
 */
#include "business/sign/desktop/sign_in_page_routes.h"

#include "business/main/desktop/main_index_page.h"
#include "business/sign/desktop/sign_common_input_field.h"
#include "business/sign/desktop/sign_title_input_widget_desktop.h"
#include "common/languages/input_tip_utils.h"
#include "common/languages/message_utils.h"
#include "common/utils/log_utils.h"

#include <QLineEdit>

// The page is created without a parent, so the caller has to place it or delete it.
QWidget *SignInPageRoutes::makeMainPage()
{
    return new MainIndexPage;
}

QWidget *SignInPageRoutes::makeCodePage(std::function<void(bool)>, const QString &, const QString &)
{
    Log::e(QStringLiteral("The second-factor code page is not available in this build."));
    return nullptr;
}

QWidget *SignInPageRoutes::makeForgotPasswordPage(const SignIn &)
{
    Log::e(QStringLiteral("The forgot-password page is not available in this build."));
    return nullptr;
}

// The returned widget is the titled wrapper, which is what goes into a layout; `focusTarget`
// receives the line edit inside it, the part that takes the keyboard.
QWidget *SignInPageRoutes::makeCertificatePasswordField(std::function<void(const QString &)> onChanged,
                                                        const QString &password, QWidget *&focusTarget)
{
    SignCommonInputFieldArgs args;
    args.obscureText = true;
    args.hintText = InputTipUtils::hintText(QStringLiteral("sign_password_title"));
    args.maxLength = 50;
    // The callback is moved into the lambda because it is needed long after this method returns.
    // Only the reported text is trimmed: typing " ab " reports "ab".
    args.onChanged = [onChanged = std::move(onChanged)](const QString &text) {
        if (onChanged) {
            onChanged(text.trimmed());
        }
    };
    auto *input = new SignCommonInputField(std::move(args));
    input->setText(password);
    focusTarget = input->lineEdit();
    return new SignTitleInputWidgetDesktop(Message::text(QStringLiteral("certificate_password_tips")), input,
                                           false, 5);
}

void SignInPageRoutes::setCertificatePassword(QWidget *field, const QString &password)
{
    // qobject_cast gives null for a null pointer as well as for a widget of another type, so both
    // are ignored.
    if (auto *titled = qobject_cast<SignTitleInputWidgetDesktop *>(field)) {
        // Writes only a differing text, so a field that already shows the password is left alone.
        if (titled->inputField()->text() != password) {
            titled->inputField()->setText(password);
        }
    }
}

void SignInPageRoutes::selectCertificateFile(QWidget *, const QString &, std::function<void(bool)>,
                                             const QString &)
{
    Log::e(QStringLiteral("The certificate import is not available in this build."));
}

void SignInPageRoutes::listenForCertificates(QWidget *, CertificateResult) {}

void SignInPageRoutes::stopListeningForCertificates() {}
