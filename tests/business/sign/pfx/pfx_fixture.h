#pragma once

#include <QByteArray>
#include <QString>

// PKCS#12 files made by the test itself with OpenSSL, and independent checks
// of what the certificate library answers (signature verification and
// encryption to a certificate, written here without the code under test).
namespace PfxFixture {

enum class KeyKind { rsa, ec };

enum class Shape {
    full,        // key and certificate, AES-256 protected, with integrity check
    legacy,      // key and certificate protected the way older tools do (RC2, 3DES)
    withoutKey,  // the certificate only
    withoutCert, // the key only
};

struct Made
{
    QByteArray pfx;
    QByteArray certificatePem;
};

// Keys are made once per process (RSA key generation is slow) and reused.
Made make(KeyKind kind, const QByteArray &password, Shape shape = Shape::full);

// Verifies `signatureBase64` (SHA-256; PKCS#1 v1.5 or DER ECDSA) over `message`
// with the public key of `certificatePem`.
bool verify(const QByteArray &message, const QString &signatureBase64, const QByteArray &certificatePem);

// Base64 of `plain` encrypted to the certificate's RSA key, with OAEP
// (SHA-256 digest and MGF1) or, to show it is refused, PKCS#1 v1.5 padding.
enum class Padding { oaepSha256, pkcs1 };
QString encryptTo(const QByteArray &certificatePem, const QByteArray &plain, Padding padding);

} // namespace PfxFixture
