#pragma once

#include <QDate>
#include <QString>

// The log folder keeps a month of files: the log removes older ones at start.
namespace LogPruning {

// Days of log files kept: a file named after a start date more than this many
// days before today is removed.
inline constexpr int kKeepDays = 30;

// Removes the "zendra_log_yyyyMMdd.txt" files of the folder dated more than
// kKeepDays before today; other files stay. Answers how many went.
int removeOldFiles(const QString &folder, const QDate &today);

} // namespace LogPruning
