// The settings window against the simulated back office: its menu by kind
// of sign-in, the panel it opens at and the panel switch, dragging clamped
// to the window in both text directions, the flash on a press beside it,
// apply, cancel and restore defaults through the bottom bar, and the rows of
// the chart, order-entry, language and theme panels with the stepper's keys
// and focus rules.
#include "app/global/app_configs.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/market_view_model.h"
#include "business/settings/menu_settings_view_model_common.h"
#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_add_sub_widget.h"
#include "business/settings/ui/settings_chart_widget.h"
#include "business/settings/ui/settings_choice_widgets.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "business/settings/ui/settings_news_widget.h"
#include "business/settings/ui/settings_order_entry_widget.h"
#include "business/settings/ui/settings_page.h"
#include "business/settings/ui/settings_registration.h"
#include "business/settings/ui/settings_symbol_edit_widget.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"
#include "business/shell/title_bar_hooks.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "res/current_theme.h"
#include "settings_window_fixture.h"
#include "sim_broker.h"
#include "support/tab_walk.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/focus_order.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

using namespace SettingsWindowTest;

namespace {

void click(QWidget *widget, QPoint at = {})
{
    QVERIFY(widget);
    const QPoint point = at.isNull() ? widget->rect().center() : at;
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

QStringList menuKeys(SettingsPage *page)
{
    QStringList keys;
    for (UserSettings item : page->menuList()) {
        keys << titleKey(item);
    }
    return keys;
}

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> m_f;

    SettingsPage *open(UserSettings at = UserSettings::market) { return m_f->open(at); }

    QJsonObject stored() const { return m_f->app->sim().backOffice().accountPreference(kAccount); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start());
    }

    void cleanup() { m_f.reset(); }

    void menuByKindOfSignIn_data()
    {
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<bool>("investor");
        QTest::addColumn<QStringList>("keys");
        const QStringList base = {u"market_watch_trade_title"_s, u"chart"_s, u"settings_order_entry"_s,
                                  u"settings_language"_s, u"settings_theme"_s};
        QTest::newRow("plain") << false << 0 << false << base + QStringList{u"reset_password"_s};
        QTest::newRow("certificate") << true << 0 << false
                                     << base + QStringList{u"reset_password"_s, u"settings_security"_s};
        QTest::newRow("MT investor with certificate")
            << true << 5 << true << base + QStringList{u"settings_security"_s};
        QTest::newRow("investor on own server")
            << false << 0 << true << base + QStringList{u"reset_password"_s};
        QTest::newRow("MT trader") << false << 4 << false << base + QStringList{u"reset_password"_s};
    }

    void menuByKindOfSignIn()
    {
        QFETCH(bool, certificate);
        QFETCH(int, serverVersion);
        QFETCH(bool, investor);
        QFETCH(QStringList, keys);
        m_f->context.certificates.setLoggedInWithCertificate(certificate);
        m_f->configs.serverVersion = serverVersion;
        m_f->user().isInvestor = investor;
        SettingsPage *page = open();
        QVERIFY(page);
        QCOMPARE(menuKeys(page), keys);
        QCOMPARE(page->menu()->items().size(), keys.size());
    }

    // The title bar's hook makes the window at the market watch; the order
    // entry's opener at the order-entry panel. The model is in the lookup
    // while the window is open, and the menu switches the panel.
    void opensAtItsPanelAndSwitches()
    {
        QVERIFY(m_f->context.titleBar.makeSettingsPage);
        std::unique_ptr<QWidget> fromTitleBar(m_f->context.titleBar.makeSettingsPage());
        fromTitleBar->setParent(m_f->page);
        fromTitleBar->resize(1400, 900);
        auto *titleBarPage = qobject_cast<SettingsPage *>(fromTitleBar.get());
        QVERIFY(titleBarPage);
        QCOMPARE(titleBarPage->model()->currentItem(), UserSettings::market);
        fromTitleBar.reset();

        SettingsPage *page = open(UserSettings::order);
        QVERIFY(page);
        QCOMPARE(page->menu()->selectedIndex(), 2);
        QVERIFY(qobject_cast<SettingsOrderEntryWidget *>(page->currentPanel()));
        click(page->menu()->items().at(1));
        QCOMPARE(page->model()->currentItem(), UserSettings::chart);
        QVERIFY(qobject_cast<SettingsChartWidget *>(page->currentPanel()));
        QCOMPARE(page->menu()->selectedIndex(), 1);
        QVERIFY(page->menu()->items().at(1)->isSelected());
        QVERIFY(!page->menu()->items().at(2)->isSelected());
    }

