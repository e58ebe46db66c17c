#pragma once

#include "app/global/white_label_configs.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class AppConfigs;
class PageNavigator;
class Session;
class SpUtils;
class WindowManager;

// The start-up steps of Global::init, in their order.
enum class StartupStep {
    uiBinding,
    orientations,
    preferences,
    whiteLabel,
    recordStore,
    logWriter,
    windowManager,
    title,
    windowOptions,
    windowShown,
    ready,
};

const char *startupStepName(StartupStep step);

struct StartupOptions
{
    // The white-label asset to read (tests give their own).
    QString whiteLabelAsset = QString::fromLatin1(WhiteLabelConfigs::kAssetPath);
    // Told after each step has finished.
    std::function<void(StartupStep)> onStep;
};

// Start-up, shut-down and the process-wide guards every view uses.
class Global
{
public:
    // Runs the start-up steps in their fixed order, each finished before the
    // next, then calls ready once. The main window is made and shown by
    // `windows`, which outlives the task; the white label is loaded into
    // `configs`, which the white-label language source reads from then on
    // and which outlives the run; the preferences store `preferences` is
    // loaded, then the signed-in state `session` loads the remembered login
    // from it (both outlive the run too).
    static QCoro::Task<> init(WindowManager &windows, AppConfigs &configs, Session &session,
                              SpUtils &preferences, std::function<void()> ready, StartupOptions options = {});
    // After the event loop has ended: the main window of `windows` goes,
    // `preferences` are written, the record store is closed and the log has
    // drained, in this order of need.
    static void shutDown(WindowManager &windows, SpUtils &preferences);

    // The application frame's navigator: a context for dialogs opened outside
    // a view (nullptr before the frame is built).
    static PageNavigator *navigatorKey();

    // The application-wide two-second button lock: answers whether a press may
    // act, and locks presses for 2 s from every call.
    static bool validDelayButtonCanClick();
    // Whether a press would pass now, without taking the lock.
    static bool delayButtonReady();
    // Run before every trading action: answers true when the action must stop
    // (the account of `session` is view-only, or its trading is switched off,
    // which the trader is offered to switch on again; the offer changes
    // nothing once `session` is gone, and the title bar's lock follows the
    // switch through the session's enabledTradingChanged).
    static bool globalPermissionIfViewOnly(Session &session);

    static void resetForTest();
};
