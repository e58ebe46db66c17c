#pragma once

#include "zendra_mds/business/encryption.h"

#include <QByteArray>
#include <QString>

// The request signer of a certificate sign-in: the account's PFX certificate
// and its password, held in memory only for as long as the sign-in or the
// trading-server client keeps the signer. Immutable after construction.
class MsgEncryptorForWindows final : public MsgEncryptor
{
public:
    MsgEncryptorForWindows(QString signerId, QByteArray pfxData, QString pfxPassword);

    QString signerId() const override { return m_signerId; }

    // (false, "pfx file is empty") without certificate bytes, never touching
    // the library; (false, "Signature failed") when the library answers no
    // signature; else (true, "", the CertLib signature of the text's UTF-8).
    QCoro::Task<MsgSignResult> sign(QString message) override;

private:
    const QString m_signerId;
    const QByteArray m_pfxData;
    const QString m_pfxPassword;
};
