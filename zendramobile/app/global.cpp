/*
 * Brings the program's services up in a fixed order, takes them down again, and guards button
 * presses. Start-up is a coroutine that reports each completed step to the log and to the caller's
 * onStep. The press guards are separate from it: one is a timed lock shared by the whole program,
 * the other asks the session whether it may trade.
 */
#include "app/global.h"

#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_utils.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QApplication>
#include <QPointer>

namespace {

constexpr int kButtonLockMs = 2'000;

// The button lock: one for every press of the program, as there is one
// pointer on one window.
bool &buttonCanClick()
{
    static bool canClick = true;
    return canClick;
}

// Call it after the step's work is done. onStep runs synchronously, so a slow one holds up
// start-up.
void finished(const StartupOptions &options, StartupStep step)
{
    Log::d(QStringLiteral("Start-up: ") + QString::fromLatin1(startupStepName(step)));
    if (options.onStep) {
        options.onStep(step);
    }
}

} // namespace

const char *startupStepName(StartupStep step)
{
    // There is no default case, so a compiler with switch warnings on can point out a step without
    // a name. The empty string after the switch covers values outside the enum.
    switch (step) {
    case StartupStep::uiBinding:
        return "uiBinding";
    case StartupStep::orientations:
        return "orientations";
    case StartupStep::preferences:
        return "preferences";
    case StartupStep::whiteLabel:
        return "whiteLabel";
    case StartupStep::recordStore:
        return "recordStore";
    case StartupStep::logWriter:
        return "logWriter";
    case StartupStep::windowManager:
        return "windowManager";
    case StartupStep::title:
        return "title";
    case StartupStep::windowOptions:
        return "windowOptions";
    case StartupStep::windowShown:
        return "windowShown";
    case StartupStep::ready:
        return "ready";
    }
    return "";
}

// The coroutine keeps mere references to the four services, so they must outlive it across the
// co_await. ready and options are taken by value and live in its frame.
QCoro::Task<> Global::init(WindowManager &windows, AppConfigs &configs, Session &session,
                           SpUtils &preferences, std::function<void()> ready, StartupOptions options)
{
    // 1. The UI binding: the application object exists; its fonts and theme
    // palette are put on it before any view is made.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // A plain QCoreApplication fails the cast too. Start-up ends before any step is reported,
        // and ready is not called.
        Log::e(QStringLiteral("Start-up needs the application object"));
        co_return;
    }
    AppFonts::registerApplicationFonts();
    CurrentTheme::instance().attachTo(qApp);
    finished(options, StartupStep::uiBinding);

    // 2. Screen orientations mean nothing to a desktop window.
    finished(options, StartupStep::orientations);

    // The one point where start-up can suspend; everything below runs after the preferences have
    // finished initialising.
    co_await preferences.init();
    finished(options, StartupStep::preferences);

    WhiteLabelConfigs &whiteLabel = configs.whiteLabelConfigs;
    whiteLabel.initCfg(options.whiteLabelAsset);
    finished(options, StartupStep::whiteLabel);

    // Needs the white-label configuration loaded above; the same name then goes to both the record
    // store and the log.
    const QString appNameEnUs = whiteLabel.getAppNameEnUs();
    DatabaseManager::initDatabase(appNameEnUs);
    finished(options, StartupStep::recordStore);

    Log::init(appNameEnUs);
    // The signed-in state, made before the store was open, loads the
    // remembered login and hands the log writer the "save logs" switch as the
    // trader left it.
    session.loadStored();
    finished(options, StartupStep::logWriter);

    windows.ensureInitialized();
    finished(options, StartupStep::windowManager);

    const QString title = whiteLabel.getStringCfgBy(QStringLiteral("wl_app_name"));
    finished(options, StartupStep::title);

    WindowOptions windowOptions;
    windowOptions.center = true;
    windowOptions.backgroundTransparent = true;
    windowOptions.skipTaskbar = false;
    windowOptions.title = title;
    windowOptions.titleBarHidden = true;
    finished(options, StartupStep::windowOptions);

    // The callback holds the window manager by reference, so the manager must still exist when it
    // runs.
    windows.waitUntilReadyToShow(windowOptions, [&windows] {
        windows.show();
        windows.focus();
    });
    finished(options, StartupStep::windowShown);

    // Runs before the last step is reported, so an observer of that step finds ready() already
    // called.
    if (ready) {
        ready();
    }
    finished(options, StartupStep::ready);
}

void Global::shutDown(WindowManager &windows, SpUtils &preferences)
{
    // The log closes last so that the steps before it can still write to it, and it is flushed
    // before it shuts down.
    ToastUtils::hide();
    windows.release();
    preferences.sync();
    DatabaseManager::clear();
    Log::d(QStringLiteral("The program ends."));
    Log::flush();
    Log::shutdown();
}

PageNavigator *Global::navigatorKey()
{
    return PageNavigator::appNavigator();
}

bool Global::validDelayButtonCanClick()
{
    // The old state is read before the lock is set, so the press that sets the lock is itself let
    // through. After a press at 0 ms returns true, one at 500 ms returns false; the timer reopens
    // the lock at 2000 ms.
    const bool canClick = buttonCanClick();
    buttonCanClick() = false;
    AppClock::singleShot(kButtonLockMs, nullptr, [] { buttonCanClick() = true; });
    return canClick;
}

bool Global::delayButtonReady()
{
    // Reads the lock without setting it, so asking does not use up a press.
    return buttonCanClick();
}

bool Global::globalPermissionIfViewOnly(Session &session)
{
    // True tells the caller to stop. View-only is tested first, so such a session gets a toast and
    // is not offered the trading switch. With trading merely switched off, a dialog offers to turn
    // it on, yet the result is still true: accepting does not resume the action, which has to be
    // started again.
    if (session.isViewOnly()) {
        UIUtils::showPlatformToast(Message::text(QStringLiteral("user_exceeding_permission_level")));
        return true;
    }
    if (session.isEnabledTrading()) {
        return false;
    }
    MovableAlertArgs args;
    // The dialog may outlast the session. The QPointer turns null when the session is destroyed,
    // and OK then does nothing.
    args.okCallBack = [signedIn = QPointer<Session>(&session)] {
        if (!signedIn) {
            return;
        }
        signedIn->setIsEnabledTrading(true);
    };
    DialogUtil::showMovableAlertInfoDialog(
        navigatorKey(), Message::text(QStringLiteral("user_disabled_trading")), std::move(args));
    return true;
}

void Global::resetForTest()
{
    // The lock is static and outlives a single test, so a press in one test would otherwise block
    // the first press of the next.
    buttonCanClick() = true;
}
