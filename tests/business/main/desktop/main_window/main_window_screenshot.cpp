// Not a test: starts the simulated broker and the program as main() does,
// signs in by typing into the sign-in page, lets a few quotes arrive and
// saves a picture of the whole screen, to look at the main window:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/tests/business/main/desktop/main_window/main_window_screenshot out.png [account] [--rtl]
//       [--light] [--switch] [--outage]
//
// With --switch the program starts in the other theme and the look is
// switched at run time, as the title bar's theme menu does. With --outage the
// broker drops the connection just before the picture, to look at the
// prices frozen by it.
// Preferences, records and logs go to a temporary folder.
#include "support/screen_session.h"

#include "app/zendra_application.h"
#include "business/shell/session_context.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"
#include "startup/app_entry.h"
#include "support/test_env.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/window_manager.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    // The chart's web engine shares the window's GL contexts, as start-up sets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZendraApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString output = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("zendra_main_window.png");
    const QString account = arguments.size() > 2 && !arguments.at(2).startsWith(QLatin1String("--"))
                                ? arguments.at(2)
                                : QStringLiteral("10001");
    const ScreenSession::Options look = ScreenSession::options(arguments);

    SimBroker sim;
    if (!ScreenSession::startBroker(sim)) {
        return 1;
    }

    // The session's hooks are reached here: the program hands its own context.
    WindowManager windows;
    SessionContext context;
    StartupOptions options;
    options.onStep = [&](StartupStep step) {
        if (step == StartupStep::preferences) {
            context.preferencesStore->setListString(PreferenceKeys::chartPanelSymbols(sim.host()),
                                                    {QStringLiteral("EUR/USD"), QStringLiteral("XAU/USD")});
            // The sign-in page already in the look, or in the other one to switch.
            const bool switched = arguments.contains(QStringLiteral("--switch"));
            context.preferencesStore->setBool(PreferenceKeys::theme, switched ? look.light : !look.light);
        }
    };
    AppEntry::start(context, windows, options);

    int exitCode = 0;
    QTimer::singleShot(1000, &app, [&] { ScreenSession::signIn(sim, account); });
    QTimer::singleShot(6000, &app, [&] {
        ScreenSession::applyLook(context, look);
        if (const auto &interest = context.mainChart.addChartInterest) {
            interest(QStringLiteral("EUR/USD"));
        }
    });
    const auto shoot = [&] {
        exitCode = ScreenSession::shoot(output) ? 0 : 1;
        windows.close();
    };
    if (arguments.contains(QStringLiteral("--outage"))) {
        // The picture once the terminal shows the connection lost.
        QObject::connect(&context.connectionStatus, &ConnectedStatusCode::valueChanged, &app, [&](int value) {
            if (value == ConnectedStatusCode::lost) {
                QTimer::singleShot(300, &app, shoot);
            }
        });
        QTimer::singleShot(8000, &app, [&] { sim.closeWebSockets(); });
    } else {
        QTimer::singleShot(9000, &app, shoot);
    }
    const int loopCode = app.exec();
    AppEntry::shutDown(windows);
    return exitCode != 0 ? exitCode : loopCode;
}
