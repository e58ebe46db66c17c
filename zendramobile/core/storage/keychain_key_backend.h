#pragma once

#include "core/storage/master_key_backend.h"

// The master key in the OS credential store (Secret Service, Keychain, Credential
// Manager). Without a running credential service QtKeychain answers an error
// within milliseconds; a service that never answers counts as unavailable after
// the time-out, so start-up never hangs on it.
class KeychainKeyBackend final : public MasterKeyBackend
{
public:
    explicit KeychainKeyBackend(QString service, QString entry = QStringLiteral("master-key"),
                                int timeoutMs = 15000);

    QString name() const override { return QStringLiteral("credential store"); }
    QCoro::Task<ReadResult> read() override;
    QCoro::Task<bool> write(const QByteArray &key) override;

private:
    QString m_service;
    QString m_entry;
    int m_timeoutMs;
};
