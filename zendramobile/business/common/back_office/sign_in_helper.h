#pragma once

#include "core/network/cancel_token.h"
#include "core/network/http_response.h"
#include "core/utils/keyed_listeners.h"

#include <QByteArray>
#include <QList>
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
// One per run: start-up makes it and keeps it in the session context, from
// which the sign-in, the settings and the listeners are handed it; it
// outlives them and the logins it runs (start-up keeps it for the whole
// process, a test makes its own). UI thread only. Logins under way share one
// cancel handle, so cancelRequest (Cancel, log-out) stops all of them.
class SignInHelper
{
public:
    SignInHelper() = default;
    SignInHelper(const SignInHelper &) = delete;
    SignInHelper &operator=(const SignInHelper &) = delete;

    // The login goes through http.
    QCoro::Task<SignInBOResult> signInToBO(HttpUtils &http, QString account,
                                           std::shared_ptr<MsgEncryptor> signer, QString host,
                                           QString password, CancelTokenPtr signCancelToken = nullptr);
    // Cancels the logins under way and forgets their handle.
    void cancelRequest();
    // Log-out: no listener stays, nothing under way goes on.
    void clear();
    // The program ends: every login still under way, also one whose handle
    // was replaced meanwhile, is cancelled, so its task ends and lets go of
    // the password and the request.
    void shutDown();

    // Stores the listener under key (replacing one of that key), then runs
    // immediate at once.
    void addEventListener(std::function<void()> listener, const std::function<void()> &immediate,
                          const QString &key);
    void removeEventListener(const QString &key);
    // Runs every listener in the order their keys were first added; they stay.
    void noticeEventListener();

    // The handle the logins under way share; none when nothing holds one.
    CancelTokenPtr currentCancelToken() const { return m_currentCancelToken; }

    // The signed message {"uid": account, "pwd": password}: compact JSON in
    // this member order, texts escaped.
    static QByteArray signedLoginMessage(const QString &account, const QString &password);

    // Evaluates the back office's answer to a login; a successful one lets
    // go of the shared cancel handle.
    SignInBOResult signBoCompleted(const HttpResponse &response, const QString &host, const QString &account);

    // The renewal the HTTP layer asks for when the back office says the token
    // expired: the signed-in login of `session` again on its host. None when it
    // fails or when the signed-in host changed while it ran (a token goes
    // only to the host that issued it). Signed with the certificate held in
    // `certificates` for the login, when one is.
    QCoro::Task<std::optional<QString>> renewToken(HttpUtils &http, Session &session,
                                                   const PFXFileViewModel &certificates);

private:
    QCoro::Task<SignInBOResult> signedLogin(HttpUtils &http, QString account,
                                            std::shared_ptr<MsgEncryptor> signer, QString host,
                                            QString password, CancelTokenPtr token);
    QCoro::Task<SignInBOResult> plainLogin(HttpUtils &http, QString account, QString host, QString password,
                                           CancelTokenPtr token);

    KeyedListeners<std::function<void()>> m_eventListeners;
    CancelTokenPtr m_currentCancelToken;
    // The handles of every login under way, for the shut-down.
    QList<std::weak_ptr<CancelToken>> m_underWay;
};
