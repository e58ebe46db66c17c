#pragma once

#include "zendra_mds/business/encryption.h"

#include <QByteArray>
#include <QString>

// A request signer over an OpenSSL private key: Base64 of the SHA-256
// PKCS#1 v1.5 (RSA) or DER (ECDSA) signature of the exact text.
class TestSigner : public MsgEncryptor
{
public:
    TestSigner(QString signerId, QByteArray privateKeyPem);

    QString signerId() const override { return m_signerId; }
    QCoro::Task<MsgSignResult> sign(QString message) override;

    int signatures = 0;

private:
    QString m_signerId;
    QByteArray m_keyPem;
};
