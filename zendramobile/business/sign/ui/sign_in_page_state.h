#pragma once

#include "business/sign/sign_entity.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class SignCommonInputField;
class SignInViewModel;
class QWidget;

// What a sign-in page does besides its layout: it creates and registers its
// view model, fills the form with the remembered login and host, turns typing
// into form values and the Sign In button rule, looks up a stored client
// certificate for the account and host, serves the remembered-login and host
// drop-downs, reacts to the retry event of the sign-in and to the
// certificate events, and tears all of it down when the page goes.
//
// The carrying page supplies its widget, the three fields, judgeButtonCanClick
// and toBeContinued, and calls onInitState once its fields exist and
// onDispose when it goes.
class SignInPageMixed
{
public:
    virtual ~SignInPageMixed();

    const QString &signViewModelInstanceTag() const { return m_signViewModelInstanceTag; }
    SignInViewModel *signViewModel() const { return m_signViewModel.get(); }
    const SignEntity &signEntity() const { return m_signEntity; }

    // Typing in the fields and choices in the drop-downs.
    void onNameChanged(const QString &text);
    void onPwdChanged(const QString &text);
    void onHostChanged(const QString &text);
    // True (the button stays disabled) while the form account, password,
    // host or the selected host is missing.
    bool judgeTextFieldExitNull() const;
    void onNameAutofillWidgetItemTap(const QString &account);
    void onNameAutofillWidgetItemDelete(const QString &account);
    void onHostAutofillWidgetItemTap(const QString &host);
    void onHostAutofillWidgetItemDelete(const QString &host);

protected:
    virtual QWidget *pageWidget() = 0;
    virtual SignCommonInputField *nameController() const = 0;
    virtual SignCommonInputField *pwdController() const = 0;
    virtual SignCommonInputField *hostController() const = 0;
    virtual void judgeButtonCanClick() = 0;
    virtual void toBeContinued() = 0;
    // The carrying page's Sign In begins here: a log line; answers false.
    virtual QCoro::Task<bool> login();

    void onInitState();
    void onDispose();
    // Focus changes of the account and host fields.
    void nameEditorFocusListener(bool hasFocus);
    void hostEditorFocusListener(bool hasFocus);
    void judgeShowCertificateWidget(const QString &account, const QString &host);
    // The certificate module's answer: (certificate held, go on with the sign-in).
    void onCertificateResult(bool held, bool continueSignIn);
    // Runs the page's login as a task of its own.
    void startLogin();

    QString m_signViewModelInstanceTag;
    std::shared_ptr<SignInViewModel> m_signViewModel;
    SignEntity m_signEntity;

private:
    bool m_disposed = false;
};
