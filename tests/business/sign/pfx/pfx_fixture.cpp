/*
 * Builds PKCS#12 files in memory with OpenSSL and checks signatures or encrypts data using only a
 * certificate's public key. One RSA and one EC key, with a self-signed certificate for each, are
 * created on first use and shared by later calls, so files of the same kind carry the same
 * identity. make() packs them into a file and also returns the certificate as PEM, which verify()
 * and encryptTo() take to recover the public key.
 */
#include "pfx_fixture.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QtGlobal>

#include <memory>

namespace PfxFixture {

namespace {

// The free function is a template argument, so the deleter holds no state and a unique_ptr can be
// built from the raw pointer alone.
template<class T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;

// Returns a borrowed pointer; the static owner keeps the key until the process ends, so callers
// must not free it. The first call generates both keys, whichever kind is asked for.
EVP_PKEY *key(KeyKind kind)
{
    // The key size travels through variable arguments, where OpenSSL reads a size_t; a plain int
    // would not be converted.
    static PKeyPtr rsa(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048)));
    static PKeyPtr ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    EVP_PKEY *k = kind == KeyKind::rsa ? rsa.get() : ec.get();
    Q_ASSERT(k);
    return k;
}

// Also a borrowed pointer to a cached object. Caching matters because make() calls this twice, and
// the PEM must describe the certificate inside the file.
X509 *certificate(KeyKind kind)
{
    auto make = [](EVP_PKEY *k, const char *name) {
        X509Ptr cert(X509_new());
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365);
        X509_set_pubkey(cert.get(), k);
        X509_NAME *subject = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(name),
                                   -1, -1, 0);
        // Issuer equals subject, which makes the certificate self-signed. The name must be filled
        // in before this copy, and signing comes last because it covers every field set above.
        X509_set_issuer_name(cert.get(), subject);
        X509_sign(cert.get(), k, EVP_sha256());
        return cert;
    };
    static X509Ptr rsa = make(key(KeyKind::rsa), "pfx test rsa");
    static X509Ptr ec = make(key(KeyKind::ec), "pfx test ec");
    return kind == KeyKind::rsa ? rsa.get() : ec.get();
}

QByteArray pem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, length);
}

// The caller owns the returned key, which outlives the certificate it was read from. Text that is
// not a PEM certificate gives null.
EVP_PKEY *publicKey(const QByteArray &certificatePem)
{
    BioPtr bio(BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())));
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    return cert ? X509_get_pubkey(cert.get()) : nullptr;
}

} // namespace

Made make(KeyKind kind, const QByteArray &password, Shape shape)
{
    EVP_PKEY *k = shape == Shape::withoutKey ? nullptr : key(kind);
    X509 *cert = shape == Shape::withoutCert ? nullptr : certificate(kind);
    // 0 picks OpenSSL's current defaults (AES-256-CBC with PBKDF2).
    int keyNid = 0;
    int certNid = 0;
    if (shape == Shape::legacy) {
        keyNid = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
        certNid = NID_pbe_WithSHA1And40BitRC2_CBC;
    } else if (shape == Shape::withoutKey) {
        certNid = NID_aes_256_cbc;
    }
    // Legacy files are made in a context of their own, so the library under
    // test must find the legacy algorithms by itself.
    static OSSL_LIB_CTX *legacyContext = [] {
        // Loading a provider explicitly turns off the automatic fallback to the default one in
        // that context, so both are loaded: RC2 comes from "legacy", the rest from "default".
        OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(ctx, "default");
        OSSL_PROVIDER_load(ctx, "legacy");
        return ctx;
    }();
    Pkcs12Ptr p12(PKCS12_create_ex(password.constData(), "pfx test", k, cert, nullptr, keyNid, certNid, 0, 0,
                                   0, shape == Shape::legacy ? legacyContext : nullptr, nullptr));
    Q_ASSERT(p12);
    BioPtr bio(BIO_new(BIO_s_mem()));
    i2d_PKCS12_bio(bio.get(), p12.get());
    char *data = nullptr;
    // The bytes still belong to the BIO; the QByteArray copies them before the BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return {QByteArray(data, length), pem(certificate(kind))};
}

bool verify(const QByteArray &message, const QString &signatureBase64, const QByteArray &certificatePem)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    PKeyPtr k(publicKey(certificatePem));
    if (!decoded || !k) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>> ctx(EVP_MD_CTX_new());
    // OpenSSL reports a mismatch as 0 and some errors as negative numbers, so only a result of
    // exactly 1 counts as verified.
    return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, k.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                            size_t(decoded.decoded.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

QString encryptTo(const QByteArray &certificatePem, const QByteArray &plain, Padding padding)
{
    PKeyPtr k(publicKey(certificatePem));
    std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> ctx(
        k ? EVP_PKEY_CTX_new_from_pkey(nullptr, k.get(), nullptr) : nullptr);
    // An EC key fails here, since it has no encrypt operation, and the caller gets an empty
    // string.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1) {
        return {};
    }
    if (padding == Padding::oaepSha256) {
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING);
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256());
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256());
    } else {
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
    }
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    size_t length = 0;
    // Without an output buffer this call only reports the size needed, 256 bytes for the 2048-bit
    // key. Plain text too long for the padding also ends in an empty string: OAEP with SHA-256
    // leaves 256 - 2 * 32 - 2 = 190 bytes.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, size_t(plain.size())) != 1) {
        return {};
    }
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length, in,
                         size_t(plain.size())) != 1) {
        return {};
    }
    out.resize(qsizetype(length));
    return QString::fromLatin1(out.toBase64());
}

} // namespace PfxFixture
