/*
 * Log lines travel as queued messages to a writer object on its own thread, where they run in
 * posting order, so the file needs no lock. One shared output object holds the thread, the writer,
 * the path and the save switch; its mutex guards the first three. Log::init has to come first,
 * because a line without a writer is dropped. It posts pruning and then opening, so both run
 * before lines posted after it. Log::shutdown undoes all this, and a later init starts afresh.
 */
#include "core/utils/log_utils.h"

#include "core/utils/app_clock.h"
#include "core/utils/log_pruning.h"
#include "core/utils/owner_only_files.h"
#include "core/utils/time_utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

// Atomic because setMaxFileBytes may run on another thread than the writer, which reads the limit
// anew for each line.
std::atomic<qint64> g_maxFileBytes{Log::kMaxFileBytes};

// Lives on the writer thread and is reached only through posted calls, so its fields need no lock.
// The slots are called by name, so renaming one means changing the strings too.
class LogWriter : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void openFile(const QString &path)
    {
        // The first path wins; the file stays open for the whole run.
        if (m_file.isOpen()) {
            return;
        }
        m_file.setFileName(path);
        // The lines hold accounts, orders and server answers: the owner's only.
        OwnerOnlyFiles::restrictFile(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "log: cannot open %s: %s\n", qPrintable(path),
                         qPrintable(m_file.errorString()));
            return;
        }
        // Text from an earlier run on the same day counts too, so the limit is for the file and
        // not for the run.
        m_size = m_file.size();
        m_full = false;
    }

    void writeLine(const QString &message)
    {
        // After a failed open the writer stays alive and drops its lines here.
        if (!m_file.isOpen()) {
            return;
        }
        const auto now =
            std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
        if (m_full) {
            return;
        }
        const qint64 stamp = now.time_since_epoch().count();
        QByteArray line = (Log::formatLine(stamp, message) + QLatin1Char('\n')).toUtf8();
        const qint64 limit = g_maxFileBytes.load();
        // With a limit of 1000 and 990 bytes written, a 20-byte line would make 1010, so the
        // notice takes its place.
        if (m_size + line.size() > limit) {
            // The one line that says why the file ends here.
            m_full = true;
            line = (Log::formatLine(stamp, QStringLiteral("the log file reached its limit of ") +
                                               QString::number(limit) +
                                               QStringLiteral(" bytes: later lines are not written")) +
                    QLatin1Char('\n'))
                       .toUtf8();
        }
        m_file.write(line);
        m_file.flush();
        m_size += line.size();
    }

    // Empty on purpose: a blocking call to it returns only once the calls queued before it have
    // run.
    void drain() {}

    void close() { m_file.close(); }

private:
    QFile m_file;
    qint64 m_size = 0;
    bool m_full = false;
};

struct LogFileOutput
{
    QMutex mutex;
    QThread *thread = nullptr;
    LogWriter *writer = nullptr;
    QString filePath;
    std::atomic_bool enabled{false};

    void write(const QString &text)
    {
        QMutexLocker lock(&mutex);
        if (!writer) {
            return;
        }
        // Posted while the lock is held, so shutdown cannot take the writer away between the check
        // above and this call.
        QMetaObject::invokeMethod(writer, "writeLine", Qt::QueuedConnection, Q_ARG(QString, text));
    }
};

LogFileOutput &output()
{
    static LogFileOutput out;
    return out;
}

} // namespace

