#pragma once

#include "core/storage/master_key_backend.h"

// The master key in a file only its owner may read (0600, in a 0700 folder),
// for machines without a credential service (CI, bare desktops).
class KeyFileBackend final : public MasterKeyBackend
{
public:
    explicit KeyFileBackend(QString filePath);

    QString name() const override { return QStringLiteral("key file"); }
    QCoro::Task<ReadResult> read() override;
    QCoro::Task<bool> write(const QByteArray &key) override;
    bool erase() override;

    QString filePath() const { return m_filePath; }
    ReadResult readNow() const;
    bool writeNow(const QByteArray &key) const;

private:
    QString m_filePath;
};
