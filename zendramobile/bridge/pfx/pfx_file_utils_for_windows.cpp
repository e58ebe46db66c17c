/*
 * Puts the certificate library behind coroutine calls and logs what goes wrong. Bytes from disk
 * enter through readPfxFile, which bounds their size; password checks then go through
 * verifyLogged, while signing and decrypting call CertLib directly. None of the coroutines awaits
 * anything, so the cryptographic work runs on the calling thread without a suspension.
 */
#include "bridge/pfx/pfx_file_utils_for_windows.h"

#include "bridge/pfx/cert_lib.h"
#include "core/utils/log_utils.h"

#include <QFile>

namespace {

void logFailure(const char *operation, const QString &error)
{
    Log::e(QStringLiteral("PFXFileUtilsForWindows::") + QLatin1String(operation) + QStringLiteral(" ==== ") +
           error);
}

// A wrong password or an unusable file is an answer, not a failure: it is
// noted at debug level with the reason.
QString verifyLogged(const char *operation, const QByteArray &pfx, const QString &password)
{
    QString error;
    const QString answer = CertLib::verifyPassword(pfx, password, &error);
    if (answer != QLatin1String("0")) {
        Log::d(QStringLiteral("PFXFileUtilsForWindows::") + QLatin1String(operation) +
               QStringLiteral(" ==== ") + answer + QStringLiteral(" ") + error);
    }
    return answer;
}

} // namespace

std::optional<QByteArray> PFXFileUtilsForWindows::readPfxFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        logFailure("readPfxFile", QStringLiteral("cannot open the certificate file: ") + file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxPfxFileSize) {
        logFailure("readPfxFile", QStringLiteral("the file is too large for a certificate"));
        return std::nullopt;
    }
    // Asking for one byte beyond the limit reveals a file that grew after the size check:
    // 1,048,576 bytes are accepted, 1,048,577 are not.
    QByteArray bytes = file.read(kMaxPfxFileSize + 1);
    if (bytes.isEmpty() || bytes.size() > kMaxPfxFileSize) {
        logFailure("readPfxFile", QStringLiteral("the certificate file is empty or unreadable"));
        return std::nullopt;
    }
    return bytes;
}

QCoro::Task<QString> PFXFileUtilsForWindows::verifyPassword(QString path, QString password)
{
    const std::optional<QByteArray> bytes = readPfxFile(path);
    if (!bytes) {
        // The empty text keeps an unreadable file apart from the library's own "0", "1" and "2".
        co_return QString();
    }
    co_return verifyLogged("verifyPassword", *bytes, password);
}

QCoro::Task<QString> PFXFileUtilsForWindows::signWithData(QString message, QString password,
                                                          QByteArray pfxData)
{
    QString error;
    const QString signature = CertLib::signWithPfx(message, pfxData, password, &error);
    // A successful signature is never empty, so emptiness alone marks a failure.
    if (signature.isEmpty()) {
        logFailure("signWithData", error);
    }
    co_return signature;
}

QCoro::Task<QString> PFXFileUtilsForWindows::decryptWithData(QString data, QString password,
                                                             QByteArray pfxData)
{
    QString error;
    const QString plain = CertLib::decrypt(data, pfxData, password, &error);
    // An empty value can be a correct decryption, in which case no reason is set and nothing is
    // logged.
    if (plain.isEmpty() && !error.isEmpty()) {
        logFailure("decryptWithData", error);
    }
    co_return plain;
}

QCoro::Task<QString> PFXFileUtilsForWindows::verifyPasswordWithData(QString password, QByteArray pfxData)
{
    co_return verifyLogged("verifyPasswordWithData", pfxData, password);
}
