#pragma once

#include <QByteArray>
#include <QString>

// The certificate library of the sign-in: checks, signs with and decrypts with
// a PKCS#12 (PFX) client certificate held in memory, with OpenSSL 3. Nothing
// is written to disk and no module is loaded from a path of ours; private keys
// live only for the length of one call and every copy of the password or of
// decrypted bytes made here is cleansed.
//
// Answers (texts, so the callers of the old native library read them unchanged):
//
// verifyPassword: "0" the password opens the file and it holds a private key
//   (RSA or EC) with the certificate that belongs to it; "1" the password is
//   wrong; "2" the bytes are no PKCS#12 file or hold no usable key or
//   certificate. Empty input is "2".
//
// signWithPfx: Base64 (standard alphabet, padded) of a SHA-256 signature over
//   the UTF-8 bytes of the message, made with the certificate's private key:
//   RSASSA-PKCS1-v1_5 for RSA keys, DER-encoded ECDSA for EC keys. Verifiable
//   with the certificate alone. Empty on any failure.
//
// decrypt: the input is the Base64 of a value encrypted to the certificate's
//   RSA public key with RSAES-OAEP (SHA-256, MGF1 with SHA-256, no label); the
//   answer is the plain value read as UTF-8. Empty on any failure, including
//   EC certificates (which cannot decrypt) and plain values that are not UTF-8.
//
// Passwords are taken as UTF-8; for files protected with the empty password
// both the empty and the absent password are tried, as PKCS#12 tools write
// either. Files from older tools (RC2 or DES protected) are read too.
class CertLib
{
public:
    static QString verifyPassword(const QByteArray &pfx, const QString &password, QString *error = nullptr);
    static QString signWithPfx(const QString &message, const QByteArray &pfx, const QString &password,
                               QString *error = nullptr);
    static QString decrypt(const QString &data, const QByteArray &pfx, const QString &password,
                           QString *error = nullptr);
};
