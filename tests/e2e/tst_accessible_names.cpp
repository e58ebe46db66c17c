// Every control of the terminal has a name assistive tools can read, against
// the simulated broker: the sign-in page, the main window with each of its
// book tabs (books, account, history, alerts, news, calendar), the order
// entry's tabs, the books' operation panels (a ticket's modify and close, a
// position's close, a working order's modify), the settings window's
// sections, in both execution modes. A control is a view that Tab reaches or
// the mouse presses; each one shown must answer a non-empty accessible name.
// Names follow the language: after a switch to Arabic the window buttons and
// the password's eye read their Arabic texts.
#include "support/accessible_walk.h"
#include "support/fake_key_backend.h"
#include "support/tab_walk.h"

#include "app/global.h"
#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/books/ui/position_rows.h"
#include "business/common/order_request_slot.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/main/ui/main_index_page.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/market_watch/ui/market_watch_actions.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/ui/market_lots_editor_widget.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_page.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_manager.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/chrome/window_toolbar.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The symbols the broker offers in its lists, by the names used as keys throughout: for prices,
// for the symbol map and as the title of the order entry.
const QString kEur = u"EUR/USD"_s;
const QString kGbp = u"GBP/USD"_s;
const QString kPassword = u"SimDemo#1"_s;
// Milliseconds. An upper limit for steps that wait on the broker or on a panel; a wait ends as
// soon as its condition holds.
constexpr int kWait = 15000;

// Replaces a field's content by key events sent to the inner line edit, so the field reacts as it
// does to a user and not as to a value set by code.
void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    // With everything selected one Backspace empties the field, whatever was in it before.
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

} // namespace

