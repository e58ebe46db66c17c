/*
 * Seals a certificate under a password and opens it again, with OpenSSL doing the cryptography.
 * seal draws a salt and nonce, derives the key, encrypts with the header bound in, and adds a
 * verifier from a second derivation. open looks at the first bytes: a versioned box goes through
 * the same steps in reverse, anything else goes to the older CBC form. The background forms copy
 * their arguments into a lambda and run the plain static method on a thread made for that one
 * call.
 */
#include "bridge/pfx/pfx_transfer_box.h"

#include "core/utils/log_utils.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace {

const QByteArray kMagic = QByteArrayLiteral("ZTB\x01");
const QByteArray kVerifierLabel = QByteArrayLiteral("zendra certificate transfer");
constexpr int kKeySize = 32;
// Comes to 4 + 4 + 16 + 12 = 36 bytes: magic, round count, salt, nonce. seal and open both rely on
// this layout.
constexpr int kHeaderSize = 4 + 4 + PfxTransferBox::kSaltSize + PfxTransferBox::kNonceSize;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<QByteArray> pbkdf2(const QString &password, const QByteArray &salt, int rounds)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), rounds,
                          EVP_sha256(), kKeySize, reinterpret_cast<unsigned char *>(key.data())) != 1) {
        return std::nullopt;
    }
    return key;
}

QByteArray verifierSalt(const QString &login)
{
    // The label has 27 bytes, so with the zero byte this salt is at least 28 long and can never
    // equal the 16-byte random salt of a box.
    return kVerifierLabel + '\0' + login.toUtf8();
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Runs work on a thread of its own and hands its answer back on the caller's.
template<class T>
QCoro::Task<T> inBackground(std::function<T()> work)
{
    // Held by both this coroutine and the thread's lambda, so the promise lives until the later of
    // the two lets go.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    std::unique_ptr<QThread> thread(QThread::create([work = std::move(work), promise] {
        T result = work();
        // The thread's own OpenSSL state (its random generators, its error
        // queue) goes now, before the caller goes on: left to the system's
        // end of the thread it may outlive the program's exit.
        OPENSSL_thread_stop();
        promise->addResult(std::move(result));
        promise->finish();
    }));
    thread->start();
    // A future that finished before it is awaited is answered at once.
    T result = co_await future;
    // The result can arrive while the thread is still winding down, and a QThread must not be
    // destroyed while it runs.
    thread->wait();
    co_return result;
}

// The legacy key text: the password's MD5 as 32 lower-case hex characters.
QByteArray legacyKeyText(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex();
}

std::optional<QByteArray> cbc(const QByteArray &input, const QString &password, bool encrypt)
{
    // The hex characters are used as bytes, not decoded, which gives exactly the 32 bytes AES-256
    // needs.
    const QByteArray key = legacyKeyText(password);
    const QByteArray iv = key.left(16);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv),
                                      encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough: 20 bytes of input become 32, and
    // 16 also become 32.
    QByteArray output(input.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    // When decrypting, the final call checks the padding, and bad padding gives none. It writes
    // after what the update call wrote, hence the offset.
    if (EVP_CipherUpdate(context.get(), bytes(output), &written, bytes(input), int(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), bytes(output) + written, &last) != 1) {
        return std::nullopt;
    }
    output.resize(written + last);
    return output;
}

} // namespace

QString PfxTransferBox::verifier(const QString &password, const QString &login, int rounds)
{
    const std::optional<QByteArray> derived = pbkdf2(password, verifierSalt(login), rounds);
    // An empty text means the derivation failed; a good one has 64 hex characters.
    return derived ? QString::fromLatin1(derived->toHex()) : QString();
}

QCoro::Task<QString> PfxTransferBox::verifierInBackground(QString password, QString login, int rounds)
{
    // The lambda holds copies, so the thread does not depend on the caller's strings.
    QString result = co_await inBackground<QString>(
        [password, login, rounds] { return verifier(password, login, rounds); });
    co_return result;
}

QString PfxTransferBox::legacyDigest(const QString &password)
{
    return QString::fromLatin1(legacyKeyText(password));
}

