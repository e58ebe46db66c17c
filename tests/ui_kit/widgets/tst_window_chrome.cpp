/*
 * Puts a caption bar with window buttons on a frameless window before each test and works it with
 * pointer events sent straight to the widgets. A double click on the bar changes the window, the
 * window manager tells its listener, the listener sets the flag, and the toolbar's icon follows
 * the flag. The manager and the configuration are shared by all tests, so what init or a test adds
 * to them is taken out again in cleanup.
 */
#include "app/global/app_configs.h"
#include "res/desktop_images.h"
#include "support/test_env.h"
#include "ui_kit/chrome/common_top_bar.h"
#include "ui_kit/chrome/drag_to_move_area.h"
#include "ui_kit/chrome/window_resize_grips.h"
#include "ui_kit/chrome/window_toolbar.h"
#include "ui_kit/helpers/frameless_window.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "widget_test_helpers.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace WidgetTest;

namespace {

// What the application's window-event listener does with the title bar's
// flag: it follows the window's maximise and restore events.
class FlagFollower : public WindowListener
{
public:
    explicit FlagFollower(WindowManager &windows)
        : m_windows(windows)
    {}

    void onWindowMaximize() override { m_windows.setFullScreen(true); }
    void onWindowUnmaximize() override { m_windows.setFullScreen(false); }
    // Reads the state from the window itself, so a plain resize cannot turn the flag on by
    // mistake.
    void onWindowResize() override { m_windows.setFullScreen(m_windows.isMaximized()); }

private:
    // Only a reference: the manager has to outlive this listener.
    WindowManager &m_windows;
};

} // namespace

class TestWindowChrome : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private:
    IsolatedTestEnvironment m_env;
    WindowManager m_windows;
    // Declared after m_windows, which it refers to; members are built in this order and destroyed
    // in reverse.
    FlagFollower m_follower{m_windows};
    // This and the next three pointers are set anew by init and deleted nowhere in this class, so
    // they are good only within a running test.
    FramelessWindow *m_window = nullptr;
    WindowToolbar *m_toolbar = nullptr;
    DragToMoveArea *m_dragArea = nullptr;
    QLabel *m_caption = nullptr;

