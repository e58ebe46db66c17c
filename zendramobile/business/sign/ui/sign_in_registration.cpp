/*
 * Connects the sign-in to the HTTP client and the session context, and implements the presenter
 * through which sign-in code reaches the desktop. install() puts two callbacks into the client's
 * hooks and two objects into the context; uninstall() takes these four out again. The callbacks
 * run long after install() returns, so what they capture must live as long as the hooks, except
 * the session, which is watched.
 */
#include "business/sign/ui/sign_in_registration.h"

#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_pre_record.h"
#include "business/kyc/kyc_json_converters.h"
#include "business/shell/session_context.h"
#include "business/sign/data/sign_json_converters.h"
#include "business/sign/sign_in_access_server_link.h"
#include "core/network/http_hooks.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "ui_kit/helpers/chart_server_link.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/system_utils.h"

#include <QPointer>

namespace {

// The renewal asked for once the signed-in state is gone: no token.
QCoro::Task<std::optional<QString>> noToken()
{
    // A coroutine, so that the renewal hook returns a task on either path.
    co_return std::nullopt;
}

} // namespace

void DesktopSignInPresenter::setLoadingShown(bool shown)
{
    // At most one hold is kept: shown twice and hidden once, the overlay claim is gone.
    if (!shown) {
        m_loading.release();
    } else if (!m_loading.isHeld()) {
        m_loading = m_overlay.hold();
    }
}

void DesktopSignInPresenter::setRequestErrorToastsShown(bool shown)
{
    if (m_network) {
        m_network->showRequestErrors = shown;
    }
}

void DesktopSignInPresenter::checkChartServer(const QString &reason)
{
    if (m_chartServer && *m_chartServer) {
        (*m_chartServer)->checkWebServer(reason);
    }
}

void DesktopSignInPresenter::openInBrowser(const QString &url)
{
    SystemUtils::launchUrlInBrowser(url, m_openUrl);
}

void SignInRegistration::install(SessionContext &context, BusinessManager &business, HttpUtils &client)
{
    // Must come first, as a repeat would replace the link and presenter already handed out.
    if (isInstalled(context)) {
        return;
    }
    SignJsonConverters::registerAll();
    KycJsonConverters::registerAll();
    SettingsPreRecord::registerJsonConverters();
    HttpHooks &http = client.hooks();
    // The HTTP client's hooks may outlive the signed-in state (a test's
    // between its cases): the renewal is then answered with no token. It
    // signs with the context's certificates, which outlive the hooks.
    SignInHelper &backOffice = *context.backOffice;
    // The context's session and backOffice must be set by now, since both are dereferenced during
    // install.
    http.signInBO = [&client, &backOffice, session = QPointer<Session>(context.session),
                     certificates = &context.certificates] {
        return session ? backOffice.renewToken(client, *session, *certificates) : noToken();
    };
    http.loginCredentials = [&business] {
        // Read at each call, not captured once, so the answer follows the current trading session.
        return SignInAccessServerLink::tradingCredentials(business);
    };
    context.accessServerSignIn = std::make_shared<SignInAccessServerLink>(
        business, client, backOffice, *context.session, context.certificates);
    context.signInPresenter = std::make_shared<DesktopSignInPresenter>(context.loadingOverlay,
                                                                       context.network, &context.chartServer);
}

void SignInRegistration::uninstall(SessionContext &context, HttpHooks &http)
{
    // These must be the hooks of the client given to install(); JSON converters stay registered.
    http.signInBO = nullptr;
    http.loginCredentials = nullptr;
    // Clearing this makes isInstalled() false, so install() can run again on the context.
    context.accessServerSignIn.reset();
    context.signInPresenter.reset();
}

bool SignInRegistration::isInstalled(const SessionContext &context)
{
    return context.accessServerSignIn != nullptr;
}
