/*
 * Opens a PKCS#12 container held in memory and uses its private key to check a password, sign a
 * text or decrypt a value. Each of these calls goes through openPfx, which decodes the bytes,
 * tests the password, extracts key and certificate and confirms that they match; signing and
 * decrypting reach it through openForUse. The container is opened afresh for each call and the key
 * is freed before the call returns. OpenSSL's error queue belongs to the thread and outlives a
 * call, so it is emptied when an opening starts and when a reason is taken from it.
 */
#include "bridge/pfx/cert_lib.h"

#include <QStringDecoder>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Callers compare these texts literally: verifyLogged and PFXFileViewModel::verifyPassword test
// for "0", so a change here has to be made there too.
const QString kPasswordRight = QStringLiteral("0");
const QString kPasswordWrong = QStringLiteral("1");
const QString kNotUsable = QStringLiteral("2");

// The free function is a template argument, so no function pointer is stored. It must return void,
// which is why BIO_free_all fits and BIO_free, which returns int, would not.
template<class T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using PKeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

// Frees the stack and each certificate in it; a null stack is accepted.
void freeCertificates(STACK_OF(X509) * certificates)
{
    sk_X509_pop_free(certificates, X509_free);
}

// A byte buffer that is cleansed when it goes (passwords, decrypted values).
class SecretBytes
{
public:
    explicit SecretBytes(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}
    // A copy would share the buffer, and the wipe would then detach and clear a duplicate, leaving
    // the original bytes in memory. For the same reason the constructor should be given a
    // temporary, as both uses below do.
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    ~SecretBytes()
    {
        if (!m_bytes.isEmpty()) {
            // A plain memset just before the memory is released may be optimised away;
            // OPENSSL_cleanse is not.
            OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size()));
        }
    }
    QByteArray &bytes() { return m_bytes; }
    const char *data() const { return m_bytes.constData(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

void setError(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
}

// The reason OpenSSL gives last, with the queue emptied so that no reason of
// one call is blamed on the next.
QString openSslReason(const QString &what)
{
    unsigned long code = 0;
    unsigned long last = 0;
    // ERR_get_error removes the oldest entry first, so the loop ends with the newest one in last.
    while ((code = ERR_get_error()) != 0) {
        last = code;
    }
    if (last == 0) {
        return what;
    }
    char buffer[256];
    ERR_error_string_n(last, buffer, sizeof buffer);
    return what + QStringLiteral(": ") + QString::fromLatin1(buffer);
}

// RC2 and DES, which older tools use to protect the certificates inside a
// PKCS#12 file, are only in OpenSSL's own legacy provider. It is added to the
// default context once, when a file needs it, keeping the default provider
// (nothing else ever picks a legacy algorithm by itself). It is unloaded at
// exit, before OpenSSL's own clean-up, which was set up before it was loaded.
bool loadLegacyAlgorithms()
{
    // The initialiser runs once even with concurrent callers, and a null result is kept as well,
    // so a provider that failed to load is not tried again in this run. The final argument, 1, is
    // what keeps the default provider available.
    static const std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> legacy(
        OSSL_PROVIDER_try_load(nullptr, "legacy", 1), &OSSL_PROVIDER_unload);
    return legacy != nullptr;
}

enum class OpenStatus { ok, wrongPassword, notUsable };

// Filled only when openPfx returns ok, after key and certificate were found to match.
struct OpenedPfx
{
    PKeyPtr key;
    X509Ptr certificate;
};

// RSA-PSS keys have a type id of their own, so they are refused here as well.
bool usableKeyType(EVP_PKEY *key)
{
    const int type = EVP_PKEY_get_base_id(key);
    return type == EVP_PKEY_RSA || type == EVP_PKEY_EC;
}

// The password is tested before anything is decrypted, which lets a later parse failure be put
// down to the right cause. Both opened and error may be null; without opened only the verdict is
// given.
OpenStatus openPfx(const QByteArray &pfx, const QString &password, OpenedPfx *opened, QString *error)
{
    ERR_clear_error();
    if (pfx.isEmpty()) {
        setError(error, QStringLiteral("the certificate file is empty"));
        return OpenStatus::notUsable;
    }
    // The BIO reads pfx in place instead of copying it, and the explicit length is needed because
    // the bytes can contain nulls.
    BioPtr bio(BIO_new_mem_buf(pfx.constData(), int(pfx.size())));
    Pkcs12Ptr p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        setError(error, openSslReason(QStringLiteral("not a PKCS#12 file")));
        return OpenStatus::notUsable;
    }

    // pass points into this buffer, so it has to live until the last PKCS12_parse is done.
    SecretBytes utf8(password.toUtf8());
    const char *pass = utf8.data();
    const bool hasMac = PKCS12_mac_present(p12.get()) == 1;
    if (hasMac) {
        if (utf8.isEmpty()) {
            // Tools write the empty password either as no password or as an
            // empty one; the integrity check tells which this file used.
            if (PKCS12_verify_mac(p12.get(), nullptr, 0) == 1) {
                // In the PKCS#12 key derivation an empty password is a two-byte terminator and an
                // absent one is no bytes at all, so PKCS12_parse must be given the form that
                // matched.
                pass = nullptr;
            } else if (PKCS12_verify_mac(p12.get(), "", 0) != 1) {
                setError(error, QStringLiteral("wrong certificate password"));
                ERR_clear_error();
                return OpenStatus::wrongPassword;
            }
        } else if (PKCS12_verify_mac(p12.get(), pass, -1) != 1) {
            setError(error, QStringLiteral("wrong certificate password"));
            ERR_clear_error();
            return OpenStatus::wrongPassword;
        }
    }

    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    // chain must start as null, because PKCS12_parse appends to a stack it is given.
    STACK_OF(X509) *chain = nullptr;
    bool parsed = PKCS12_parse(p12.get(), pass, &key, &certificate, &chain) == 1;
    // The cause of the first failure is not examined, so any failure leads to one repeat with the
    // legacy provider. Clearing the queue makes the message below describe the repeat.
    if (!parsed && loadLegacyAlgorithms()) {
        ERR_clear_error();
        parsed = PKCS12_parse(p12.get(), pass, &key, &certificate, &chain) == 1;
    }
    // Ownership is taken before the result is examined, so each return below frees both objects.
    PKeyPtr keyHolder(key);
    X509Ptr certificateHolder(certificate);
    freeCertificates(chain);
    if (!parsed) {
        // With an integrity check passed, the password was right and the file
        // itself cannot be read; without one a failed decryption is the only
        // sign of a wrong password.
        setError(error, openSslReason(QStringLiteral("cannot read the certificate file")));
        return hasMac ? OpenStatus::notUsable : OpenStatus::wrongPassword;
    }
    // PKCS12_parse also succeeds on a container without a key or a certificate and leaves that
    // pointer null.
    if (!keyHolder || !certificateHolder) {
        setError(error, QStringLiteral("the certificate file holds no private key or no certificate"));
        return OpenStatus::notUsable;
    }
    if (!usableKeyType(keyHolder.get())) {
        setError(error, QStringLiteral("the certificate's key is neither RSA nor EC"));
        return OpenStatus::notUsable;
    }
    if (X509_check_private_key(certificateHolder.get(), keyHolder.get()) != 1) {
        setError(error, openSslReason(QStringLiteral("the private key does not belong to the certificate")));
        return OpenStatus::notUsable;
    }
    if (opened) {
        opened->key = std::move(keyHolder);
        opened->certificate = std::move(certificateHolder);
    }
    return OpenStatus::ok;
}

// Folds a wrong password and an unusable file into false; only the error text still tells them
// apart.
bool openForUse(const QByteArray &pfx, const QString &password, OpenedPfx *opened, QString *error)
{
    QString reason;
    const OpenStatus status = openPfx(pfx, password, opened, &reason);
    if (status != OpenStatus::ok) {
        setError(error, reason);
        return false;
    }
    return true;
}

} // namespace

