/*
 * Keeps certificates in one of two places, chosen anew on each find and insert: the hash m_runOnly
 * while MasterKeyStore cannot remember secrets, otherwise the encrypted box. Both use the text
 * from key, so a lookup must pass the same host and account as the insert. No method suspends at a
 * co_await, so the SpUtils reference is used only before the call returns.
 */
#include "bridge/pfx/pfx_model_dao.h"

#include "core/storage/database_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/sp_utils.h"
#include "core/utils/log_utils.h"

QString PFXModelDao::key(const std::optional<QString> &host, const std::optional<QString> &account)
{
    // Host "h" and account "7" give "h_7"; with both absent the key is "_".
    return host.value_or(QString()) + QLatin1Char('_') + account.value_or(QString());
}

QCoro::Task<std::optional<PFXModel>> PFXModelDao::findOne(SpUtils &store, QString account, QString host)
{
    if (!MasterKeyStore::canRememberSecrets()) {
        // Also removes what an earlier run left on disk.
        DatabaseManager::pfxDataBox(store);
        const auto it = m_runOnly.constFind(key(host, account));
        co_return it == m_runOnly.cend() ? std::nullopt : std::optional<PFXModel>(*it);
    }
    const auto box = DatabaseManager::pfxDataBox(store);
    if (!box) {
        co_return std::nullopt;
    }
    co_return box->get<PFXModel>(key(host, account));
}

QCoro::Task<bool> PFXModelDao::insertOne(SpUtils &store, PFXModel model)
{
    // The certificate password is never kept, whoever fills the model.
    PFXModel stored = model;
    // Cleared before the two ways part, so the copy in memory lacks them as well as the one on
    // disk.
    stored.password.clear();
    stored.oldPassword.clear();
    stored.privateKey.reset();
    if (!MasterKeyStore::canRememberSecrets()) {
        Log::d(QStringLiteral("PFXModelDao: no credential store, the certificate is kept for this run only"));
        // Also removes what an earlier run left on disk.
        DatabaseManager::pfxDataBox(store);
        m_runOnly.insert(key(model.host, model.account), stored);
        co_return true;
    }
    const auto box = DatabaseManager::pfxDataBox(store);
    if (!box) {
        co_return false;
    }
    const bool written = box->put(key(model.host, model.account), stored);
    if (!written) {
        Log::e(QStringLiteral("PFXModelDao: the certificate could not be stored"));
    }
    co_return written;
}

QCoro::Task<> PFXModelDao::deleteOne(SpUtils &store, QString account, QString host)
{
    // Done whichever place is in use, so no copy stays in memory when the box cannot be had.
    m_runOnly.remove(key(host, account));
    if (const auto box = DatabaseManager::pfxDataBox(store)) {
        box->remove(key(host, account));
    }
    co_return;
}