bool Log::init(const QString &appNameEnUs)
{
    LogFileOutput &out = output();
    QMutexLocker lock(&out.mutex);
    if (!out.writer) {
        out.thread = new QThread;
        out.thread->setObjectName(QStringLiteral("log-writer"));
        out.writer = new LogWriter;
        out.writer->moveToThread(out.thread);
        // The writer belongs to the other thread, so it is deleted there as that thread ends.
        QObject::connect(out.thread, &QThread::finished, out.writer, &QObject::deleteLater);
        out.thread->start(QThread::LowPriority);
    }
    // A second init keeps the first path, even for another name. After a failed one the path is
    // still empty, so the folder is tried again with the same thread.
    if (!out.filePath.isEmpty()) {
        return true;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder text is joined as written, so an empty name gives ".../documents//logs".
    const QString folder = documents + QLatin1Char('/') + appNameEnUs + QStringLiteral("/logs");
    if (documents.isEmpty() || !OwnerOnlyFiles::makeFolder(folder, documents)) {
        std::fprintf(stderr, "log: cannot create the log folder %s; logging to file is off\n",
                     qPrintable(folder));
        return false;
    }
    // Named after the start date; a run that goes past midnight keeps this file.
    const QString fileName =
        QStringLiteral("zendra_log_") +
        TimeUtils::getFormatDate(AppClock::current().currentDateTime(), QStringLiteral("yyyyMMdd")) +
        QStringLiteral(".txt");
    out.filePath = QDir(folder).filePath(fileName);
    // The files of start dates more than a month back go, on the writer thread.
    const QDate today = AppClock::current().currentDateTime().date();
    // The writer lives on another thread, so this call is queued as well and the disk work stays
    // off the caller.
    QMetaObject::invokeMethod(out.writer, [folder, today] { LogPruning::removeOldFiles(folder, today); });
    // The path travels as its own message, so a logged text ending in ".txt" is still a line.
    QMetaObject::invokeMethod(out.writer, "openFile", Qt::QueuedConnection, Q_ARG(QString, out.filePath));
    return true;
}

void Log::d(const QString &message)
{
    if (output().enabled) {
        output().write(message);
    }
}

void Log::e(const QString &message, const QString &error, const QString &stackTrace)
{
    if (!output().enabled) {
        return;
    }
    QString text = message;
    // Tests for null, not empty: the default argument adds no heading, while an empty but non-null
    // text does.
    if (!error.isNull()) {
        text += QStringLiteral("\r\nerrorMsg:") + error;
    }
    if (!stackTrace.isNull()) {
        text += QStringLiteral("\r\nstackTrace:") + stackTrace;
    }
    output().write(text);
}

void Log::setSaveEnabled(bool enabled)
{
    output().enabled = enabled;
}

bool Log::saveEnabled()
{
    return output().enabled;
}

void Log::setMaxFileBytes(qint64 bytes)
{
    g_maxFileBytes = bytes > 0 ? bytes : kMaxFileBytes;
}

QString Log::filePath()
{
    QMutexLocker lock(&output().mutex);
    return output().filePath;
}

void Log::flush()
{
    LogFileOutput &out = output();
    QMutexLocker lock(&out.mutex);
    // A blocking call from the writer thread to itself would never return, hence the last test.
    if (out.writer && out.thread->isRunning() && QThread::currentThread() != out.thread) {
        QMetaObject::invokeMethod(out.writer, "drain", Qt::BlockingQueuedConnection);
    }
}

void Log::shutdown()
{
    LogFileOutput &out = output();
    QMutexLocker lock(&out.mutex);
    if (!out.writer) {
        return;
    }
    // Waits behind the lines already queued, so they are written before the file closes. Only then
    // may the thread quit, and it must have ended before it is deleted.
    QMetaObject::invokeMethod(out.writer, "close", Qt::BlockingQueuedConnection);
    out.thread->quit();
    out.thread->wait();
    delete out.thread;
    out.thread = nullptr;
    out.writer = nullptr;
    out.filePath.clear();
}

QString Log::formatLine(qint64 microsecondsSinceEpoch, const QString &message)
{
    // A count ending in 250042 gives ".250" from the milliseconds and then "042", padded to three
    // digits so the fraction reads right.
    const qint64 msecs = microsecondsSinceEpoch / 1000;
    const int micros = int(microsecondsSinceEpoch % 1000);
    QString stamp = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime)
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micros != 0) {
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    }
    return stamp + QStringLiteral("============== ") + message;
}

#include "log_utils.moc"
