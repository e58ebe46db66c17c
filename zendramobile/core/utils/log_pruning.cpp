/*
 * Old log files are found by the date in their name, so a file's own timestamps play no part in
 * its age.
 */
#include "core/utils/log_pruning.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace LogPruning {

int removeOldFiles(const QString &folder, const QDate &today)
{
    const QString prefix = QStringLiteral("zendra_log_");
    const QString suffix = QStringLiteral(".txt");
    // The boundary day itself is kept: on 2024-05-31 this is 2024-05-01, so
    // zendra_log_20240501.txt stays and zendra_log_20240430.txt goes.
    const QDate oldestKept = today.addDays(-kKeepDays);
    int removed = 0;
    const QStringList names = QDir(folder).entryList({prefix + QStringLiteral("*") + suffix}, QDir::Files);
    for (const QString &name : names) {
        const QDate date = QDate::fromString(name.mid(prefix.size(), 8), QStringLiteral("yyyyMMdd"));
        // A name that is not one of ours is left alone.
        if (!date.isValid() || name.size() != prefix.size() + 8 + suffix.size() || date >= oldestKept) {
            continue;
        }
        // A failed removal is neither counted nor ends the loop.
        if (QFile::remove(QDir(folder).filePath(name))) {
            ++removed;
        } else {
            std::fprintf(stderr, "log: cannot remove the old log file %s\n", qPrintable(name));
        }
    }
    return removed;
}

} // namespace LogPruning
