/*
 * Passes the repeated sign-in steps on to the trading client's API and the back-office helper, and
 * repacks their answers into the link's own result types. The API is fetched from the business
 * manager on each call, since the client may have been replaced or stopped in between. Without
 * one, login reports a failure, loginSuccessAndInitWS returns quietly and tradingCredentials gives
 * nothing.
 */
#include "business/sign/sign_in_access_server_link.h"

#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "core/storage/session.h"
#include "zendra_mds/business/korrin_client_api.h"

QCoro::Task<AccessServerLoginResult> SignInAccessServerLink::login(QString password, QString account)
{
    KorrinClientAPI *api = m_business.api();
    if (!api) {
        co_return AccessServerLoginResult{false, QStringLiteral("The client has been stopped."), {}};
    }
    QCoro::Task<BizApiRet3> call = api->login(std::move(account), std::move(password));
    const BizApiRet3 result = co_await std::move(call);
    co_return AccessServerLoginResult{result.success, result.message, result.data};
}

QCoro::Task<> SignInAccessServerLink::loginSuccessAndInitWS(AccessServerLoginResult login)
{
    KorrinClientAPI *api = m_business.api();
    if (!api) {
        co_return;
    }
    QCoro::Task<BizApiRet3> call =
        api->loginSuccessAndInitWS(BizApiRet3{login.success, login.message, login.reply});
    co_await std::move(call);
}

QCoro::Task<AccessServerBoSignInResult> SignInAccessServerLink::signInToBO(QString login, QString host,
                                                                           QString password)
{
    const UserInfo &user = m_session.userInfo();
    // The signer is chosen by the session's default account and selected host, not by the login
    // and host arguments, which go to the back office unchanged.
    std::shared_ptr<MsgEncryptor> signer = m_certificates.createEncryptor(user.defaultAccount, user.wlHost);
    QCoro::Task<SignInBOResult> call = m_backOffice.signInToBO(m_http, std::move(login), std::move(signer),
                                                               std::move(host), std::move(password));
    const SignInBOResult result = co_await std::move(call);
    co_return AccessServerBoSignInResult{result.value, result.data};
}

std::optional<HttpHooks::LoginCredentials>
SignInAccessServerLink::tradingCredentials(const BusinessManager &business)
{
    const KorrinClientAPI *api = business.api();
    if (!api) {
        return std::nullopt;
    }
    const LoginInfo &info = api->loginInfo;
    // A login without a password hash is handed on with an empty text in its place.
    return HttpHooks::LoginCredentials{info.account, info.password, info.passwordHash.value_or(QString())};
}
