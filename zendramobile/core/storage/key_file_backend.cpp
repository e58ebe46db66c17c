/*
 * Holds the master key as raw bytes in one file, with the path as the only state, so each call
 * looks at the disk anew. The coroutine calls contain no suspension point: they run readNow() and
 * writeNow() to the end and wrap the answer. Writing fills a neighbouring temporary file and
 * renames it over the real one, so a reader finds the old content or the whole new key.
 */
#include "core/storage/key_file_backend.h"

#include "core/utils/aes_utils.h"
#include "core/utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Any single one of these bits makes readNow() restrict the file: mode 0640 carries ReadGroup and
// matches, 0600 does not.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

KeyFileBackend::KeyFileBackend(QString filePath)
    : m_filePath(std::move(filePath))
{}

QCoro::Task<MasterKeyBackend::ReadResult> KeyFileBackend::read()
{
    co_return readNow();
}

QCoro::Task<bool> KeyFileBackend::write(const QByteArray &key)
{
    co_return writeNow(key);
}

bool KeyFileBackend::erase()
{
    QFile file(m_filePath);
    // A missing file already is the wanted end state, so erasing twice succeeds both times.
    if (!file.exists()) {
        return true;
    }
    // The bytes go before the name, so no copy of the key is left in the file's blocks.
    if (file.open(QIODevice::ReadWrite)) {
        // ReadWrite does not truncate, so the zeros are written from position 0 over the file's
        // present length.
        const QByteArray zeros(int(file.size()), '\0');
        file.write(zeros);
        file.flush();
        file.close();
    }
    if (!file.remove()) {
        Log::e(QStringLiteral("cannot remove the master key file: ") + file.errorString());
        return false;
    }
    return true;
}

MasterKeyBackend::ReadResult KeyFileBackend::readNow() const
{
    ReadResult result;
    QFile file(m_filePath);
    if (!file.exists()) {
        result.status = Status::notFound;
        return result;
    }
    if (file.permissions() & kOthers) {
        // Someone widened the file's rights; take them back before trusting it.
        Log::e(QStringLiteral("master key file was readable by others, restricting it: ") + m_filePath);
        file.setPermissions(kOwnerOnly);
    }
    // An unreadable file is reported as unavailable, not as notFound: MasterKeyStore::load() makes
    // a new key only on notFound, and that would replace a key still in use.
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Status::unavailable;
        result.error = file.errorString();
        return result;
    }
    // One byte more than a key is requested so that an overlong file shows. A file of kKeySize + 5
    // bytes yields kKeySize + 1 and fails the length test just as a short one does.
    QByteArray key = file.read(AESUtils::kKeySize + 1);
    if (key.size() != AESUtils::kKeySize) {
        // A damaged file holds no usable key; a new one replaces it.
        result.status = Status::notFound;
        result.error = QStringLiteral("master key file has a wrong length");
        return result;
    }
    result.status = Status::found;
    result.key = key;
    return result;
}

bool KeyFileBackend::writeNow(const QByteArray &key) const
{
    const QFileInfo info(m_filePath);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral("."))) {
            Log::e(QStringLiteral("cannot create the folder of the master key file: ") + dir.path());
            return false;
        }
        // Only a folder created here gets the 0700 rights; one that existed before keeps its own.
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The temporary file sits in the same folder because a rename works only within one file
    // system.
    const QString temporary = m_filePath + QStringLiteral(".new");
    // A leftover of an interrupted write would make the NewOnly open below fail.
    QFile::remove(temporary);
    QFile file(temporary);
    // The rights are passed with the creation, so the file does not exist with wider ones first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        Log::e(QStringLiteral("cannot create the master key file: ") + file.errorString());
        return false;
    }
    // Flushing before the close brings out write errors, such as a full disk, while the old file
    // is still untouched.
    const bool written = file.write(key) == key.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(temporary);
        Log::e(QStringLiteral("cannot write the master key file"));
        return false;
    }
    // rename(2) replaces a damaged old file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_filePath).constData()) !=
        0) {
        QFile::remove(temporary);
        Log::e(QStringLiteral("cannot move the master key file into place: ") + m_filePath);
        return false;
    }
    return true;
}
