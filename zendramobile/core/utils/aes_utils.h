#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Encryption at rest for preference values and stored files.
//
// Every value is sealed with AES-256-GCM under a key derived (HKDF-SHA256)
// from the per-install master key and the value's name, with a fresh random
// nonce per value; the GCM tag makes a tampered or misplaced value fail to
// open. Texts are stored as "ZE1:" followed by the Base64 of
// nonce | cipher text | tag; byte arrays carry the same layout without Base64.
//
// The master key comes from the OS credential store (or an owner-only key
// file) through MasterKeyStore; until it is set, nothing can be sealed and
// every encrypt answers empty.
class AESUtils
{
public:
    static constexpr int kKeySize = 32;

    // The name comes first when sealing and second when opening.
    static QString encryptAes(const QString &name, const QString &plainText);
    static QString decryptAes(const QString &cipherText, const QString &name);

    static std::optional<QByteArray> encryptFile(const QByteArray &bytes, const QString &name);
    static std::optional<QByteArray> decryptFile(const QByteArray &bytes, const QString &name);

    // The same sealing under a caller's own 32-byte key (the record store's box
    // cipher). associatedData is bound to the value: it must match to open it.
    static std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plain,
                                          const QByteArray &associatedData);
    static std::optional<QByteArray> open(const QByteArray &key, const QByteArray &sealed,
                                          const QByteArray &associatedData);

    static void setMasterKey(const QByteArray &key);
    static bool hasMasterKey();
    // Tests only: forgets the master key.
    static void clearMasterKeyForTest();

    // Zeroes a secret the caller holds alone (a password copy) and empties it;
    // a text shared with another holder is only emptied, the other keeps it.
    static void wipeSecret(QString &secret);

    // Cryptographically secure random bytes; empty when the generator fails.
    static QByteArray randomBytes(int count);

private:
    static std::optional<QByteArray> deriveKey(const QString &name, QString *error);
    static std::optional<QByteArray> sealRaw(const QByteArray &key, const QByteArray &plain,
                                             const QByteArray &associatedData, QString *error);
    static std::optional<QByteArray> openRaw(const QByteArray &key, const QByteArray &sealed,
                                             const QByteArray &associatedData, QString *error);
};
