#include "app/global/white_label_configs.h"
#include "app/zendra_application.h"
#include "core/storage/database_manager.h"
#include "core/utils/owner_only_files.h"
#include "startup/app_entry.h"
#include "startup/command_line.h"
#include "startup/single_instance.h"
#include "startup/startup_timing.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// "--trust-ca file.pem": a development CA trusted besides the system's, so the
// terminal reaches a broker on this machine (scripts/run and its simulated
// broker) with every certificate check on. Answers false when the file holds
// no certificate.
bool trustExtraCa(const QString &path)
{
    if (path.isEmpty()) {
        return true;
    }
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
    StartupTiming::markMain();
    // --help and --version answer before anything needs a display.
    const CommandLine::Options options = CommandLine::read(argc, argv);
    if (options.exitCode) {
        return *options.exitCode;
    }
    // Without a display the toolkit would abort; one line says why instead.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (const QString missing = CommandLine::missingDisplay(
            arguments, CommandLine::processDisplayEnvironment(), &CommandLine::localSocketListens);
        !missing.isEmpty()) {
        QTextStream(stderr) << missing << "\n";
        return 1;
    }
    AppEntry::prepareProcess();
    ZendraApplication app(argc, argv);
    StartupTiming::markApplicationMade();
    // The task bar matches the window to the installed zendra.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("zendra"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/desktop/zendra.svg")));
    if (!trustExtraCa(options.trustCaFile)) {
        return 2;
    }
    // The preferences live in the data folder; the record store and the logs
    // in the program's folder among the documents, which another data folder
    // (another HOME or XDG_DATA_HOME) may share: both are guarded.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    WhiteLabelConfigs whiteLabel;
    whiteLabel.initCfg();
    const QString records = DatabaseManager::folderOf(whiteLabel.getAppNameEnUs());
    OwnerOnlyFiles::makeFolder(records, documents);
    SingleInstance instance(
        QStringList{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), records});
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        QObject::connect(&instance, &SingleInstance::activationRequested, &SingleInstance::raiseWindows);
        break;
    case SingleInstance::Claim::Second:
        QTextStream(stdout) << "zendra: already running; brought it to the front\n";
        return 0;
    case SingleInstance::Claim::Failed:
        QTextStream(stderr) << "zendra: " << instance.errorText() << "\n";
        return 1;
    }
    StartupTiming::watchFirstPaint(options.startupTiming);
    AppEntry::start();
    const int exitCode = app.exec();
    AppEntry::shutDown();
    return exitCode;
}
