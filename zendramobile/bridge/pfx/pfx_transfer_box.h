#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The sealed copy of a client certificate that one installation leaves on
// the trading server ("TransferCert") and another takes back ("ImportCert")
// with the same transfer password.
//
// The copy is sealed so that the server can check the password but never
// open the certificate:
//   box      = "ZTB" 0x01 | rounds (4 bytes, big-endian) | salt (16) | nonce (12)
//              | AES-256-GCM cipher text | tag (16); the header is bound to the tag
//   key      = PBKDF2-HMAC-SHA256(password, random salt, rounds, 32 bytes)
//   verifier = hex of PBKDF2-HMAC-SHA256(password, "zendra certificate transfer\0" + login,
//              rounds, 32 bytes), sent as "transfer_pwd"
// The verifier and the key come from different salts, so knowing one says
// nothing about the other. Copies left by terminals that sent the MD5 of the
// password (the box then AES-256-CBC under that digest's text) still open.
//
// The derivations take a noticeable time on purpose; the Task forms run them
// off the UI thread.
class PfxTransferBox
{
public:
    static constexpr int kRounds = 600'000;
    // A box that asks for more is refused rather than computed for minutes.
    static constexpr int kMaxRounds = 10'000'000;
    static constexpr int kSaltSize = 16;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;

    struct Sealed
    {
        QByteArray box;
        QString verifier;
    };

    // The box and the verifier for a certificate; none when sealing fails.
    static std::optional<Sealed> seal(const QByteArray &certificate, const QString &password,
                                      const QString &login, int rounds = kRounds);
    static QCoro::Task<std::optional<Sealed>> sealInBackground(QByteArray certificate, QString password,
                                                               QString login, int rounds = kRounds);

    // What the server is asked for first on import.
    static QString verifier(const QString &password, const QString &login, int rounds = kRounds);
    static QCoro::Task<QString> verifierInBackground(QString password, QString login, int rounds = kRounds);
    // What terminals of the older kind sent: the lower-case hex MD5 of the password.
    static QString legacyDigest(const QString &password);

    // The certificate of a box of either kind; none when the password does
    // not open it or the box is damaged.
    static std::optional<QByteArray> open(const QByteArray &box, const QString &password);
    static QCoro::Task<std::optional<QByteArray>> openInBackground(QByteArray box, QString password);
    static bool isVersioned(const QByteArray &box);

    // The older kind, for tests and tools: AES-256-CBC, the key the 32
    // characters of the password's MD5 text and the vector its first 16.
    static std::optional<QByteArray> legacySeal(const QByteArray &certificate, const QString &password);
    static std::optional<QByteArray> legacyOpen(const QByteArray &box, const QString &password);
};
