#pragma once

// The common start of the screenshot programs: an isolated home, the
// application's fonts, theme and shared views, and the output folder (the
// first argument, else the given default). Each look is rendered in turn.

#include "common/widgets/shared_views.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QString>

#include <functional>

namespace Gallery {

struct Look
{
    bool dark = true;
    bool arabic = false;
};

// English and Arabic, each dark then light.
inline QList<Look> allLooks()
{
    return {{true, false}, {false, false}, {true, true}, {false, true}};
}

using Render = std::function<void(const QString &folder, bool dark, bool arabic)>;

inline int run(int argc, char *argv[], const QString &defaultFolder, const QList<Look> &looks,
               const Render &render)
{
    IsolatedTestEnvironment environment;
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : defaultFolder;
    QDir().mkpath(folder);
    AppFonts::registerApplicationFonts();
    CurrentTheme::instance().attachTo(&app);
    SharedViews::install();
    for (const Look &look : looks) {
        render(folder, look.dark, look.arabic);
    }
    SharedViews::uninstall();
    return 0;
}

} // namespace Gallery