QString CertLib::verifyPassword(const QByteArray &pfx, const QString &password, QString *error)
{
    // Even with no place for the result, openPfx runs its checks of key type and key match, so "0"
    // means more than a matching password.
    switch (openPfx(pfx, password, nullptr, error)) {
    case OpenStatus::ok:
        return kPasswordRight;
    case OpenStatus::wrongPassword:
        return kPasswordWrong;
    case OpenStatus::notUsable:
        break;
    }
    return kNotUsable;
}

QString CertLib::signWithPfx(const QString &message, const QByteArray &pfx, const QString &password,
                             QString *error)
{
    OpenedPfx opened;
    if (!openForUse(pfx, password, &opened, error)) {
        return {};
    }
    const QByteArray bytes = message.toUtf8();
    MdCtxPtr ctx(EVP_MD_CTX_new());
    size_t length = 0;
    // RSA keys sign with PKCS#1 v1.5 padding by default; EC keys give DER ECDSA.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, opened.key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                       size_t(bytes.size())) != 1) {
        setError(error, openSslReason(QStringLiteral("cannot start signing")));
        return {};
    }
    // The first call, with a null buffer, only asked for the size. A 2048-bit RSA key gives 256
    // bytes, which become 344 Base64 characters.
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                       size_t(bytes.size())) != 1) {
        setError(error, openSslReason(QStringLiteral("signing failed")));
        return {};
    }
    // The size asked for is an upper bound. A P-256 signature may take 72 bytes but often takes 70
    // or 71, and the unused tail must not be encoded.
    signature.resize(qsizetype(length));
    return QString::fromLatin1(signature.toBase64());
}

