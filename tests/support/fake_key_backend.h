/*
 * Stands in for a platform key store with one key in memory: write() changes what later read()
 * calls answer, and both count their calls.
 */
#pragma once

#include "core/storage/master_key_backend.h"

// A credential store for tests: answers what the test sets and remembers writes.
class FakeKeyBackend final : public MasterKeyBackend
{
public:
    explicit FakeKeyBackend(Status status = Status::notFound, QByteArray key = {}, bool writable = true)
        : m_status(status)
        , m_key(std::move(key))
        , m_writable(writable)
    {}

    QString name() const override { return QStringLiteral("test credential store"); }

    QCoro::Task<ReadResult> read() override
    {
        ++reads;
        ReadResult result;
        result.status = m_status;
        // The key is handed out only when found; notFound leaves both key and error unset.
        if (m_status == Status::found) {
            result.key = m_key;
        } else if (m_status == Status::unavailable) {
            result.error = QStringLiteral("no secret service");
        }
        co_return result;
    }

    QCoro::Task<bool> write(const QByteArray &key) override
    {
        // Counted before the check, so refused writes count too.
        ++writes;
        if (!m_writable) {
            co_return false;
        }
        m_key = key;
        // From now on read() finds the key, even if the store began as unavailable.
        m_status = Status::found;
        co_return true;
    }

    QByteArray key() const { return m_key; }
    int reads = 0;
    int writes = 0;

private:
    Status m_status;
    QByteArray m_key;
    bool m_writable;
};
