#pragma once

#include "business/main/ui/bottom_status_bar_widget.h"
#include "business/main/ui/main_state.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/shell/chart_and_books_panel.h"
#include "ui_kit/chrome/drag_to_move_area.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AppTimer;
class ChartAndBooksPanelModel;
class MainDataManager;
class QVBoxLayout;
class WindowManager;
struct SessionContext;

// The one page shown while a trader is signed in; the sign-in page opens it
// in place of every page, the log-out puts the sign-in page back.
//
// Start-up, in this order: the stored chart tabs of the signed-in host are
// read, the selected tab corrected in memory, the main chart's manager made
// and published (Session's main tab tag, GlobalDataManager), the window's
// shared view models made, and the post-frame work and symbol-list re-query
// registered. After the first frame a chart watchdog runs for 20 s. The page
// is the title bar, the chart-and-books panel and the status bar; the bars
// go while the chart is full screen. Its disposal clears GlobalDataManager.
class MainIndexPage : public MainState
{
    Q_OBJECT
public:
    static constexpr int kChartWatchdogMs = 20'000;

    // The context is the session's; it outlives the page.
    // The window buttons of its title bar act on the main window of `windows`.
    MainIndexPage(SessionContext &context, WindowManager &windows, QWidget *parent = nullptr);
    ~MainIndexPage() override;

    // The corrected chart tab for stored tabs: -1 without tabs, a stored index
    // within the list, else the position of "EUR/USD", else 0.
    static int correctedChartIndex(const QStringList &symbols, int storedIndex);

    SessionContext &context() const { return m_context; }
    const std::shared_ptr<MainDataManager> &dataManager() const { return m_dataManager; }
    // The armed watchdog; nullptr before the first frame and once it fired.
    AppTimer *chartWatchdogTimer() const { return m_chartWatchdogTimer; }

    // The bars; nullptr while the chart is full screen.
    DragToMoveArea *titleBarArea() const { return m_titleBarArea; }
    TopTitleBarWidget *titleBar() const { return m_titleBar; }
    BottomStatusBarWidget *statusBar() const { return m_statusBar; }
    ChartAndBooksPanel *chartAndBooksPanel() const { return m_panel; }

    // "_MainIndexPageState#" and a short hash: the page in log lines.
    QString stateText() const;

protected:
    QWidget *buildPopScopeChild() override;

private:
    void initState();
    void onPostFrame();
    void onChartWatchdog();
    void cancelChartWatchdog();
    // Shows or removes the bars as the chart leaves or enters full screen.
    void rebuildBars();

    SessionContext &m_context;
    WindowManager &m_windows;
    std::shared_ptr<MainDataManager> m_dataManager;
    std::shared_ptr<ChartAndBooksPanelModel> m_panelModel;
    AppTimer *m_chartWatchdogTimer = nullptr;
    QPointer<QWidget> m_body;
    QVBoxLayout *m_column = nullptr;
    QPointer<DragToMoveArea> m_titleBarArea;
    QPointer<TopTitleBarWidget> m_titleBar;
    QPointer<ChartAndBooksPanel> m_panel;
    QPointer<BottomStatusBarWidget> m_statusBar;
};
