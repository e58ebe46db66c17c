#pragma once

#include <QByteArray>
#include <QString>

// The simulator's few cryptographic needs, with OpenSSL.
class SimCrypto
{
public:
    // Hex text of `bytes` random bytes (session and back-office tokens).
    static QString randomToken(int bytes = 24);
    // Base64 of the SHA-256 of the upper-cased password: the form the client
    // sends in the REST login when it signs its requests.
    static QString passwordHash(const QString &password);
    // Checks a signature made with the key of `certificatePem` over the exact
    // bytes of `message`: Base64 of an SHA-256 signature (PKCS#1 v1.5 for
    // RSA keys, DER ECDSA for EC keys). False for anything malformed.
    static bool verifySignature(const QByteArray &message, const QByteArray &signatureBase64,
                                const QByteArray &certificatePem);
    // Base64 of `plain` encrypted to the RSA key of `certificatePem` with
    // RSAES-OAEP (SHA-256, MGF1 with SHA-256, no label): the form in which a
    // login token is sent to a certificate holder. Empty when the certificate
    // is unreadable or its key is not RSA.
    static QString encryptToCertificate(const QByteArray &plain, const QByteArray &certificatePem);
};
