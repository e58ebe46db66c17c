#include "startup/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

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
    // option of ours ("--verison") must not open the window.
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (!argument.startsWith(QStringLiteral("--"))) {
            continue;
        }
        const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
        if (parser.unknownOptionNames().contains(name)) {
            *err = QStringLiteral("zendra: unknown option --%1; see --help\n").arg(name);
            options.exitCode = 2;
            return options;
        }
    }
    if (parser.isSet(help)) {
        // The parser names the program after the application object, which
        // does not exist yet.
        const QString text = parser.helpText();
        *out = QStringLiteral("Usage: zendra [options]") + text.mid(text.indexOf(QLatin1Char('\n')));
        options.exitCode = 0;
        return options;
    }
    if (parser.isSet(version)) {
        *out = QStringLiteral("zendra " ZENDRA_VERSION "\n");
        options.exitCode = 0;
        return options;
    }
    options.trustCaFile = parser.value(trustCa);
    options.startupTiming = parser.isSet(startupTiming);
    return options;
}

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
