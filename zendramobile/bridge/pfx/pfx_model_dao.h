#pragma once

#include "bridge/pfx/pfx_model.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class SpUtils;

// The stored certificates: one PFXModel per (host, account) in the encrypted
// box "pfxDataBox02" under the key host + "_" + account. Where no credential
// store holds the master key they are kept for this run only, in memory, in
// this object, as remembered passwords are. When the box cannot be had
// otherwise (no master key, store closed) reads answer none and writes do
// nothing; the cause is logged by the record store. The box's key is kept in
// the preferences store handed to each call; it is read before the first
// suspension.
//
// One per run, held by the run's certificate memory (PFXFileViewModel::dao());
// a test makes its own for a new run. UI thread only.
class PFXModelDao
{
public:
    PFXModelDao() = default;
    PFXModelDao(const PFXModelDao &) = delete;
    PFXModelDao &operator=(const PFXModelDao &) = delete;

    // An absent part counts as the empty text.
    static QString key(const std::optional<QString> &host, const std::optional<QString> &account);

    QCoro::Task<std::optional<PFXModel>> findOne(SpUtils &store, QString account, QString host);
    // Stores the model under its key, replacing the pair's record. The
    // password and key slots are always stored empty. True once written.
    QCoro::Task<bool> insertOne(SpUtils &store, PFXModel model);
    QCoro::Task<> deleteOne(SpUtils &store, QString account, QString host);

private:
    // The certificates of this run where none may be kept on disk.
    QHash<QString, PFXModel> m_runOnly;
};
