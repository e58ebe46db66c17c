#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The terminal's own command-line options, read before the application object
// exists: --help and --version answer on the terminal and the program ends
// without a window or a display. The platform's single-dash options
// (-platform, -style, ...) pass through to the application object.
class CommandLine
{
public:
    struct Options
    {
        // Set when the program must end now with this code (help, version or an
        // unknown option).
        std::optional<int> exitCode;
        // "--trust-ca FILE".
        QString trustCaFile;
        // "--startup-timing": the start's figures on stdout after the first
        // paint of the sign-in page, and the program ends.
        bool startupTiming = false;
    };

    // Reads the arguments (argv[0] first); help, version and errors are
    // written to out and err.
    static Options read(const QStringList &arguments, QString *out, QString *err);
    // The same on the process's own argv; what is to be said goes to stdout
    // and stderr.
    static Options read(int argc, char *argv[]);

    // What decides which display the toolkit opens.
    struct DisplayEnvironment
    {
        QString platform;       // QT_QPA_PLATFORM
        QString display;        // DISPLAY
        QString waylandDisplay; // WAYLAND_DISPLAY
        QString runtimeDir;     // XDG_RUNTIME_DIR
    };
    static DisplayEnvironment processDisplayEnvironment();
    // Answers whether a local socket accepts a connection; a path that starts
    // with '@' names an abstract socket.
    using SocketProbe = std::function<bool(const QString &path)>;
    static bool localSocketListens(const QString &path);
    // The one line to say when the toolkit would find no display to open the
    // window on (it aborts then); empty when there is one, or when the chosen
    // platform needs none (offscreen, vnc, ...).
    static QString missingDisplay(const QStringList &arguments, const DisplayEnvironment &environment,
                                  const SocketProbe &listens);
};