    // Dragging moves the window with the pointer and never past an edge; in
    // right-to-left layout a drag to the left moves it to the left too.
    void dragClampedInBothDirections_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void dragClampedInBothDirections()
    {
        QFETCH(bool, rtl);
        m_f->navigator->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        SettingsPage *page = open();
        QVERIFY(page);
        PositionChangeableByDraggingWidget *floating = page->floatingPanel();
        QVERIFY(floating);
        QCOMPARE(floating->start(), (1400 - SettingsPage::kWidth) / 2);
        QCOMPARE(floating->top(), SettingsPage::kTop);
        const QRectF before = floating->panelRect();
        floating->panBy(QPointF(-100, 20));
        QCOMPARE(floating->panelRect().left(), before.left() - 100);
        QCOMPARE(floating->panelRect().top(), before.top() + 20);
        floating->panBy(QPointF(-5000, -5000));
        QCOMPARE(floating->panelRect().left(), 0.0);
        QCOMPARE(floating->top(), 0.0);
        floating->panBy(QPointF(5000, 5000));
        QCOMPARE(floating->panelRect().right(), floating->width() - 0.0);
        QCOMPARE(floating->top(), floating->height() - SettingsPage::kHeight);
        // A drag on the top bar (no control there) reaches the positioner.
        const QPoint grip = page->topBar()->titleLabel()->geometry().center();
        const QRectF start = floating->panelRect();
        QTest::mousePress(page->topBar(), Qt::LeftButton, {}, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(30, 10)),
                         page->topBar()->mapToGlobal(QPointF(grip - QPoint(30, 10))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page->topBar(), &move);
        QTest::mouseRelease(page->topBar(), Qt::LeftButton, {}, grip - QPoint(30, 10));
        QCOMPARE(floating->panelRect().left(), start.left() - 30);
        QCOMPARE(floating->panelRect().top(), start.top() - 10);
    }

    // A press beside the window flashes its border for 50 ms and leaves it
    // open; a second press while it flashes changes nothing.
    void pressBesideFlashes()
    {
        ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(&clock);
        SettingsPage *page = open();
        QVERIFY(page);
        PositionChangeableByDraggingWidget *floating = page->floatingPanel();
        click(floating, QPoint(2, floating->height() - 2));
        QVERIFY(page->isHighlighted());
        QVERIFY(page->frame()->isHighlighted());
        clock.advance(30);
        click(floating, QPoint(2, floating->height() - 2));
        clock.advance(25);
        QVERIFY(!page->frame()->isHighlighted());
        QVERIFY(page->isVisible());
        // A press inside does nothing here.
        click(floating, floating->panelRect().center().toPoint());
        QVERIFY(!page->isHighlighted());
        AppClock::install(nullptr);
    }

    // Apply with nothing changed does nothing; after an edit it saves the
    // record and writes the setting once the back office took it. Cancel
    // closes without saving; the window opened again shows what is stored.
    void applyAndCancelThroughTheBottomBar()
    {
        SettingsPage *page = open(UserSettings::chart);
        QVERIFY(page);
        const QString before = stored().value("show_ask_price"_L1).toString();
        const QColor inactive = page->bottomBar()->applyButton()->background();
        click(page->bottomBar()->applyButton());
        QCoreApplication::processEvents();
        QCOMPARE(stored().value("show_ask_price"_L1).toString(), before);

        auto *chart = qobject_cast<SettingsChartWidget *>(page->currentPanel());
        QVERIFY(chart);
        click(chart->askPriceRow());
        QVERIFY(chart->askPriceRow()->isSelected());
        QVERIFY(page->model()->chartChanged());
        QVERIFY(page->bottomBar()->applyButton()->background() != inactive);
        QVERIFY(!m_f->accountSettings->showAskPriceLine.value_or(false));
        ToastHost *toasts = m_f->navigator->findChild<ToastHost *>();
        QVERIFY(toasts);
        QVERIFY(!toasts->texts().contains(Message::text(u"settings_saved"_s)));
        click(page->bottomBar()->applyButton());
        QTRY_VERIFY_WITH_TIMEOUT(!page->model()->change(), 15000);
        QCOMPARE(stored().value("show_ask_price"_L1).toString(), u"1"_s);
        QVERIFY(m_f->accountSettings->showAskPriceLine.value_or(false));
        QCOMPARE(page->bottomBar()->applyButton()->background(), inactive);
        // The trader is told that it took: the window itself stays as it was.
        QTRY_VERIFY(toasts->texts().contains(Message::text(u"settings_saved"_s)));

        // An unapplied edit is dropped by cancel.
        chart = qobject_cast<SettingsChartWidget *>(page->currentPanel());
        click(chart->tradeLevelsRow());
        const bool levels = page->model()->showTradeLevels();
        QPointer<OverlayLayer> layer = qobject_cast<OverlayLayer *>(page->parentWidget());
        click(page->bottomBar()->cancelButton());
        QTRY_VERIFY(!layer);
        page = open(UserSettings::chart);
        QCOMPARE(page->model()->showTradeLevels(), !levels);
        QVERIFY(!page->model()->change());
        // The close icon closes too.
        layer = qobject_cast<OverlayLayer *>(page->parentWidget());
        click(page->topBar()->closeIcon());
        QTRY_VERIFY(!layer);
    }

