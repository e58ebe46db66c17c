#pragma once

#include "bridge/pfx/msg_encryptor_for_windows.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SpUtils;

// The application's client-certificate API (all static, UI thread only): the
// certificates and passwords held for this run per (host, account), the
// account and host of the current sign-in, the signer factory, the token
// decryption, and the seams of the import flows. The certificate password
// lives only here, in memory: after a restart the trader types it again.
class PFXFileViewModel
{
public:
    // Cache keys.
    static QString fileBufferKey(const QString &account, const QString &host);
    static QString passwordKey(const QString &account, const QString &host);

    static void setPFXData(const QByteArray &bytes, const QString &account, const QString &host);
    static QByteArray getPFXData(const QString &account, const QString &host);
    static bool hasPfxData(const QString &account, const QString &host);
    static void setPFXFilePwd(const QString &password, const QString &account, const QString &host);
    static QString getPFXFilePwd(const QString &account, const QString &host);
    // True unless both the bytes and the password are held and non-empty.
    static bool isEmpty(const QString &account, const QString &host);

    // The stored-certificate calls take the preferences store, which keeps the
    // key of the certificate box; they read it before their first suspension.
    // Brings the stored certificate of the pair into the cache; true when one
    // with bytes was found. The password is not touched.
    static QCoro::Task<bool> hasCache(SpUtils &store, QString account, QString host);
    static QCoro::Task<> clearFromDisk(SpUtils &store, QString account, QString host);
    // Without a host: forgets every certificate and password of the run (log-out).
    // With a host: only those of (host, account), an absent account counting as "".
    static void clear(const std::optional<QString> &host = std::nullopt,
                      const std::optional<QString> &account = std::nullopt);

    // True only when the library answers "0" for the held password and bytes.
    static QCoro::Task<bool> verifyPassword(QString account, QString host);
    // The signer of a sign-in; none unless bytes and password are both held.
    static std::shared_ptr<MsgEncryptorForWindows> createEncryptor(const QString &account,
                                                                   const QString &host);
    // The log-in token the server encrypted to the certificate; none when it
    // cannot be decrypted or decrypts to the empty text.
    static QCoro::Task<std::optional<QString>> decrypt(QString data, QString account, QString host);

    // Import seam: stores an imported certificate (file name as shown, bytes
    // as read or received) and holds it with its password for the run. The
    // caller has checked the password. Answers whether the record was
    // written; the cache is filled either way so this run can sign in.
    static QCoro::Task<bool> saveCertificate(SpUtils &store, QString account, QString host, QString fileName,
                                             QByteArray pfxData, QString password);

    // The current sign-in attempt, set by the sign-in each time it sets up the
    // trading-server client.
    static void setCurrentSignIn(const QString &account, const QString &host);
    static QString currentAccount();
    static QString currentHost();
    // Whether the trading-server login of this sign-in used a signer.
    static void setLoggedInWithCertificate(bool value);
    static bool loggedInWithCertificate();

    // Tests only: a new run (empty cache and fields).
    static void resetForTest();
};
