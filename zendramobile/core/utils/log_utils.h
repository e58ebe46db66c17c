#pragma once

#include <QString>

// Daily log file written by one background thread. Callers only build the
// text and queue it; nothing here touches the disk on the calling thread.
class Log
{
public:
    // Opens (or appends to) today's file "zendra_log_yyyyMMdd.txt" in
    // <documents>/<appNameEnUs>/logs. Answers false, after telling stderr,
    // when the folder cannot be made; logging then stays off and start-up goes on.
    static bool init(const QString &appNameEnUs);

    static void d(const QString &message);
    static void e(const QString &message, const QString &error = {}, const QString &stackTrace = {});

    // The "save logs" switch; lines are sent to the writer only while it is on.
    static void setSaveEnabled(bool enabled);
    static bool saveEnabled();

    static QString filePath();
    // A log file takes lines up to this size; then one line says so and the
    // rest of the run's lines are dropped (a server that makes the program
    // log without end cannot fill the disk).
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    // Another limit for the file (tests); 0 restores kMaxFileBytes.
    static void setMaxFileBytes(qint64 bytes);
    // Blocks until every line queued so far is on disk (shut-down and tests).
    static void flush();
    // Drains the queue, closes the file and stops the writer thread.
    static void shutdown();

    // "2024-05-01 09:03:07.250============== message" (microseconds appended
    // after the milliseconds when they are not zero).
    static QString formatLine(qint64 microsecondsSinceEpoch, const QString &message);
};
