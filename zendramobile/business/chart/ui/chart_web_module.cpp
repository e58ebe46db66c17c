/*
 * Finds the web-engine plugin among an ordered list of files, loads the first one whose object
 * implements the factory interface, and remembers the outcome. One static State holds the result,
 * the error text and the test files, and it has no lock, so the calls belong on one thread.
 * loadError() reports what factory() left behind and is empty until a load has failed.
 */
#include "business/chart/ui/chart_web_module.h"

#include "business/chart/ui/chart_web_view.h"
#include "core/utils/log_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace ChartWebModule {
namespace {

struct State
{
    // Empty means that the normal search applies.
    QStringList testCandidates;
    // Set once a load was tried: the factory, or none with the error.
    bool tried = false;
    ChartWebViewFactory *factory = nullptr;
    QString error;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

QString fileName()
{
    return QStringLiteral(ZENDRA_CHART_WEB_MODULE_FILE);
}

QStringList candidatesFor(const QString &programDir)
{
    const QString program = QDir::cleanPath(programDir);
    QStringList files{
        QDir::cleanPath(program + QStringLiteral("/" ZENDRA_CHART_WEB_MODULE_FROM_PROGRAM "/") + fileName())};
    const QString buildRoot = QDir::cleanPath(QStringLiteral(ZENDRA_CHART_WEB_MODULE_BUILD_ROOT));
    // The added slash keeps a sibling folder out: with a build root of /w/out, /w/out/bin matches
    // but /w/out2/bin does not.
    if (program.startsWith(buildRoot + u'/')) {
        files << QStringLiteral(ZENDRA_CHART_WEB_MODULE_BUILD_DIR "/") + fileName();
    }
    return files;
}

QStringList candidates()
{
    if (!state().testCandidates.isEmpty()) {
        return state().testCandidates;
    }
    // The program's folder is known once the application object exists. A factory() call before
    // that finds no candidates and stores this as the failed outcome.
    if (!QCoreApplication::instance()) {
        return {};
    }
    return candidatesFor(QCoreApplication::applicationDirPath());
}

ChartWebViewFactory *factory()
{
    State &s = state();
    if (s.tried) {
        return s.factory;
    }
    // Set before the search, so a failure is remembered just like a success.
    s.tried = true;
    QStringList errors;
    for (const QString &file : candidates()) {
        if (!QFileInfo::exists(file)) {
            errors << file + QStringLiteral(": not found");
            continue;
        }
        // The loader stays (and the module with it) for the rest of the run.
        auto *loader = new QPluginLoader(file, QCoreApplication::instance());
        // This call loads the library and creates its root object, or returns null with the reason
        // in errorString().
        QObject *instance = loader->instance();
        auto *found = instance ? qobject_cast<ChartWebViewFactory *>(instance) : nullptr;
        if (found) {
            Log::d(QStringLiteral("ChartWebModule: loaded ") + file);
            s.factory = found;
            s.error.clear();
            return found;
        }
        errors << file + QStringLiteral(": ") +
                      (instance ? QStringLiteral("not the chart's web-engine module")
                                : loader->errorString());
        // The error text has been copied by now, so the rejected loader can go.
        loader->deleteLater();
    }
    s.error = QStringLiteral("the chart's web-engine module did not load (") +
              errors.join(QStringLiteral("; ")) + u')';
    return nullptr;
}

QString loadError()
{
    return state().error;
}

void setCandidatesForTest(const QStringList &files)
{
    // Resets the remembered outcome without unloading a module that is already in the process.
    State &s = state();
    s.testCandidates = files;
    s.tried = false;
    s.factory = nullptr;
    s.error.clear();
}

} // namespace ChartWebModule