QString CertLib::decrypt(const QString &data, const QByteArray &pfx, const QString &password, QString *error)
{
    // Without the abort option Qt skips characters outside the alphabet and would decode a damaged
    // value to other bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (data.isEmpty() || !decoded || decoded.decoded.isEmpty()) {
        setError(error, QStringLiteral("the encrypted value is not Base64"));
        return {};
    }
    OpenedPfx opened;
    if (!openForUse(pfx, password, &opened, error)) {
        return {};
    }
    // openPfx lets EC keys through because they can sign, so they have to be turned away here.
    if (EVP_PKEY_get_base_id(opened.key.get()) != EVP_PKEY_RSA) {
        setError(error, QStringLiteral("only an RSA certificate can decrypt"));
        return {};
    }
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, opened.key.get(), nullptr));
    const auto *in = reinterpret_cast<const unsigned char *>(decoded.decoded.constData());
    const size_t inLength = size_t(decoded.decoded.size());
    size_t length = 0;
    // Padding and digests can be set only after the init call. OAEP uses SHA-1 unless told
    // otherwise, so both digests are named, and they must equal those used for encrypting.
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, inLength) != 1) {
        setError(error, openSslReason(QStringLiteral("cannot start decrypting")));
        return {};
    }
    // The size asked for is that of the modulus: 256 bytes for a 2048-bit key, of which OAEP with
    // SHA-256 can fill at most 256 - 2 * 32 - 2 = 190.
    SecretBytes plain(QByteArray(qsizetype(length), Qt::Uninitialized));
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(plain.bytes().data()), &length, in,
                         inLength) != 1) {
        setError(error, openSslReason(QStringLiteral("decryption failed")));
        return {};
    }
    plain.bytes().truncate(qsizetype(length));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode returns a lazy object, and the conversion to QString does the work. With auto here,
    // hasError would be asked before anything was decoded.
    QString text = utf8.decode(plain.bytes());
    if (utf8.hasError()) {
        setError(error, QStringLiteral("the decrypted value is not UTF-8 text"));
        return {};
    }
    return text;
}
