/*
 * Checks the movable alert box, the toast that reuses it and the bottom list sheet on a 1000 x 700
 * navigator window built afresh for each test. showAlert() and showSheet() open a dialog and
 * return what the dialog code reports as last shown, so the tests can measure it, click it and
 * type into it. An alert answers through a callback. A sheet answers through a coroutine whose
 * result lands in a SheetRun once the event loop has run. Locale, theme and layout direction are
 * shared by the whole process, so init() and cleanup() bring them back between tests.
 */
#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "core/network/http_hooks.h"
#include "core/utils/app_clock.h"
#include "res/app_fonts.h"
#include "res/desktop_images.h"
#include "res/text_styles.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/bottom_list_sheet.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/custom_bottom_dialog.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/shared_views.h"
#include "ui_kit/widgets/ui_utils.h"
#include "widget_test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace WidgetTest;

class TestDialogs : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private:
    // Declared before the navigator, the overlay and the hooks, so it is built before them and
    // destroyed after them.
    IsolatedTestEnvironment m_env;
    std::unique_ptr<PageNavigator> m_navigator;
    LoadingOverlay m_overlay;
    // The HTTP client's hooks the shared views fill in.
    HttpHooks m_http;
    // Not owned through this pointer. init() replaces it for each test, so it must not be used
    // between cleanup() and the next init().
    QPushButton *m_pageButton = nullptr;

    // Handles the pending events before returning, so posted layout and focus work is done when a
    // test measures the box. The result is not owned by the caller and is null when no alert is
    // open.
    MovableAlertBox *showAlert(const QString &message, MovableAlertArgs args = {})
    {
        DialogUtil::showMovableAlertInfoDialog(m_navigator.get(), message, std::move(args));
        QCoreApplication::processEvents();
        return DialogUtil::lastShownAlert();
    }

    // Gives the widget's rectangle in the box's own coordinates, however deeply it is nested.
    // QRect::right() and bottom() name the last pixel inside, so the true edge is one more, which
    // is why some checks add 1.
    static QRect inBox(QWidget *widget, MovableAlertBox *box)
    {
        return QRect(widget->mapTo(box, QPoint(0, 0)), widget->size());
    }

    // Starts the sheet and keeps its result once it completes.
    struct SheetRun
    {
        // Two levels of empty: the outer one means the call has not completed yet, the inner one
        // means it completed without a chosen text.
        std::optional<std::optional<QString>> result;
        BottomListSheet *sheet = nullptr;
        // Keeps the waiting coroutine's task together with the place its answer goes to.
        std::optional<QCoro::Task<>> waiter;
    };
    // The run holds this call's task, so the call holds the run only weakly.
    static QCoro::Task<> waitFor(std::weak_ptr<SheetRun> run, QCoro::Task<std::optional<QString>> dialog)
    {
        // Suspends here until the sheet is answered or goes away. Both parameters are taken by
        // value, so they live in the coroutine's frame and stay valid after waitFor() has returned
        // to its caller.
        const std::optional<QString> result = co_await dialog;
        // If the test has already dropped its run, the lock fails and the answer is discarded
        // instead of being written to freed memory.
        if (const std::shared_ptr<SheetRun> held = run.lock()) {
            held->result = result;
        }
    }
    // Opens a sheet with one row per text. The run is created first because waitFor() needs
    // something to point at, and the sheet is fetched after the call because the task starts
    // running at once, without waiting for the event loop.
    std::shared_ptr<SheetRun> showSheet(const QStringList &texts, QList<std::optional<TextStyle>> styles = {})
    {
        auto run = std::make_shared<SheetRun>();
        run->waiter =
            waitFor(run, CustomBottomDialog::showCustomBottomListDialog(m_navigator.get(), texts, styles));
        run->sheet = CustomBottomDialog::lastShownSheet();
        // Ends the opening slide straight away, so the row rectangles the tests read and click are
        // the final ones.
        if (run->sheet) {
            run->sheet->finishSlide();
        }
        return run;
    }

