#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The sign-in's only way to the certificate library (CertLib). The answers are
// the library's texts; every failure is logged here and answered as the empty
// text, so callers never see an exception. The certificate stays in memory:
// unlike the platform library this replaces, no temporary copy of it is made.
class PFXFileUtilsForWindows
{
public:
    // A certificate file is a few kilobytes; anything far larger is not one
    // and is not read into memory.
    static constexpr qint64 kMaxPfxFileSize = 1024 * 1024;

    // The bytes of a chosen certificate file; none (and a log line) when it
    // cannot be read or is empty or too large.
    static std::optional<QByteArray> readPfxFile(const QString &path);

    // "0", "1" or "2" (see CertLib) for the file at `path`; empty on failure.
    static QCoro::Task<QString> verifyPassword(QString path, QString password);

    // The same calls on certificate bytes held in memory.
    static QCoro::Task<QString> signWithData(QString message, QString password, QByteArray pfxData);
    static QCoro::Task<QString> decryptWithData(QString data, QString password, QByteArray pfxData);
    static QCoro::Task<QString> verifyPasswordWithData(QString password, QByteArray pfxData);
};
