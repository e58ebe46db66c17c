#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

// Threads of this process whose name starts with `prefix` (Linux keeps the
// first 15 bytes of a thread's name).
inline QStringList threadsNamed(const QString &prefix)
{
    QStringList found;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromUtf8(comm.readAll()).trimmed();
            if (name.startsWith(prefix)) {
                found << name;
            }
        }
    }
    return found;
}

// Waits up to `timeoutMs` for the threads named `prefix` to leave the system's
// list and returns those still there. A thread its owner has joined still
// runs its exit handlers for a moment (OpenSSL frees the thread's random
// generators there); a program that ends meanwhile may see it, and its leak
// check at exit report what those handlers had yet to free.
inline QStringList threadsNamedAfterWaiting(const QString &prefix, int timeoutMs = 2000)
{
    QStringList left = threadsNamed(prefix);
    for (int waited = 0; !left.isEmpty() && waited < timeoutMs; waited += 10) {
        QThread::msleep(10);
        left = threadsNamed(prefix);
    }
    return left;
}
