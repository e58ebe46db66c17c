// Every screen of the main window read whole, against the simulated broker:
// signed in to the own server in position and in ticket mode and to the MT5
// gateway, with an open trade and a working order, in the default window of
// 1280 x 800 and a larger one, in both themes and in each of the nine
// languages. Every book tab is shown in turn, and on each the labels and
// buttons of the whole window (title-bar strip, book tables' strips, account
// values, news and calendar rows) must show their texts whole, the book tabs
// must all stand in the strip without scrolling, and no column of a book
// table may lie under the pinned row actions.
#include "../../../books/books_sim_steps.h"
#include "main_window_fixture.h"
#include "support/fake_key_backend.h"
#include "support/text_fit.h"

#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/common_scroll_indicator.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/books/ui/position_rows.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/main/ui/main_index_page.h"
#include "business/main/ui/main_window_registration.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "core/languages/multi_language.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/common_radio_widget.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace MainWindowTest;

namespace {

// signIn types this for each account in the table, so the simulated broker has to accept it for
// all three.
const QString kSimPassword = QStringLiteral("SimDemo#1");

// Lets answers that the tab asked for arrive and the layouts they change run.
void settle()
{
    // Runs the event loop for at least 20 ms, which lets network answers and short timers in;
    // processEvents alone would return as soon as nothing is pending.
    QTest::qWait(20);
    // Several rounds, because handling one event can post others: a deleted widget leads to a new
    // layout pass, and that pass may resize further widgets.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        // processEvents leaves deleteLater requests pending, so they are delivered here by hand,
        // for all objects (null receiver). Otherwise widgets already replaced could still turn up
        // in findChildren and be measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

// One broker and one running application serve all rows. Each row signs in from the sign-in page
// and cleanup logs out again, so a row can start only if the log-out before it brought that page
// back. The broker lives on between rows, and no step here takes back the price, trade or order a
// row leaves in it.
class TestScreensFitSim : public QObject
{
    Q_OBJECT
    // The session the terminal started here is handed; the test reaches its hooks.
    SessionContext m_context;

    // Started before the application and destroyed after it, so the client has a broker to talk to
    // from start to shut-down.
    std::unique_ptr<SimBroker> m_sim;
    std::shared_ptr<ChartLog> m_chart;

    // Dereferences the application without a check; initTestCase therefore tests
    // ZendraApp::current() before its first call.
    PageNavigator *navigator() const { return ZendraApp::current()->navigator(); }
    // Null while any other page is current, which is how signIn and cleanup tell whether somebody
    // is signed in.
    MainIndexPage *mainPage() const { return qobject_cast<MainIndexPage *>(navigator()->currentPage()); }

    // Replaces the field's content by key events instead of setText, so the field reacts as it
    // does to a user. Selecting all and pressing Backspace first removes what an earlier sign-in
    // filled in.
    static void type(SignCommonInputField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
        // Closes a drop-down that the typing opened, before the next field or the button is used.
        QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
    }

    // Needs the sign-in page as the current page and gives false at the first step that fails or
    // times out. True means more than a visible main window: the session is ready and commands can
    // be sent, which the test relies on when it places its orders straight afterwards.
    bool signIn(const QString &account)
    {
        auto *page = qobject_cast<SignInPage *>(navigator()->currentPage());
        if (!page) {
            return false;
        }
        type(page->nameField(), account);
        type(page->pwdField(), kSimPassword);
        type(page->hostField(), m_sim->host());
        // A click on a disabled button does nothing, so the click has to wait until the page has
        // accepted the three fields.
        if (!QTest::qWaitFor([page] { return page->signInButton()->isEnabled(); }, 5000)) {
            return false;
        }
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
        // The order matters: each wait starts only when the one before it has succeeded, so the
        // session is looked at once the main page exists. The limits add up to 40 seconds at
        // worst.
        return QTest::qWaitFor([this] { return mainPage() != nullptr; }, 20000) &&
               QTest::qWaitFor([this] { return m_context.session->mainPageReady; }, 10000) &&
               QTest::qWaitFor([this] { return m_context.business->canExecuteCommands(); }, 10000);
    }

    void logOut()
    {
        // The QPointer turns null when the page is destroyed, so the wait below is for the real
        // end of the main window, not just for a change of page.
        QPointer<MainIndexPage> page = mainPage();
        if (MenuSettingsViewModelInterface *settings =
                MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel())) {
            settings->logout(page ? page->titleBar() : nullptr, false);
        }
        // Only a warning, as this runs from cleanup after the row's own verdict. If the main page
        // stays current, the next signIn finds no sign-in page and returns false.
        if (!QTest::qWaitFor([&page] { return !page; }, 10000)) {
            qWarning() << "the main window outlived the log-out";
        }
        // The test leaves the application in the last language of its loop; English is put back so
        // that each row starts from the same one.
        MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                int(MultiLanguage::enUS));
    }

