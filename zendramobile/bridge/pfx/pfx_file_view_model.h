#pragma once

#include "bridge/pfx/msg_encryptor_for_windows.h"
#include "bridge/pfx/pfx_model_dao.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SpUtils;

// The run's client-certificate memory (UI thread only): the certificates and
// passwords held for this run per (host, account), the account and host of
// the current sign-in, whether the trading-server login used a certificate,
// the stored certificates (dao()), and on top of them the signer factory, the
// token decryption and the seam of the import flows. The certificate password
// lives only here, in memory: after a restart the trader types it again.
//
// Start-up makes the one the terminal uses (SessionContext::certificates) and
// the features hand it to the sign-in, the certificate dialogs, the settings'
// security panel and the trading-server message handlers. A test makes its
// own: a fresh one is a new run.
class PFXFileViewModel
{
public:
    PFXFileViewModel() = default;
    PFXFileViewModel(const PFXFileViewModel &) = delete;
    PFXFileViewModel &operator=(const PFXFileViewModel &) = delete;

    // Cache keys.
    static QString fileBufferKey(const QString &account, const QString &host);
    static QString passwordKey(const QString &account, const QString &host);

    void setPFXData(const QByteArray &bytes, const QString &account, const QString &host);
    QByteArray getPFXData(const QString &account, const QString &host) const;
    bool hasPfxData(const QString &account, const QString &host) const;
    void setPFXFilePwd(const QString &password, const QString &account, const QString &host);
    QString getPFXFilePwd(const QString &account, const QString &host) const;
    // True unless both the bytes and the password are held and non-empty.
    bool isEmpty(const QString &account, const QString &host) const;

    // The certificates stored for the pairs, and kept for this run where
    // none may be kept on disk.
    PFXModelDao &dao() { return m_dao; }

    // The stored-certificate calls take the preferences store, which keeps the
    // key of the certificate box; they read it before their first suspension.
    // Brings the stored certificate of the pair into the cache; true when one
    // with bytes was found. The password is not touched.
    QCoro::Task<bool> hasCache(SpUtils &store, QString account, QString host);
    QCoro::Task<> clearFromDisk(SpUtils &store, QString account, QString host);
    // Without a host: forgets every certificate and password of the run (log-out).
    // With a host: only those of (host, account), an absent account counting as "".
    void clear(const std::optional<QString> &host = std::nullopt,
               const std::optional<QString> &account = std::nullopt);

    // True only when the library answers "0" for the held password and bytes.
    QCoro::Task<bool> verifyPassword(QString account, QString host) const;
    // The signer of a sign-in; none unless bytes and password are both held.
    std::shared_ptr<MsgEncryptorForWindows> createEncryptor(const QString &account,
                                                            const QString &host) const;
    // The log-in token the server encrypted to the certificate; none when it
    // cannot be decrypted or decrypts to the empty text.
    QCoro::Task<std::optional<QString>> decrypt(QString data, QString account, QString host) const;

    // Import seam: stores an imported certificate (file name as shown, bytes
    // as read or received) and holds it with its password for the run. The
    // caller has checked the password. Answers whether the record was
    // written; the cache is filled either way so this run can sign in.
    QCoro::Task<bool> saveCertificate(SpUtils &store, QString account, QString host, QString fileName,
                                      QByteArray pfxData, QString password);

    // The current sign-in attempt, set by the sign-in each time it sets up the
    // trading-server client.
    void setCurrentSignIn(const QString &account, const QString &host);
    const QString &currentAccount() const { return m_currentAccount; }
    const QString &currentHost() const { return m_currentHost; }
    // Whether the trading-server login of this sign-in used a signer.
    void setLoggedInWithCertificate(bool value) { m_loggedInWithCertificate = value; }
    bool loggedInWithCertificate() const { return m_loggedInWithCertificate; }

private:
    QHash<QString, QByteArray> m_pfxBufferMap;
    QHash<QString, QString> m_pfxData; // passwords, by passwordKey
    QString m_currentAccount;
    QString m_currentHost;
    bool m_loggedInWithCertificate = false;
    PFXModelDao m_dao;
};
