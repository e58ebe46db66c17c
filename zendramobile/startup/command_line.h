#pragma once

#include <QString>
#include <QStringList>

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
};
