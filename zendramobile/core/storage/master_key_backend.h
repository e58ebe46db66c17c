#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

// Where the per-install master key lives. The program uses the OS credential
// store and falls back to an owner-only key file; tests inject their own.
class MasterKeyBackend
{
public:
    enum class Status {
        found,
        notFound,
        // The backend cannot be used at all (no credential service, unreadable file).
        unavailable,
    };

    struct ReadResult
    {
        Status status = Status::unavailable;
        QByteArray key;
        QString error;
    };

    virtual ~MasterKeyBackend() = default;
    virtual QString name() const = 0;
    virtual QCoro::Task<ReadResult> read() = 0;
    // Answers true when the key is stored.
    virtual QCoro::Task<bool> write(const QByteArray &key) = 0;
    // Forgets the stored key; answers true when none is left.
    virtual bool erase() { return false; }
};
