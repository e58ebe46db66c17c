#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The answer of a request signer: on success the signature of the exact text
// given; on failure a message for the caller and an empty signature.
struct MsgSignResult
{
    bool success = false;
    QString message;
    QString signature;
};

// The request signer the trading-server client calls when the account signs
// in with a client certificate. The application fills it in (the certificate
// signer); the client only carries the id and the signature text.
//
// The signer's answer must not depend on the signer object outliving the
// awaited task: callers hold it through a shared pointer for the whole call.
class MsgEncryptor
{
public:
    virtual ~MsgEncryptor() = default;

    // Written into "signerId" of the signed envelope: the login of the
    // certificate's account.
    virtual QString signerId() const = 0;

    // Signs the raw request text as it is (its UTF-8 bytes). Taken by value:
    // an implementation may suspend before it has read the text.
    virtual QCoro::Task<MsgSignResult> sign(QString message) = 0;
};