    // The tabs of the strip that do not show whole (scrolled out of the main
    // row or under its arrows).
    static QStringList hiddenTabs(BookPanelTabBar *bar)
    {
        QStringList hidden;
        for (int i = 0; i < bar->count(); ++i) {
            QWidget *tab = bar->tabView(i);
            // Only the width of the visible part is compared below, since tabs leave the strip
            // sideways.
            const QRect shown = TextFit::shownPart(tab, tab->rect(), bar);
            // Tab and arrows may have different parents, so both rectangles are mapped to the bar
            // before they are compared.
            const bool underArrows =
                bar->arrowsShown() && QRect(bar->arrows()->mapTo(bar, QPoint(0, 0)), bar->arrows()->size())
                                          .intersects(QRect(tab->mapTo(bar, QPoint(0, 0)), tab->size()));
            // Arrows on show are enough by themselves: every tab is then listed, even one that is
            // fully visible, because the strip must manage without scrolling.
            if (shown.width() < tab->width() || underArrows || bar->arrowsShown()) {
                hidden << bar->tabText(i);
            }
        }
        return hidden;
    }

    // Columns of a book table whose titles or cells lie under the pinned
    // action column at the table's start position.
    static QStringList columnsUnderActions(BookTableView *table)
    {
        QStringList covered;
        QTableView *actions = table->actionColumn();
        const int actionSection = table->actionSection();
        // Without a visible pinned column nothing can be covered, so the list stays empty.
        if (!actions || !actions->isVisible() || actionSection < 0) {
            return covered;
        }
        const QRect pinned(actions->mapTo(table, QPoint(0, 0)), actions->size());
        QHeaderView *header = table->horizontalHeader();
        for (int section = 0; section < header->count(); ++section) {
            // The action section is the one the pinned view is meant to cover, and hidden sections
            // take no room.
            if (section == actionSection || header->isSectionHidden(section)) {
                continue;
            }
            // This position already includes the horizontal scroll offset; mapTo then adds the
            // viewport's own place in the table, so the result can be compared with the pinned
            // rectangle.
            const int x = header->sectionViewportPosition(section);
            // Top and height are borrowed from the pinned column, so only the horizontal position
            // decides. With the pinned column starting at 700, a section at 650 that is 50 wide
            // ends at 699 and passes, while one 80 wide ends at 729 and is reported.
            const QRect cell(table->viewport()->mapTo(table, QPoint(x, 0)).x(), pinned.top(),
                             header->sectionSize(section), pinned.height());
            // Clipped to what the viewport shows: a column wholly outside it leaves an empty
            // rectangle, which intersects nothing.
            const QRect seen = cell & table->viewport()->geometry();
            if (seen.intersects(pinned)) {
                covered << table->model()->headerData(section, Qt::Horizontal).toString();
            }
        }
        return covered;
    }

