/*
 * Decides, before the application object is made, whether the program should start and whether a
 * desktop display can be reached. read() lets Qt's parser handle the program's own options, then
 * walks the arguments again to pass the toolkit's options and refuse the rest; an exit code in its
 * result tells the caller to end. missingDisplay() works out which platform plugins would be tried
 * and probes the local sockets of the X11 and Wayland ones. It returns an error text only if none
 * of them seems reachable.
 */
#include "startup/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSet>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The toolkit's own single-dash options (QGuiApplication, QApplication and
// the X11 platform), which pass to the application object.
const QSet<QString> &toolkitOptionsWithValue()
{
    // Names are written without the dash. read() steps over the argument after an option listed
    // here unless it has an '=', so a name that takes no value would hide the argument behind it
    // from the check.
    static const QSet<QString> names{
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qmljsdebugger"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("name"),
        QStringLiteral("title"),
        QStringLiteral("visual"),
        QStringLiteral("ncols"),
        QStringLiteral("cmap"),
        QStringLiteral("qdevicepixelratio"),
    };
    return names;
}

const QSet<QString> &toolkitFlags()
{
    // Accepted bare only: "-sync" passes, while "-sync=1" is refused as an unknown option.
    static const QSet<QString> names{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                     QStringLiteral("nograb"), QStringLiteral("dograb"),
                                     QStringLiteral("sync")};
    return names;
}

// Added to the help for --help-all only. It describes a selection of the names in the two sets
// above.
const char kToolkitHelp[] =
    "\nToolkit options:\n"
    "  -platform <name>          Platform plugin (xcb, wayland, offscreen, vnc, ...)\n"
    "  -display <display>        X11 display to open instead of $DISPLAY\n"
    "  -style <style>            Widget style\n"
    "  -stylesheet <file>        Style sheet applied to the widgets\n"
    "  -reverse                  Lays the window out from right to left\n"
    "  -qwindowgeometry <geom>   Geometry of the first window\n"
    "  -qwindowtitle <title>     Title of the first window\n"
    "  -platformtheme <name>     Platform theme\n"
    "  -platformpluginpath <dir> Folder of platform plugins\n"
    "  -plugin <name>            Extra input plugin\n";

// The value of the single-dash toolkit option name, or a null string.
QString toolkitValue(const QStringList &arguments, const QString &name)
{
    // Stays null when the option is not found, which sends missingDisplay() to the environment
    // instead. The scan does not stop at the first match, so the last one wins: "-display :0
    // -display :1" gives ":1".
    QString value;
    const QString flag = QLatin1Char('-') + name;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QStringLiteral("--")) {
            break;
        }
        // An option standing last has no value to take and is passed over.
        if (argument == flag && i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else if (argument.startsWith(flag + QLatin1Char('='))) {
            // The extra 1 skips the '=': "-platform=xcb" is cut after 10 characters and leaves
            // "xcb".
            value = argument.mid(flag.size() + 1);
        }
    }
    return value;
}

} // namespace

