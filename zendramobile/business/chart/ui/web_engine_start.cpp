/*
 * Prepares the process environment for Qt WebEngine and tells whether the engine can start. The
 * switching functions only write environment variables, so they take effect only if called before
 * Qt reads them. Values already present are kept, and one flag remembers the sandbox decision for
 * the later log line.
 */
#include "business/chart/ui/web_engine_start.h"

#include "core/utils/log_utils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <cstdio>

#include <unistd.h>

namespace {

// Returned by reference, so one accessor serves both the write when switching and the read in
// logDecision.
bool &switchedOff()
{
    static bool switched = false;
    return switched;
}

const QString kSwitchedOffText = QStringLiteral(
    "running as root: the chart's web engine runs without its sandbox (QTWEBENGINE_DISABLE_SANDBOX=1)");

} // namespace

namespace WebEngineStart {

bool sandboxMustBeOff(unsigned effectiveUserId, bool switchSet)
{
    return effectiveUserId == 0 && !switchSet;
}

bool switchSandboxOffForRoot(unsigned effectiveUserId)
{
    // A variable that is set counts as a choice whatever its value, even an empty one.
    if (!sandboxMustBeOff(effectiveUserId, qEnvironmentVariableIsSet(kSandboxSwitch))) {
        return false;
    }
    qputenv(kSandboxSwitch, "1");
    switchedOff() = true;
    std::fprintf(stderr, "zendra: %s\n", qPrintable(kSwitchedOffText));
    return true;
}

bool switchSandboxOffForRoot()
{
    return switchSandboxOffForRoot(unsigned(geteuid()));
}

void logDecision()
{
    if (switchedOff()) {
        Log::d(kSwitchedOffText);
    }
}

bool useSoftwareSceneGraph()
{
    if (qEnvironmentVariableIsSet(kQuickBackendSwitch)) {
        return false;
    }
    qputenv(kQuickBackendSwitch, "software");
    return true;
}

// The OpenGL integration is touched only if the software backend was chosen here; a backend from
// the environment may need it.
QStringList chooseDrawing()
{
    QStringList chosen;
    if (!useSoftwareSceneGraph()) {
        return chosen;
    }
    chosen << QString::fromLatin1(kQuickBackendSwitch) + QStringLiteral("=software");
    if (!qEnvironmentVariableIsSet(kXcbGlSwitch)) {
        qputenv(kXcbGlSwitch, "none");
        chosen << QString::fromLatin1(kXcbGlSwitch) + QStringLiteral("=none");
    }
    return chosen;
}

// A path from the environment replaces the usual places completely: if it is not executable, the
// answer is empty.
QString helperProgramPath()
{
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    QStringList candidates;
    if (!fromEnvironment.isEmpty()) {
        candidates << fromEnvironment;
    } else {
        const QString name = QStringLiteral("/QtWebEngineProcess");
        candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name;
        // applicationDirPath() needs the application object, so that candidate is left out before
        // it exists.
        if (QCoreApplication::instance()) {
            candidates << QCoreApplication::applicationDirPath() + name;
        }
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFileInfo(candidate).isExecutable()) {
            return candidate;
        }
    }
    return QString();
}

std::optional<QString> startFailure(unsigned effectiveUserId, bool sandboxSwitchSet,
                                    const QString &helperPath)
{
    if (sandboxMustBeOff(effectiveUserId, sandboxSwitchSet)) {
        return QStringLiteral("running as root with the web engine's sandbox on");
    }
    if (helperPath.isEmpty()) {
        return QStringLiteral("the web engine's helper program QtWebEngineProcess is missing");
    }
    return std::nullopt;
}

std::optional<QString> startFailure()
{
    return startFailure(unsigned(geteuid()), qEnvironmentVariableIsSet(kSandboxSwitch), helperProgramPath());
}

} // namespace WebEngineStart
