// The simulated broker as its own process, for the run command:
//   sim_broker_server --cert cert.pem --key key.pem [--port 18443] [--scenario file.json] [--symbols 1000]
//                     [--preferences file.json]
#include "sim_broker.h"
#include "sim_news_desk.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

// An empty result does not by itself mean failure, because an empty file gives one too. Only a
// failed open sets *error, and a successful read leaves the old text there, so callers test the
// error and not the bytes.
QByteArray readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    return file.readAll();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sim_broker_server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENDRA_VERSION));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated broker: back office and trading server over TLS"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("PEM server certificate"),
                                        QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("PEM private key"),
                                       QStringLiteral("file"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TLS port (default 18443)"),
                                        QStringLiteral("port"), QStringLiteral("18443"));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"),
                                            QStringLiteral("JSON scenario (default: the shipped demo)"),
                                            QStringLiteral("file"));
    const QCommandLineOption symbolsOption(
        QStringLiteral("symbols"),
        QStringLiteral("Generated forex pairs fill the dictionary up to this count"),
        QStringLiteral("count"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Log nothing but errors"));
    const QCommandLineOption preferencesOption(
        QStringLiteral("preferences"),
        QStringLiteral("Keep the back office's account preference records in this file across restarts"),
        QStringLiteral("file"));
    parser.addOptions(
        {certOption, keyOption, portOption, scenarioOption, symbolsOption, quietOption, preferencesOption});
    // Help and version answer with 0; an unknown option or a stray argument
    // is a usage fault (2) in one line, as the terminal's own are.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "sim_broker_server: " << parser.errorText() << "; see --help\n";
        return 2;
    }
    // parse() only records what was given, unlike process(), so help and version are acted on
    // here. showHelp() and showVersion() end the process themselves, and nothing below runs after
    // them.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        parser.showHelp(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "sim_broker_server: unexpected argument '" << parser.positionalArguments().constFirst()
            << "'; see --help\n";
        return 2;
    }

    // The rule has to be in place before the broker starts, or its first info lines would follow
    // the default filter.
    if (!parser.isSet(quietOption)) {
        QLoggingCategory::setFilterRules(QStringLiteral("zendra.sim.info=true"));
    }
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd HH:mm:ss.zzz} sim %{message}"));

    QString error;
    const QByteArray certPem = readFile(parser.value(certOption), &error);
    // The key is read only when the certificate was, so the message below names the first file
    // that failed. An option left out gives an empty path, which cannot be opened and so sets the
    // error as well.
    const QByteArray keyPem = error.isEmpty() ? readFile(parser.value(keyOption), &error) : QByteArray();
    if (!parser.isSet(certOption) || !parser.isSet(keyOption) || !error.isEmpty()) {
        err << "sim_broker_server: --cert and --key are required. " << error << "\n";
        return 2;
    }
    const QSslCertificate certificate(certPem, QSsl::Pem);
    // QSslKey has to be told the algorithm and is null when the PEM holds another kind. RSA is
    // tried first, then EC; a key of neither kind stays null and is refused below.
    QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    }
    if (certificate.isNull() || key.isNull()) {
        err << "sim_broker_server: the certificate or the key cannot be read\n";
        return 2;
    }

    SimScenario scenario = SimScenario::demo();
    if (parser.isSet(scenarioOption)) {
        // The error text is empty at this point, as a failed read of the PEM files has already
        // returned.
        const std::optional<SimScenario> loaded = SimScenario::fromFile(parser.value(scenarioOption), &error);
        if (!loaded) {
            err << "sim_broker_server: scenario: " << error << "\n";
            return 2;
        }
        scenario = *loaded;
    }
    if (parser.isSet(symbolsOption)) {
        bool countOk = false;
        // Text that is no number leaves countOk false. 0 is accepted, while a negative count or
        // one above 100000 ends the run with 2.
        const int count = parser.value(symbolsOption).toInt(&countOk);
        if (!countOk || count < 0 || count > 100000) {
            err << "sim_broker_server: bad --symbols (0 to 100000)\n";
            return 2;
        }
        // This comes after the scenario file is loaded, since the assignment above replaces the
        // whole scenario and would drop the generated pairs.
        scenario.fillSymbols(count);
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The range check keeps the quint16 cast below exact: 70000 would otherwise wrap to 4464. Port
    // 0 is refused too, because it would let the system choose a port that the client does not
    // know.
    if (!portOk || port == 0 || port > 65535) {
        err << "sim_broker_server: bad --port\n";
        return 2;
    }

    SimBroker broker(scenario);
    if (parser.isSet(preferencesOption)) {
        // Records are read from the file before the broker listens, so the first client already
        // gets its stored preferences.
        broker.backOffice().keepPreferencesIn(parser.value(preferencesOption));
    }
    // A port that cannot be opened returns 1, while faults in the arguments or their files return
    // 2, so a calling script can tell them apart.
    if (!broker.start(certificate, key, quint16(port))) {
        err << "sim_broker_server: cannot listen on port " << port << "\n";
        return 1;
    }
    // News for whoever subscribes, as a live server sends them.
    SimNewsDesk newsDesk(broker);
    // The scenario, the broker and the news desk are locals of main and live until the event loop
    // ends. The news desk is then destroyed before the broker it was built on.
    return app.exec();
}
