#include "app/zendra_application.h"
#include "startup/app_entry.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTextStream>

namespace {

// "--trust-ca file.pem": a development CA trusted besides the system's, so the
// terminal reaches a broker on this machine (scripts/run and its simulated
// broker) with every certificate check on. Answers false when the file holds
// no certificate.
bool trustExtraCa(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption trustCa(QStringLiteral("trust-ca"),
                                     QStringLiteral("PEM file of a CA to trust besides the system's"),
                                     QStringLiteral("file"));
    parser.addOption(trustCa);
    // The platform plugin's own options (-platform, -style) pass through.
    parser.parse(arguments);
    if (!parser.isSet(trustCa)) {
        return true;
    }
    const QString path = parser.value(trustCa);
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty()) {
        QTextStream(stderr) << "zendra: --trust-ca: no certificate in " << path << "\n";
        return false;
    }
    // Once a list is set the system's authorities are no longer loaded on
    // their own, so the list names them too.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslConfiguration::systemCaCertificates());
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    AppEntry::prepareProcess();
    ZendraApplication app(argc, argv);
    if (!trustExtraCa(ZendraApplication::arguments())) {
        return 2;
    }
    AppEntry::start();
    const int exitCode = app.exec();
    AppEntry::shutDown();
    return exitCode;
}
