/*
 * Makes random tokens, hashes passwords, checks signatures and encrypts to certificates, all
 * without shared state. Failure shows only as an empty or false result, with no reason given. The
 * two certificate functions get their key from publicKeyOf and must free it themselves.
 */
#include "sim_crypto.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

// The public key of a PEM certificate (nullptr when unreadable); the caller frees it.
EVP_PKEY *publicKeyOf(const QByteArray &certificatePem)
{
    BIO *bio = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    // The BIO reads certificatePem in place without a copy, so the bytes must stay alive until it
    // is freed.
    X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!cert) {
        return nullptr;
    }
    // The key holds its own reference, so it outlives the certificate freed next.
    EVP_PKEY *key = X509_get_pubkey(cert);
    X509_free(cert);
    return key;
}

} // namespace

QString SimCrypto::randomToken(int bytes)
{
    QByteArray buffer(bytes, Qt::Uninitialized);
    // Fills the uninitialized buffer; each byte becomes two hex digits, so 24 bytes give 48
    // characters.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(buffer.data()), bytes) != 1) {
        return {};
    }
    return QString::fromLatin1(buffer.toHex());
}

QString SimCrypto::passwordHash(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUpper().toUtf8(), QCryptographicHash::Sha256).toBase64());
}

bool SimCrypto::verifySignature(const QByteArray &message, const QByteArray &signatureBase64,
                                const QByteArray &certificatePem)
{
    if (certificatePem.isEmpty() || signatureBase64.isEmpty()) {
        return false;
    }
    // The default decoding skips characters outside the alphabet; this mode rejects the signature
    // instead.
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return false;
    }
    EVP_PKEY *key = publicKeyOf(certificatePem);
    bool ok = false;
    if (key) {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1) {
            // Only 1 means a match: a wrong signature gives 0 and other errors may be negative.
            ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                  size_t(decoded.decoded.size()),
                                  reinterpret_cast<const unsigned char *>(message.constData()),
                                  size_t(message.size())) == 1;
        }
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(key);
    }
    return ok;
}

QString SimCrypto::encryptToCertificate(const QByteArray &plain, const QByteArray &certificatePem)
{
    if (certificatePem.isEmpty()) {
        return {};
    }
    EVP_PKEY *key = publicKeyOf(certificatePem);
    QByteArray encrypted;
    if (key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
        const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
        size_t length = 0;
        // The last call has no output buffer and only asks for the size. OAEP also limits the
        // input: a 2048-bit key takes at most 256 - 2 * 32 - 2 = 190 bytes, and a longer text ends
        // in an empty result.
        if (ctx && EVP_PKEY_encrypt_init(ctx) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) == 1 &&
            EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) == 1 &&
            EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) == 1 &&
            EVP_PKEY_encrypt(ctx, nullptr, &length, in, size_t(plain.size())) == 1) {
            encrypted.resize(qsizetype(length));
            if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char *>(encrypted.data()), &length, in,
                                 size_t(plain.size())) == 1) {
                encrypted.resize(qsizetype(length));
            } else {
                encrypted.clear();
            }
        }
        EVP_PKEY_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return QString::fromLatin1(encrypted.toBase64());
}
