/*
 * Drives the hover, tap, key and accessibility behaviour of the small widgets with synthetic
 * events, then compares what the views report and the pixels they paint. Each case builds its own
 * views on the stack or under a local window, so no widget passes from one case to the next. What
 * the cases do share is application-wide: the theme and the layout direction, which init() puts
 * back to dark and left to right, and one manual clock, installed before the first case and taken
 * out after the last. Delayed taps therefore run when a case advances that clock, not when real
 * time passes.
 */
#include "core/utils/app_clock.h"
#include "res/app_fonts.h"
#include "res/colors/common_widgets_colors.h"
#include "res/desktop_images.h"
#include "res/zd_color.h"
#include "support/test_env.h"
#include "ui_kit/helpers/frameless_window.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/common_line.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/hover_bubble_widget.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/hover_list_item.h"
#include "ui_kit/widgets/operate_gesture_widget.h"
#include "ui_kit/widgets/rtl_geometry.h"
#include "widget_test_helpers.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace WidgetTest;

// Qt Test runs the private slots as cases. A slot ending in _data fills the table for the slot of
// the same name without the ending, which then runs once per row. initTestCase, init and
// cleanupTestCase are called around the cases wherever they are declared, so the first case below
// still runs after initTestCase.
class TestHoverViews : public QObject
{
    Q_OBJECT

private:
    IsolatedTestEnvironment m_env;
    // One clock for the whole run, not set back between cases: a case may rely on how far it
    // advances the time, not on an absolute value.
    ManualClock m_clock;

private Q_SLOTS:
    // What assistive tools read of a view: its role is asked each time, so a
    // view seen before it got its tap action or its role (the interface is
    // kept for the view's life) is no "filler"; a check box tells its mark,
    // a page tab its choice; the frameless window is a window named by its
    // title.
    void accessibleRolesFollowTheView()
    {
        // One row per way a view can get its role: by default, from its tap action, or from an
        // explicit role that wins over the tap's Button.
        struct Case
        {
            const char *name;
            // Empty means setAccessibleRole is not called at all, so the expected role comes from
            // the tap action alone.
            std::optional<QAccessible::Role> role;
            bool tap;
            QAccessible::Role seen;
        };
        const Case cases[] = {
            {"plain view", std::nullopt, false, QAccessible::Client},
            {"tap action after the first look", std::nullopt, true, QAccessible::Button},
            {"page tab", QAccessible::PageTab, true, QAccessible::PageTab},
            {"check box", QAccessible::CheckBox, true, QAccessible::CheckBox},
            {"menu item without a tap", QAccessible::MenuItem, false, QAccessible::MenuItem},
        };
        for (const Case &c : cases) {
            HoverWidget view;
            view.setAccessibleName(QString::fromLatin1(c.name));
            // Asked for before the tap and the role are set. An interface that fixed its role here
            // would answer as the plain view does and fail the four rows that expect something
            // else.
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&view);
            QVERIFY2(face, c.name);
            if (c.tap) {
                view.setOnTap([] {});
            }
            if (c.role) {
                view.setAccessibleRole(*c.role);
            }
            // The second query must return the same object, which proves that the checks below
            // read the interface made before the changes and not a fresh one.
            QCOMPARE(QAccessible::queryAccessibleInterface(&view), face);
            QVERIFY2(face->role() == c.seen, c.name);
            QCOMPARE(face->text(QAccessible::Name), QString::fromLatin1(c.name));
            // Focusable follows the tap and not the role: the menu item without a tap keeps its
            // role but cannot take the focus.
            QCOMPARE(face->state().focusable, c.tap);
        }