private Q_SLOTS:
    // Runs once before all tests. The fonts have to be registered before text is measured, since
    // alertGeometry() derives the box width from font metrics.
    void initTestCase() { AppFonts::registerApplicationFonts(); }

    void init()
    {
        showTheme(true);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        m_navigator = std::make_unique<PageNavigator>();
        m_navigator->resize(1000, 700);
        m_pageButton = new QPushButton(QStringLiteral("page"));
        m_navigator->push(m_pageButton);
        // Registers this window as the application's navigator for calls that are given none, such
        // as the toast in platformToastUsesTheAlertBox().
        PageNavigator::setAppNavigator(m_navigator.get());
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }
    // Runs after each test and each data row, also after a failed one, so a check that stops a
    // test halfway leaves nothing behind for the next.
    void cleanup()
    {
        SharedViews::uninstall(m_http);
        m_navigator.reset();
        // Objects released with deleteLater() go now. Otherwise they would linger into the next
        // test and could be deleted in the middle of it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        // alertGeometry() turns the direction for the whole application and init() does not set
        // it, so this is the place that turns it back.
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // With showAlert false the question is skipped and taken as agreed: no box and no layer
    // appear, and okCallBack runs once before the call returns. The first call passes no callback,
    // which has to work too.
    void noAlertWhenAskedNotToShow()
    {
        int confirmed = 0;
        DialogUtil::showMovableAlertInfoDialog(m_navigator.get(), QStringLiteral("Close all?"),
                                               {.showAlert = false});
        QVERIFY(!DialogUtil::lastShownAlert());
        QVERIFY(m_navigator->findChildren<OverlayLayer *>().isEmpty());
        DialogUtil::showMovableAlertInfoDialog(m_navigator.get(), QStringLiteral("Close all?"),
                                               {.okCallBack = [&] { ++confirmed; }, .showAlert = false});
        QCOMPARE(confirmed, 1);
        QVERIFY(!DialogUtil::lastShownAlert());
    }

    // The upper column tells whether the caption is expected in capitals: the English, Spanish and
    // Portuguese rows expect it, the Japanese and Arabic rows expect the text as it stands in the
    // messages.
    void defaultCaptions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("upper");
        QTest::addRow("English") << "en"
                                 << "US" << true;
        QTest::addRow("Spanish") << "es"
                                 << "ES" << true;
        QTest::addRow("Portuguese") << "pt"
                                    << "PT" << true;
        QTest::addRow("Japanese") << "ja"
                                  << "JP" << false;
        QTest::addRow("Arabic") << "ar"
                                << "AE" << false;
    }
    void defaultCaptions()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(bool, upper);
        // Has to come before the alert is opened, since both the box and expected() look their
        // texts up in the current language.
        Message::instance().setLocale(language, country);
        const auto expected = [upper](const char *key) {
            const QString text = Message::text(QString::fromLatin1(key));
            return upper ? text.toUpper() : text;
        };
        MovableAlertBox *single = showAlert(QStringLiteral("Saved"), {.onlySingle = true});
        QVERIFY(single);
        QCOMPARE(single->confirmButton()->title(), expected("ok"));
        QVERIFY(!single->cancelButton());
        QCOMPARE(single->iconPath(), DesktopImages::alertWarningIcon());
        // Closes the first box before the second is opened, so that lastShownAlert() reports the
        // right one.
        single->confirm();
        MovableAlertBox *two = showAlert(QStringLiteral("Cancel the order?"));
        QCOMPARE(two->confirmButton()->title(), expected("yes"));
        QCOMPARE(two->cancelButton()->title(), expected("no"));
        QCOMPARE(two->iconPath(), DesktopImages::alertAskIcon());
        // Guards the comparison above. In a row with upper false, a lookup that returned its own
        // key would give "yes" on both sides and pass unnoticed.
        QVERIFY(two->confirmButton()->title() != QLatin1String("yes"));
    }

    void alertGeometry_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addRow("one button") << true << Qt::LeftToRight;
        QTest::addRow("two buttons") << false << Qt::LeftToRight;
        QTest::addRow("two buttons rtl") << false << Qt::RightToLeft;
    }
    void alertGeometry()
    {
        QFETCH(bool, single);
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        const QString message = QStringLiteral("Do you want to close all positions?");
        MovableAlertBox *box = showAlert(message, {.onlySingle = single});
        QVERIFY(box);
        // The box is as wide as its text plus 178, so a text of 240 pixels gives 418. The text
        // width is fractional and the box width whole, hence the tolerance of one pixel.
        const double textWidth = QFontMetricsF(box->messageLabel()->font()).horizontalAdvance(message);
        QVERIFY(qAbs(box->width() - (textWidth + 178)) <= 1);
        // The height adds up as 25 above the icon, 30 for the icon, 13 between, 36 for the buttons
        // and 14 below, which is 118.
        QCOMPARE(box->height(), 118);
        const QRectF panel = box->floatingPanel()->panelRect();
        QVERIFY(qAbs(panel.center().x() - 500) <= 1);
        // The panel sits 20 above the middle of the window: (700 - 118) / 2 is 291, so its top is
        // at 271.
        QCOMPARE(panel.top(), (700 - 118) / 2.0 - 20);
        QCOMPARE(box->layer()->geometry(), m_navigator->rect());

        QCOMPARE(box->icon()->size(), QSize(30, 30));
        QCOMPARE(inBox(box->icon(), box).top(), 25);
        QCOMPARE(box->icon()->paintOptions().mirrored, direction == Qt::RightToLeft);
        const QRect confirm = inBox(box->confirmButton(), box);
        QCOMPARE(confirm.size(), QSize(104, 36));
        QCOMPARE(confirm.top(), 25 + 30 + 13);
        const int middle = box->width() / 2;
        // A lone button is centred. There is no cancel button in this case, so the test must
        // return before it asks for one.
        if (single) {
            QVERIFY(qAbs(confirm.center().x() - middle) <= 1);
            return;
        }
        const QRect cancel = inBox(box->cancelButton(), box);
        // Two buttons stand 8 to either side of the middle. In a box 418 wide the middle is 209,
        // so left to right confirm covers 97 to 201 and cancel 217 to 321. Right to left they
        // change places.
        if (direction == Qt::LeftToRight) {
            QVERIFY(qAbs(confirm.right() + 1 - (middle - 8)) <= 1);
            QVERIFY(qAbs(cancel.left() - (middle + 8)) <= 1);
        } else {
            QVERIFY(qAbs(confirm.left() - (middle + 8)) <= 1);
            QVERIFY(qAbs(cancel.right() + 1 - (middle - 8)) <= 1);
        }
    }

    // Mended: the box kept the height of one line, so a warning above a
    // confirmation pushed the question and the buttons out of it.
    void alertOfSeveralLinesKeepsThemAllInside()
    {
        const QString message =
            QStringLiteral("Stop Price 1.08000 has already been reached.\n\nBuy stop 1 EUR/USD?");
        MovableAlertBox *box = showAlert(message);
        QVERIFY(box);
        const QRect text = inBox(box->messageLabel(), box);
        const QRect confirm = inBox(box->confirmButton(), box);
        // The message holds two line breaks in a row, so it takes at least three lines, the blank
        // one included.
        QVERIFY(text.height() >= 3 * QFontMetrics(box->messageLabel()->font()).height());
        QVERIFY(text.bottom() < confirm.top());
        QVERIFY2(
            confirm.bottom() < box->height(),
            qPrintable(QStringLiteral("buttons end at %1 of %2").arg(confirm.bottom()).arg(box->height())));
        // The panel that carries the box has to grow with it, or the added lines would be cut off
        // although the box itself is tall enough.
        QCOMPARE(box->floatingPanel()->panelRect().height(), box->height());
    }

    void alertIsModalAndMovable()
    {
        MovableAlertBox *box = showAlert(QStringLiteral("Leave view-only mode?"));
        QWidget *layer = box->layer();
        // Whatever lies under the pointer belongs to the alert's layer now.
        QWidget *hit = m_navigator->childAt(m_pageButton->geometry().center());
        QVERIFY(hit == layer || layer->isAncestorOf(hit));
        PositionChangeableByDraggingWidget *panel = box->floatingPanel();
        // This point lies outside the panel, whose top is far below 5, so it is a tap beside the
        // box. Such a tap must leave the question open.
        press(panel, {5, 5});
        release(panel, {5, 5});
        QVERIFY(box->isOpen());
        const double start = panel->start();
        const double top = panel->top();
        // The pointer travels from (3, 3) to (53, 23), so the panel has to move by exactly 50
        // across and 20 down.
        drag(panel->panel(), {3, 3}, {53, 23});
        QCOMPARE(panel->start(), start + 50);
        QCOMPARE(panel->top(), top + 20);
        QVERIFY(box->isOpen());
    }

    void confirmClosesThenCallsBack()
    {
        int confirmed = 0;
        bool closedFirst = false;
        MovableAlertBox *box = showAlert(QStringLiteral("Delete the alert?"), {.okCallBack = [&] {
                                             ++confirmed;
                                             // Looked up from inside the callback, because the
                                             // order of closing and calling back can't be told
                                             // apart afterwards.
                                             closedFirst = !DialogUtil::lastShownAlert();
                                         }});
        click(box->cancelButton(), {5, 5});
        QCOMPARE(confirmed, 0);
        QVERIFY(!DialogUtil::lastShownAlert());

        box = showAlert(QStringLiteral("Delete the alert?"), {.okCallBack = [&] {
                            ++confirmed;
                            closedFirst = !DialogUtil::lastShownAlert();
                        }});
        click(box->confirmButton(), {5, 5});
        QCOMPARE(confirmed, 1);
        QVERIFY(closedFirst);
        // A second press on a closing box does nothing more.
        box->confirm();
        QCOMPARE(confirmed, 1);
    }

    // Keys pressed after the alert opened, from wherever the focus is then.
    void keyboardAnswersTheAlert_data()
    {
        // Each row sends its keys in turn and states how often okCallBack must have run. Yes has
        // the focus at first, so one Tab reaches no and a second one returns to yes. A one-button
        // alert has nothing to cancel, so Escape counts as its confirmation.
        QTest::addColumn<bool>("single");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("confirmed");
        QTest::addRow("enter on the default button") << false << QList<int>{Qt::Key_Return} << 1;
        QTest::addRow("space on the default button") << false << QList<int>{Qt::Key_Space} << 1;
        QTest::addRow("escape cancels a question") << false << QList<int>{Qt::Key_Escape} << 0;
        QTest::addRow("tab to no, then enter") << false << QList<int>{Qt::Key_Tab, Qt::Key_Return} << 0;
        QTest::addRow("tab goes round the box, never to the page")
            << false << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Enter} << 1;
        QTest::addRow("backtab from yes reaches no")
            << false << QList<int>{Qt::Key_Backtab, Qt::Key_Space} << 0;
        QTest::addRow("escape answers a one-button alert") << true << QList<int>{Qt::Key_Escape} << 1;
    }
    void keyboardAnswersTheAlert()
    {
        QFETCH(bool, single);
        QFETCH(QList<int>, keys);
        QFETCH(int, confirmed);
        // Qt reports a focus widget only while one of its windows is active. The page button gets
        // the focus first, so that the last check can show it was given back.
        QApplication::setActiveWindow(m_navigator.get());
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
        m_pageButton->setFocus();
        int answered = 0;
        MovableAlertBox *box = showAlert(QStringLiteral("Close the position?"),
                                         {.okCallBack = [&] { ++answered; }, .onlySingle = single});
        QVERIFY(box);
        QCOMPARE(QApplication::focusWidget(), box->confirmButton());
        for (const int key : keys) {
            // The focus widget is looked up again for every key, since Tab moves it, and it must
            // exist because keyClick() needs a widget to send to.
            QVERIFY(QApplication::focusWidget());
            QVERIFY2(QApplication::focusWidget() != m_pageButton, "the focus left the alert for the page");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
        QCOMPARE(answered, confirmed);
        QVERIFY(!DialogUtil::lastShownAlert());
        // The focus is back where it was before the question.
        QCOMPARE(QApplication::focusWidget(), m_pageButton);
    }

    void givenCaptionsAndIcon()
    {
        TextStyle caption = TextStyles::text18BlueFF196AF1();
        // With a single button, leftText becomes the caption of the confirm button. It is shown as
        // given: "Fine" keeps its small letters although the default English captions are put in
        // capitals.
        MovableAlertBox *box =
            showAlert(QStringLiteral("Imported"), {.flagImageName = DesktopImages::commonClose(),
                                                   .leftText = QStringLiteral("Fine"),
                                                   .onlySingle = true,
                                                   .singleTitleStyle = caption});
        QCOMPARE(box->iconPath(), DesktopImages::commonClose());
        QCOMPARE(box->confirmButton()->title(), QStringLiteral("Fine"));
        QCOMPARE(box->confirmButton()->titleStyle(), caption);
    }

    void platformToastUsesTheAlertBox()
    {
        SharedViews::install(m_overlay, m_http, m_configs);
        UIUtils::showPlatformToast(QStringLiteral("Password changed"));
        MovableAlertBox *box = DialogUtil::lastShownAlert();
        QVERIFY(box);
        QVERIFY(box->isSingle());
        QCOMPARE(box->message(), QStringLiteral("Password changed"));
        const TextStyle caption = box->confirmButton()->titleStyle();
        QCOMPARE(caption.fontFamily, std::optional<QString>(AppFonts::trebuchetMs));
        QCOMPARE(caption.fontSize, std::optional<double>(13));
    }

    void sheetOfOneText()
    {
        auto run = showSheet({QStringLiteral("Query orders")});
        BottomListSheet *sheet = run->sheet;
        QVERIFY(sheet);
        // One row of 47, a gap of 7.5 and the cancel row of 47 make 101.5. With 44 left free
        // below, the content spans 554.5 to 656 in the window 700 high.
        QCOMPARE(sheet->contentRect().height(), 47 + 7.5 + 47);
        QCOMPARE(m_navigator->height() - sheet->contentRect().bottom(), 44.0);
        // A single row is both the first and the last of the list, so it is rounded at the top and
        // at the bottom and has no separator after it.
        QCOMPARE(sheet->roundedCorners(0), (BottomListSheet::RowCorners{true, true}));
        QCOMPARE(sheet->separatorAfter(0), 0.0);
        QCOMPARE(sheet->rowRect(0).height(), 47.0);
        QCOMPARE(sheet->cancelRect().top() - sheet->rowRect(0).bottom(), 7.5);
        QCOMPARE(sheet->rowStyle(0), TextStyles::text18BlueFF196AF1());
        QCOMPARE(sheet->cancelStyle().fontFamily, std::optional<QString>(AppFonts::interMedium));
    }

    void sheetOfThreeTexts()
    {
        auto run = showSheet({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                             {std::nullopt, TextStyles::text14BlueFF196AF1(), std::nullopt});
        BottomListSheet *sheet = run->sheet;
        // Separators stand between rows only: two of 0.5 and three rows of 47 give 142.
        QCOMPARE(BottomListSheet::listHeight(3), 2 * 0.5 + 3 * 47);
        QCOMPARE(sheet->roundedCorners(0), (BottomListSheet::RowCorners{true, false}));
        QCOMPARE(sheet->roundedCorners(1), (BottomListSheet::RowCorners{false, false}));
        QCOMPARE(sheet->roundedCorners(2), (BottomListSheet::RowCorners{false, true}));
        QCOMPARE(sheet->separatorAfter(1), 0.5);
        QCOMPARE(sheet->rowRect(1).top(), sheet->rowRect(0).bottom() + 0.5);
        QCOMPARE(sheet->rowStyle(1), TextStyles::text14BlueFF196AF1());
        QCOMPARE(sheet->rowStyle(2), TextStyles::text18BlueFF196AF1());
        // The width is 610 although the window is 1000 wide, so the content does not stretch along
        // with the window.
        QCOMPARE(sheet->contentRect().width(), 640.0 - 30);
    }

    // Only choosing a row yields its text. The cancel row, the barrier and Escape all complete the
    // call with an empty value.
    void sheetResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addRow("row") << "row" << std::optional<QString>(QStringLiteral("Close all"));
        QTest::addRow("cancel row") << "cancel" << std::optional<QString>();
        QTest::addRow("barrier") << "barrier" << std::optional<QString>();
        QTest::addRow("escape") << "escape" << std::optional<QString>();
    }
    void sheetResults()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<QString>, expected);
        auto run = showSheet({QStringLiteral("Reconnect"), QStringLiteral("Close all")});
        BottomListSheet *sheet = run->sheet;
        if (how == QLatin1String("row")) {
            click(sheet, sheet->rowRect(1).center());
        } else if (how == QLatin1String("cancel")) {
            click(sheet, sheet->cancelRect().center());
        } else if (how == QLatin1String("barrier")) {
            // Well above the content: two rows, their separator, the gap and the cancel row take
            // 149, which puts its top near 507.
            click(sheet, {500, 10});
        } else {
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
        // The call completes on the event loop, once the sheet has gone.
        QVERIFY(!run->result.has_value());
        QCoreApplication::processEvents();
        QVERIFY(run->result.has_value());
        QCOMPARE(*run->result, expected);
        QVERIFY(!CustomBottomDialog::lastShownSheet());
    }

    void sheetWithTooFewStylesAndAGoneWindow()
    {
        auto run = showSheet({QStringLiteral("a"), QStringLiteral("b")}, {TextStyles::text14BlueFF196AF1()});
        // The list holds a style for the first row only, so the second falls back to the default
        // instead of reading past the end.
        QCOMPARE(run->sheet->rowStyle(1), TextStyles::text18BlueFF196AF1());
        // The window goes while the sheet is open: the call still completes.
        m_navigator.reset();
        // The completion comes through the event loop here too. It carries no text, so callers see
        // a lost window just as they see a cancel.
        QCoreApplication::processEvents();
        QVERIFY(run->result.has_value());
        QCOMPARE(*run->result, std::optional<QString>());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