// A fault sets exitCode 2 and a line in err; help and version set exitCode 0 and a text in out.
// Otherwise exitCode keeps its default and the option values are filled in. Help and version are
// looked at only after the arguments have passed, so a misspelt option beside --help still gives
// the error. Both pointers must be valid.
CommandLine::Options CommandLine::read(const QStringList &arguments, QString *out, QString *err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zendra trading terminal"));
    // "-platform offscreen" and the like are one option to the toolkit, not six
    // short ones.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption trustCa(QStringLiteral("trust-ca"),
                                     QStringLiteral("PEM file of a CA to trust besides the system's"),
                                     QStringLiteral("file"));
    parser.addOption(trustCa);
    const QCommandLineOption startupTiming(
        QStringLiteral("startup-timing"),
        QStringLiteral("print how long the start took once the sign-in page is painted, and quit"));
    parser.addOption(startupTiming);

    Options options;
    // parse() only reports a fault, where process() would print it and quit, so the toolkit's
    // options can still be accepted below.
    const bool parsed = parser.parse(arguments);
    // Unknown options also fail the parse (and are looked at below); a missing
    // value is a fault at once. The parser's error text names a missing value
    // before unknown options, and no translation is loaded yet.
    if (!parsed && !parser.errorText().startsWith(QStringLiteral("Unknown option"))) {
        *err = QStringLiteral("zendra: ") + parser.errorText() + QStringLiteral("\n");
        options.exitCode = 2;
        return options;
    }
    // The toolkit's own options come with a single dash and pass; a misspelt
    // option of ours ("--verison"), an unknown short one ("-x") or a stray
    // argument must not open the window. The program takes no file or other
    // plain argument.
    const QStringList unknown = parser.unknownOptionNames();
    const QStringList rest = arguments.mid(1);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString &argument = rest.at(i);
        // What follows a bare "--" is a plain argument and is refused; a "--" at the very end is
        // accepted.
        if (argument == QStringLiteral("--")) {
            if (i + 1 < rest.size()) {
                *err = QStringLiteral("zendra: unexpected argument '%1'; see --help\n").arg(rest.at(i + 1));
                options.exitCode = 2;
                return options;
            }
            break;
        }
        // An empty argument and a lone "-" count as plain arguments too.
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            *err = QStringLiteral("zendra: unexpected argument '%1'; see --help\n").arg(argument);
            options.exitCode = 2;
            return options;
        }
        const bool doubleDash = argument.startsWith(QStringLiteral("--"));
        // Cut to the form the parser uses for its unknown names, without dashes or value:
        // "--trust-ca=a=b.pem" gives "trust-ca".
        const QString name = argument.mid(doubleDash ? 2 : 1).section(QLatin1Char('='), 0, 0);
        const bool hasValue = argument.contains(QLatin1Char('='));
        if (!unknown.contains(name)) {
            // One of ours; its value may be the next argument.
            if (!hasValue && name == trustCa.names().constFirst()) {
                // Steps over the file of "--trust-ca ca.pem", which would otherwise be refused as
                // a plain argument.
                ++i;
            }
            continue;
        }
        // Only the single-dash spelling passes; "--platform" falls through to the unknown-option
        // error.
        if (!doubleDash && toolkitOptionsWithValue().contains(name)) {
            if (!hasValue) {
                // If the option stands last, this goes past the end and the loop simply stops; the
                // missing value is not reported here.
                ++i;
            }
            continue;
        }
        if (!doubleDash && !hasValue && toolkitFlags().contains(name)) {
            continue;
        }
        *err = QStringLiteral("zendra: unknown option %1%2; see --help\n")
                   .arg(doubleDash ? QStringLiteral("--") : QStringLiteral("-"), name);
        options.exitCode = 2;
        return options;
    }
    // addHelpOption() also registers --help-all but returns only the plain help option, so this
    // one is asked for by name.
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll) {
        // The parser names the program after the application object, which
        // does not exist yet.
        const QString text = parser.helpText();
        *out = QStringLiteral("Usage: zendra [options]") + text.mid(text.indexOf(QLatin1Char('\n')));
        if (helpAll) {
            *out += QString::fromLatin1(kToolkitHelp);
        }
        options.exitCode = 0;
        return options;
    }
    if (parser.isSet(version)) {
        *out = QStringLiteral("zendra " ZENDRA_VERSION "\n");
        options.exitCode = 0;
        return options;
    }
    if (parser.isSet(trustCa)) {
        const QFileInfo file(parser.value(trustCa));
        // A folder exists without being a file, so it is reported as "not a readable file", and a
        // mistyped path as "no such file". The contents are not looked at here.
        if (!file.isFile() || !file.isReadable()) {
            *err = QStringLiteral("zendra: --trust-ca: cannot read %1: %2\n")
                       .arg(parser.value(trustCa), file.exists() ? QStringLiteral("not a readable file")
                                                                 : QStringLiteral("no such file"));
            options.exitCode = 2;
            return options;
        }
    }
    options.trustCaFile = parser.value(trustCa);
    options.startupTiming = parser.isSet(startupTiming);
    return options;
}

// Runs the other read() on the raw arguments, program name included since that one skips the first
// entry. The texts are printed here, and the caller has only the exit code left to act on.
CommandLine::Options CommandLine::read(int argc, char *argv[])
{
    // Decoded as the application object decodes them, without making one: a
    // core application made and destroyed before the real one leaves the
    // chart's web engine without its shared graphics context.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QString out;
    QString err;
    const Options options = read(arguments, &out, &err);
    std::fputs(out.toLocal8Bit().constData(), stdout);
    std::fputs(err.toLocal8Bit().constData(), stderr);
    return options;
}

// The struct is filled by position with four strings, so reordering its members would still
// compile and mix the values up. An unset variable gives a null string; missingDisplay() treats it
// like an empty one.
CommandLine::DisplayEnvironment CommandLine::processDisplayEnvironment()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_RUNTIME_DIR")};
}

