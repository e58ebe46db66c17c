#pragma once

// The common start of the screenshot programs: an isolated home, the
// application's fonts, theme and shared views, and the output folder (the
// first argument, else the given default). Each look is rendered in turn.

#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "support/test_env.h"
#include "support/test_http.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/shared_views.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>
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

// The look's language and theme, for the views made after it.
inline void applyLook(bool dark, bool arabic)
{
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    CurrentTheme::instance().show(dark);
}

inline Qt::LayoutDirection direction(bool arabic)
{
    return arabic ? Qt::RightToLeft : Qt::LeftToRight;
}

// Lets layouts, posted events and deferred deletions run.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
}

// A picture of the widget once it has settled; says which file it wrote.
inline bool save(QWidget *widget, const QString &file)
{
    settle();
    if (widget->grab().save(file)) {
        std::printf("saved %s\n", qPrintable(file));
        return true;
    }
    std::fprintf(stderr, "could not save %s\n", qPrintable(file));
    return false;
}

// Each render is handed the program's configuration, which the shared views read too.
using Render = std::function<void(AppConfigs &configs, const QString &folder, bool dark, bool arabic)>;
// A render that shows the loading overlay the shared views were installed with.
using OverlayRender = std::function<void(AppConfigs &configs, const QString &folder, bool dark, bool arabic,
                                         LoadingOverlay &overlay)>;

inline int run(int argc, char *argv[], const QString &defaultFolder, const QList<Look> &looks,
               const OverlayRender &render)
{
    IsolatedTestEnvironment environment;
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : defaultFolder;
    QDir().mkpath(folder);
    AppFonts::registerApplicationFonts();
    CurrentTheme::instance().attachTo(&app);
    AppConfigs configs;
    LoadingOverlay overlay;
    // The shared views show the requests of this client's hooks.
    TestHttp http(configs);
    SharedViews::install(overlay, http->hooks(), configs);
    for (const Look &look : looks) {
        render(configs, folder, look.dark, look.arabic, overlay);
    }
    SharedViews::uninstall(http->hooks());
    return 0;
}

inline int run(int argc, char *argv[], const QString &defaultFolder, const QList<Look> &looks,
               const Render &render)
{
    return run(argc, argv, defaultFolder, looks,
               OverlayRender([&render](AppConfigs &configs, const QString &folder, bool dark, bool arabic,
                                       LoadingOverlay &) { render(configs, folder, dark, arabic); }));
}

} // namespace Gallery
