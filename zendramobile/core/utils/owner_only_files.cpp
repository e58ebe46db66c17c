#include "core/utils/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool OwnerOnlyFiles::makeFolder(const QString &folder, const QString &ownedFrom)
{
    if (!QDir().mkpath(folder)) {
        return false;
    }
    const QString top = QDir::cleanPath(ownedFrom);
    QString current = QDir::cleanPath(folder);
    // Up to the folder the program does not own; a folder outside it has
    // only itself restricted. A file system without owner rights keeps
    // working, with a line on the error output (the log may not run yet).
    while (true) {
        if (!QFile::setPermissions(current, kOwnerFolder)) {
            std::fprintf(stderr, "cannot make the folder owner-only: %s\n", qPrintable(current));
        }
        const QString parent = QFileInfo(current).path();
        if (parent == current || parent == top || !parent.startsWith(top + QLatin1Char('/'))) {
            break;
        }
        current = parent;
    }
    return true;
}

bool OwnerOnlyFiles::restrictFile(const QString &filePath)
{
    QFile file(filePath);
    // NewOnly: a file that appeared meanwhile is restricted below, not replaced.
    if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile)) {
        file.close();
        return true;
    }
    return file.setPermissions(kOwnerFile);
}
