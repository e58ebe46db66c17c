#pragma once

#include "bridge/mds/access_server_sign_in_link.h"
#include "core/network/http_hooks.h"

#include <optional>

class BusinessManager;
class HttpUtils;
class PFXFileViewModel;
class Session;
class SignInHelper;

// The sign-in steps that moving the trading connection to another access
// server repeats, done with the trading-server client `business` holds at
// each call and the back-office logins `backOffice` on the HTTP client
// `http`, for the login the signed-in state `session` holds, signed with the certificates of the run
// held in `certificates`.
class SignInAccessServerLink final : public AccessServerSignInLink
{
public:
    // `business`, `http`, `backOffice`, `session` and `certificates` outlive the link.
    SignInAccessServerLink(BusinessManager &business, HttpUtils &http, SignInHelper &backOffice,
                           const Session &session, const PFXFileViewModel &certificates)
        : m_business(business)
        , m_http(http)
        , m_backOffice(backOffice)
        , m_session(session)
        , m_certificates(certificates)
    {}

    QCoro::Task<AccessServerLoginResult> login(QString password, QString account) override;
    QCoro::Task<> loginSuccessAndInitWS(AccessServerLoginResult login) override;
    // Signed with the certificate of the signed-in login for the selected
    // host when one is held for this run.
    QCoro::Task<AccessServerBoSignInResult> signInToBO(QString login, QString host,
                                                       QString password) override;

    // The login of the trading-server client `business` holds, which the HTTP
    // layer signs in to the back office again with; none while no client is held.
    static std::optional<HttpHooks::LoginCredentials> tradingCredentials(const BusinessManager &business);

private:
    BusinessManager &m_business;
    HttpUtils &m_http;
    SignInHelper &m_backOffice;
    const Session &m_session;
    const PFXFileViewModel &m_certificates;
};
