/*
 * Seals named texts and byte arrays and opens them again. The four named calls share one path:
 * deriveKey() makes a key from the master key and the name, sealRaw() or openRaw() does the cipher
 * work, and the derived key is wiped straight after. seal() and open() skip the derivation and use
 * the caller's key. The private steps report failure through an error text, which the public calls
 * log before answering empty. The master key is one value for the whole process, and
 * setMasterKey() must have filled it before a named call can work.
 */
#include "core/utils/aes_utils.h"

#include "core/utils/log_utils.h"

#include <QDebug>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

namespace {

// These two sizes fix the layout of sealed bytes, so changing either makes values already stored
// unreadable.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Marks the sealed form; a later format gets a new prefix so both can be told apart.
const QByteArray kPrefix = QByteArrayLiteral("ZE1:");
// Goes in front of the name during key derivation, which keeps these keys apart from keys derived
// from the same master key for another purpose. Changing it changes every derived key.
const QByteArray kPreferenceContext = QByteArrayLiteral("zendra.preference.v1:");

QByteArray &masterKey()
{
    static QByteArray key;
    return key;
}

// Reports the oldest queued OpenSSL error and drops the rest, so that a later failure does not
// report a leftover. With an empty queue the answer is just the given text.
QString openSslError(const char *what)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return QString::fromLatin1(what);
    }
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLatin1(buffer);
}

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// OPENSSL_cleanse is used because an ordinary memset before a release may be optimised away. The
// bytes must be overwritten before clear() lets go of the buffer.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
    bytes.clear();
}

} // namespace

// The old key is wiped in any case, so a key of the wrong length leaves the process with no master
// key rather than with the previous one.
void AESUtils::setMasterKey(const QByteArray &key)
{
    wipe(masterKey());
    if (key.size() == kKeySize) {
        masterKey() = key;
    }
}

bool AESUtils::hasMasterKey()
{
    return masterKey().size() == kKeySize;
}

void AESUtils::clearMasterKeyForTest()
{
    wipe(masterKey());
}

void AESUtils::wipeSecret(QString &secret)
{
    // On a shared text data() would first make a private copy, and the zeroing would hit that copy
    // instead of the original. The size counts UTF-16 units, so 8 characters are 16 bytes.
    if (secret.isDetached() && !secret.isEmpty()) {
        // data() of an unshared text is its own buffer; truncating keeps it.
        OPENSSL_cleanse(secret.data(), size_t(secret.size()) * sizeof(QChar));
        secret.truncate(0);
        return;
    }
    secret.clear();
}

QByteArray AESUtils::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // RAND_bytes answers 1 only on success; anything else must not let the uninitialised buffer
    // out.
    if (count <= 0 || RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1) {
        return {};
    }
    return bytes;
}

// Runs HKDF over the master key with the context and name as its info input, so the same name
// gives the same key each time and different names give unrelated keys. Nothing is stored per
// name. The error pointer must not be null.
std::optional<QByteArray> AESUtils::deriveKey(const QString &name, QString *error)
{
    if (!hasMasterKey()) {
        *error = QStringLiteral("no master key");
        return std::nullopt;
    }
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf) {
        *error = openSslError("HKDF unavailable");
        return std::nullopt;
    }
    EVP_KDF_CTX *ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the algorithm, so this one can be released now,
    // before the early return below.
    EVP_KDF_free(kdf);
    if (!ctx) {
        *error = openSslError("HKDF context");
        return std::nullopt;
    }
    QByteArray info = kPreferenceContext + name.toUtf8();
    QByteArray &key = masterKey();
    // OSSL_PARAM takes non-const pointers, hence a writable array here and the non-const
    // references above. The parameters only point at these buffers, which must live until the
    // derive call is done.
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key.data(), size_t(key.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray derived(kKeySize, Qt::Uninitialized);
    const int ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char *>(derived.data()),
                                  size_t(derived.size()), params);
    EVP_KDF_CTX_free(ctx);
    if (ok != 1) {
        *error = openSslError("HKDF derive");
        return std::nullopt;
    }
    return derived;
}

