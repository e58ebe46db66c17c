#pragma once

#include "core/network/cancel_token.h"
#include "core/network/http_response.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class HttpUtils;
class MsgEncryptor;
class PFXFileViewModel;
class Session;

// The answer of a back-office login.
struct SignInBOResult
{
    QVariantMap data; // the answer's "data"; on success it holds "token"
    bool fixLtr = false;
    QString msg;
    bool value = false; // code 0 and a "token" in data

    // data's "token" when it is a non-empty text, else the empty text.
    QString token() const;
};

// Signs an account in to the broker's back office and answers the token:
// signed ("/loginsigned") with a certificate signer, plain ("/login")
// without. Used by the sign-in and by everyone who renews an expired token
// (the HTTP layer, the trading-server bridge, the access-server prober, the
// password change). Also keeps the listeners that wait for the back-office
// login a sign-in runs in the background.
//
// All static, UI thread only. Logins under way share one cancel handle, so
// cancelRequest (Cancel, log-out) stops all of them.
class SignInHelper
{
public:
    // The login goes through http.
    static QCoro::Task<SignInBOResult> signInToBO(HttpUtils &http, QString account,
                                                  std::shared_ptr<MsgEncryptor> signer, QString host,
                                                  QString password, CancelTokenPtr signCancelToken = nullptr);
    // Cancels the logins under way and forgets their handle.
    static void cancelRequest();
    // Log-out: no listener stays, nothing under way goes on.
    static void clear();
    // The program ends: every login still under way, also one whose handle
    // was replaced meanwhile, is cancelled, so its task ends and lets go of
    // the password and the request.
    static void shutDown();

    // Stores the listener under key (replacing one of that key), then runs
    // immediate at once.
    static void addEventListener(std::function<void()> listener, const std::function<void()> &immediate,
                                 const QString &key);
    static void removeEventListener(const QString &key);
    // Runs every listener in the order their keys were first added; they stay.
    static void noticeEventListener();

    // The handle the logins under way share; none when nothing holds one.
    static CancelTokenPtr currentCancelToken();

    // The signed message {"uid": account, "pwd": password}: compact JSON in
    // this member order, texts escaped.
    static QByteArray signedLoginMessage(const QString &account, const QString &password);

    // Evaluates the back office's answer to a login.
    static SignInBOResult signBoCompleted(const HttpResponse &response, const QString &host,
                                          const QString &account);

    // The renewal the HTTP layer asks for when the back office says the token
    // expired: the signed-in login of `session` again on its host. None when it
    // fails or when the signed-in host changed while it ran (a token goes
    // only to the host that issued it). Signed with the certificate held in
    // `certificates` for the login, when one is.
    static QCoro::Task<std::optional<QString>> renewToken(HttpUtils &http, Session &session,
                                                          const PFXFileViewModel &certificates);

    static void resetForTest();

private:
    static QCoro::Task<SignInBOResult> signedLogin(HttpUtils &http, QString account,
                                                   std::shared_ptr<MsgEncryptor> signer, QString host,
                                                   QString password, CancelTokenPtr token);
    static QCoro::Task<SignInBOResult> plainLogin(HttpUtils &http, QString account, QString host,
                                                  QString password, CancelTokenPtr token);
};
