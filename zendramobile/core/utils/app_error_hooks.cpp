/*
 * Turns toolkit messages, caught exceptions and failures of awaited tasks into Log::e lines made
 * of a padded source prefix, a description and the current stack. For toolkit messages it replaces
 * Qt's message handler and keeps the former one, to which each message is still forwarded. The
 * installed flag and the former handler are shared by the whole process, while the flag against
 * re-entry belongs to one thread.
 */
#include "core/utils/app_error_hooks.h"

#include "core/utils/log_utils.h"

#include <QString>
#include <QtGlobal>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define ZENDRA_HAS_BACKTRACE 1
#endif

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

bool &installed()
{
    static bool flag = false;
    return flag;
}

// A log line about a toolkit message must not loop through the handler again.
thread_local bool insideHandler = false;

QString messageTypeName(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("critical");
    case QtFatalMsg:
        return QStringLiteral("fatal");
    default:
        return QStringLiteral("message");
    }
}

QString describe(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered before the try. For the
    // rest, rethrowing is the way to reach the object behind the pointer and its text.
    if (!error) {
        return QStringLiteral("unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("non-standard exception");
    }
}

QString toolkitDetails(QtMsgType type, const QMessageLogContext &context)
{
    QString details = messageTypeName(type) + QStringLiteral(" in ") +
                      QString::fromUtf8(context.category ? context.category : "default");
    if (context.file) {
        details += QStringLiteral(" at ") + QString::fromUtf8(context.file) + QLatin1Char(':') +
                   QString::number(context.line);
    }
    return details;
}

void toolkitHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages go to the console only.
    const bool isError = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    const bool logIt = isError && !insideHandler;
    const auto writeLog = [&] {
        insideHandler = true;
        const QString where = context.function ? QString::fromUtf8(context.function) : QString();
        Log::e(AppErrorHooks::prefix(AppErrorHooks::toolkitSource) + toolkitDetails(type, context) +
                   QStringLiteral("\n") + message,
               message, where + QLatin1Char('\n') + AppErrorHooks::stackTrace());
        insideHandler = false;
    };
    if (logIt && type == QtFatalMsg) {
        // The console handler ends the process: the line must be on disk first.
        writeLog();
        Log::flush();
    }
    // The console keeps the toolkit's own form of the message.
    if (QtMessageHandler previous = previousHandler()) {
        previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    // A fatal message was written before forwarding, so it is left out here and not logged twice.
    if (logIt && type != QtFatalMsg) {
        writeLog();
    }
}

} // namespace

QString AppErrorHooks::prefix(const QString &source)
{
    // A longer name is cut to 30 characters. "GuardedZone" has 11, so 19 signs follow and the
    // messages line up in the log.
    QString text = source.left(prefixLength);
    text += QString(prefixLength - text.size(), QLatin1Char('='));
    return text;
}

void AppErrorHooks::installToolkitHook()
{
    // A second install would store toolkitHandler as its own predecessor, and each message would
    // then call it without end.
    if (installed()) {
        return;
    }
    installed() = true;
    previousHandler() = qInstallMessageHandler(toolkitHandler);
}

void AppErrorHooks::uninstallToolkitHook()
{
    if (!installed()) {
        return;
    }
    // Must run before the stored pointer is cleared, as that pointer is what gets reinstalled.
    qInstallMessageHandler(previousHandler());
    previousHandler() = nullptr;
    installed() = false;
}

void AppErrorHooks::reportException(const QString &source, std::exception_ptr error)
{
    const QString text = describe(error);
    Log::e(prefix(source) + text, text, stackTrace());
}

QCoro::Task<> AppErrorHooks::runGuarded(QCoro::Task<> task)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame until the awaited
    // work ends. Its exception stops here, and whoever awaits the returned task sees a normal
    // finish.
    try {
        co_await std::move(task);
    } catch (...) {
        reportException(zoneSource, std::current_exception());
    }
}

QString AppErrorHooks::stackTrace()
{
#ifdef ZENDRA_HAS_BACKTRACE
    // Deeper stacks are cut to the 64 innermost frames.
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols) {
        return {};
    }
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        lines.append(QString::fromLocal8Bit(symbols[i]));
    }
    // The pointers and the texts share one allocated block, so a single free releases them, and
    // only after the lines have been copied.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    return {};
#endif
}