    // The keyboard: Tab stays in the window, Space ticks a row, Enter on
    // Apply applies, Escape closes and drops the rest.
    void keyboardAppliesAndCloses()
    {
        SettingsPage *page = open(UserSettings::chart);
        QVERIFY(page);
        auto *chart = qobject_cast<SettingsChartWidget *>(page->currentPanel());
        QVERIFY(chart);
        QWidget *window = page->window();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QString before = stored().value("show_ask_price"_L1).toString();
        bool reached = false;
        for (int step = 0; step < 60 && !reached; ++step) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY2(focus == page->parentWidget() || page->isAncestorOf(focus), "the focus left the window");
            reached = focus == chart->askPriceRow();
            if (!reached) {
                QTest::keyClick(focus, Qt::Key_Tab);
            }
        }
        QVERIFY(reached);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(chart->askPriceRow()->isSelected());
        QVERIFY(page->model()->chartChanged());
        // Enter on a focused button presses that button: here Apply, reached by Tab.
        for (int step = 0; step < 60 && QApplication::focusWidget() != page->bottomBar()->applyButton();
             ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), page->bottomBar()->applyButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page->model()->change(), 15000);
        QVERIFY(stored().value("show_ask_price"_L1).toString() != before);

        // An edit left unapplied goes with Escape.
        QTest::keyClick(chart->askPriceRow(), Qt::Key_Space);
        QVERIFY(page->model()->change());
        QPointer<OverlayLayer> layer = qobject_cast<OverlayLayer *>(page->parentWidget());
        // (A request's overlay over the window gives the focus back when it goes.)
        QTRY_VERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!layer);
        QVERIFY(stored().value("show_ask_price"_L1).toString() != before);
    }

    // Tab reads the window in order, whichever section was opened later: the
    // close icon, the sections, the panel, the bottom buttons; right to left
    // the sections stand on the right and are still read first.
    void tabReadsTheWindowInOrder_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("rightToLeft");
        for (const bool rtl : {false, true}) {
            const char *direction = rtl ? "right to left" : "left to right";
            QTest::addRow("market, as opened, %s", direction) << int(UserSettings::market) << rtl;
            QTest::addRow("chart, switched to, %s", direction) << int(UserSettings::chart) << rtl;
            QTest::addRow("order entry, switched to, %s", direction) << int(UserSettings::order) << rtl;
            QTest::addRow("theme, switched to, %s", direction) << int(UserSettings::theme) << rtl;
        }
    }

    void tabReadsTheWindowInOrder()
    {
        QFETCH(int, shown);
        QFETCH(bool, rightToLeft);
        const auto section = UserSettings(shown);
        QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        SettingsPage *page = open(UserSettings::market);
        QVERIFY(page);
        if (section != UserSettings::market) {
            page->model()->switchToItem(section);
            QTRY_COMPARE(page->shownItem(), section);
        }
        QApplication::setActiveWindow(page->window());
        QVERIFY(QTest::qWaitForWindowActive(page->window()));
        QTest::qWait(20);
        const QList<QWidget *> parts{page->topBar(), page->menu(), page->currentPanel(), page->bottomBar()};
        const QList<QWidget *> top = FocusOrder::stops({page->topBar()});
        QVERIFY(!top.isEmpty());
        const QList<QWidget *> walked = TabWalk::walk(top.first(), page);
        QStringList names;
        for (const QWidget *widget : walked) {
            names << TabWalk::describe(widget);
        }
        QCOMPARE(TabWalk::partsOf(walked, parts), (QList<int>{0, 1, 2, 3}));
        const int menuX = page->menu()->mapTo(page, QPoint(0, 0)).x();
        const int panelX = page->currentPanel()->mapTo(page, QPoint(0, 0)).x();
        QVERIFY2(rightToLeft ? menuX > panelX : menuX < panelX, qPrintable(names.join(u", ")));
    }

    // Restore defaults redraws the panel on show at once; apply then becomes
    // active where the stored settings differ from the factory values.
    void restoreRedrawsThePanel()
    {
        m_f->accountSettings->showTradeLevels = false;
        m_f->accountSettings->showAskPriceLine = true;
        SettingsPage *page = open(UserSettings::chart);
        auto *chart = qobject_cast<SettingsChartWidget *>(page->currentPanel());
        QVERIFY(!chart->tradeLevelsRow()->isSelected());
        QVERIFY(chart->askPriceRow()->isSelected());
        click(page->bottomBar()->restoreButton());
        QVERIFY(chart->tradeLevelsRow()->isSelected());
        QVERIFY(!chart->askPriceRow()->isSelected());
        QVERIFY(page->model()->chartChanged());
        QVERIFY(page->bottomBar()->applyButton()->background() != CurrentTheme::data().cardColor);
    }

    // Tapping a row twice shows the first tick again and keeps the flag.
    void chartRowsKeepTheirFlag()
    {
        SettingsPage *page = open(UserSettings::chart);
        auto *chart = qobject_cast<SettingsChartWidget *>(page->currentPanel());
        const bool first = chart->tradeLevelsRow()->isSelected();
        click(chart->tradeLevelsRow());
        QCOMPARE(chart->tradeLevelsRow()->isSelected(), !first);
        click(chart->tradeLevelsRow());
        QCOMPARE(chart->tradeLevelsRow()->isSelected(), first);
        QVERIFY(page->model()->chartChanged());
        QCOMPARE(chart->tradeLevelsRow()->objectName(), u"settingsRadio_settings_chart_show_trade_level"_s);
        QCOMPARE(chart->askPriceRow()->objectName(), u"settingsRadio_settings_chart_show_price_line"_s);
    }

    // Six rows where lots or quantity can be chosen, five elsewhere; every
    // tap writes its working value and marks the panel.
    void orderEntryRows_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<bool>("lotsAllowed");
        QTest::addColumn<int>("rows");
        QTest::newRow("ticket mode, own server") << u"ticket"_s << 0 << true << 6;
        QTest::newRow("position mode") << u"position"_s << 0 << true << 5;
        QTest::newRow("MT gateway") << u"ticket"_s << 5 << true << 5;
        QTest::newRow("lots forbidden") << u"ticket"_s << 0 << false << 5;
    }

    void orderEntryRows()
    {
        QFETCH(QString, mode);
        QFETCH(int, serverVersion);
        QFETCH(bool, lotsAllowed);
        QFETCH(int, rows);
        m_f->app->session().setExecutionMode(mode);
        m_f->configs.serverVersion = serverVersion;
        m_f->user().enableLotTrading = lotsAllowed;
        SettingsPage *page = open(UserSettings::order);
        auto *order = qobject_cast<SettingsOrderEntryWidget *>(page->currentPanel());
        QVERIFY(order);
        QCOMPARE(order->radioRows().size(), rows);
        QStringList expected = {u"settings_order_entry_refresh"_s, u"settings_order_entry_confirmation"_s,
                                u"settings_order_entry_message"_s, u"settings_orders_lot_trading"_s,
                                u"settings_order_entry_bs"_s,      u"settings_order_entry_sound"_s};
        if (rows == 5) {
            expected.removeAt(3);
        }
        SettingsViewModel *model = page->model();
        for (int i = 0; i < rows; ++i) {
            CommonRadioWidget *row = order->radioRows().at(i);
            QCOMPARE(row->objectName(), u"settingsRadio_"_s + expected.at(i));
            const bool was = row->isSelected();
            click(row);
            QCOMPARE(row->isSelected(), !was);
            QVERIFY(model->orderChanged());
        }
        const SettingsPreRecord record = model->getCurrentSettingsPreEntity();
        QCOMPARE(record.sound, std::optional(u"1"_s));
        QCOMPARE(record.showBuySellButton, std::optional(u"1"_s));
    }

    // The stepper: its keys, its buttons and its focus rules.
    void stepperKeysAndFocus()
    {
        QList<int> reported;
        SettingsAddSubWidget stepper(1, [&reported](int n) { reported << n; });
        QLineEdit *field = stepper.field();
        stepper.show();
        stepper.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stepper));
        // At 1 minus does nothing; plus shows and reports 2, then minus works.
        QVERIFY(!stepper.minusActive());
        click(stepper.minusButton());
        QVERIFY(reported.isEmpty());
        click(stepper.plusButton());
        QCOMPARE(stepper.text(), u"2"_s);
        QCOMPARE(reported, QList<int>{2});
        QVERIFY(stepper.minusActive());
        reported.clear();

        // Letters and points are dropped; 9 digits at most; 007 reports 7.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, u"0a0.7"_s);
        QCOMPARE(field->text(), u"007"_s);
        QCOMPARE(reported.last(), 7);
        field->selectAll();
        QTest::keyClicks(field, u"12345678901"_s);
        QCOMPARE(field->text(), u"123456789"_s);
        QCOMPARE(reported.last(), 123456789);
        // A paste of more digits than fit keeps its first 9 (it kept nothing),
        // over a selection and into an empty field.
        QGuiApplication::clipboard()->setText(u"98765432101234"_s);
        field->selectAll();
        QTest::keySequence(field, QKeySequence::Paste);
        QCOMPARE(field->text(), u"987654321"_s);
        QCOMPARE(reported.last(), 987654321);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText(u"4a5.6789012345"_s);
        QTest::keySequence(field, QKeySequence::Paste);
        QCOMPARE(field->text(), u"456789012"_s);
        QCOMPARE(reported.last(), 456789012);

        // 0 is reported while typing; minus is then inert; leaving the field gives 1.
        field->selectAll();
        QTest::keyClicks(field, u"0"_s);
        QCOMPARE(reported.last(), 0);
        QVERIFY(!stepper.minusActive());
        field->clearFocus();
        QCOMPARE(field->text(), u"1"_s);
        QCOMPARE(reported.last(), 1);

        // A cleared field reports nothing; leaving it shows and reports 1.
        reported.clear();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(field->text().isEmpty());
        QVERIFY(reported.isEmpty());
        field->clearFocus();
        QCOMPARE(reported, QList<int>{1});

        // Plus on an empty field gives 2; minus on an empty field after 5 gives 0.
        field->clear();
        click(stepper.plusButton());
        QCOMPARE(stepper.text(), u"2"_s);
        stepper.setValue(5);
        reported.clear();
        field->clear();
        click(stepper.minusButton());
        QCOMPARE(stepper.text(), u"0"_s);
        QCOMPARE(reported, QList<int>{0});

        // Nine nines plus one: ten digits, no cut.
        stepper.setValue(999999999);
        click(stepper.plusButton());
        QCOMPARE(stepper.text(), u"1000000000"_s);

        // A new value from the owner replaces the text and reports nothing.
        reported.clear();
        field->setFocus();
        QTest::keyClicks(field, u"3"_s);
        reported.clear();
        stepper.setValue(4);
        QCOMPARE(stepper.text(), u"4"_s);
        QVERIFY(reported.isEmpty());
    }

    // In the panel: typing writes the working increment and marks the panel;
    // switching away and back rebuilds the stepper with the working value;
    // an increment of 0 left in the field is applied as 1.
    void priceIncrementInThePanel()
    {
        m_f->app->session().setExecutionMode(u"ticket"_s);
        SettingsPage *page = open(UserSettings::order);
        auto *order = qobject_cast<SettingsOrderEntryWidget *>(page->currentPanel());
        QLineEdit *field = order->stepper()->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, u"4"_s);
        QCOMPARE(page->model()->pip(), 4);
        QVERIFY(page->model()->orderChanged());
        page->model()->switchToItem(UserSettings::chart);
        page->model()->switchToItem(UserSettings::order);
        order = qobject_cast<SettingsOrderEntryWidget *>(page->currentPanel());
        QCOMPARE(order->stepper()->text(), u"4"_s);

        field = order->stepper()->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, u"0"_s);
        QCOMPARE(page->model()->pip(), 0);
        page->model()->applyAction();
        QTRY_VERIFY_WITH_TIMEOUT(!page->model()->change(), 15000);
        QCOMPARE(stored().value("price_increment"_L1).toString(), u"1"_s);
        QCOMPARE(m_f->accountSettings->priceIncrementOrDefault(), 1);
    }

    // The drop-downs: the stored choice in the closed field, a tap opens and
    // closes the list, a pick shows at once, marks the panel (also for the
    // choice on show) and changes nothing before apply.
    void languageAndThemeDropDowns()
    {
        SettingsPage *page = open(UserSettings::language);
        auto *language = qobject_cast<SettingsLanguageWidget *>(page->currentPanel());
        QVERIFY(language);
        SettingsDropDown *dropDown = language->dropDown();
        QCOMPARE(dropDown->fieldText(), u"English"_s);
        click(dropDown->field());
        QVERIFY(dropDown->isOpen());
        QCOMPARE(dropDown->rows().size(), 9);
        // The panel makes room for the open list: its last row is on show.
        QTRY_VERIFY(!dropDown->rows().last()->visibleRegion().isEmpty());
        click(dropDown->field());
        QVERIFY(!dropDown->isOpen());
        click(dropDown->field());
        dropDown->pick(3);
        QCOMPARE(dropDown->fieldText(), u"日本語"_s);
        QVERIFY(!dropDown->isOpen());
        QVERIFY(page->model()->languageChanged());
        QCOMPARE(page->model()->languageIndex(), 3);
        QCOMPARE(Message::instance().languageCode(), u"en"_s);
        click(page->bottomBar()->restoreButton());
        QCOMPARE(dropDown->fieldText(), u"English"_s);

        page->model()->switchToItem(UserSettings::theme);
        auto *theme = qobject_cast<SettingsThemeWidget *>(page->currentPanel());
        QVERIFY(theme);
        QCOMPARE(theme->dropDown()->fieldText(), u"Dark"_s);
        page->model()->setThemeChanged(false);
        theme->dropDown()->pick(0);
        QVERIFY(page->model()->themeChanged());
        theme->dropDown()->pick(1);
        QCOMPARE(theme->dropDown()->fieldText(), u"Light"_s);
        QVERIFY(m_f->configs.isDark);
    }
    void languageListShowsWhole_data()
    {
        QTest::addColumn<int>("language");
        for (const MultiLanguage language : MultiLanguage::values()) {
            QTest::addRow("%s", qPrintable(language.shortName())) << language.index();
        }
    }

    // The open list of the nine languages ran past the panel's bottom edge:
    // the Arabic entry, the last, was cut in half. Every entry shows whole,
    // whatever the interface language (its fonts set the rows' heights).
    void languageListShowsWhole()
    {
        QFETCH(int, language);
        const MultiLanguage chosen = MultiLanguage::fromIndex(language);
        Message::instance().setLocale(chosen.languageCode(), chosen.countryCode());
        const auto restore = qScopeGuard([] { Message::instance().setLocale(u"en"_s, u"US"_s); });
        SettingsPage *page = open(UserSettings::language);
        auto *panel = qobject_cast<SettingsLanguageWidget *>(page->currentPanel());
        QVERIFY(panel);
        SettingsDropDown *dropDown = panel->dropDown();
        click(dropDown->field());
        QVERIFY(dropDown->isOpen());
        for (QWidget *row : dropDown->rows()) {
            QTRY_COMPARE(row->visibleRegion().boundingRect(), row->rect());
        }
        // A tap on the last choice still reaches it, and the list goes away.
        click(dropDown->rows().last());
        QVERIFY(!dropDown->isOpen());
        QVERIFY(!dropDown->list()->isVisible());
        QCOMPARE(page->model()->languageIndex(), 8);
    }

    void listShowsWholeOverAScrollingPanel_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // A drop-down near the bottom of a panel that scrolls: the panel's content
    // is taller than what its scroll area shows, and the open list, put on that
    // content because its rectangle held the list, was cut at the scroll
    // area's edge (the Arabic entry, the last, first). It goes up to a view
    // that shows it whole.
    void listShowsWholeOverAScrollingPanel()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(400, 640);
        auto *scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, 400, 220);
        auto *content = new QWidget;
        content->resize(380, 1000);
        QStringList names;
        for (const MultiLanguage language : MultiLanguage::values()) {
            names << language.displayName();
        }
        auto *dropDown = new SettingsDropDown(
            120, names, 16, [](int) {}, content);
        dropDown->move(10, 160);
        scroll->setWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        click(dropDown->field());
        QVERIFY(dropDown->isOpen());
        for (QWidget *row : dropDown->rows()) {
            QTRY_COMPARE(row->visibleRegion().boundingRect(), row->rect());
        }
    }

    void languageNamesKeepTheirInk_data()
    {
        QTest::addColumn<QString>("interfaceLanguage");
        QTest::addColumn<bool>("dark");
        QTest::addRow("arabic interface, light") << u"ar"_s << false;
        QTest::addRow("english interface, dark") << u"en"_s << true;
    }

    // The rows of the language list were measured once, with the faces known
    // when the list was built: a name drawn in another script's face (the
    // Arabic one's dots below the line) lost its lower part at the list's
    // bottom edge. Each name is drawn once unclipped, and its label must hold
    // all the ink rows of that drawing, the list all its rows.
    void languageNamesKeepTheirInk()
    {
        QFETCH(QString, interfaceLanguage);
        QFETCH(bool, dark);
        const MultiLanguage shown = interfaceLanguage == u"ar"_s ? MultiLanguage::arAE : MultiLanguage::enUS;
        Message::instance().setLocale(shown.languageCode(), shown.countryCode());
        CurrentTheme::instance().show(dark);
        const auto restore = qScopeGuard([] {
            Message::instance().setLocale(u"en"_s, u"US"_s);
            CurrentTheme::instance().show(true);
        });
        m_f->navigator->resize(1280, 800);
        SettingsPage *page = open(UserSettings::language);
        auto *panel = qobject_cast<SettingsLanguageWidget *>(page->currentPanel());
        QVERIFY(panel);
        SettingsDropDown *dropDown = panel->dropDown();
        click(dropDown->field());
        QVERIFY(dropDown->isOpen());
        QCOMPARE(dropDown->rows().size(), 9);
        // The first and last rows of ink in an image (-1, -1 without ink).
        const auto inkRows = [](const QImage &image) {
            int first = -1;
            int last = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        first = first < 0 ? y : first;
                        last = y;
                        break;
                    }
                }
            }
            return std::pair(first, last);
        };
        for (QWidget *row : dropDown->rows()) {
            auto *label = row->findChild<QLabel *>();
            QVERIFY(label);
            QTRY_VERIFY(label->isVisible());
            QImage drawn(label->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            label->render(&drawn, {}, {}, QWidget::DrawChildren);
            QImage free(label->width(), 4 * label->height(), QImage::Format_ARGB32_Premultiplied);
            free.fill(Qt::transparent);
            {
                QPainter painter(&free);
                painter.setFont(label->font());
                painter.setPen(Qt::black);
                painter.drawText(free.rect(), Qt::AlignCenter | Qt::TextDontClip, label->text());
            }
            const auto [top, bottom] = inkRows(drawn);
            const auto [freeTop, freeBottom] = inkRows(free);
            QVERIFY2(top > 0 && bottom < drawn.height() - 1, qPrintable(label->text()));
            QVERIFY2(bottom - top >= freeBottom - freeTop, qPrintable(label->text()));
            // The list holds its rows: its bottom edge once cut the last one.
            QVERIFY2(row->geometry().bottom() < dropDown->list()->height(), qPrintable(label->text()));
        }
    }

    // Thousands of symbols: the panel opens quickly because its rows are a
    // model's, not one widget per symbol, with one header per group and one
    // row per symbol; taps on rows mark the panel, searching
    // and collapsing do not; the select-all row turns everything on.
    void marketPanelWithManySymbols()
    {
        MarketWatchPort &port = m_f->context.marketWatch;
        QStringList used;
        QStringList hidden;
        QStringList cfd;
        for (int i = 0; i < 2500; ++i) {
            used << u"FX%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        }
        for (int i = 0; i < 1000; ++i) {
            hidden << u"FXH%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        }
        for (int i = 0; i < 1500; ++i) {
            cfd << u"CFD%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        }
        port.usedTabs = [used] {
            return QList<MarketWatchTabView>{{u"FX"_s, u"3FX"_s, used}};
        };
        port.hiddenTabs = [hidden, cfd] {
            return QList<MarketWatchTabView>{{u"FX"_s, u"3FX"_s, hidden}, {u"CFD"_s, u"7"_s, cfd}};
        };
        SettingsPage *page = open(UserSettings::market);
        auto *panel = qobject_cast<SettingsSymbolEditWidget *>(page->currentPanel());
        QVERIFY(panel);
        // Speed belongs in a benchmark; what keeps it is that the widgets do
        // not grow with the symbols.
        const qsizetype widgets = panel->findChildren<QWidget *>().size();
        QVERIFY2(widgets < 500, qPrintable(QString::number(widgets)));
        SettingsSymbolChoiceModel *rows = panel->choiceModel();
        QCOMPARE(rows->rowCount(), 2 + 5000);
        QVERIFY(!panel->selectAllRow()->isSelected());
        QCOMPARE(rows->index(0).data().toString(), u"FX"_s);
        QVERIFY(!rows->index(0).data(SettingsSymbolChoiceModel::SelectedRole).toBool());
        QVERIFY(rows->index(1).data(SettingsSymbolChoiceModel::TopLineRole).toBool());
        QVERIFY(!rows->index(2).data(SettingsSymbolChoiceModel::TopLineRole).toBool());
        SettingsViewModel *model = page->model();

        // A search narrows the rows and sets no flag; the header stays.
        panel->searchBox()->setText(u"fxh0999"_s);
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->index(1).data().toString(), u"FXH0999"_s);
        QVERIFY(!rows->index(1).data(SettingsSymbolChoiceModel::TopLineRole).toBool());
        QVERIFY(!model->marketChanged());

        // A tap on a row ticks it and marks the panel.
        SettingsSymbolChoiceView *list = panel->list();
        list->tapAt(list->visualRect(rows->index(1)).center());
        QVERIFY(rows->index(1).data(SettingsSymbolChoiceModel::SelectedRole).toBool());
        QVERIFY(model->marketChanged());

        // Collapsing a group (beside its radio row) hides its rows, no flag.
        model->setMarketChanged(false);
        panel->searchBox()->clear();
        const QRect header = list->visualRect(rows->index(0));
        list->tapAt(QPoint(header.right() - 10, header.center().y()));
        QCOMPARE(rows->rowCount(), 2 + 1500);
        QVERIFY(rows->index(0).data(SettingsSymbolChoiceModel::BottomLineRole).toBool());
        QVERIFY(!model->marketChanged());

        // The group's radio: every symbol of the group, also hidden ones.
        list->tapAt(QPoint(header.left() + 20, header.center().y()));
        QVERIFY(model->marketChanged());
        QVERIFY(model->marketViewModel()->allSymbolList().at(0).selectAll());
        click(panel->selectAllRow());
        QVERIFY(panel->selectAllRow()->isSelected());
        QVERIFY(model->marketViewModel()->selectAll());

        // Back on the panel, the box shows the kept search text.
        panel->searchBox()->setText(u"CFD01"_s);
        model->switchToItem(UserSettings::chart);
        model->switchToItem(UserSettings::market);
        panel = qobject_cast<SettingsSymbolEditWidget *>(page->currentPanel());
        QCOMPARE(panel->searchBox()->text(), u"CFD01"_s);
    }

    // The news panel: its radio row and its two sliders.
    void newsPanelSliders()
    {
        SettingsPage *page = open(UserSettings::news);
        auto *news = qobject_cast<SettingsNewsWidget *>(page->currentPanel());
        QVERIFY(news);
        SettingsViewModel *model = page->model();
        SettingsDragWidget *duration = news->durationSlider();
        SettingsDragWidget *transparency = news->transparencySlider();
        QCOMPARE(duration->valueText(), u"5 Seconds"_s);
        QCOMPARE(transparency->valueText(), u"20% Transparency"_s);

        duration->dragStart();
        QVERIFY(duration->isDragging());
        duration->dragUpdate(-1000);
        QCOMPARE(duration->value(), 1);
        QVERIFY(!model->newsChanged()); // nothing while the thumb moves
        duration->dragEnd();
        QCOMPARE(model->toastDuration(), 1);
        QVERIFY(model->newsChanged());
        duration->dragStart();
        duration->dragUpdate(1000);
        duration->dragEnd();
        QCOMPARE(model->toastDuration(), 10);

        transparency->dragStart();
        transparency->dragUpdate(-1000);
        QCOMPARE(transparency->value(), 0);
        transparency->dragUpdate(1);
        QCOMPARE(transparency->value(), 1);
        transparency->dragUpdate(149);
        transparency->dragEnd();
        QCOMPARE(model->toastTransparency(), 40);
        QCOMPARE(transparency->offset(), 150.0);

        // A stored value outside the range: the thumb at the end, the number as given.
        model->setToastDuration(20);
        QCOMPARE(duration->offset(), 300.0);
        QCOMPARE(duration->valueText(), u"20 Seconds"_s);
        click(news->newsRow());
        QCOMPARE(model->showNewsUpdate(), false);
        click(page->bottomBar()->restoreButton());
        QCOMPARE(duration->value(), 5);
        QVERIFY(news->newsRow()->isSelected());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
