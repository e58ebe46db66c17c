#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>

// The three error hooks of the entry: errors of the UI toolkit (its message
// handler), exceptions thrown out of event handling (the application object's
// notify) and exceptions escaping asynchronous work (the guarded zone). Each
// writes the error with Log::e behind a 30-character prefix naming its source,
// and the program keeps running.
class AppErrorHooks
{
public:
    static constexpr int prefixLength = 30;
    static inline const QString toolkitSource = QStringLiteral("QtMessageHandler");
    static inline const QString dispatcherSource = QStringLiteral("QApplication::notify");
    static inline const QString zoneSource = QStringLiteral("GuardedZone");

    // The source name followed by "=" up to the 30th character.
    static QString prefix(const QString &source);

    // Installs the toolkit's message handler: warnings, critical and fatal
    // messages go to the console as before and then to the log.
    static void installToolkitHook();
    static void uninstallToolkitHook();

    // Writes a caught exception with its source's prefix.
    static void reportException(const QString &source, std::exception_ptr error);

    // Runs a task of its own that awaits the given one and logs whatever it
    // throws; start-up and other fire-and-forget work run through here.
    static QCoro::Task<> runGuarded(QCoro::Task<> task);

    // The calling thread's stack as text, one frame a line ("" where the
    // platform cannot tell).
    static QString stackTrace();
};
