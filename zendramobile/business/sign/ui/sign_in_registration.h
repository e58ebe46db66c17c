#pragma once

#include "business/sign/sign_in_presenter.h"
#include "ui_kit/widgets/loading_overlay.h"

#include <functional>

class BusinessManager;
class ChartServerLink;
struct HttpHooks;
class HttpUtils;
class NetWorkUtils;
class QUrl;
struct SessionContext;

// The sign-in's presenter on the desktop: the window's loading overlay, the
// HTTP layer's toast switch, the session's chart server and the system
// browser.
class DesktopSignInPresenter final : public SignInPresenter
{
public:
    // The overlay and `network`, whose toast switch it sets (none: the switch
    // is left alone), outlive the presenter. `chartServer` is where the
    // session keeps its chart server (the context's, outliving the
    // presenter), read at each check: the charts register theirs later. None,
    // or none kept there: nothing is checked. Addresses open through
    // `openUrl` when one is given (tests), else in the system's browser.
    DesktopSignInPresenter(LoadingOverlay &overlay, NetWorkUtils *network,
                           const std::shared_ptr<ChartServerLink> *chartServer = nullptr,
                           std::function<bool(const QUrl &)> openUrl = {})
        : m_overlay(overlay)
        , m_network(network)
        , m_openUrl(std::move(openUrl))
        , m_chartServer(chartServer)
    {}

    void setLoadingShown(bool shown) override;
    void setRequestErrorToastsShown(bool shown) override;
    void checkChartServer(const QString &reason) override;
    void openInBrowser(const QString &url) override;

private:
    LoadingOverlay &m_overlay;
    // The sign-in's own claim on the overlay.
    LoadingOverlay::Hold m_loading;
    NetWorkUtils *m_network;
    std::function<bool(const QUrl &)> m_openUrl;
    const std::shared_ptr<ChartServerLink> *m_chartServer;
};

// What the sign-in subsystem hooks into the layers below it and sets in the
// session context, once per context, before start-up runs (AppEntry::start): the certificate record adapter
// of the record store, the JSON converters of its records (sign-in, KYC) and of the account preferences, the
// back-office re-sign-in of the HTTP layer, the masking of the trading session's credentials in HTTP logs,
// the sign-in steps of the access-server switch and the desktop presenter of the sign-in.
class SignInRegistration
{
public:
    // Once per context: again on the same context it does nothing (another
    // context is installed on its own). The access-server steps and the HTTP layer's credentials
    // read the client `business` holds; it outlives the install. The
    // presenter, set in the context for the sign-in's pages, covers the
    // sign-in's requests with the context's loading overlay.
    // The re-sign-in and the credentials go into the hooks of the HTTP client
    // `http`, which outlives the install; the re-sign-in and the access-server
    // steps' back-office sign-in go through it, with the context's back-office
    // logins, which are set before and outlive the install.
    static void install(SessionContext &context, BusinessManager &business, HttpUtils &http);
    // Tests only: removes the hooks again and the access-server steps and the
    // presenter from the context (the record adapter stays registered).
    static void uninstall(SessionContext &context, HttpHooks &http);
    // Whether install ran on the context (and no uninstall since): it holds
    // the access-server steps.
    static bool isInstalled(const SessionContext &context);
};