// One terminal and one simulated broker serve all slots. initTestCase starts both, each slot that
// needs the main window signs in from the sign-in page, and cleanup logs out again, so every slot
// begins on that page. The helpers drive the same widgets a user would, and walk collects what it
// finds until reportUnnamed judges it.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

    // The context the terminal started here is handed; the test reads its managers.
    SessionContext m_context;

    // Outlives the terminal: cleanupTestCase shuts the terminal down before it releases the
    // broker.
    std::unique_ptr<SimBroker> m_sim;
    // Each view walked, with the controls it showed without a name.
    QStringList m_unnamed;

    // Valid from the end of initTestCase until the terminal is shut down. The pages and the window
    // are reached through it.
    PageNavigator *navigator() const { return ZendraApp::current()->navigator(); }
    // Null while another page is current. The waits after signing in and the one after logging out
    // both rely on that.
    MainIndexPage *mainPage() const { return qobject_cast<MainIndexPage *>(navigator()->currentPage()); }
    QWidget *window() const { return navigator()->window(); }

    // Walks a view once it settled; what it found is kept for the test's end.
    void walk(const QString &view, QWidget *root)
    {
        // Runs the event loop for a moment, so pending layout and show events are handled before
        // the controls are listed.
        QTest::qWait(50);
        const QStringList unnamed = AccessibleWalk::unnamedControls(root);
        for (const QString &path : unnamed) {
            const QString line = view + u": "_s + path;
            // The same view can be walked more than once. A control is listed once for each view
            // name and path.
            if (!m_unnamed.contains(line)) {
                m_unnamed << line;
            }
        }
    }

    // Fails on the controls found without a name, one line each.
    void reportUnnamed()
    {
        // The lines come before the check, because a failing QVERIFY2 leaves the function at once.
        for (const QString &line : std::as_const(m_unnamed)) {
            qWarning().noquote() << "without a name:" << line;
        }
        // Leaves this helper alone when it fails. A caller that must not go on has to ask for the
        // test's state afterwards.
        QVERIFY2(m_unnamed.isEmpty(), "controls without an accessible name: see the lines above");
    }

    static bool buttonsOpen()
    {
        // Callers wait here before a press that places an order or opens an operation panel. False
        // means the buttons were not ready within five seconds.
        return QTest::qWaitFor([] { return Global::delayButtonReady(); }, 5000);
    }

    // Answers the open question with its confirm button.
    static bool confirm()
    {
        // The last alert may be missing or may be one already closed, so both its existence and
        // its open state are asked for.
        if (!QTest::qWaitFor(
                [] { return DialogUtil::lastShownAlert() && DialogUtil::lastShownAlert()->isOpen(); },
                kWait)) {
            // A helper that returns a value cannot use QVERIFY, so the timeout is passed on as
            // false and the caller verifies it.
            return false;
        }
        DialogUtil::lastShownAlert()->confirmButton()->press();
        return true;
    }

    bool requestsDone()
    {
        // Waits until no order request is pending, so the next step does not start while an answer
        // is outstanding.
        return QTest::qWaitFor([this] { return !m_context.orderRequests.orderRequestPending(); }, kWait);
    }

    template<class Panel>
    Panel *waitForPanel() const
    {
        // Stays null when no widget of this type turns up under the window in time.
        Panel *panel = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Searched anew on each poll, because the panel may be created after the waiting
                // began. Being found is not enough; it must also be visible.
                panel = window()->findChild<Panel *>();
                return panel && panel->isVisible();
            },
            kWait);
        return panel;
    }

    // Walks every tab of an open panel, then closes it.
    template<class Panel>
    void walkPanel(const QString &view, Panel *panel)
    {
        // The panel may be deleted while events run. The guarded pointer then turns null and both
        // the loop and the closing step stop by themselves.
        QPointer<Panel> open(panel);
        for (int tab = 0; open && tab < open->tabCount(); ++tab) {
            // The controls of a tab count when they are shown, so each tab is brought to the front
            // before it is walked.
            open->selectTab(tab);
            walk(view + u" tab "_s + QString::number(tab), open);
        }
        if (open) {
            // Escape may hide the panel or delete it, and the wait below takes either as closed.
            QTest::keyClick(open, Qt::Key_Escape);
            (void)QTest::qWaitFor([&open] { return !open || !open->isVisible(); }, kWait);
        }
    }

    BookPanelMainView *books() const { return mainPage()->findChild<BookPanelMainView *>(); }

    void selectBookTab(BookPanelTitleType type) const
    {
        // Tabs are addressed by type, since their position follows the list the view reports. A
        // type missing from that list gives -1, which the next line catches.
        const int tab = int(books()->titleTypes().indexOf(type));
        QVERIFY(tab >= 0);
        auto *tabView = qobject_cast<HoverWidget *>(books()->tabBar()->tabView(tab));
        QVERIFY(tabView);
        // Goes through the tab's own press instead of setting an index, and then waits for the
        // view to follow.
        tabView->press();
        QTRY_COMPARE(books()->currentIndex(), tab);
    }

    // The first row of a book's table made current and opened with Enter.
    void openFirstRow(BookPanelTitleType type)
    {
        selectBookTab(type);
        const int tab = int(books()->titleTypes().indexOf(type));
        QWidget *page = books()->page(tab);
        // findChild looks at descendants and not at the page itself. When nothing is found inside,
        // the page may be the view, which the cast tries.
        auto *view = page->findChild<BookPageView *>() ? page->findChild<BookPageView *>()
                                                       : qobject_cast<BookPageView *>(page);
        QVERIFY(view);
        BookTableView *table = view->table();
        // Rows arrive from the broker some time after the tab opens, and index(0, 0) below is of
        // no use before there is one.
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() > 0, kWait);
        // Return acts on the table's current row, so the table gets the focus and the row is made
        // current before the key is sent.
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, 0));
        QVERIFY(buttonsOpen());
        QTest::keyClick(table, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test authority is trusted before the broker starts with a certificate from it and
        // before the terminal connects.
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        // A named group with both pairs and a favourites list with one. The same object is given
        // to the broker's list store and to each account's profile, so the two agree.
        const QJsonObject list{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEur, kGbp}}}},
                               {"fav_symbol_list", QJsonArray{kEur}}};
        // Both accounts get the same symbols. They differ in execution mode, which
        // everyControlIsNamed_data pairs with them.
        for (const QString &account : {u"10001"_s, u"10002"_s}) {
            m_sim->symbolLists().setSymbolList(account, list);
            m_sim->scenario().account(account)->profile.insert(u"symbolListJson"_s, list);
        }
        // Bid and ask, 0.00020 apart. The slots wait for an ask above zero at the terminal before
        // they place an order.
        m_sim->setPrice(kEur, 1.08500, 1.08520);
        m_sim->setPrice(kGbp, 1.26500, 1.26520);
        // The fake key stores are put in place before the terminal starts: the first one answers
        // with a 32-byte key, the second one reports that it is unavailable.
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'k')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        AppEntry::start(m_context, StartupOptions{});
        // Starting does not mean that a page is up, so the slots may begin when the navigator can
        // be reached.
        QTRY_VERIFY_WITH_TIMEOUT(ZendraApp::current() && navigator(), 10000);
    }

    void cleanup()
    {
        // The slots can end in Arabic, so English is set again for the next one. Qt Test calls
        // this after a failed slot too.
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::enUS),
                                                MainDataManager::languageListener(m_context.globalData));
        // Slots that were skipped or failed before signing in are still on another page and need
        // no logout.
        if (mainPage()) {
            MenuSettingsViewModelInterface *settings =
                MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel());
            // Without the settings view model there is nothing to log out through, and the wait
            // below then runs into its limit.
            if (settings) {
                settings->logout(mainPage()->titleBar(), false);
            }
            (void)QTest::qWaitFor([this] { return !mainPage(); }, 10000);
        }
        // What one row found must not count against the next.
        m_unnamed.clear();
    }

    void cleanupTestCase()
    {
        // The terminal goes first, while the broker it is connected to still exists.
        AppEntry::shutDown();
        m_sim.reset();
    }

    // Pictures to look at, not checks: with ZENDRA_SHOT_DIR set, the
    // positions book with its current row and the order entry with the
    // focus moved by Tab, in both themes, in English and in Arabic.
    void focusPictures()
    {
        // Names the folder the pictures are saved in. Without it the slot is skipped, and cleanup
        // still runs.
        const QString folder = qEnvironmentVariable("ZENDRA_SHOT_DIR");
        if (folder.isEmpty()) {
            QSKIP("ZENDRA_SHOT_DIR is not set");
        }
        auto *signIn = qobject_cast<SignInPage *>(navigator()->currentPage());
        QVERIFY(signIn);
        window()->resize(1280, 800);
        window()->show();
        QApplication::setActiveWindow(window());
        type(signIn->nameField(), u"10001"_s);
        type(signIn->pwdField(), kPassword);
        type(signIn->hostField(), m_sim->host());
        QTRY_VERIFY_WITH_TIMEOUT(signIn->signInButton()->isEnabled(), 5000);
        QTest::mouseClick(signIn->signInButton(), Qt::LeftButton);
        // The page being current is not enough. The session must report it ready and the business
        // layer must accept commands, because orders follow.
        QTRY_VERIFY_WITH_TIMEOUT(mainPage() && m_context.session->mainPageReady &&
                                     m_context.business->canExecuteCommands(),
                                 20000);
        // One market order for each pair, so that the positions book has the two rows the loop
        // below waits for.
        for (const QString &symbol : {kEur, kGbp}) {
            // A symbol without a quote has no price to trade at, so the order waits for the first
            // ask.
            QTRY_VERIFY_WITH_TIMEOUT(
                m_context.symbols->value(symbol) && m_context.symbols->value(symbol)->ask() > 0, kWait);
            MarketWatchActions::openOrderEntry(mainPage(), symbol, mainPage()->context());
            auto *entry = waitForPanel<PlaceOrderEntryWidget>();
            QVERIFY(entry);
            // Makes sure the entry has taken over this symbol before its button is pressed;
            // otherwise the order could go to the one before.
            QTRY_COMPARE(entry->manager()->title(), symbol);
            QVERIFY(buttonsOpen());
            entry->form(0)->priceButtons()->rightTile()->press();
            QVERIFY(confirm());
            QVERIFY(requestsDone());
            // Guarded, because closing may delete the entry. The next round then waits for a
            // visible one again.
            QPointer<PlaceOrderEntryWidget> open(entry);
            QTest::keyClick(entry, Qt::Key_Escape);
            QTRY_VERIFY(!open || !open->isVisible());
        }
        MenuSettingsViewModelInterface *settings =
            MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel());
        QVERIFY(settings);
        // Four looks in all: dark and light, each in English and in Arabic.
        for (const bool dark : {true, false}) {
            for (const bool arabic : {false, true}) {
                settings->chooseThemeAction(dark);
                MessagesController::changeLanguageToUse(
                    *m_context.configs, *m_context.preferencesStore,
                    int(arabic ? MultiLanguage::arAE : MultiLanguage::enUS),
                    MainDataManager::languageListener(m_context.globalData));
                // Gives the new theme and language time to reach the widgets before anything is
                // grabbed.
                QTest::qWait(500);
                const QString look = (dark ? u"dark"_s : u"light"_s) + (arabic ? u"_ar"_s : u"_en"_s);
                selectBookTab(BookPanelTitleType::position);
                auto *positions = books()->findChild<PositionPageView *>();
                // Two rows, one for each pair bought above.
                QTRY_VERIFY_WITH_TIMEOUT(positions && positions->rowCount() == 2, kWait);
                QApplication::setActiveWindow(window());
                QWidget *firstRow = positions->rowViews().first()->rowView();
                // Gives the row the focus as the Tab key would, so that the picture shows the
                // state a keyboard user sees.
                firstRow->setFocus(Qt::TabFocusReason);
                // The key goes to the widget that has the focus now, which need not be the row
                // itself. The row is the fallback when no widget has it.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : firstRow,
                                Qt::Key_Down);
                QTest::qWait(200);
                // The file name carries the look, for example positions_dark_en.png.
                window()->grab().save(folder + u"/positions_"_s + look + u".png"_s);
                qInfo().noquote() << look << "current position row:"
                                  << AccessibleWalk::nameOf(QApplication::focusWidget());

                MarketWatchActions::openOrderEntry(mainPage(), kEur, mainPage()->context());
                auto *entry = waitForPanel<PlaceOrderEntryWidget>();
                QVERIFY(entry);
                QList<QWidget *> tabbed;
                QWidget *lots = entry->form(0)->lotsRow()->lotsEditor()->field();
                QApplication::setActiveWindow(window());
                lots->setFocus(Qt::TabFocusReason);
                // Starts at the lots field and records where each Tab lands. A step that leaves no
                // widget focused adds no entry, so fewer than three names are possible.
                for (int step = 0; step < 3; ++step) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : lots,
                                    Qt::Key_Tab);
                    if (QApplication::focusWidget()) {
                        tabbed << QApplication::focusWidget();
                    }
                }
                QTest::qWait(200);
                window()->grab().save(folder + u"/order_entry_"_s + look + u".png"_s);
                QStringList names;
                for (QWidget *stop : tabbed) {
                    names << AccessibleWalk::nameOf(stop);
                }
                qInfo().noquote() << look << "order entry, three Tabs from the lots:" << names.join(u" | "_s);
                const QList<WindowToolbar *> bars = mainPage()->titleBar()->findChildren<WindowToolbar *>();
                // Without a window toolbar in the title bar the line is left out, as this slot
                // reports and does not judge.
                if (!bars.isEmpty()) {
                    qInfo().noquote()
                        << look << "window buttons:" << AccessibleWalk::nameOf(bars.first()->minimizeButton())
                        << "|" << AccessibleWalk::nameOf(bars.first()->maximizeButton()) << "|"
                        << AccessibleWalk::nameOf(bars.first()->closeButton());
                }
                QPointer<PlaceOrderEntryWidget> open(entry);
                // Escape goes to the focused widget first, as it does for a user, or to the entry
                // when nothing has the focus.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : entry,
                                Qt::Key_Escape);
                QTRY_VERIFY(!open || !open->isVisible());
            }
        }
    }

    // A report to read, not a check: with ZENDRA_TAB_REPORT set, the Tab
    // order of the sign-in page and of the main window (position mode) in
    // English and in Arabic, one line each: the stops' names and views.
    // Run under a real display (xvfb-run, QT_QPA_PLATFORM=xcb) to see the
    // order a trader gets.
    void tabOrderReport()
    {
        if (qEnvironmentVariableIsEmpty("ZENDRA_TAB_REPORT")) {
            QSKIP("ZENDRA_TAB_REPORT is not set");
        }
        // Turns a walk into one line: the number of stops, then each name with its class and, if
        // set, its object name, as in "2 stops: Close [Button#close] > ...".
        const auto order = [this](const QList<QWidget *> &walked) {
            QStringList stops;
            for (QWidget *stop : walked) {
                // An unnamed stop is printed with its path, since an empty name says nothing about
                // where it is. The report goes on.
                if (AccessibleWalk::nameOf(stop).isEmpty()) {
                    qInfo().noquote() << "  unnamed stop:" << AccessibleWalk::pathOf(stop, window());
                }
                stops << AccessibleWalk::nameOf(stop) + u" ["_s +
                             QString::fromLatin1(stop->metaObject()->className()) +
                             (stop->objectName().isEmpty() ? QString() : u'#' + stop->objectName()) + u']';
            }
            return QString::number(walked.size()) + u" stops: "_s + stops.join(u" > "_s);
        };
        // Switches the language and lets the event loop run for half a second, so the names read
        // afterwards are the new ones.
        const auto language = [this](bool arabic) {
            MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                    int(arabic ? MultiLanguage::arAE : MultiLanguage::enUS),
                                                    MainDataManager::languageListener(m_context.globalData));
            QTest::qWait(500);
        };
        auto *signIn = qobject_cast<SignInPage *>(navigator()->currentPage());
        QVERIFY(signIn);
        window()->resize(1280, 800);
        window()->show();
        QApplication::setActiveWindow(window());
        for (const bool arabic : {false, true}) {
            language(arabic);
            // Fetched again after the switch instead of relying on the pointer taken before it.
            signIn = qobject_cast<SignInPage *>(navigator()->currentPage());
            QVERIFY(signIn);
            qInfo().noquote() << (arabic ? "ar" : "en") << "sign-in page, from the first focus:"
                              << order(TabWalk::walk(signIn->firstFocus(), window()));
        }
        // Back to English before signing in. The loop above ended in Arabic.
        language(false);
        signIn = qobject_cast<SignInPage *>(navigator()->currentPage());
        type(signIn->nameField(), u"10001"_s);
        type(signIn->pwdField(), kPassword);
        type(signIn->hostField(), m_sim->host());
        QTRY_VERIFY_WITH_TIMEOUT(signIn->signInButton()->isEnabled(), 5000);
        QTest::mouseClick(signIn->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mainPage() && m_context.session->mainPageReady &&
                                     m_context.business->canExecuteCommands(),
                                 20000);
        // Lets the main window settle, because stops that appear during the walk would blur the
        // order.
        QTest::qWait(1000);
        for (const bool arabic : {false, true}) {
            language(arabic);
            QApplication::setActiveWindow(window());
            QWidget *first = mainPage()->titleBar()->accountNameButton();
            qInfo().noquote() << (arabic ? "ar" : "en") << "main window, from the account name:"
                              << order(TabWalk::walk(first, window(), 400));
        }
        language(false);
    }

    // One Tab cycle of the main window, in English and in Arabic: no scroll
    // area that shows nothing of its own is a stop, the chart page is one
    // stop that Tab enters and leaves (it used to keep the focus for good),
    // and the cycle comes back round to where it started.
    void mainWindowTabCycle()
    {
        auto *signIn = qobject_cast<SignInPage *>(navigator()->currentPage());
        QVERIFY(signIn);
        window()->resize(1280, 800);
        window()->show();
        QApplication::setActiveWindow(window());
        type(signIn->nameField(), u"10001"_s);
        type(signIn->pwdField(), kPassword);
        type(signIn->hostField(), m_sim->host());
        QTRY_VERIFY_WITH_TIMEOUT(signIn->signInButton()->isEnabled(), 5000);
        QTest::mouseClick(signIn->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mainPage() && m_context.session->mainPageReady &&
                                     m_context.business->canExecuteCommands(),
                                 20000);
        // The same signed-in window is walked in both languages, the second time with the layout
        // Arabic brings.
        for (const bool arabic : {false, true}) {
            MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                    int(arabic ? MultiLanguage::arAE : MultiLanguage::enUS),
                                                    MainDataManager::languageListener(m_context.globalData));
            QTest::qWait(300);
            QApplication::setActiveWindow(window());
            QWidget *first = mainPage()->titleBar()->accountNameButton();
            const QList<QWidget *> walked = TabWalk::walk(first, window(), 400);
            QVERIFY(!walked.isEmpty());
            // The focus may sit on a child inside the web view, so the parents are climbed up to
            // the top. The class is asked for by name, which needs no web engine header here.
            const auto insideChart = [](const QWidget *stop) {
                for (const QWidget *up = stop; up; up = up->parentWidget()) {
                    if (up->inherits("QWebEngineView")) {
                        return true;
                    }
                }
                return false;
            };
            // Kept for the failure messages, which print the whole route instead of just the stop
            // that failed.
            QStringList stops;
            QStringList scrollAreas;
            int inChart = 0;
            for (QWidget *stop : walked) {
                stops << TabWalk::describe(stop);
                // Compares the exact class, so a plain scroll area counts and a subclass with
                // content of its own does not.
                if (stop->metaObject() == &QScrollArea::staticMetaObject) {
                    scrollAreas << AccessibleWalk::pathOf(stop, window());
                }
                // Counts stops and not visits to the page: two widgets within the chart would make
                // it 2 and fail below.
                inChart += insideChart(stop) ? 1 : 0;
                // Every stop has a name in the language on show, the chart page's too.
                QVERIFY2(!AccessibleWalk::nameOf(stop).isEmpty(),
                         qPrintable(AccessibleWalk::pathOf(stop, window())));
            }
            // The chart page is left by Tab: the walk does not end in it.
            QVERIFY2(!insideChart(walked.last()), qPrintable(stops.join(u" > "_s)));
            // Tab from the last stop comes back to one already passed: the
            // walk ended because the cycle closed, not in a trap.
            QTest::keyClick(walked.last(), Qt::Key_Tab);
            // Any stop already passed will do, not just the first. When the focus is lost the null
            // pointer is not in the list, so that fails as well.
            QVERIFY2(walked.contains(QApplication::focusWidget()),
                     qPrintable(stops.join(u" > "_s) + u" then "_s +
                                (QApplication::focusWidget()
                                     ? AccessibleWalk::pathOf(QApplication::focusWidget(), window())
                                     : u"nothing"_s)));
            QVERIFY2(scrollAreas.isEmpty(), qPrintable(scrollAreas.join(u'\n')));
            // A chart that is no stop at all passes too; more than one stop inside it does not.
            QVERIFY2(inChart <= 1, qPrintable(QString::number(inChart)));
        }
    }

    void everyControlIsNamed_data()
    {
        // The flag is not sent anywhere. It tells the slot which book to expect, so it has to
        // match the mode the broker gives the account.
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("ticketMode");
        QTest::addRow("ticket mode") << u"10002"_s << true;
        QTest::addRow("position mode") << u"10001"_s << false;
    }

    void everyControlIsNamed()
    {
        QFETCH(QString, account);
        QFETCH(bool, ticketMode);
        auto *signIn = qobject_cast<SignInPage *>(navigator()->currentPage());
        QVERIFY(signIn);
        window()->resize(1600, 1000);
        window()->show();
        QApplication::setActiveWindow(window());
        // The page is walked empty here and again once it is filled, which covers controls shown
        // in just one of the two states.
        walk(u"sign-in"_s, window());

        type(signIn->nameField(), account);
        type(signIn->pwdField(), kPassword);
        type(signIn->hostField(), m_sim->host());
        walk(u"sign-in, filled"_s, window());
        QTRY_VERIFY_WITH_TIMEOUT(signIn->signInButton()->isEnabled(), 5000);
        QTest::mouseClick(signIn->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mainPage() && m_context.session->mainPageReady &&
                                     m_context.business->canExecuteCommands(),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_context.symbols->value(kEur) && m_context.symbols->value(kEur)->ask() > 0,
                                 kWait);

        // ---- the main window, one book tab after the other ---------------------------------
        for (BookPanelTitleType type : books()->titleTypes()) {
            selectBookTab(type);
            // Time for the page behind the tab to fill, on top of the short wait inside walk.
            QTest::qWait(300);
            walk(u"main window, book tab "_s + QString::number(int(type)), window());
        }

        // ---- the order entry: each tab; a market BUY and a BUY limit placed --------------
        MarketWatchActions::openOrderEntry(mainPage(), kEur, mainPage()->context());
        auto *entry = waitForPanel<PlaceOrderEntryWidget>();
        QVERIFY(entry);
        QTRY_COMPARE(entry->manager()->title(), kEur);
        for (int tab = 0; tab < entry->tabCount(); ++tab) {
            entry->selectTab(tab);
            // The form of a tab may not exist yet when the tab is selected, so its pointer is
            // waited for before the walk.
            QTRY_VERIFY(entry->form(tab));
            walk(u"order entry tab "_s + QString::number(tab), entry);
        }
        entry->selectTab(0);
        QVERIFY(buttonsOpen());
        // The market BUY gives the ticket or position that the operation panel further down needs.
        entry->form(0)->priceButtons()->rightTile()->press();
        QVERIFY(confirm());
        QVERIFY(requestsDone());
        // Asks the broker's engine and not the screen: the order has to be filled there before a
        // book can show it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->engine().positions(account).isEmpty(), kWait);
        entry->selectTab(1);
        QTRY_VERIFY(entry->form(1));
        QVERIFY(buttonsOpen());
        // The BUY limit on the second tab stays a working order and so supplies the row for the
        // order panel.
        entry->form(1)->placeButtons()->buyButton()->press();
        QVERIFY(confirm());
        QVERIFY(requestsDone());
        // The entry is closed before the panels open, so the keys and searches that follow do not
        // meet it.
        QPointer<PlaceOrderEntryWidget> openEntry(entry);
        QTest::keyClick(entry, Qt::Key_Escape);
        QTRY_VERIFY(!openEntry || !openEntry->isVisible());

        // ---- the books' operation panels ----------------------------------------------------
        if (ticketMode) {
            // In ticket mode the panel opens with Enter on the first row.
            openFirstRow(BookPanelTitleType::ticket);
            walkPanel(u"ticket panel"_s, waitForPanel<TicketOperatePanelWidget>());
        } else {
            selectBookTab(BookPanelTitleType::position);
            auto *positions = books()->findChild<PositionPageView *>();
            QVERIFY(positions);
            // In position mode the close button sits in the row's action view, which appears once
            // the position has arrived.
            QTRY_VERIFY_WITH_TIMEOUT(!positions->actionViews().isEmpty(), kWait);
            walk(u"positions book"_s, window());
            QVERIFY(buttonsOpen());
            // Opens the position's panel, which is walked and closed with Escape; nothing is
            // confirmed, so the position remains.
            positions->actionViews().first()->closeButton()->press();
            walkPanel(u"position panel"_s, waitForPanel<PositionOperatePanelWidget>());
        }
        // Common to both modes: the first working order is the BUY limit placed above.
        openFirstRow(BookPanelTitleType::order);
        walkPanel(u"order panel"_s, waitForPanel<OrderOperatePanelWidget>());

        // ---- the settings window, section by section ---------------------------------------
        for (UserSettings section :
             {UserSettings::market, UserSettings::chart, UserSettings::order, UserSettings::language,
              UserSettings::theme, UserSettings::news, UserSettings::security}) {
            // The settings window is opened afresh for each section and closed before the next, so
            // a walk covers one layer at a time.
            QPointer<OverlayLayer> layer = SettingsPage::show(
                m_context.globalData, m_context.marketWatch, m_context.business, m_context.serverEvents,
                m_context.loadingOverlay, *m_context.http, *m_context.backOffice, *m_context.configs,
                *m_context.accountSettings, *m_context.session, *m_context.preferencesStore,
                m_context.certificates, mainPage(), section);
            QVERIFY(layer);
            QTest::qWait(200);
            walk(u"settings section "_s + QString::number(int(section)), layer);
            layer->close();
            // The layer may be hidden or deleted on closing, and the guarded pointer makes both
            // cases readable.
            QTRY_VERIFY(!layer || !layer->isVisible());
        }

        reportUnnamed();
        // The failing check inside reportUnnamed ended that helper but not this slot, so the state
        // is asked for before going on in Arabic.
        if (QTest::currentTestFailed()) {
            return;
        }

        // ---- names follow the language -------------------------------------------------------
        WindowToolbar *toolbar = mainPage()->titleBar()->findChild<WindowToolbar *>();
        QVERIFY(toolbar);
        // Switched while the window is open, so the names have to change on existing buttons and
        // not just on new ones.
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::arAE),
                                                MainDataManager::languageListener(m_context.globalData));
        // Waits until the button gives the text the catalogue holds for the current language.
        QTRY_COMPARE(AccessibleWalk::nameOf(toolbar->closeButton()), Message::text(u"window_close"_s));
        // Compares with the Arabic word itself. The check above would also pass if the catalogue
        // still answered in English.
        QCOMPARE(toolbar->closeButton()->accessibleName(), u"إغلاق"_s);
        QCOMPARE(AccessibleWalk::nameOf(toolbar->minimizeButton()), u"تصغير"_s);
        // This button has two names, one for enlarging and one for restoring the size. Which one
        // applies depends on the window's state, so either is accepted.
        QVERIFY(AccessibleWalk::nameOf(toolbar->maximizeButton()) == u"تكبير"_s ||
                AccessibleWalk::nameOf(toolbar->maximizeButton()) == u"استعادة الحجم"_s);
        walk(u"main window in Arabic"_s, window());
        // Nothing was left from the earlier walks, or the slot would have returned above. What is
        // listed now was found in Arabic.
        reportUnnamed();
    }
};

int main(int argc, char *argv[])
{
    // Created before the application and destroyed after it, since locals are released in reverse
    // order.
    IsolatedTestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Chosen when no platform is set, so the caller can still run the slots on a real display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // This and the flags below are read by the web engine from the environment, so they are set
    // before the application object exists.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Added to the flags the caller may have set, not in place of them. The leading blank
    // separates the two and is trimmed when there were none.
    flags += " --no-sandbox --disable-gpu --disable-dev-shm-usage";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has to be set before the
    // application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZendraApplication app(argc, argv);
    TestAccessibleNames test;
    // Returns the number of failed checks, so the process ends with 0 when everything passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessible_names.moc"
