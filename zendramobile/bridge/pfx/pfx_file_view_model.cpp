/*
 * Holds certificates and their passwords in two maps keyed by host and account, and checks, signs
 * and decrypts with them. A signer needs both halves: hasCache brings back only the bytes, so the
 * password has to come from setPFXFilePwd or saveCertificate. createEncryptor hands the pair over
 * by value, so signers already made keep working after clear. The maps and the stored records are
 * separate: clear touches only the maps, clearFromDisk only the records.
 */
#include "bridge/pfx/pfx_file_view_model.h"

#include "bridge/pfx/pfx_file_utils_for_windows.h"
#include "core/utils/log_utils.h"

QString PFXFileViewModel::fileBufferKey(const QString &account, const QString &host)
{
    // The arguments come account first, but the key puts the host first: account "1001" on host
    // "srv" gives "fileBuffer_srv_1001".
    return QStringLiteral("fileBuffer_") + host + QLatin1Char('_') + account;
}

QString PFXFileViewModel::passwordKey(const QString &account, const QString &host)
{
    return QStringLiteral("password_") + host + QLatin1Char('_') + account;
}

void PFXFileViewModel::setPFXData(const QByteArray &bytes, const QString &account, const QString &host)
{
    m_pfxBufferMap.insert(fileBufferKey(account, host), bytes);
}

QByteArray PFXFileViewModel::getPFXData(const QString &account, const QString &host) const
{
    // An unknown pair gives an empty array, so a missing certificate and an empty one look the
    // same to callers.
    return m_pfxBufferMap.value(fileBufferKey(account, host));
}

bool PFXFileViewModel::hasPfxData(const QString &account, const QString &host) const
{
    return !getPFXData(account, host).isEmpty();
}

void PFXFileViewModel::setPFXFilePwd(const QString &password, const QString &account, const QString &host)
{
    m_pfxData.insert(passwordKey(account, host), password);
}

QString PFXFileViewModel::getPFXFilePwd(const QString &account, const QString &host) const
{
    return m_pfxData.value(passwordKey(account, host));
}

bool PFXFileViewModel::isEmpty(const QString &account, const QString &host) const
{
    // An empty password counts as missing, even for a certificate protected with the empty
    // password, and createEncryptor then gives no signer.
    return !hasPfxData(account, host) || getPFXFilePwd(account, host).isEmpty();
}

QCoro::Task<bool> PFXFileViewModel::hasCache(SpUtils &store, QString account, QString host)
{
    const std::optional<PFXModel> stored = co_await m_dao.findOne(store, account, host);
    if (!stored) {
        co_return false;
    }
    if (stored->pfxData.isEmpty()) {
        // A record whose certificate no longer opens cannot sign; the trader
        // imports the certificate again.
        Log::e(QStringLiteral("PFXFileViewModel: the stored certificate is unreadable"));
        co_return false;
    }
    // Reached only with non-empty bytes, so a failed lookup leaves a certificate already held in
    // place.
    setPFXData(stored->pfxData, account, host);
    co_return true;
}

QCoro::Task<> PFXFileViewModel::clearFromDisk(SpUtils &store, QString account, QString host)
{
    co_await m_dao.deleteOne(store, account, host);
}

void PFXFileViewModel::clear(const std::optional<QString> &host, const std::optional<QString> &account)
{
    // The host alone decides: an account given without a host is ignored and everything is
    // forgotten.
    if (!host) {
        m_pfxBufferMap.clear();
        m_pfxData.clear();
        return;
    }
    const QString login = account.value_or(QString());
    m_pfxBufferMap.remove(fileBufferKey(login, *host));
    m_pfxData.remove(passwordKey(login, *host));
}

QCoro::Task<bool> PFXFileViewModel::verifyPassword(QString account, QString host) const
{
    // Missing bytes are passed on as an empty array, which the library answers with "2", so the
    // result is false.
    const QString answer = co_await PFXFileUtilsForWindows::verifyPasswordWithData(
        getPFXFilePwd(account, host), getPFXData(account, host));
    co_return answer == QLatin1String("0");
}

std::shared_ptr<MsgEncryptorForWindows> PFXFileViewModel::createEncryptor(const QString &account,
                                                                          const QString &host) const
{
    if (isEmpty(account, host)) {
        return nullptr;
    }
    return std::make_shared<MsgEncryptorForWindows>(account, getPFXData(account, host),
                                                    getPFXFilePwd(account, host));
}

QCoro::Task<std::optional<QString>> PFXFileViewModel::decrypt(QString data, QString account,
                                                              QString host) const
{
    const QString plain = co_await PFXFileUtilsForWindows::decryptWithData(data, getPFXFilePwd(account, host),
                                                                           getPFXData(account, host));
    // A failure and a value that decrypts to nothing both arrive as the empty text and cannot be
    // told apart here.
    if (plain.isEmpty()) {
        co_return std::nullopt;
    }
    co_return plain;
}

QCoro::Task<bool> PFXFileViewModel::saveCertificate(SpUtils &store, QString account, QString host,
                                                    QString fileName, QByteArray pfxData, QString password)
{
    if (pfxData.isEmpty()) {
        Log::e(QStringLiteral("PFXFileViewModel: an empty certificate is not imported"));
        co_return false;
    }
    // The password is deliberately no part of the record; it goes only into the map below.
    PFXModel model;
    model.host = host;
    model.account = account;
    model.pfxData = pfxData;
    model.fileName = fileName;
    const bool stored = co_await m_dao.insertOne(store, model);
    if (stored) {
        Log::d(QStringLiteral("======PFXFileManager: pfx file saved successfully on windows platform."));
    }
    // Both halves are set after the await with no suspension between them, so other code on this
    // thread sees either the old pair or the new one, never a mixture.
    setPFXFilePwd(password, account, host);
    setPFXData(pfxData, account, host);
    co_return stored;
}

void PFXFileViewModel::setCurrentSignIn(const QString &account, const QString &host)
{
    m_currentAccount = account;
    m_currentHost = host;
}