// Connects to the Unix stream socket and closes the connection at once. True means that something
// listens there now, not that it will accept the program as a client.
bool CommandLine::localSocketListens(const QString &path)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    // The >= keeps one byte for the closing zero: with the 108 bytes of sun_path on Linux, the
    // longest name taken is 107 bytes.
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // For an abstract socket the length marks where the name ends, so a counted zero would name a
    // different socket. "/tmp/.X11-unix/X0" has 17 bytes and, after the 2 of the family field,
    // gives 19, then 20 with its closing zero below; with '@' in front it is 18 bytes and stays at
    // 20.
    socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
    if (name.startsWith('@')) {
        // An abstract socket: its name starts with a zero byte and has no end mark.
        address.sun_path[0] = '\0';
    } else {
        // Counts the closing zero, which is already there because the address was cleared when
        // declared.
        ++length;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A socket file left behind by a server that has ended refuses the connection, so testing that
    // the file exists would not be enough.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// Returns a null string when the start may go on, otherwise the whole error text without a line
// end. Options on the command line win over the environment. Each candidate either ends the
// search, as reachable or not checkable, or adds a reason. The probe is passed in, so this
// function opens no socket itself.
QString CommandLine::missingDisplay(const QStringList &arguments, const DisplayEnvironment &environment,
                                    const SocketProbe &listens)
{
    QString platforms = toolkitValue(arguments, QStringLiteral("platform"));
    if (platforms.isNull()) {
        platforms = environment.platform;
    }
    QString display = toolkitValue(arguments, QStringLiteral("display"));
    if (display.isNull()) {
        display = environment.display;
    }
    const bool chosen = !platforms.isEmpty();
    QStringList candidates;
    // The platform setting may list alternatives, each with its own parameters after a colon:
    // "wayland;xcb:name=value" gives the candidates "wayland" and "xcb".
    for (const QString &platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        candidates << platform.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    if (!chosen) {
        // The toolkit's default: the X11 display, or the Wayland one it is
        // given.
        if (display.isEmpty() && environment.waylandDisplay.isEmpty()) {
            return QStringLiteral("zendra: no display: DISPLAY and WAYLAND_DISPLAY are not set; run it in a "
                                  "desktop session, under xvfb-run or with -platform offscreen");
        }
        // Added even when only WAYLAND_DISPLAY is set, so that the unset DISPLAY is named as well
        // if the Wayland socket does not answer.
        candidates << QStringLiteral("xcb");
        if (!environment.waylandDisplay.isEmpty()) {
            candidates << QStringLiteral("wayland");
        }
    }
    QStringList reasons;
    for (const QString &platform : std::as_const(candidates)) {
        if (platform == QStringLiteral("xcb")) {
            if (display.isEmpty()) {
                reasons << QStringLiteral("DISPLAY is not set");
                continue;
            }
            // Only a display on this machine is looked at: ":0", ":99.0", "unix:1".
            QString local = display;
            if (local.startsWith(QStringLiteral("unix:"))) {
                // Cuts 4 characters and not 5, to keep the colon the next test looks for: "unix:1"
                // becomes ":1".
                local = local.mid(4);
            }
            if (!local.startsWith(QLatin1Char(':'))) {
                // A display with a host name, such as "localhost:10.0", is not probed and does not
                // hold up the start.
                return {};
            }
            bool numbered = false;
            // Drops the screen number: ":99.0" gives "99.0", then "99", then 99. Text that is no
            // number leaves numbered false.
            const uint number = local.mid(1).section(QLatin1Char('.'), 0, 0).toUInt(&numbered);
            if (!numbered) {
                reasons << QStringLiteral("DISPLAY %1 is no display name").arg(display);
                continue;
            }
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            // An X server on Linux may listen on the socket file, on the abstract name or on both;
            // one answer is enough.
            if (listens(socket) || listens(QLatin1Char('@') + socket)) {
                return {};
            }
            reasons << QStringLiteral("no X server answers on display %1").arg(display);
        } else if (platform.startsWith(QStringLiteral("wayland"))) {
            // "wayland-0" is the name the Wayland client library itself falls back on.
            const QString name = environment.waylandDisplay.isEmpty() ? QStringLiteral("wayland-0")
                                                                      : environment.waylandDisplay;
            // Only a relative name needs the runtime folder: "wayland-1" in "/run/user/1000" gives
            // "/run/user/1000/wayland-1", while an absolute path is probed as it stands.
            if (!name.startsWith(QLatin1Char('/')) && environment.runtimeDir.isEmpty()) {
                reasons << QStringLiteral("XDG_RUNTIME_DIR is not set for the Wayland display");
                continue;
            }
            const QString path =
                name.startsWith(QLatin1Char('/')) ? name : environment.runtimeDir + QLatin1Char('/') + name;
            if (listens(path)) {
                return {};
            }
            reasons << QStringLiteral("no Wayland compositor answers on %1").arg(name);
        } else {
            // offscreen, minimal, vnc, eglfs, linuxfb: no desktop display.
            return {};
        }
    }
    // The reasons appear in the order the candidates were tried, for example "DISPLAY is not set;
    // no Wayland compositor answers on wayland-1".
    return QStringLiteral("zendra: no display: %1; run it in a desktop session, under xvfb-run or with "
                          "-platform offscreen")
        .arg(reasons.join(QStringLiteral("; ")));
}
