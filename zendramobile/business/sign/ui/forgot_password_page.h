#pragma once

#include "business/sign/data/sign_in.h"

#include <QString>
#include <QWidget>

#include <memory>

class AppConfigs;
class ForgetPwdViewModel;
class HttpUtils;
class QLabel;
class Session;
class SignInPresenter;
class SpUtils;
class SignCommonInputField;
class SignErrorInfoWidget;
class SignKeyboardInputModel;
class SignPrimaryButton;
class SignTextLink;
class SignTitleInputWidget;
class WindowManager;

// The forgot-password page pushed over the sign-in page: host and login
// fields, the reset button and a link back to the sign-in. The login starts
// as the sign-in form's; the host as the white-label host shown on the
// sign-in page (the form's own host when none is held), in the field and in
// the request alike.
class ForgetPasswordPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFormWidth = 435;
    static constexpr int kHostMaxLength = 63;
    static constexpr int kLoginMaxLength = 50;
    static constexpr int kCloseAfterSuccessMs = 3000;
    static constexpr int kFieldTopGap = 10;

    // signIn: the sign-in page's form (its login and host); the window
    // buttons of its bar act on the main window of `windows`.
    // The reset request goes through http, the error line follows the
    // layout direction of `configs`, whose language its header's menu sets,
    // and the host is the white-label host of the signed-in state `session`;
    // a language chosen there is remembered in `store`; all outlive the page.
    // The sign-in's `presenter` (none: nothing shown) switches the toasts
    // around the request and opens a redirect in the browser.
    ForgetPasswordPage(WindowManager &windows, HttpUtils &http, AppConfigs &configs, Session &session,
                       SpUtils &store, const SignIn &signIn, std::shared_ptr<SignInPresenter> presenter,
                       QWidget *parent = nullptr);
    ~ForgetPasswordPage() override;

    ForgetPwdViewModel *viewModel() const { return m_viewModel.get(); }
    // Both the login and the host are filled in.
    bool canClick() const;
    void sendResetLink();

    SignCommonInputField *hostField() const { return m_hostField; }
    SignCommonInputField *loginField() const { return m_loginField; }
    SignTitleInputWidget *hostTitled() const { return m_hostTitled; }
    SignTitleInputWidget *loginTitled() const { return m_loginTitled; }
    SignErrorInfoWidget *errorLine() const { return m_errorLine; }
    SignPrimaryButton *resetButton() const { return m_resetButton; }
    SignTextLink *signInLink() const { return m_signInLink; }
    SignKeyboardInputModel *keyboardInputModel() const { return m_keyboard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build(WindowManager &windows, Session &session, SpUtils &store);
    QWidget *buildForm();
    void refresh();
    void retranslate();
    void restyle();
    void closePage();

    AppConfigs &m_configs;
    std::shared_ptr<ForgetPwdViewModel> m_viewModel;
    SignKeyboardInputModel *m_keyboard = nullptr;
    SignCommonInputField *m_hostField = nullptr;
    SignCommonInputField *m_loginField = nullptr;
    SignTitleInputWidget *m_hostTitled = nullptr;
    SignTitleInputWidget *m_loginTitled = nullptr;
    SignErrorInfoWidget *m_errorLine = nullptr;
    SignPrimaryButton *m_resetButton = nullptr;
    SignTextLink *m_signInLink = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_tips = nullptr;
    QLabel *m_remember = nullptr;
};
