// Starts the program as main() does, shows a few toasts and saves a picture of
// the whole screen, to look at the borderless window:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/app/shell/shell_screenshot out.png [--rtl]
//
// Preferences, records and logs go to a temporary folder.

#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/session_context.h"
#include "core/languages/multi_language.h"
#include "core/storage/sp_utils.h"
#include "startup/app_entry.h"
#include "support/test_env.h"
#include "ui_kit/helpers/toast_utils.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Stands before the application so that the temporary folders are in place before anything
    // looks up a path, and is destroyed after it.
    IsolatedTestEnvironment environment;
    ZendraApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The picture's path has to be the first argument, while --rtl is recognised at any position.
    const QString output = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("zendra_shell.png");
    const bool rightToLeft = arguments.contains(QStringLiteral("--rtl"));

    WindowManager windows;
    SessionContext context;
    StartupOptions options;
    // Must be set before AppEntry::start(), which is handed these options. Steps other than ready
    // are ignored.
    options.onStep = [rightToLeft, &context](StartupStep step) {
        if (step != StartupStep::ready) {
            return;
        }
        // The language changes before the toasts are made, so they appear in the right-to-left
        // layout.
        if (rightToLeft) {
            MessagesController::changeLanguageToUse(*context.configs, *context.preferencesStore,
                                                    MultiLanguage::arAE,
                                                    MainDataManager::languageListener(context.globalData));
        }
        ToastUtils::show(QStringLiteral("Buy 0.10 EURUSD at 1.08512 filled."));
        ToastUtils::show(QStringLiteral("Sell limit 1.00 XAUUSD at 2,351.20 placed."));
        UIUtils::showToast(QStringLiteral("order placed"));
    };
    AppEntry::start(context, windows, options);

    int exitCode = 0;
    // Fires inside the event loop, which leaves 1500 ms for the window and the toasts to be drawn.
    QTimer::singleShot(1500, &app, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        // Window 0 means the whole screen. With no screen the pixmap stays null and is reported
        // like a failed save.
        const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
        if (shot.isNull() || !shot.save(output)) {
            std::fprintf(stderr, "screenshot failed: %s\n", qPrintable(output));
            exitCode = 1;
        } else {
            std::printf("saved %s\n", qPrintable(output));
        }
        // Reached after a failure too, so the program does not stay open.
        windows.close();
    });
    const int loopCode = app.exec();
    AppEntry::shutDown(windows);
    // A failed picture outranks the event loop's own exit code.
    return exitCode != 0 ? exitCode : loopCode;
}