// Builds nonce, cipher text and tag in one buffer: 5 plain bytes give 12 + 5 + 16 = 33. An empty
// plain text is allowed and gives 28 bytes. The error pointer must not be null.
std::optional<QByteArray> AESUtils::sealRaw(const QByteArray &key, const QByteArray &plain,
                                            const QByteArray &associatedData, QString *error)
{
    if (key.size() != kKeySize) {
        *error = QStringLiteral("invalid key length");
        return std::nullopt;
    }
    // Drawn anew for each call, because repeating a nonce under the same key breaks GCM. It need
    // not be secret and travels in front of the cipher text.
    const QByteArray nonce = randomBytes(kNonceSize);
    if (nonce.isEmpty()) {
        *error = openSslError("random nonce");
        return std::nullopt;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto *outData = reinterpret_cast<unsigned char *>(out.data());
    std::memcpy(outData, nonce.constData(), kNonceSize);
    // The cipher is chosen first without key or nonce, since the nonce length can only be set on a
    // context that knows its cipher. The second init then supplies both, reading the nonce from
    // the start of the output.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), outData) != 1) {
        *error = openSslError("cipher init");
        return std::nullopt;
    }
    // A null output buffer tells OpenSSL that these bytes are authenticated only; they are not
    // part of the result, so the opener has to supply them again.
    if (!associatedData.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                          reinterpret_cast<const unsigned char *>(associatedData.constData()),
                          int(associatedData.size())) != 1) {
        *error = openSslError("associated data");
        return std::nullopt;
    }
    int written = 0;
    if (!plain.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), outData + kNonceSize, &len,
                              reinterpret_cast<const unsigned char *>(plain.constData()),
                              int(plain.size())) != 1) {
            *error = openSslError("encrypt");
            return std::nullopt;
        }
        written = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), outData + kNonceSize + written, &len) != 1) {
        *error = openSslError("encrypt final");
        return std::nullopt;
    }
    written += len;
    // The tag exists only after the final step, and it is placed directly behind the cipher text.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, outData + kNonceSize + written) != 1) {
        *error = openSslError("tag");
        return std::nullopt;
    }
    out.resize(kNonceSize + written + kTagSize);
    return out;
}

// Reverses sealRaw() and yields plain bytes only once the tag has been verified. A wrong key,
// other associated data or a changed byte all end in the same integrity error.
std::optional<QByteArray> AESUtils::openRaw(const QByteArray &key, const QByteArray &sealed,
                                            const QByteArray &associatedData, QString *error)
{
    if (key.size() != kKeySize) {
        *error = QStringLiteral("invalid key length");
        return std::nullopt;
    }
    // Exactly 28 bytes is valid and means an empty plain text; anything shorter would make
    // cipherSize negative.
    if (sealed.size() < kNonceSize + kTagSize) {
        *error = QStringLiteral("sealed value too short");
        return std::nullopt;
    }
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    const int cipherSize = int(sealed.size()) - kNonceSize - kTagSize;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), in) != 1) {
        *error = openSslError("cipher init");
        return std::nullopt;
    }
    if (!associatedData.isEmpty() &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                          reinterpret_cast<const unsigned char *>(associatedData.constData()),
                          int(associatedData.size())) != 1) {
        *error = openSslError("associated data");
        return std::nullopt;
    }
    QByteArray plain(cipherSize, Qt::Uninitialized);
    int written = 0;
    if (cipherSize > 0) {
        if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len,
                              in + kNonceSize, cipherSize) != 1) {
            *error = openSslError("decrypt");
            return std::nullopt;
        }
        written = len;
    }
    // Copied because the control call wants a non-const pointer, while the input is const.
    QByteArray tag(reinterpret_cast<const char *>(in + kNonceSize + cipherSize), kTagSize);
    // The tag has to be set before the final step, which is what compares it. Until that step
    // succeeds, the decrypted bytes are unverified.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &len) !=
            1) {
        ERR_clear_error();
        // Unverified output is erased rather than handed back.
        wipe(plain);
        *error = QStringLiteral("integrity check failed");
        return std::nullopt;
    }
    plain.resize(written + len);
    return plain;
}