        // Declared before the view, because the tap and the checked getter below hold a reference
        // to it and must not outlive it.
        bool on = false;
        HoverWidget mark;
        mark.setOnTap([&on] { on = !on; });
        mark.setAccessibleRole(QAccessible::CheckBox);
        mark.setAccessibleChecked([&on] { return on; });
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&mark);
        QVERIFY(face->state().checkable);
        QVERIFY(!face->state().checked);
        // press() runs the tap action, which flips the flag from false to true. Nothing tells the
        // interface about it; the next state() asks the getter again.
        mark.press();
        QVERIFY(face->state().checked);

        bool chosen = true;
        HoverWidget tab;
        tab.setAccessibleRole(QAccessible::PageTab);
        tab.setAccessibleSelected([&chosen] { return chosen; });
        QVERIFY(QAccessible::queryAccessibleInterface(&tab)->state().selected);
        // The variable changes without a call on the view, so a selection cached at the first
        // state() would still read as true below.
        chosen = false;
        QVERIFY(!QAccessible::queryAccessibleInterface(&tab)->state().selected);

        // The window is never shown: role and name have to be right from the title alone.
        FramelessWindow window;
        window.setWindowTitle(QStringLiteral("Belmor Trader"));
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&window);
        QVERIFY(frame);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Belmor Trader"));
    }

    // Runs once before the cases. The clock has to be in place before a view starts a delayed tap,
    // and the fonts before a view measures or paints text.
    void initTestCase()
    {
        AppClock::install(&m_clock);
        AppFonts::registerApplicationFonts();
    }
    // AppClock was given a pointer to a member of this object, so the pointer is taken out before
    // the object is destroyed.
    void cleanupTestCase() { AppClock::install(nullptr); }
    // Runs before each case and each data row. Theme and layout direction belong to the
    // application, so a row that switches to light would otherwise change the colours the next one
    // sees.
    void init()
    {
        showTheme(true);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void hoverFlagFollowsThePointerOnly()
    {
        HoverColorWidgetArgs args;
        args.normalColor = Qt::black;
        args.hoverColor = Qt::red;
        HoverColorWidget box(args);
        box.resize(40, 20);
        QSignalSpy changes(&box, &HoverWidget::hoveredChanged);
        QVERIFY(!box.isHovered());
        // A press or the keyboard focus does not hover the view.
        press(&box, {5, 5});
        release(&box, {5, 5});
        box.setFocus();
        QVERIFY(!box.isHovered());
        enter(&box);
        // Entering a view that is already hovered must not signal again: enter, enter, leave gives
        // the two changes counted at the end, not three.
        enter(&box);
        QVERIFY(box.isHovered());
        QCOMPARE(box.currentBackground(), QColor(Qt::red));
        leave(&box);
        QVERIFY(!box.isHovered());
        QCOMPARE(box.currentBackground(), QColor(Qt::black));
        QCOMPARE(changes.count(), 2);
    }

    void tapAndDoubleTap()
    {
        int taps = 0;
        int doubleTaps = 0;
        HoverColorWidgetArgs args;
        args.onTap = [&] {
            ++taps;
        };
        // Built while args holds a tap action and no double tap, so a click has nothing to wait
        // for and counts at once, without advancing the clock.
        HoverColorWidget plain(args);
        plain.resize(40, 20);
        click(&plain, {5, 5});
        QCOMPARE(taps, 1);
        // Released outside the view: no tap.
        press(&plain, {5, 5});
        // The view is 40 wide, so x = 80 lies outside it. The press began inside, which shows that
        // the place of the release decides.
        release(&plain, {80, 5});
        QCOMPARE(taps, 1);

        args.onDoubleTap = [&] {
            ++doubleTaps;
        };
        // The same tap action plus a double tap. From here on a single click may be the first half
        // of a double click, so the tap has to be held back.
        HoverColorWidget both(args);
        both.resize(40, 20);
        doubleClick(&both, {5, 5});
        // Goes past the interval to flush a tap that might still be waiting. The count stays at 1,
        // so the double click has cancelled the single tap and not merely delayed it.
        m_clock.advance(QApplication::doubleClickInterval() + 1);
        QCOMPARE(doubleTaps, 1);
        QCOMPARE(taps, 1);
        // A single click waits for the double-click interval, then taps.
        click(&both, {5, 5});
        QCOMPARE(taps, 1);
        // Advancing by exactly the interval is enough; the tap is due at its end and not one
        // millisecond later. The count goes from 1 to 2.
        m_clock.advance(QApplication::doubleClickInterval());
        QCOMPARE(taps, 2);
    }

    void keysPressAButtonAsAClickDoes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("taps");
        QTest::addRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << 1;
        QTest::addRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 1;
        // The keypad's Enter has a key code of its own and arrives with KeypadModifier set. A
        // check that refuses every modifier would lose it, while the control row below still has
        // to be refused.
        QTest::addRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << 1;
        QTest::addRow("disabled button ignores the key")
            << int(Qt::Key_Space) << int(Qt::NoModifier) << false << 0;
        QTest::addRow("a shortcut with control is no press")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 0;
        QTest::addRow("a letter is no press") << int(Qt::Key_A) << int(Qt::NoModifier) << true << 0;
    }
    void keysPressAButtonAsAClickDoes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        QFETCH(int, taps);
        int tapped = 0;
        CommonHoverButton button({.title = QStringLiteral("OK"), .width = 104, .height = 36, .onTap = [&] {
                                      ++tapped;
                                  }});
        button.setButtonEnabled(enabled);
        // Sent straight to the button, so the case needs neither a shown window nor the focus.
        QTest::keyClick(&button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(tapped, taps);
        // A held key presses once.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        QApplication::sendEvent(&button, &repeat);
        QCOMPARE(tapped, taps);
    }

    void tabReachesOnlyViewsWithATap()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *edit = new QLineEdit;
        column->addWidget(edit);
        HoverColorWidgetArgs plainArgs;
        auto *plain = new HoverColorWidget(plainArgs);
        plain->setFixedSize(40, 20);
        column->addWidget(plain);
        int taps = 0;
        auto *button =
            new CommonHoverButton({.title = QStringLiteral("YES"), .width = 104, .height = 36, .onTap = [&] {
                                       ++taps;
                                   }});
        column->addWidget(button);
        window.show();
        // Qt reports hasFocus() as true only inside the active window, so the case activates this
        // one and waits before it looks at the focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(plain->focusPolicy(), Qt::NoFocus);
        // TabFocus leaves out focus by click. That is why the mouse click below can run the tap
        // while the edit keeps its cursor.
        QCOMPARE(button->focusPolicy(), Qt::TabFocus);

        edit->setFocus();
        // A click runs the tap but leaves the edit's text cursor where it was.
        QTest::mouseClick(button, Qt::LeftButton, {}, {10, 10});
        QCOMPARE(taps, 1);
        QVERIFY(edit->hasFocus());
        // Tab skips the view that only reacts to the pointer.
        QTest::keyClick(edit, Qt::Key_Tab);
        // The chain follows the order of creation: edit, plain view, button. One Tab from the edit
        // lands on the button because the plain view has NoFocus.
        QVERIFY(button->hasFocus());
        // The key goes to whatever holds the focus, so the second tap also proves that keyboard
        // focus and keyboard press meet in the same widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(taps, 2);
        // Without a tap the view leaves the tab chain again.
        button->setOnTap({});
        // An empty function counts as no tap, and the focus policy is worked out again at that
        // moment, not just in the constructor.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    // Both themes are run because the ring's colour and the button's background are both looked up
    // in the current theme.
    void focusRingInTheThemeColour_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("dark") << true;
        QTest::addRow("light") << false;
    }
    void focusRingInTheThemeColour()
    {
        QFETCH(bool, dark);
        showTheme(dark);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *edit = new QLineEdit;
        column->addWidget(edit);
        auto *button =
            new CommonHoverButton({.title = QStringLiteral("YES"), .width = 104, .height = 36, .onTap = [] {
                                   }});
        column->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // One pixel in from the left edge at half the height, away from the corners. The same
        // point is read before and after the focus change, so the ring alone can make the
        // difference.
        const QPoint edge(1, button->height() / 2);
        edit->setFocus();
        // With the focus in the edit the point shows plain background, which is the baseline for
        // the ring check below.
        QCOMPARE(pixel(button, edge).rgba(), button->currentBackground().rgba());
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(pixel(button, edge).rgba(), CommonWidgetsColors::focusRing().rgba());
        // Only the edge: the title's middle is the button's own.
        QCOMPARE(pixel(button, {button->width() / 2, 4}).rgba(), button->currentBackground().rgba());
        // If ring and background were the same colour, the comparisons above would pass with no
        // ring painted at all.
        QVERIFY(CommonWidgetsColors::focusRing() != button->currentBackground());
    }

    void assistiveToolsSeeANamedButton()
    {
        int taps = 0;
        CommonHoverButton button({.title = QStringLiteral("YES"), .width = 104, .height = 36, .onTap = [&] {
                                      ++taps;
                                  }});
        QCOMPARE(button.accessibleName(), QStringLiteral("YES"));
        // The accessible name has to follow a later title; a name copied once in the constructor
        // would still say YES.
        button.setTitle(QStringLiteral("NO"));
        QCOMPARE(button.accessibleName(), QStringLiteral("NO"));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("NO"));
        QAccessibleActionInterface *actions = face->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The route a screen reader takes: the action runs the same onTap as a click, with no
        // pointer or key event involved.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps, 1);

        HoverColorWidgetArgs plainArgs;
        HoverColorWidget plain(plainArgs);
        QAccessibleInterface *plainFace = QAccessible::queryAccessibleInterface(&plain);
        QVERIFY(plainFace);
        // Same base behaviour but no tap action, so nothing may announce it as something that can
        // be pressed.
        QVERIFY(plainFace->role() != QAccessible::Button);
    }

    // Expected colours are written out as ARGB numbers instead of being read from the theme, so a
    // changed theme colour shows up as a failed row.
    void hoverButtonColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<double>("opacity");
        QTest::addRow("dark normal") << true << true << false << QRgb(0xFF183F50) << 1.0;
        QTest::addRow("dark hovered") << true << true << true << QRgb(0xFF215870) << 1.0;
        QTest::addRow("light normal") << false << true << false << QRgb(0xFFB6B6D0) << 1.0;
        QTest::addRow("light hovered") << false << true << true << QRgb(0xFF1DA2BB) << 1.0;
        // Hover is true here on purpose: a disabled button under the pointer keeps the normal
        // background and dims through its opacity.
        QTest::addRow("disabled under the pointer keeps normal")
            << true << false << true << QRgb(0xFF183F50) << 0.3;
    }
    void hoverButtonColours()
    {
        QFETCH(bool, dark);
        QFETCH(bool, enabled);
        QFETCH(bool, hovered);
        QFETCH(QRgb, background);
        QFETCH(double, opacity);
        showTheme(dark);
        int taps = 0;
        CommonHoverButton button({.title = QStringLiteral("OK"),
                                  .width = 104,
                                  .height = 36,
                                  .onTap = [&] { ++taps; },
                                  .enabled = enabled});
        QCOMPARE(button.size(), QSize(104, 36));
        if (hovered) {
            enter(&button);
        }
        // The background is reported opaque even for a disabled button; the dimming is reported
        // apart, as 0.3 in currentOpacity(), and the two meet when the button is painted.
        QCOMPARE(button.currentBackground().rgba(), background);
        QCOMPARE(button.currentOpacity(), opacity);
        click(&button, {10, 10});
        QCOMPARE(taps, enabled ? 1 : 0);
        // What is painted: the background (at 30 % for a disabled button) in a corner.
        const QColor painted = pixel(&button, {1, 1});
        if (enabled) {
            QCOMPARE(painted.rgba(), background);
        } else {
            // An opacity of 0.3 gives an alpha of about 76 out of 255. The limit of 100 leaves
            // room for rounding while an undimmed background, at 255, still fails.
            QVERIFY(painted.alpha() < 100);
        }
    }

    // No title style is passed, so these are the button's own defaults: size and colour are fixed,
    // the font family comes from the current theme.
    void hoverButtonDefaultTitleStyle()
    {
        CommonHoverButton button({.title = QStringLiteral("YES"), .width = 104, .height = 36});
        const TextStyle style = button.titleStyle();
        QCOMPARE(style.fontSize, std::optional<double>(15));
        QCOMPARE(style.color, std::optional<QColor>(QColor(0xFFFFFFFF)));
        QCOMPARE(style.fontFamily, CurrentTheme::data().primaryTextTheme.displayMedium->fontFamily);
    }

    void colorBoxBorders_data()
    {
        QTest::addColumn<bool>("bottomLine");
        QTest::addColumn<bool>("withBorder");
        // The expected edges as an int; 0 stands for no border at all, in which case the colour
        // column is not looked at.
        QTest::addColumn<int>("sides");
        QTest::addColumn<QRgb>("color");
        QTest::addRow("bottom line") << true << false << int(Qt::BottomEdge) << QRgb(0xFF333333);
        QTest::addRow("border replaces the bottom line")
            << true << true << int(Qt::LeftEdge) << QRgb(0xFF00FF00);
        QTest::addRow("nothing") << false << false << 0 << QRgb(0);
    }
    void colorBoxBorders()
    {
        QFETCH(bool, bottomLine);
        QFETCH(bool, withBorder);
        QFETCH(int, sides);
        QFETCH(QRgb, color);
        HoverColorWidgetArgs args;
        args.normalColor = Qt::black;
        args.bottomLine = bottomLine;
        if (withBorder) {
            // A given border takes the place of the bottom line and is not added to it, so with
            // both set the bottom edge stays black.
            args.border = HoverBorder{QColor(0xFF00FF00), 2, Qt::LeftEdge};
        }
        HoverColorWidget box(args);
        box.resize(40, 20);
        const std::optional<HoverBorder> border = box.effectiveBorder();
        QCOMPARE(border.has_value(), sides != 0);
        // Without a border there is nothing to dereference below, so the row ends here and its
        // pixels are not read.
        if (!border) {
            return;
        }
        QCOMPARE(int(border->sides), sides);
        QCOMPARE(border->color.rgba(), color);
        // The box is 40 by 20, so (20, 19) lies in its last row and (0, 10) in its first column.
        // The bottom line row expects grey then black, the border row black then green.
        QCOMPARE(pixel(&box, {20, 19}).rgba(), bottomLine && !withBorder ? color : QRgb(0xFF000000));
        QCOMPARE(pixel(&box, {0, 10}).rgba(), withBorder ? color : QRgb(0xFF000000));
    }

    void colorBoxSwapsContentAndHonoursDirection()
    {
        auto *child = new QLabel(QStringLiteral("a"));
        auto *hoverChild = new QLabel(QStringLiteral("b"));
        HoverColorWidgetArgs args;
        args.child = child;
        args.hoverWidget = hoverChild;
        args.padding = EdgeInsets{10, 0, 2, 0};
        args.margin = EdgeInsets{4, 0, 0, 0};
        args.width = 100;
        args.height = 20;
        HoverColorWidget box(args);
        // Shown because the checks below use isVisible(), which stays false for a child as long as
        // its parent is hidden.
        box.show();
        // The given width of 100 is the box without its margin; the start margin of 4 comes on top
        // and makes 104.
        QCOMPARE(box.width(), 104);
        QCOMPARE(box.shownContent(), child);
        // x is the margin of 4 plus the start padding of 10; the width is 100 less the paddings of
        // 10 and 2, which leaves 88.
        QCOMPARE(child->geometry(), QRect(14, 0, 88, 20));
        enter(&box);
        QCOMPARE(box.shownContent(), hoverChild);
        QVERIFY(hoverChild->isVisible());
        QVERIFY(!child->isVisible());
        box.setLayoutDirection(Qt::RightToLeft);
        // Right to left swaps start and end: the end padding of 2 is now on the left, with no
        // margin before it, and the start margin of 4 moves to the right of the box. The content
        // has to move although the size has not changed.
        QCOMPARE(hoverChild->geometry(), QRect(2, 0, 88, 20));
        QCOMPARE(box.boxRect(), QRectF(0, 0, 100, 20));
    }

    void imageTint_data()
    {
        QTest::addColumn<bool>("dark");
        // Empty means that no hover tint was given, so the expected colour depends on the theme.
        QTest::addColumn<std::optional<QColor>>("tint");
        QTest::addColumn<QRgb>("expected");
        QTest::addRow("light default") << false << std::optional<QColor>() << QRgb(0xFFBDBDBD);
        QTest::addRow("dark default") << true << std::optional<QColor>() << QRgb(0xFFFFFFFF);
        QTest::addRow("given tint") << false << std::optional<QColor>(QColor(0xFF00FF00)) << QRgb(0xFF00FF00);
    }
    void imageTint()
    {
        QFETCH(bool, dark);
        QFETCH(std::optional<QColor>, tint);
        QFETCH(QRgb, expected);
        showTheme(dark);
        HoverImageWidget image(
            {.imagePath = DesktopImages::windowsCloseIcon(), .width = 24, .height = 24, .hoverTint = tint});
        // Until the pointer enters, the picture keeps its own colours; a default tint must not
        // show early.
        QVERIFY(!image.currentTint());
        enter(&image);
        QCOMPARE(image.currentTint()->rgba(), expected);
        // Every drawn pixel has the tint's colour.
        QVERIFY(opaquePixelsAllOf(render(&image), QColor(expected)) > 0);
    }

    void imageMirrorsOnlyWithItsFlag()
    {
        HoverImageWidget flagged(
            {.imagePath = DesktopImages::commonDropdown(), .width = 16, .height = 16, .mirrorInRtl = true});
        HoverImageWidget plain({.imagePath = DesktopImages::commonDropdown(), .width = 16, .height = 16});
        QVERIFY(!flagged.drawsMirrored());
        // The direction changes after construction, so the answer has to follow the view's current
        // direction and not the one it was made with.
        flagged.setLayoutDirection(Qt::RightToLeft);
        plain.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(flagged.drawsMirrored());
        QVERIFY(!plain.drawsMirrored());
    }

    void iconSwapsAndSizesWithInsets()
    {
        int taps = 0;
        HoverIconWidget icon({.imagePath = DesktopImages::symbolAdd(),
                              .hoverImagePath = DesktopImages::symbolAddHover(),
                              .imageSize = QSizeF(20, 20),
                              .insets = EdgeInsets{4, 2, 6, 3},
                              .onTap = [&] {
                                  ++taps;
                              }});
        // The insets add to the picture: 4 + 20 + 6 makes a width of 30 and 2 + 20 + 3 a height of
        // 25.
        QCOMPARE(icon.size(), QSize(30, 25));
        QCOMPARE(icon.currentImagePath(), DesktopImages::symbolAdd());
        QCOMPARE(icon.imageRect().top(), 2.0);
        enter(&icon);
        QCOMPARE(icon.currentImagePath(), DesktopImages::symbolAddHover());
        click(&icon, {10, 10});
        QCOMPARE(taps, 1);
    }

    void listItemBackground()
    {
        HoverListItem item(new QLabel(QStringLiteral("row")), QColor(0xFF223033));
        item.resize(100, 30);
        item.show();
        // Transparent and not a theme colour, so what lies behind the row shows through until it
        // is hovered.
        QCOMPARE(item.currentBackground(), QColor(Qt::transparent));
        enter(&item);
        QCOMPARE(item.currentBackground(), QColor(0xFF223033));
        QCOMPARE(item.child()->geometry().center().y(), 15);
    }

    void bubbleShowsOnceAndGoesWithTheView_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addRow("left to right") << Qt::LeftToRight;
        QTest::addRow("right to left centres the bubble too") << Qt::RightToLeft;
    }
    void bubbleShowsOnceAndGoesWithTheView()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(600, 300);
        auto *view = new HoverBubbleWidget(new QLabel(QStringLiteral("Margin")),
                                           QStringLiteral("Used margin"), &window);
        // The view spans x from 100 to 160, so its middle is at 130. The bubble is placed from
        // these numbers below.
        view->setGeometry(100, 150, 60, 20);
        window.show();
        enter(view);
        // A second enter without a leave must reuse the bubble; two of them would show up in the
        // search below.
        enter(view);
        const QList<QWidget *> bubbles = window.findChildren<QWidget *>(QStringLiteral("hoverBubble"));
        QCOMPARE(bubbles.size(), 1);
        QWidget *bubble = view->bubble();
        QCOMPARE(bubbles.first(), bubble);
        const QFont font = CurrentTheme::data().primaryTextTheme.bodySmall->font(bubble->font());
        // The width is the text's advance in the theme's small body font plus 20, rounded up so
        // that the text is not cut.
        QCOMPARE(bubble->width(),
                 qCeil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Used margin")) + 20));
        // In the window's coordinates: 40 above the view's top at 150, so y is 110.
        QCOMPARE(bubble->y(), 150 - 40);
        // Middles fall on whole pixels, so a bubble whose width is odd may lie one pixel beside
        // 130. The same middle is expected in both directions.
        QVERIFY(qAbs(bubble->geometry().center().x() - 130) <= 1);
        // The bubble must not take the pointer from what lies under it; if it did, showing it
        // could end the hover that keeps it up.
        QVERIFY(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
        leave(view);
        QVERIFY(!view->bubble());
        enter(view);
        QPointer<QWidget> shown = view->bubble();
        QVERIFY(shown);
        // The QPointer turns null when the bubble is destroyed. It has to be gone as soon as the
        // view is deleted, with no event loop in between, or it would hang on without an owner.
        delete view;
        QVERIFY(!shown);
    }

    void radioReportsTheOpposite()
    {
        // Empty until the callback runs, so a callback that was not called cannot be taken for one
        // that reported false.
        std::optional<bool> reported;
        CommonRadioWidget radio(
            {.title = QStringLiteral("Dark"), .selected = true, .onChanged = [&](bool value) {
                 reported = value;
             }});
        radio.resize(radio.sizeHint());
        QCOMPARE(radio.imagePath(), DesktopImages::commonRadioSelect());
        // Clicked near the right end, over the title and away from the picture on the left: the
        // whole row reacts. The radio was selected, so it reports false.
        click(&radio, {radio.width() - 2.0, 5});
        QCOMPARE(reported, std::optional<bool>(false));
        QCOMPARE(radio.imageRect().left(), 0.0);
        radio.setLayoutDirection(Qt::RightToLeft);
        // In right to left the picture moves to the other end, flush with the radio's right edge.
        QCOMPARE(radio.imageRect().right(), double(radio.width()));
        QCOMPARE(radio.titleStyle().fontFamily, std::optional<QString>(AppFonts::robotoRegular));
    }

    void lineStrip()
    {
        CommonLine line({.margin = EdgeInsets{8, 5, 3, 5}, .thickness = 1});
        // Margins count in the height: 5 above, 1 for the line and 5 below make 11.
        QCOMPARE(line.height(), 11);
        line.resize(100, line.height());
        // The line starts after the margin of 8 and is 100 - 8 - 3 = 89 long. In right to left the
        // margins swap, so it starts at 3 with the same length.
        QCOMPARE(line.lineRect(), QRectF(8, 5, 89, 1));
        QCOMPARE(line.lineColor(), CurrentTheme::data().dividerColor);
        line.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(line.lineRect(), QRectF(3, 5, 89, 1));
        CommonLine none({.thickness = 0});
        QCOMPARE(none.height(), 0);
    }

    void grabHandleBar()
    {
        OperateGestureWidget handle;
        handle.resize(300, 40);
        // Centred across: (300 - 50) / 2 = 125. Its top is at a fixed 15, which is not the middle
        // of a height of 40, so the pixel at y = 16 lies within the bar.
        QCOMPARE(handle.barRect(), QRectF(125, 15, 50, 4));
        QCOMPARE(pixel(&handle, {150, 16}).rgba(), CurrentTheme::data().colorScheme.secondary.rgba());
    }

    void scrollBarLook()
    {
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 300);
        // A range of 300 and a page of 100 make 400 in all, so the thumb takes 100 / 400 of the
        // 200 pixel track, which is 50.
        bar.setPageStep(100);
        bar.resize(CustomScrollBarTheme::kThickness, 200);
        CustomScrollBarTheme::apply(&bar);
        // The style is one shared object: apply() sets that very instance on the bar.
        QCOMPARE(bar.style(), CustomScrollBarTheme::style());
        // Filled by hand because QScrollBar keeps its own initStyleOption() protected. The values
        // have to match the bar set up above.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 300;
        option.pageStep = 100;
        option.sliderPosition = 0;
        // No arrow buttons: the thumb spans a quarter of the whole track from its top.
        const QRect thumb =
            bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        QCOMPARE(thumb, QRect(0, 0, CustomScrollBarTheme::kThickness, 50));
        QVERIFY(bar.style()
                    ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar)
                    .isEmpty());
        // With the value at 0 the thumb covers y from 0 to 49, so 25 is on the thumb and 150 on
        // the bare track; the two must differ to be told apart.
        QVERIFY(pixel(&bar, {4, 25}) != pixel(&bar, {4, 150}));
    }

    void rtlGeometryMirrorsStartPositions()
    {
        // Arguments are the direction, the parent's width, the start position and the item's
        // width. Mirrored, 1000 - 100 - 400 gives 500.
        QCOMPARE(RtlGeometry::left(false, 1000, 100, 400), 100.0);
        QCOMPARE(RtlGeometry::left(true, 1000, 100, 400), 500.0);
        // The same rule on a rectangle: 200 - 10 - 30 = 160. Its y and its size stay as they are.
        QCOMPARE(RtlGeometry::rect(true, 200, QRectF(10, 5, 30, 8)), QRectF(160, 5, 30, 8));
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Flips what is painted afterwards within the 20 wide area, so a fill from 0 to 5 lands at
        // 15 to 20: x = 17 turns red and x = 2 stays transparent.
        RtlGeometry::mirror(painter, QRectF(0, 0, 20, 10));
        painter.fillRect(QRectF(0, 0, 5, 10), Qt::red);
        painter.end();
        QCOMPARE(image.pixelColor(17, 5), QColor(Qt::red));
        QCOMPARE(image.pixelColor(2, 5).alpha(), 0);
    }
};

// Makes a main() with a QApplication, which the widgets need. The .moc include after it belongs to
// a Q_OBJECT class defined in a .cpp and has to stay below the class.
QTEST_MAIN(TestHoverViews)
#include "tst_hover_views.moc"
