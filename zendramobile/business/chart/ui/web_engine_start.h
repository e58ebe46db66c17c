#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Whether the chart's web engine (Chromium inside Qt WebEngine) can start in
// this process. Chromium will not start its sandbox as root and the process
// then dies at the first chart page; and without its helper program Qt ends
// the process outright. The program turns the sandbox off itself when it runs
// as root, before anything of the web engine starts, and a chart host asks
// startFailure() before it makes a page: the chart then shows a message and
// everything else goes on.
namespace WebEngineStart {

// The environment switch Qt WebEngine reads when its context starts.
inline constexpr char kSandboxSwitch[] = "QTWEBENGINE_DISABLE_SANDBOX";

// Whether a process of this effective user must switch the sandbox off:
// only root, and only while the switch is not set already.
bool sandboxMustBeOff(unsigned effectiveUserId, bool switchSet);

// Sets the switch for this process when sandboxMustBeOff holds for
// `effectiveUserId`; answers whether it did (and says so on stderr). Call
// before the application object is made.
bool switchSandboxOffForRoot(unsigned effectiveUserId);
// The same for the user this process runs as.
bool switchSandboxOffForRoot();
// Writes the decision to the log (once the log runs).
void logDecision();

// The environment switch of the Qt Quick scene graph that shows the pages.
inline constexpr char kQuickBackendSwitch[] = "QT_QUICK_BACKEND";
// Draws the chart's page into the window with the software scene graph
// unless the environment chose a backend. A web view drawn through OpenGL
// makes every flush of its window a composition of the whole window (a copy
// of the window's image, its upload and a full swap), whatever little
// changed; without a GPU that costs tens of milliseconds a flush. In software
// the window flushes only what changed, and the chart (a 2D canvas updated a
// few times a second) needs no GPU. Call before the first page is made;
// answers whether it chose.
bool useSoftwareSceneGraph();

// The X11 platform's switch for its OpenGL integration.
inline constexpr char kXcbGlSwitch[] = "QT_XCB_GL_INTEGRATION";
// Before the application object: the software scene graph as above and,
// when this process chose it, no OpenGL integration on X11 either (nothing
// else draws through OpenGL; loading it costs a software-rendering machine
// some 400 ms of start). A backend or integration the environment chose is
// kept. Answers what it set, as "NAME=value" lines.
QStringList chooseDrawing();

// Why the web engine cannot start here, or none when it can: running as
// root with the sandbox still on, or no helper program to run pages in.
std::optional<QString> startFailure();
// The same for the given facts (tests).
std::optional<QString> startFailure(unsigned effectiveUserId, bool sandboxSwitchSet,
                                    const QString &helperPath);

// The helper program Qt WebEngine runs pages in, where Qt looks for it.
QString helperProgramPath();

} // namespace WebEngineStart
