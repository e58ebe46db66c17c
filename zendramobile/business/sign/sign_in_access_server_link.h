#pragma once

#include "bridge/mds/access_server_sign_in_link.h"
#include "core/network/http_hooks.h"

#include <optional>

// The sign-in steps that moving the trading connection to another access
// server repeats, done with the held trading-server client and SignInHelper.
class SignInAccessServerLink final : public AccessServerSignInLink
{
public:
    QCoro::Task<AccessServerLoginResult> login(QString password, QString account) override;
    QCoro::Task<> loginSuccessAndInitWS(AccessServerLoginResult login) override;
    // Signed with the certificate of the signed-in login for the selected
    // host when one is held for this run.
    QCoro::Task<AccessServerBoSignInResult> signInToBO(QString login, QString host,
                                                       QString password) override;

    // The login of the held trading-server client, which the HTTP layer signs
    // in to the back office again with; none while no client is held.
    static std::optional<HttpHooks::LoginCredentials> tradingCredentials();
};
