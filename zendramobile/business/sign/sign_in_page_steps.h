#pragma once

#include "business/sign/sign_in_page_receiver.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class AppConfigs;
class Session;
class SignInPresenter;
class SignInViewModel;

// What the sign-in page does with views during a sign-in: the two page
// changes of the sequence. The desktop sign-in page implements it; tests
// give a fake page.
class SignInPageHost
{
public:
    virtual ~SignInPageHost() = default;

    // Pushes the second-factor code page over the sign-in page in its sign-in
    // form. The code page calls onResult once: true after a confirmed code
    // (SignInViewModel::checkPinCode), false when the trader went back.
    virtual void pushCodePage(std::function<void(bool confirmed)> onResult) = 0;
    // Replaces every page by the main window.
    virtual void replaceWithMainPage() = 0;
};

// The page-side steps of a sign-in: the route the sequence hands back
// (old process, new process with or without white-label information, second
// factor), the last login step and the hand-over to the main window. The page
// owns one (as a shared pointer, handed to signInKorrin) and gives it itself
// as host:
//
//     m_steps = std::make_shared<SignInPageSteps>(viewModel, this, configs, session, presenter);
//     viewModel->signInKorrin(m_steps, false);
//
// A step that waited on the view model goes on only while its sign-in is the
// running one and was not cancelled.
class SignInPageSteps final : public SignInPageReceiver, public std::enable_shared_from_this<SignInPageSteps>
{
public:
    // The host, the run's configuration `configs`, whose server kind it
    // reads, and the signed-in state `session`, whose login it logs, must
    // outlive this object. The chart server is checked after a sign-in
    // through `presenter` (none: not checked).
    SignInPageSteps(SignInViewModel *viewModel, SignInPageHost *host, const AppConfigs &configs,
                    const Session &session, std::shared_ptr<SignInPresenter> presenter);

    void signInOldProcess() override;
    void signInNewProcess() override;
    void signInNewProcessAfterGetWLInfo() override;
    void signIn2FAVerification() override;

    // The last login step: the old-process one while the view model holds no
    // user record of the login reply, else the new-process one.
    void goToLoginAction(bool showLoading = true);
    // The PIN code was sent: the loading panel goes and the code page opens.
    void goToCodePage();
    // The completion's callback: the main window replaces the sign-in page.
    void goToMainPage();

    // The reason the chart server is checked with after a sign-in.
    static inline const char *const kWebServerCheckReason = "The user logs on Zendra7.";

private:
    QCoro::Task<> continueLegacyLogin(quint64 attempt);
    QCoro::Task<> afterGetWlInfo(quint64 attempt);
    QCoro::Task<> secondFactor(quint64 attempt);
    std::function<void()> codePageCallback();
    std::function<void()> mainPageCallback();

    QPointer<SignInViewModel> m_viewModel;
    SignInPageHost *m_host;
    const AppConfigs &m_configs;
    const Session &m_session;
    std::shared_ptr<SignInPresenter> m_presenter;
};
