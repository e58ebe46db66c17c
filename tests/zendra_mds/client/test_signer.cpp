/*
 * Signs request texts for tests with a private key kept as PEM text. Each call reads the key anew,
 * signs the UTF-8 bytes of the message and returns Base64, or a failed result with a short reason
 * if the key or the signing does not work.
 */
#include "test_signer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

TestSigner::TestSigner(QString signerId, QByteArray privateKeyPem)
    : m_signerId(std::move(signerId))
    , m_keyPem(std::move(privateKeyPem))
{}

QCoro::Task<MsgSignResult> TestSigner::sign(QString message)
{
    // Counts attempts, including those that end in a failed result.
    ++signatures;
    const QByteArray data = message.toUtf8();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(m_keyPem.constData(), int(m_keyPem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!key) {
        co_return MsgSignResult{false, QStringLiteral("no key"), {}};
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t length = 0;
    // With no output buffer, the EVP_DigestSign() call only reports the largest size the signature
    // can take.
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size())) != 1) {
        co_return MsgSignResult{false, QStringLiteral("Signature failed"), {}};
    }
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1) {
        co_return MsgSignResult{false, QStringLiteral("Signature failed"), {}};
    }
    // A DER-coded ECDSA signature is often shorter than that maximum; without the cut, zero bytes
    // would end up in the Base64.
    signature.truncate(qsizetype(length));
    co_return MsgSignResult{true, QString(), QString::fromLatin1(signature.toBase64())};
}
