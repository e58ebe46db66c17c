/*
 * Carries a sign-in from the route chosen by the trading server's answer to the main window. The
 * route methods fetch settings or have a PIN code sent where needed and meet in goToLoginAction,
 * whose callback leads to goToMainPage. Waiting steps hold the steps object and the view model
 * weakly and note the attempt number, so an answer that arrives after the page has gone or another
 * sign-in has begun is dropped.
 */
#include "business/sign/sign_in_page_steps.h"

#include "app/global/app_configs.h"
#include "business/sign/sign_in_presenter.h"
#include "business/sign/sign_in_view_model.h"
#include "core/storage/session.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/double_fit.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

SignInPageSteps::SignInPageSteps(SignInViewModel *viewModel, SignInPageHost *host, const AppConfigs &configs,
                                 const Session &session, std::shared_ptr<SignInPresenter> presenter)
    : m_viewModel(viewModel)
    , m_host(host)
    , m_configs(configs)
    , m_session(session)
    , m_presenter(std::move(presenter))
{}

void SignInPageSteps::signInOldProcess()
{
    if (!m_viewModel) {
        return;
    }
    m_viewModel->logProgress(QStringLiteral(" -- login to korrinMT@signInOldProcess -- login progress --"));
    AppErrorHooks::runGuarded(continueLegacyLogin(m_viewModel->attemptId()));
}

QCoro::Task<> SignInPageSteps::continueLegacyLogin(quint64 attempt)
{
    // Both are held weakly across the waits below: the page may drop the steps, or the view model
    // may end, before an answer comes. The caller has already checked that m_viewModel is set.
    const std::weak_ptr<SignInPageSteps> weak = weak_from_this();
    const QPointer<SignInViewModel> viewModel = m_viewModel;
    QCoro::Task<bool> settings = viewModel->getWlSettings();
    const bool ok = co_await std::move(settings);
    if (!ok || weak.expired() || !viewModel || !viewModel->isAttemptLive(attempt)) {
        co_return;
    }
    // Read after getWlSettings, which applies the fetched or default settings first. From version
    // 1 on the second-factor query is skipped.
    if (m_configs.serverVersion >= 1) {
        goToLoginAction(false);
        co_return;
    }
    QCoro::Task<int> query = viewModel->getEnable2FA(false);
    const int state = co_await std::move(query);
    // Unlike the test above, this one lets a cancelled attempt through as long as it is the
    // current one, so that a state of -1 can still bring the form back. Cancellation is tested
    // again further down.
    if (weak.expired() || !viewModel || viewModel->attemptId() != attempt) {
        co_return;
    }
    if (state == -1) {
        // The form again; the view model has said why when there is a reason.
        viewModel->setIsLoggingIn(false);
        Q_EMIT viewModel->updated();
        co_return;
    }
    if (!viewModel->isAttemptLive(attempt)) {
        co_return;
    }
    // State 1 sends the PIN code and opens the code page through the callback; a state other than
    // 1 and -1 goes straight to the last login step.
    if (state == 1) {
        AppErrorHooks::runGuarded(viewModel->sendPinCode2(codePageCallback(), false));
    } else {
        goToLoginAction(false);
    }
}

void SignInPageSteps::signInNewProcess()
{
    if (!m_viewModel) {
        return;
    }
    m_viewModel->setProgress(DoubleFit::swing(0.88, -0.03, 0.03));
    m_viewModel->logProgress(QStringLiteral(" -- login to korrinMT@signInNewProcess -- login progress --"));
    goToLoginAction(false);
}

void SignInPageSteps::signInNewProcessAfterGetWLInfo()
{
    if (!m_viewModel) {
        return;
    }
    m_viewModel->setProgress(DoubleFit::swing(0.7, -0.03, 0.03));
    m_viewModel->logProgress(
        QStringLiteral(" -- login to korrinMT@signInNewProcessAfterGetWLInfo -- login progress --"));
    AppErrorHooks::runGuarded(afterGetWlInfo(m_viewModel->attemptId()));
}

QCoro::Task<> SignInPageSteps::afterGetWlInfo(quint64 attempt)
{
    const std::weak_ptr<SignInPageSteps> weak = weak_from_this();
    const QPointer<SignInViewModel> viewModel = m_viewModel;
    QCoro::Task<bool> settings = viewModel->getWlSettings(false, 0.9);
    const bool ok = co_await std::move(settings);
    // The lock keeps the steps alive while the last login step is started.
    const auto self = weak.lock();
    if (ok && self && viewModel && viewModel->isAttemptLive(attempt)) {
        self->goToLoginAction();
    }
}

void SignInPageSteps::signIn2FAVerification()
{
    if (!m_viewModel) {
        return;
    }
    AppErrorHooks::runGuarded(m_viewModel->sendPinCode2(codePageCallback()));
}

void SignInPageSteps::goToCodePage()
{
    if (!m_viewModel) {
        return;
    }
    m_viewModel->setIsLoggingIn(false);
    Q_EMIT m_viewModel->updated();
    const std::weak_ptr<SignInPageSteps> weak = weak_from_this();
    const quint64 attempt = m_viewModel->attemptId();
    // The trader may stay on the code page for long. The attempt number taken before the push
    // makes a late confirmation harmless to a sign-in started since: it returns without logging
    // in.
    m_host->pushCodePage([weak, attempt](bool confirmed) {
        const auto self = weak.lock();
        if (!confirmed || !self || !self->m_viewModel || !self->m_viewModel->isAttemptLive(attempt)) {
            return;
        }
        self->goToLoginAction(false);
    });
}

void SignInPageSteps::goToLoginAction(bool showLoading)
{
    if (!m_viewModel) {
        return;
    }
    // showLoading reaches the old-process login alone; signInNew takes no such choice.
    if (!m_viewModel->loginUserInfo()) {
        AppErrorHooks::runGuarded(m_viewModel->signIn(mainPageCallback(), showLoading));
    } else {
        AppErrorHooks::runGuarded(m_viewModel->signInNew(mainPageCallback()));
    }
}

std::function<void()> SignInPageSteps::codePageCallback()
{
    // The weak capture means that a callback still held by the view model does not keep the steps
    // alive, and does nothing once they are gone.
    return [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->goToCodePage();
        }
    };
}

std::function<void()> SignInPageSteps::mainPageCallback()
{
    return [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->goToMainPage();
        }
    };
}

void SignInPageSteps::goToMainPage()
{
    const UserInfo &user = m_session.userInfo();
    const double progress = m_viewModel ? m_viewModel->progress() : 1.0;
    // Written before clear() so that the line gives the progress the sign-in ended with: 0.9 is
    // logged as 90%.
    Log::d(user.account + QLatin1Char('@') + user.hostUrl + QStringLiteral(" -- login completed --") +
           NumberFormat::shortest(progress * 100) + QStringLiteral("%."));
    if (m_viewModel) {
        m_viewModel->clear();
    }
    m_host->replaceWithMainPage();
    SignInPresenter::chartServerChecked(m_presenter.get(), QString::fromLatin1(kWebServerCheckReason));
}