std::optional<QByteArray> AESUtils::seal(const QByteArray &key, const QByteArray &plain,
                                         const QByteArray &associatedData)
{
    QString error;
    auto sealed = sealRaw(key, plain, associatedData, &error);
    if (!sealed) {
        qDebug().noquote() << QStringLiteral("AES encrypt error: ") + error;
    }
    return sealed;
}

std::optional<QByteArray> AESUtils::open(const QByteArray &key, const QByteArray &sealed,
                                         const QByteArray &associatedData)
{
    QString error;
    auto plain = openRaw(key, sealed, associatedData, &error);
    if (!plain) {
        qDebug().noquote() << QStringLiteral("AES decrypt error: ") + error;
    }
    return plain;
}

QString AESUtils::encryptAes(const QString &name, const QString &plainText)
{
    // Empty text is stored as it is, and decryptAes() lets it through the same way, so neither
    // needs a master key for it.
    if (plainText.isEmpty()) {
        return plainText;
    }
    QString error;
    std::optional<QByteArray> sealed;
    if (auto key = deriveKey(name, &error)) {
        // The format marker is bound in as associated data, so opening succeeds only with the same
        // marker.
        sealed = sealRaw(*key, plainText.toUtf8(), kPrefix, &error);
        wipe(*key);
    }
    if (!sealed) {
        qDebug().noquote() << QStringLiteral("AES encrypt error: ") + error;
        return {};
    }
    // The 33 sealed bytes of a 5-byte text become 44 Base64 characters, 48 with the marker.
    return QString::fromLatin1(kPrefix + sealed->toBase64());
}

QString AESUtils::decryptAes(const QString &cipherText, const QString &name)
{
    if (cipherText.isEmpty()) {
        return cipherText;
    }
    QString error;
    std::optional<QByteArray> plain;
    const QByteArray text = cipherText.toLatin1();
    // Text without the marker is refused, not returned as plain text.
    if (!text.startsWith(kPrefix)) {
        error = QStringLiteral("not an encrypted value");
    } else {
        // Strict decoding stops at a foreign character; the default mode would skip it and carry
        // on.
        const auto decoded =
            QByteArray::fromBase64Encoding(text.mid(kPrefix.size()), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            error = QStringLiteral("invalid Base64");
        } else if (auto key = deriveKey(name, &error)) {
            plain = openRaw(*key, *decoded, kPrefix, &error);
            wipe(*key);
        }
    }
    if (!plain) {
        qDebug().noquote() << QStringLiteral("AES decrypt error: ") + error;
        return {};
    }
    return QString::fromUtf8(*plain);
}

// Unlike encryptAes(), empty input is sealed too, giving the marker plus 28 bytes, so an empty
// file can be told from a failure.
std::optional<QByteArray> AESUtils::encryptFile(const QByteArray &bytes, const QString &name)
{
    QString error;
    std::optional<QByteArray> sealed;
    if (auto key = deriveKey(name, &error)) {
        sealed = sealRaw(*key, bytes, kPrefix, &error);
        wipe(*key);
    }
    if (!sealed) {
        Log::e(QStringLiteral("encrypt file error: ") + error);
        return std::nullopt;
    }
    return kPrefix + *sealed;
}

std::optional<QByteArray> AESUtils::decryptFile(const QByteArray &bytes, const QString &name)
{
    QString error;
    std::optional<QByteArray> plain;
    if (!bytes.startsWith(kPrefix)) {
        error = QStringLiteral("not an encrypted file");
    } else if (auto key = deriveKey(name, &error)) {
        // What follows the marker is raw bytes, so there is no Base64 step here.
        plain = openRaw(*key, bytes.mid(kPrefix.size()), kPrefix, &error);
        wipe(*key);
    }
    if (!plain) {
        qDebug().noquote() << QStringLiteral("decrypt file error: ") + error;
        return std::nullopt;
    }
    return QByteArray(plain->constData(), plain->size());
}
