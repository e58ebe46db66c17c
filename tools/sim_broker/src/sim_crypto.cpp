#include "sim_crypto.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

QString SimCrypto::randomToken(int bytes)
{
    QByteArray buffer(bytes, Qt::Uninitialized);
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
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return false;
    }
    BIO *bio = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!cert) {
        return false;
    }
    EVP_PKEY *key = X509_get_pubkey(cert);
    bool ok = false;
    if (key) {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1) {
            ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                  size_t(decoded.decoded.size()),
                                  reinterpret_cast<const unsigned char *>(message.constData()),
                                  size_t(message.size())) == 1;
        }
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(key);
    }
    X509_free(cert);
    return ok;
}
