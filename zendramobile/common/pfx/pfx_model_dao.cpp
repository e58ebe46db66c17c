/*
 * Keeps certificate records in the database box, one key per host and account. Without a box, a
 * search answers none, an insert answers false and a delete does nothing.
 */
#include "common/pfx/pfx_model_dao.h"

#include "common/storage/database_manager.h"
#include "common/utils/log_utils.h"

QString PFXModelDao::_key(const std::optional<QString> &host, const std::optional<QString> &account)
{
    // The host comes first, although the methods take the account first: host "h1" and account
    // "42" give "h1_42". A missing part counts as empty.
    return host.value_or(QString()) + QLatin1Char('_') + account.value_or(QString());
}

QCoro::Task<std::optional<PFXModel>> PFXModelDao::findOne(QString account, QString host)
{
    const auto box = DatabaseManager::pfxDataBox();
    if (!box) {
        co_return std::nullopt;
    }
    co_return box->get<PFXModel>(_key(host, account));
}

QCoro::Task<bool> PFXModelDao::insertOne(PFXModel model)
{
    const auto box = DatabaseManager::pfxDataBox();
    if (!box) {
        co_return false;
    }
    // The certificate password is never written to disk, whoever fills the model.
    PFXModel stored = model;
    stored.password.clear();
    stored.oldPassword.clear();
    stored.privateKey.reset();
    // The key comes from host and account, which the clearing above leaves as they were.
    const bool written = box->put(_key(model.host, model.account), stored);
    if (!written) {
        Log::e(QStringLiteral("PFXModelDao: the certificate could not be stored"));
    }
    co_return written;
}

QCoro::Task<> PFXModelDao::deleteOne(QString account, QString host)
{
    if (const auto box = DatabaseManager::pfxDataBox()) {
        box->remove(_key(host, account));
    }
    co_return;
}