std::optional<PfxTransferBox::Sealed>
PfxTransferBox::seal(const QByteArray &certificate, const QString &password, const QString &login, int rounds)
{
    // The same upper limit as in open, so a box is never sealed with a count that open would
    // refuse.
    if (rounds < 1 || rounds > kMaxRounds) {
        return std::nullopt;
    }
    // Fresh for each box: GCM must not meet the same key and nonce twice, and a new salt also
    // gives a new key for the same password.
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(bytes(salt), kSaltSize) != 1 || RAND_bytes(bytes(nonce), kNonceSize) != 1) {
        Log::e(QStringLiteral("certificate transfer: no random bytes"));
        return std::nullopt;
    }
    const std::optional<QByteArray> key = pbkdf2(password, salt, rounds);
    if (!key) {
        return std::nullopt;
    }
    QByteArray header = kMagic;
    QByteArray count(4, Qt::Uninitialized);
    // The default of 600000 is stored as the bytes 00 09 27 C0.
    qToBigEndian<quint32>(quint32(rounds), count.data());
    header += count + salt + nonce;

    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    QByteArray cipher(certificate.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    // The order matters: cipher, nonce length, then key and nonce, then the header with no output
    // buffer, which makes it authenticated but not encrypted, then the certificate. The tag exists
    // only after the final call. The header's count in written is overwritten by the
    // certificate's, so it does not shift the output.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(header), int(header.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), bytes(cipher), &written, bytes(certificate),
                          int(certificate.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), bytes(cipher) + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1) {
        Log::e(QStringLiteral("certificate transfer: sealing failed"));
        return std::nullopt;
    }
    // GCM adds no padding, so the cipher text is as long as the certificate.
    cipher.resize(written + last);
    // A second derivation with the same rounds, so sealing costs about twice as much as opening.
    const QString check = verifier(password, login, rounds);
    if (check.isEmpty()) {
        return std::nullopt;
    }
    return Sealed{header + cipher + tag, check};
}

QCoro::Task<std::optional<PfxTransferBox::Sealed>>
PfxTransferBox::sealInBackground(QByteArray certificate, QString password, QString login, int rounds)
{
    std::optional<Sealed> result = co_await inBackground<std::optional<Sealed>>(
        [certificate, password, login, rounds] { return seal(certificate, password, login, rounds); });
    co_return result;
}

bool PfxTransferBox::isVersioned(const QByteArray &box)
{
    // Looks only at the four leading bytes; open checks the length afterwards.
    return box.startsWith(kMagic);
}

std::optional<QByteArray> PfxTransferBox::open(const QByteArray &box, const QString &password)
{
    if (!isVersioned(box)) {
        return legacyOpen(box, password);
    }
    // The shortest box is 36 + 16 = 52 bytes, which holds an empty certificate.
    if (box.size() < kHeaderSize + kTagSize) {
        return std::nullopt;
    }
    const QByteArray header = box.left(kHeaderSize);
    const quint32 rounds = qFromBigEndian<quint32>(header.constData() + 4);
    // Checked before the key is derived, because the tag can confirm the header only once the key
    // is known. The count stays unsigned until it is in range, so a huge value cannot turn
    // negative as an int.
    if (rounds < 1 || rounds > quint32(kMaxRounds)) {
        Log::e(QStringLiteral("certificate transfer: a copy asks for %1 rounds; refused").arg(rounds));
        return std::nullopt;
    }
    // Salt is bytes 8 to 23, nonce 24 to 35, cipher text from 36 up to the last 16. A box of 1052
    // bytes thus holds 1000 bytes of certificate.
    const QByteArray salt = header.mid(8, kSaltSize);
    const QByteArray nonce = header.mid(8 + kSaltSize, kNonceSize);
    const QByteArray cipher = box.mid(kHeaderSize, box.size() - kHeaderSize - kTagSize);
    QByteArray tag = box.right(kTagSize);
    const std::optional<QByteArray> key = pbkdf2(password, salt, int(rounds));
    if (!key) {
        return std::nullopt;
    }
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    // Follows the steps of seal, with the expected tag set before the final call, which compares
    // it. A wrong password or a changed header, cipher text or tag fails there, so plain must not
    // be used before that call succeeds.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(header), int(header.size())) != 1 ||
        EVP_DecryptUpdate(context.get(), bytes(plain), &written, bytes(cipher), int(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(plain) + written, &last) != 1) {
        return std::nullopt;
    }
    plain.resize(written + last);
    return plain;
}

QCoro::Task<std::optional<QByteArray>> PfxTransferBox::openInBackground(QByteArray box, QString password)
{
    std::optional<QByteArray> result =
        co_await inBackground<std::optional<QByteArray>>([box, password] { return open(box, password); });
    co_return result;
}

std::optional<QByteArray> PfxTransferBox::legacySeal(const QByteArray &certificate, const QString &password)
{
    return cbc(certificate, password, true);
}

std::optional<QByteArray> PfxTransferBox::legacyOpen(const QByteArray &box, const QString &password)
{
    // Padding makes a CBC box a whole number of 16-byte blocks and at least one, even for an empty
    // certificate, so other sizes are turned away without deriving a key.
    if (box.isEmpty() || box.size() % 16 != 0) {
        return std::nullopt;
    }
    return cbc(box, password, false);
}