    // Titles (two lines at most) and figures of the positions table that do not
    // fit their columns, and whether the close column lies over the rows.
    static QStringList positionsTableFaults(PositionPageView *page)
    {
        QStringList faults;
        BookHeaderRowWidget *header = page->header();
        const QFontMetricsF titles(header->titleFont());
        // Stops at the shorter of the two lists, so a column without a width yet is not read.
        for (int i = 0; i < header->columns().size() && i < header->columnWidths().size(); ++i) {
            const ColumnSortModel &column = header->columns().at(i);
            // A sorted column gives up part of its width to the sort marker, for its title and,
            // through the same room, for its cells.
            const double marker = column.sort != ColumnSortType::none ? BookHeaderRowWidget::kMarkerRoom : 0;
            // Four more pixels are taken off as margin: an unsorted column 90 wide leaves 86 for
            // text.
            const double room = header->columnWidths().at(i) - marker - 4;
            const QString title = header->titleOf(column.type);
            // The height of 1e4 leaves the wrapping free to use as many lines as it needs. Words
            // are not broken, so a word too long for the column makes the result wider than the
            // room.
            const QRectF wrapped = titles.boundingRect(QRectF(0, 0, room, 1e4), Qt::TextWordWrap, title);
            // Width catches a single long word, height catches a third line; the extra pixel
            // absorbs rounding. With a line spacing of 15 the limit is 31, so two lines (30) pass
            // and three (45) do not.
            if (wrapped.width() > room + 1 || wrapped.height() > 2 * titles.lineSpacing() + 1) {
                faults << QStringLiteral("positions title \"%1\" in %2").arg(title).arg(room);
            }
            const QFontMetricsF cells(BookCellsRowWidget::cellFont(header->font()));
            for (PositionItemWidget *row : page->rowViews()) {
                const BookRow *values = row->rowView()->cells();
                // Figures do not wrap, so their full single-line width counts. Rows without cells,
                // or with fewer cells than there are columns, are passed over.
                if (values && i < values->size() && cells.horizontalAdvance(values->at(i).text) > room + 1) {
                    faults << QStringLiteral("positions cell \"%1\" in %2").arg(values->at(i).text).arg(room);
                }
            }
        }
        QWidget *viewport = page->content()->parentWidget();
        const QRect body(viewport->mapTo(page, QPoint(0, 0)), viewport->size());
        // The close column is reached as the button's grandparent; another layer of widgets around
        // the button would make this measure the wrong one.
        QWidget *column = page->closeButton()->parentWidget()->parentWidget();
        if (QRect(column->mapTo(page, QPoint(0, 0)), column->size()).intersects(body)) {
            faults << QStringLiteral("the close column lies over the positions' rows");
        }
        return faults;
    }

private Q_SLOTS:
    // The order is needed: the certificate authority is trusted before any TLS connection, the
    // broker listens before a client exists, and the key backends are in place before the
    // application starts.
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        // The first backend reports a 32-byte key as found and the second reports itself
        // unavailable, so the run does not depend on the machine's own key storage.
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'f')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        AppEntry::start(m_context);
        QTRY_VERIFY_WITH_TIMEOUT(ZendraApp::current() && navigator(), 10000);
        QVERIFY(MainWindowRegistration::isInstalled(m_context));
        // Installed before the first row signs in, so the main window of every row meets the
        // fakes.
        m_chart = installChartFakes(m_context.mainChart);
    }

    // Runs against the order of the start: the chart hooks are emptied, the application ends while
    // its broker still answers, and the broker goes last.
    void cleanupTestCase()
    {
        m_context.mainChart = {};
        AppEntry::shutDown();
        m_sim.reset();
    }

    // Runs after each row, also when a failed check has left the test early. If the sign-in never
    // reached the main page, there is nothing to log out of.
    void cleanup()
    {
        if (mainPage()) {
            logOut();
        }
    }

    // Five chosen rows instead of every combination. Each account gets the smaller window, where
    // room is tightest; ticket mode and the MT5 gateway come back in the larger window with the
    // other theme.
    void everyTextShowsWhole_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("dark");
        QTest::addRow("own server, position mode, 1280x800, dark")
            << BooksSimSteps::kPositionAccount << QSize(1280, 800) << true;
        QTest::addRow("own server, ticket mode, 1280x800, light")
            << BooksSimSteps::kTicketAccount << QSize(1280, 800) << false;
        QTest::addRow("MT5 gateway, 1280x800, dark") << BooksSimSteps::kMtAccount << QSize(1280, 800) << true;
        QTest::addRow("own server, ticket mode, 1600x1000, dark")
            << BooksSimSteps::kTicketAccount << QSize(1600, 1000) << true;
        QTest::addRow("MT5 gateway, 1600x1000, light")
            << BooksSimSteps::kMtAccount << QSize(1600, 1000) << false;
    }

    // Gathers every fault over all languages and tabs and gives one verdict at the end, so a
    // single run lists everything that has to be widened. Each row signs in once and switches
    // language and tab in the same window.
    void everyTextShowsWhole()
    {
        QFETCH(QString, account);
        QFETCH(QSize, window);
        QFETCH(bool, dark);
        QWidget *top = navigator()->window();
        top->resize(window);
        QApplication::setActiveWindow(top);
        QVERIFY(signIn(account));
        // Set a second time so that the size holds whatever the change to the main page did to the
        // window.
        top->resize(window);

        // Long figures: a large trade that loses, and an order far off the market.
        QVERIFY(BooksSimSteps::market(*m_context.symbols, m_context.orderRequests, *m_context.configs,
                                      *m_context.session, account, OrderSide::buy, BooksSimSteps::kEur,
                                      1'000'000));
        // Moved only after the buy, which is now valued at the bid of 1.03171. On an amount of
        // 1,000,000 each 0.0001 between that and the opening price is worth 100, which gives the
        // long figures.
        m_sim->setPrice(BooksSimSteps::kEur, 1.03171, 1.03183);
        // A buy limit waits while the market is above its price, so this order keeps a row in the
        // books during the whole walk. An empty result means that it was not placed.
        QVERIFY(!BooksSimSteps::placeLimit(*m_context.symbols, m_context.orderRequests, *m_context.configs,
                                           *m_context.session, account, OrderSide::buy, BooksSimSteps::kGbp,
                                           500'000, 1.1)
                     .isEmpty());
        // Set in every row, because the row before may have left the other theme.
        if (MenuSettingsViewModelInterface *settings =
                MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel())) {
            settings->chooseThemeAction(dark);
        }

        auto *panel = top->findChild<BookPanelMainView *>();
        QVERIFY(panel);
        QStringList faults;
        // The language is the outer loop, so each tab is measured after a live switch of language
        // with the window already built.
        for (const MultiLanguage language : MultiLanguage::values()) {
            MessagesController::changeLanguageToUse(*m_context.configs, *m_context.preferencesStore,
                                                    language.index());
            settle();
            for (int tab = 0; tab < panel->titleTypes().size(); ++tab) {
                panel->selectTab(tab);
                settle();
                // Language and tab go in front of each fault, so the same cut in two languages
                // stays two entries.
                const QString where = language.shortName() + QLatin1Char(' ') + panel->tabBar()->tabText(tab);
                // What is laid out after a value or a font changes settles in
                // a few turns of a loaded machine: a cut seen once is looked at
                // again before it counts.
                const auto collect = [&]() {
                    // Hides the outer list on purpose: each look starts empty, and a later look
                    // replaces an earlier one instead of adding to it.
                    QStringList faults;
                    for (const TextFit::Cut &cut : TextFit::cutTexts(top)) {
                        faults << where + QStringLiteral(": ") + cut.describe();
                    }
                    // Switches paint their titles themselves: each needs its hint's width.
                    for (const CommonRadioWidget *row : top->findChildren<CommonRadioWidget *>()) {
                        const QRect shown = TextFit::shownPart(row, row->rect(), top);
                        // Reports a switch that gets less width than its hint, for example 80 of
                        // 95, and ignores those not on show.
                        if (TextFit::onShow(row, top) && shown.width() < row->sizeHint().width()) {
                            faults << where + QStringLiteral(": switch \"%1\" in %2 of %3")
                                                  .arg(row->objectName())
                                                  .arg(shown.width())
                                                  .arg(row->sizeHint().width());
                        }
                    }
                    const QStringList hidden = hiddenTabs(panel->tabBar());
                    if (!hidden.isEmpty()) {
                        faults << where + QStringLiteral(": tabs behind the strip's arrows: ") +
                                      hidden.join(QStringLiteral(", "));
                    }
                    for (PositionPageView *positions : panel->findChildren<PositionPageView *>()) {
                        // findChildren also returns pages that are not on show, such as those of
                        // other tabs, and these are left out.
                        if (TextFit::onShow(positions, top)) {
                            for (const QString &fault : positionsTableFaults(positions)) {
                                faults << where + QStringLiteral(": ") + fault;
                            }
                        }
                    }
                    for (const QTableView *table : panel->findChildren<QTableView *>()) {
                        // The search goes by type and also returns the view of this name, whose
                        // cells are not checked as text. The name has to stay the same as the one
                        // the view is given.
                        if (table->objectName() == QLatin1String("bookTableActions")) {
                            continue;
                        }
                        for (const TextFit::Cut &cut : TextFit::cutCells(table, top)) {
                            faults << where + QStringLiteral(": ") + cut.describe();
                        }
                    }
                    for (BookTableView *table : panel->findChildren<BookTableView *>()) {
                        // columnsUnderActions works on positions in the laid-out table, so only
                        // tables on show are measured.
                        if (!TextFit::onShow(table, top)) {
                            continue;
                        }
                        const QStringList covered = columnsUnderActions(table);
                        if (!covered.isEmpty()) {
                            faults << where + QStringLiteral(": columns under the row actions: ") +
                                          covered.join(QStringLiteral(", "));
                        }
                    }
                    return faults;
                };
                QStringList found = collect();
                // A clean first look costs no extra time. A lasting fault costs ten more looks of
                // at least 120 ms each (100 here and 20 in settle), about 1.2 seconds for that
                // tab.
                for (int again = 0; !found.isEmpty() && again < 10; ++again) {
                    QTest::qWait(100);
                    settle();
                    found = collect();
                }
                // Only the last look counts; cuts that went away while waiting are dropped.
                faults << found;
            }
        }
        // Merges entries of identical wording, such as two widgets with the same cut on one tab.
        faults.removeDuplicates();
        for (const QString &fault : std::as_const(faults)) {
            // Every fault is printed before the check below ends the test; noquote keeps the
            // quotation marks inside the messages unescaped.
            qWarning().noquote() << fault;
        }
        QVERIFY2(faults.isEmpty(), "texts cut or hidden: see the warnings above");
    }
};

int main(int argc, char *argv[])
{
    // Created before the application and, as a local, destroyed after it, so the application lives
    // entirely inside the isolated environment.
    IsolatedTestEnvironment environment;
    // Qt reads the platform when the application object is built, so this has to come first. A
    // platform already set from outside is kept, which allows watching the run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ZendraApplication app(argc, argv);
    // Declared after the application, so the test object and its members go before it does.
    TestScreensFitSim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens_fit_sim.moc"
