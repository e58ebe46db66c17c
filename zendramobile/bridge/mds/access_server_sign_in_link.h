#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>

// The answer of a trading-server login: the client's result triple.
struct AccessServerLoginResult
{
    bool success = false;
    QString message;
    // The login reply; its "Tok" is the new (already decrypted) trading token.
    QVariantMap reply;
};

// The answer of a back-office sign-in: success flag and the answer's "data".
struct AccessServerBoSignInResult
{
    bool success = false;
    QVariant data;
};

// The sign-in steps that moving the trading connection to another access
// server repeats. The sign-in's registration makes its implementation and
// the prober and the message handler are handed it; without one a switch of
// host fails as a failed login does.
class AccessServerSignInLink
{
public:
    virtual ~AccessServerSignInLink() = default;

    // KorrinClientAPI.login with the password and account, on the host the
    // transport points at now.
    virtual QCoro::Task<AccessServerLoginResult> login(QString password, QString account) = 0;
    // KorrinClientAPI.loginSuccessAndInitWS with a successful login's answer;
    // completes when the WebSocket channel has been opened (or has failed).
    virtual QCoro::Task<> loginSuccessAndInitWS(AccessServerLoginResult login) = 0;
    // SignInHelper.signInToBO on the host for the login, with the login's
    // certificate signer for the white-label host when one is held.
    virtual QCoro::Task<AccessServerBoSignInResult> signInToBO(QString login, QString host,
                                                               QString password) = 0;
};