private Q_SLOTS:
    void init()
    {
        showTheme(true);
        // The tests expect the close button at the right edge, which holds only in this direction.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        WindowManager &manager = m_windows;
        manager.ensureInitialized();
        // Added before the window is shown, so the flag follows it from the start. Cleanup must
        // remove it, as init adds it again for the next test.
        manager.addListener(&m_follower);
        m_window = manager.window();
        // A caption as the page bars build it: the drag area around a row
        // with a text and the window buttons.
        auto *bar = new QWidget;
        bar->setFixedHeight(40);
        auto *row = new QHBoxLayout(bar);
        // Any margin here would keep the close button off the window's edge and make the toolbar
        // lower than the bar's 40 pixels.
        row->setContentsMargins(0, 0, 0, 0);
        m_caption = new QLabel(QStringLiteral("Zendra"));
        // The stretch gives the caption all the spare width and so pushes the buttons to the end.
        row->addWidget(m_caption, 1);
        m_toolbar = CommonTopBar::windowToolbar(m_windows);
        row->addWidget(m_toolbar);
        m_dragArea = new DragToMoveArea(bar);
        m_window->setTitleBar(m_dragArea);
        m_window->setContent(new QWidget);
        // The grip tests compute their rectangles from this size of 900 by 600.
        m_window->setGeometry(100, 100, 900, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // Taken off before the release, so the follower hears nothing of what the release does to
        // the window.
        m_windows.removeListener(&m_follower);
        m_windows.release();
        // The configuration lives as long as the test object; a site left over from one row would
        // spoil the "absent" row after it.
        m_configs.whiteLabelConfigs.record.remove(QStringLiteral("wl_site"));
    }

    void buttonsSitAtTheEnd()
    {
        QCOMPARE(m_toolbar->height(), 40);
        for (HoverColorWidget *button :
             {m_toolbar->minimizeButton(), m_toolbar->maximizeButton(), m_toolbar->closeButton()}) {
            QCOMPARE(button->size(), QSize(48, 40));
            QCOMPARE(button->child()->size(), QSize(14, 14));
            // Both centres are rounded alike by QRect: a 14 by 14 icon at (17, 13) and the 48 by
            // 40 button both give (23, 19).
            QCOMPARE(button->child()->geometry().center(), QRect(0, 0, 48, 40).center());
        }
        QVERIFY(m_toolbar->minimizeButton()->x() < m_toolbar->maximizeButton()->x());
        QVERIFY(m_toolbar->maximizeButton()->x() < m_toolbar->closeButton()->x());
        // The point at x 48 is just past the button's last column, so it must fall on the window's
        // full width.
        QCOMPARE(m_toolbar->closeButton()->mapTo(m_window, QPoint(48, 0)).x(), m_window->width());
        auto *icon = qobject_cast<CustomWlImage *>(m_toolbar->maximizeButton()->child());
        QVERIFY(icon->args().mirrorInRtl);
    }

    void middleButtonMaximisesAndRestores()
    {
        QVERIFY(!CommonTopBar::isFullScreen(m_windows));
        QCOMPARE(m_toolbar->maximizeIconPath(), DesktopImages::windowsFullScreenIcon());
        click(m_toolbar->maximizeButton(), {10, 10});
        QVERIFY(m_window->isMaximized());
        QVERIFY(CommonTopBar::isFullScreen(m_windows));
        QCOMPARE(m_toolbar->maximizeIconPath(), DesktopImages::windowsUnFullScreenIcon());
        // This pointer is read again after the restore, so the toolbar has to change the picture
        // of the same icon and not put a new one in its place.
        auto *icon = qobject_cast<CustomWlImage *>(m_toolbar->maximizeButton()->child());
        QCOMPARE(icon->args().path, DesktopImages::windowsUnFullScreenIcon());
        click(m_toolbar->maximizeButton(), {10, 10});
        QVERIFY(!m_window->isMaximized());
        QVERIFY(!CommonTopBar::isFullScreen(m_windows));
        QCOMPARE(icon->args().path, DesktopImages::windowsFullScreenIcon());
    }

    void doubleClickOnTheBarFollowsThroughWindowEvents()
    {
        doubleClick(m_dragArea, {20, 20});
        QVERIFY(m_window->isMaximized());
        // The flag was not set by the bar itself but by the maximise event.
        QVERIFY(CommonTopBar::isFullScreen(m_windows));
        QCOMPARE(m_toolbar->maximizeIconPath(), DesktopImages::windowsUnFullScreenIcon());
        // This time on the text: a plain label ignores mouse events, so they travel up to the drag
        // area.
        doubleClick(m_caption, {5, 5});
        QVERIFY(!m_window->isMaximized());
        QCOMPARE(m_toolbar->maximizeIconPath(), DesktopImages::windowsFullScreenIcon());
    }

    void dragOnTheBarMovesTheWindow()
    {
        // The move is compared with the real position, since the platform need not have placed the
        // window exactly where init asked. From (5, 5) to (65, 45) is 60 across and 40 down.
        const QPoint before = m_window->pos();
        // A press on the caption's text reaches the drag area; the platform
        // here has no move of its own, so the area moves the window.
        drag(m_caption, {5, 5}, {65, 45});
        QCOMPARE(m_window->pos(), before + QPoint(60, 40));
    }

    void minimiseAndFullScreen()
    {
        // Called once with the toolbar and once with the window, so either must lead to the same
        // window. This is Qt's own full-screen state, while CommonTopBar::isFullScreen is also
        // true for a maximised window.
        CommonTopBar::toggleFullScreen(true, *m_toolbar);
        QVERIFY(m_window->isFullScreen());
        CommonTopBar::toggleFullScreen(false, *m_window);
        QVERIFY(!m_window->isFullScreen());
        click(m_toolbar->minimizeButton(), {10, 10});
        QVERIFY(m_window->isMinimized());
    }

    void closeButtonClosesItsWindow()
    {
        // A window of its own: closing the main window would end the test run.
        FramelessWindow other;
        // Made with the shared manager but placed in the other window: the button must close the
        // window it stands in, not the manager's.
        WindowToolbar *toolbar = CommonTopBar::windowToolbar(m_windows);
        other.setTitleBar(toolbar);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        click(toolbar->closeButton(), {10, 10});
        // The window is a local object, so closing may hide it but must not delete it.
        QVERIFY(!other.isVisible());
    }

    // Only the minimise and maximise colour changes with the theme; the red of the close button is
    // the same in both rows and so has no column.
    void hoverColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("neutral");
        QTest::addRow("dark") << true << QRgb(0xFF223033);
        QTest::addRow("light") << false << QRgb(0xFFC3C3D5);
    }
    void hoverColours()
    {
        QFETCH(bool, dark);
        QFETCH(QRgb, neutral);
        // The buttons were built by init under the dark theme, so the light row also shows that
        // they follow a later change.
        showTheme(dark);
        HoverColorWidget *minimize = m_toolbar->minimizeButton();
        HoverColorWidget *close = m_toolbar->closeButton();
        QCOMPARE(minimize->currentBackground().alpha(), 0);
        enter(minimize);
        QCOMPARE(minimize->currentBackground().rgba(), neutral);
        enter(m_toolbar->maximizeButton());
        QCOMPARE(m_toolbar->maximizeButton()->currentBackground().rgba(), neutral);
        enter(close);
        QCOMPARE(close->currentBackground().rgba(), QRgb(0xFFFE0000));
        QCOMPARE(close->shownContent(), close->hoverWidget());
        // A red field with a white cross.
        const QImage drawn = render(close);
        QCOMPARE(drawn.pixelColor(2, 2).rgba(), QRgb(0xFFFE0000));
        // The cross: light pixels on the red field (thin and antialiased, so pinkish white).
        int light = 0;
        // The bounds are those of the centred 14 by 14 icon: columns 17 to 30 and rows 13 to 26.
        // The red ground has no green or blue, so it never passes the limit of 120.
        for (int y = 13; y < 27; ++y) {
            for (int x = 17; x < 31; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                light += c.green() > 120 && c.blue() > 120 ? 1 : 0;
            }
        }
        QVERIFY(light > 0);
        leave(close);
        QCOMPARE(close->shownContent(), close->child());
    }

    void gripsResizeTheWindow()
    {
        WindowResizeGrips *grips = WindowResizeGrips::install(m_window);
        // A second call must return the grips already there and not lay another set over them.
        QCOMPARE(WindowResizeGrips::install(m_window), grips);
        QCOMPARE(grips->grips().size(), 8);
        QWidget *right = grips->grip(Qt::RightEdge);
        // The edge grip is 5 pixels wide and leaves 10 free at both ends, where the 10 by 10
        // corner grips lie.
        QCOMPARE(right->geometry(), QRect(900 - 5, 10, 5, 600 - 20));
        QWidget *corner = grips->grip(Qt::BottomEdge | Qt::LeftEdge);
        QCOMPARE(corner->geometry(), QRect(0, 600 - 10, 10, 10));
        QCOMPARE(corner->cursor().shape(), Qt::SizeBDiagCursor);
        // Above the content added later.
        m_window->setContent(new QWidget);
        // Lets pending events run before asking which child is on top.
        QCoreApplication::processEvents();
        // Column 897 lies in the right grip, which spans 895 to 899. The new content would be
        // found here if it covered the grip.
        QCOMPARE(m_window->childAt(897, 300), right);

        const QRect before = m_window->geometry();
        // A pull of 40 to the right moves only the right edge, so the width grows from 900 to 940.
        drag(right, {2, 50}, {42, 50});
        QCOMPARE(m_window->geometry(), before.adjusted(0, 0, 40, 0));
        QWidget *top = grips->grip(Qt::TopEdge);
        // Pulling the top edge down by 30 moves the top and keeps the bottom, so the height falls
        // from 600 to 570.
        drag(top, {50, 2}, {50, 32});
        QCOMPARE(m_window->geometry(), before.adjusted(0, 30, 40, 0));

        m_window->showMaximized();
        // A maximised window has no edges to pull, so the grips hide until it is restored.
        QVERIFY(!right->isVisible());
        m_window->showNormal();
        QVERIFY(right->isVisible());
    }

    void logoOpensOnlyAWebSite_data()
    {
        QTest::addColumn<QVariant>("site");
        QTest::addColumn<bool>("opens");
        QTest::addRow("web address") << QVariant(QStringLiteral("https://www.example.com/")) << true;
        QTest::addRow("absent") << QVariant() << false;
        QTest::addRow("not a web address") << QVariant(QStringLiteral("file:///etc/passwd")) << false;
        QTest::addRow("not a text") << QVariant(42) << false;
    }
    void logoOpensOnlyAWebSite()
    {
        QFETCH(QVariant, site);
        QFETCH(bool, opens);
        // An invalid value stands for a missing key, so nothing is inserted and the lookup finds
        // no entry.
        if (site.isValid()) {
            m_configs.whiteLabelConfigs.record.insert(QStringLiteral("wl_site"), site);
        }
        QList<QUrl> opened;
        // The callback notes the address in place of opening it. The logo has no parent, so the
        // unique_ptr deletes it, before the list the callback refers to.
        std::unique_ptr<QWidget> logo(CommonTopBar::wlIconWidget(m_configs, nullptr, [&](const QUrl &url) {
            opened.append(url);
            return true;
        }));
        QCOMPARE(logo->height(), qRound(39 * m_configs.indexLogoHeightRatio));
        QCOMPARE(logo->width(), qRound(39 * m_configs.indexLogoWidthRatio));
        // The logo is never shown; the events are sent straight to it, so it needs no visible
        // window.
        click(logo.get(), {5, 5});
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }
};

QTEST_MAIN(TestWindowChrome)
#include "tst_window_chrome.moc"
