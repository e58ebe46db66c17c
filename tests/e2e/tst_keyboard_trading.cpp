// A trader who uses only the keyboard, against the simulated broker: signs in
// on the sign-in page, reaches the market watch by Tab, opens EUR/USD with
// Enter and its order entry from the opened row, sizes and places a market
// BUY and confirms it, then in the tickets book modifies the ticket's
// stop-loss (Enter on the row) and closes it (Delete on the row), each
// question answered with Enter. No mouse event is sent; every key goes to
// the widget that has the keyboard focus. After every step the broker's own
// books are read.
#include "support/fake_key_backend.h"
#include "support/pools_vs_books.h"

#include "app/global.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/book_table_view.h"
#include "business/common/order_request_slot.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/main/ui/main_index_page.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/ui/market_watch_list_view.h"
#include "business/market_watch/ui/market_watch_page.h"
#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "zendra_ams/zendra_ams.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kEur = u"EUR/USD"_s;
const QString kGbp = u"GBP/USD"_s;
const QString kAccount = u"10002"_s;
const QString kPassword = u"SimDemo#1"_s;
// Milliseconds. It bounds the waits that depend on the broker's answer or on a panel opening;
// steps local to the terminal mostly use shorter limits.
constexpr int kWait = 15000;
// More Tab presses than any window of the terminal has controls.
constexpr int kMostTabs = 400;

// Null while no window of the application is active or no widget in it has the focus, so callers
// check it before use.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// A key to the widget that has the focus (the active window without one),
// as the window system delivers it.
void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused() ? focused() : QApplication::activeWindow();
    // A failed check here returns from this helper only. The test is marked as failed, but its
    // caller carries on with the next line.
    QVERIFY2(target, "no widget to take the key");
    QTest::keyClick(target, pressed, modifiers);
}

void typeText(const QString &text)
{
    // Unlike key(), there is no fallback to the active window: text without a focused field counts
    // as a failure.
    QWidget *target = focused();
    QVERIFY2(target, "no widget to take the text");
    QTest::keyClicks(target, text);
}

// Replaces the text of the focused field: select all, then type.
void retypeFocused(const QString &text)
{
    // Each key looks up the focus anew, so the field must already hold the focus and keep it
    // through all the presses. An empty text leaves the field empty, because the selection is
    // deleted before the typing starts.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    typeText(text);
}

// Builds a label for the log from the class name, plus the object name and accessible name where
// they are set. No check relies on it.
QString describe(const QWidget *widget)
{
    if (!widget) {
        return u"(none)"_s;
    }
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        text += u'#' + widget->objectName();
    }
    if (!widget->accessibleName().isEmpty()) {
        text += u" \""_s + widget->accessibleName() + u'"';
    }
    return text;
}

// Presses Tab (Shift+Tab backwards) until the focus satisfies the test; the
// path taken is logged when it never does.
template<class Test>
bool tabUntil(Test test, bool backwards = false, int most = kMostTabs)
{
    QStringList path;
    // The test runs before each press, so a widget that already has the focus is accepted without
    // any key being sent.
    for (int step = 0; step <= most; ++step) {
        QWidget *now = focused();
        if (now && test(now)) {
            return true;
        }
        path << describe(now);
        // With no focus yet, Tab goes to the active window, which can then give the focus to its
        // first control. With no active window either, the search ends at once.
        QWidget *target = now ? now : QApplication::activeWindow();
        if (!target) {
            break;
        }
        QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        // A web page hands the focus back only once its own controls are passed.
        if (focused() && focused()->inherits("QQuickWidget")) {
            QTest::qWait(20);
        }
    }
    // Only the last 40 stops are logged. With the default limit a failed search collects 401
    // entries, and mid(361) keeps the end of them.
    qWarning().noquote() << "the focus never came; its path:"
                         << path.mid(std::max<qsizetype>(0, path.size() - 40));
    return false;
}

// Compares the exact widget, so for a composite control callers pass the inner part that takes the
// focus, such as a field's line edit.
bool tabTo(const QWidget *target, bool backwards = false)
{
    return tabUntil([target](QWidget *now) { return now == target; }, backwards);
}

// Accepts whichever control of the container gets the focus first. The container and the control
// must be in the same window.
bool tabInto(const QWidget *container, bool backwards = false)
{
    return tabUntil([container](QWidget *now) { return container->isAncestorOf(now); }, backwards);
}

// Answers the open question with Enter on its default button; its text, or
// an empty text when none is open.
QString confirmWithEnter()
{
    // There is no wait here: the question has to be open by the time the key that raises it has
    // been handled.
    MovableAlertBox *box = DialogUtil::lastShownAlert();
    if (!box || !box->isOpen()) {
        return {};
    }
    // Read before Enter is sent, because answering closes the box and may destroy it.
    const QString text = box->message();
    // Enter is sent only if the confirm button has the focus. Otherwise the empty text is returned
    // and the question stays open, so the caller's next check on the broker's books or on the text
    // fails.
    if (focused() != box->confirmButton()) {
        qWarning() << "the question opened with the focus on" << describe(focused());
        return {};
    }
    key(Qt::Key_Return);
    return text;
}

} // namespace

// QtTest runs the private slots: initTestCase() starts the broker and then the terminal, the test
// function drives the terminal by keys, cleanup() signs out and cleanupTestCase() stops both. The
// terminal and the broker live for the whole run, so a test function relies on cleanup() having
// brought back the sign-in page.
class TestKeyboardTrading : public QObject
{
    Q_OBJECT

    // The context the terminal started here is handed; the test reads its managers.
    SessionContext m_context;

    // Created before the terminal starts and released after it has shut down, so the terminal has
    // its server throughout.
    std::unique_ptr<SimBroker> m_sim;
    // Lines logged by the broker since the last cleanup(), printed only when a test function
    // fails.
    QStringList m_simLog;

    // Dereferences the current application, so it may be called only once ZendraApp::current() is
    // non-null.
    PageNavigator *navigator() const { return ZendraApp::current()->navigator(); }
    // Null while another page, such as the sign-in page, is current. The waits use this as the
    // sign of being signed in or out.
    MainIndexPage *mainPage() const { return qobject_cast<MainIndexPage *>(navigator()->currentPage()); }
    ZendraAMS *ams() const { return m_context.business->ams(); }

    // Net EUR/USD quantity in the broker's open tickets: side 1 adds and the other side subtracts,
    // while other symbols count as 0. One BUY of 10000 gives 10000. A result of 0 can mean no
    // ticket or opposite tickets that cancel out.
    double serverHolding() const
    {
        double held = 0;
        for (const SimTicket &ticket : m_sim->engine().openTickets(kAccount)) {
            held += ticket.sym == kEur ? (ticket.side == 1 ? ticket.opQty : -ticket.opQty) : 0;
        }
        return held;
    }

    // The ticket's stop-loss as the server keeps it: the lower price of the
    // ticket's closing threshold order.
    double serverStopLoss(const QString &tktId) const
    {
        return PoolsVsBooks::serverStopLoss(m_sim->engine(), kAccount, tktId);
    }

    // Polls for up to five seconds and returns false on timeout. The test calls it before the keys
    // that open an order panel or send an order.
    static bool buttonsOpen()
    {
        return QTest::qWaitFor([] { return Global::delayButtonReady(); }, 5000);
    }

    // The request answered and its input-blocking overlay gone (it gives the focus back).
    bool requestsDone() const
    {
        return QTest::qWaitFor(
            [this] {
                // Looked up afresh on each poll, since the overlay may come and go meanwhile. No
                // overlay at all counts the same as a hidden one.
                const QWidget *mask = panelWindow()->findChild<QWidget *>(u"loadingMask"_s);
                return !m_context.orderRequests.orderRequestPending() && (!mask || !mask->isVisible());
            },
            kWait);
    }

    // Panels are searched for from the top-level window rather than from the page. Needs the main
    // page to be current, as mainPage() is not checked for null here.
    QWidget *panelWindow() const { return mainPage()->window(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Done before the broker starts with a certificate from the same test authority, so that
        // the terminal's later connections accept it.
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        // Connected before start(), so lines logged while the broker starts are kept as well.
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        // The group 3FX holds both symbols and the favourites hold EUR/USD alone. The same object
        // goes into the symbol lists and into the account's profile below, so the two agree.
        const QJsonObject list{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEur, kGbp}}}},
                               {"fav_symbol_list", QJsonArray{kEur}}};
        m_sim->symbolLists().setSymbolList(kAccount, list);
        m_sim->scenario().account(kAccount)->profile.insert(u"symbolListJson"_s, list);
        m_sim->setPrice(kEur, 1.08500, 1.08520);
        m_sim->setPrice(kGbp, 1.26500, 1.26520);

        // Must come before AppEntry::start(), so that the terminal finds these backends in place
        // from its first use of the key store. The first one supplies a 32-byte key and the second
        // reports itself unavailable.
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'k')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        AppEntry::start(m_context, StartupOptions{});
        // The application is tested first because navigator() dereferences it.
        QTRY_VERIFY_WITH_TIMEOUT(ZendraApp::current() && navigator(), 10000);
    }

    // QtTest calls this after each test function, including one that stopped at a failed check, so
    // it has to cope with whatever page was reached.
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            // With 300 lines logged, printing starts at index 180; with fewer than 120 it starts
            // at 0.
            const qsizetype from = std::max<qsizetype>(0, m_simLog.size() - 120);
            for (qsizetype i = from; i < m_simLog.size(); ++i) {
                qInfo().noquote() << "sim:" << m_simLog.at(i);
            }
        }
        // If the run stopped before the main page, there is no session to sign out of and this
        // part is skipped.
        if (mainPage()) {
            MenuSettingsViewModelInterface *settings =
                MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel());
            if (settings) {
                settings->logout(mainPage()->titleBar(), false);
            }
            (void)QTest::qWaitFor([this] { return !mainPage(); }, 10000);
        }
        // Cleared so that a later failure prints only its own lines.
        m_simLog.clear();
    }

    void cleanupTestCase()
    {
        // The terminal goes first, while the broker still exists to see its connections close.
        AppEntry::shutDown();
        m_sim.reset();
    }

    // One continuous scenario: each section starts from the focus, the ticket and the panels left
    // by the one before. The first failed check in this body ends it, since the later steps would
    // have nothing to work on.
    void marketOrderModifyAndCloseByKeysOnly()
    {
        // ---- sign in: the fields in tab order, Enter starts it -------------------------
        auto *signIn = qobject_cast<SignInPage *>(navigator()->currentPage());
        QVERIFY(signIn);
        QWidget *window = navigator()->window();
        window->resize(1600, 1000);
        // A widget takes the keyboard focus only in the active window; until the window is active,
        // focused() would give null and keys would have no proper target.
        QApplication::setActiveWindow(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        QVERIFY(tabTo(signIn->nameField()->lineEdit()));
        retypeFocused(kAccount);
        key(Qt::Key_Escape);
        // Password and host follow the name in the tab order.
        key(Qt::Key_Tab);
        // Pins the tab order: the password must be the very next stop after the name. The host is
        // reached with tabTo(), which allows other controls in between.
        QCOMPARE(focused(), signIn->pwdField()->lineEdit());
        retypeFocused(kPassword);
        QVERIFY(tabTo(signIn->hostField()->lineEdit()));
        retypeFocused(m_sim->host());
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(signIn->signInButton()->isEnabled(), 5000);
        // The focus may have moved on from the host field, so Shift+Tab brings it back; the Enter
        // that starts the sign-in is meant to come from this field.
        if (focused() != signIn->hostField()->lineEdit()) {
            QVERIFY(tabTo(signIn->hostField()->lineEdit(), true));
        }
        key(Qt::Key_Return);
        // The page alone is not enough: the session must report it ready and the business manager
        // must accept commands before orders can be placed. mainPage() comes first so that the
        // rest is read only after the page has changed.
        QTRY_VERIFY_WITH_TIMEOUT(mainPage() && m_context.session->mainPageReady &&
                                     m_context.business->canExecuteCommands(),
                                 20000);
        QCOMPARE(m_context.session->userInfo().account, kAccount);

        // ---- the market watch: Tab to the list, the arrows to EUR/USD, Enter opens it ---
        MarketWatchListView *list = mainPage()->findChild<MarketWatchPage *>()->listPage()->list();
        QVERIFY(list);
        // The lambda is called in place, so each retry of the macro scans the rows again while the
        // list is being filled.
        QTRY_VERIFY_WITH_TIMEOUT(
            [list] {
                const MarketWatchRowsModel *rows = list->rowsModel();
                for (int row = 0; row < rows->rowCount(); ++row) {
                    if (rows->index(row).data().toString() == kEur) {
                        return true;
                    }
                }
                return false;
            }(),
            kWait);
        // The order entry needs a price, so this waits for the symbol's model, its definition and
        // a first ask above zero, in that order to avoid a null pointer.
        QTRY_VERIFY_WITH_TIMEOUT(m_context.symbols->value(kEur) && m_context.symbols->value(kEur)->symbol() &&
                                     m_context.symbols->value(kEur)->ask() > 0,
                                 kWait);
        QVERIFY(tabTo(list));
        key(Qt::Key_Home);
        // Home gives a known starting point, then one Down moves one row: EUR/USD in the third row
        // takes two presses. The row count bounds the loop, so an unreachable symbol ends in the
        // comparison below rather than in an endless loop.
        for (int step = 0; step < list->rowsModel()->rowCount() && list->currentIndex().data() != kEur;
             ++step) {
            key(Qt::Key_Down);
        }
        QCOMPARE(list->currentIndex().data().toString(), kEur);
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(list->detailCell() && list->detailCell()->isVisible(), kWait);
        MarketWatchSymbolDetailCell *detail = list->detailCell();
        QCOMPARE(detail->symbol()->name(), kEur);

        // The opened row's icons come next: the place-order icon opens the order entry.
        const QList<HoverImageWidget *> icons = detail->header()->icons();
        HoverImageWidget *placeOrder = nullptr;
        for (HoverImageWidget *icon : icons) {
            // Chosen by object name, so the order of the icons in the header does not matter.
            if (icon->objectName() == "detailPlaceOrder"_L1) {
                placeOrder = icon;
            }
        }
        QVERIFY2(placeOrder, "the opened row shows no place-order icon");
        QVERIFY(tabTo(placeOrder));
        QVERIFY(buttonsOpen());
        key(Qt::Key_Return);
        PlaceOrderEntryWidget *entry = nullptr;
        // The assignment sits inside the condition on purpose: every retry searches again, and
        // entry holds the widget once it is found.
        QTRY_VERIFY_WITH_TIMEOUT((entry = panelWindow()->findChild<PlaceOrderEntryWidget *>()) != nullptr,
                                 kWait);
        QTRY_COMPARE(entry->manager()->title(), kEur);

        // ---- a market BUY of 0.1 lots, confirmed with Enter ---------------------------------
        PlaceOrderFormWidget *market = entry->form(0);
        QVERIFY(tabTo(market->lotsRow()->lotsEditor()->field()));
        // The editor takes either lots or units. Both texts mean the same size: 0.1 lots of
        // 100,000 is 10,000 units, the same as 10k, and the broker's holding is compared with that
        // below.
        retypeFocused(market->lotsRow()->editorModel()->isLots ? u"0.1"_s : u"10k"_s);
        QVERIFY(buttonsOpen());
        QVERIFY(tabTo(market->priceButtons()->rightTile()));
        key(Qt::Key_Space);
        // The text is only logged. If no question was confirmed, the wait for the holding below
        // times out.
        const QString bought = confirmWithEnter();
        qInfo().noquote() << "confirmed:" << bought;
        QTRY_COMPARE_WITH_TIMEOUT(serverHolding(), 10000.0, kWait);
        // Waits for the overlay as well as the answer, because the keys that follow depend on the
        // focus it gives back.
        QVERIFY(requestsDone());
        // Escape closes the order entry.
        qInfo().noquote() << "the focus after the order:" << describe(focused())
                          << (focused() && focused()->inherits("OverlayLayer")
                                  ? describe(static_cast<OverlayLayer *>(focused())->content()) +
                                        (focused()->isVisible() ? u" shown"_s : u" hidden"_s)
                                  : QString());
        // Escape goes to whatever has the focus, so the focus must be inside the order entry for
        // the key to close it.
        if (!entry->isAncestorOf(focused())) {
            QVERIFY(tabInto(entry));
        }
        // Closing may delete the widget. The guarded pointer then turns null, and the wait accepts
        // a deleted entry as well as a hidden one.
        QPointer<PlaceOrderEntryWidget> openEntry(entry);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!openEntry || !openEntry->isVisible());
        const QList<SimTicket> tickets = m_sim->engine().openTickets(kAccount);
        QCOMPARE(tickets.size(), 1);
        const QString tktId = tickets.first().tktId;

        // ---- the tickets book: Tab to its tab, Enter selects it -------------------------
        BookPanelMainView *books = mainPage()->findChild<BookPanelMainView *>();
        QVERIFY(books);
        // The tab is found by its type, not by a fixed position; indexOf() gives -1 if the panel
        // has no such tab.
        const int ticketTab = int(books->titleTypes().indexOf(BookPanelTitleType::ticket));
        QVERIFY(ticketTab >= 0);
        QVERIFY(tabTo(books->tabBar()->tabView(ticketTab)));
        key(Qt::Key_Return);
        QTRY_COMPARE(books->currentIndex(), ticketTab);
        // findChild() searches descendants only, so the cast covers the case where the tab's page
        // is itself the ticket view.
        auto *ticketPage = books->page(ticketTab)->findChild<TicketPageView *>()
                               ? books->page(ticketTab)->findChild<TicketPageView *>()
                               : qobject_cast<TicketPageView *>(books->page(ticketTab));
        QVERIFY(ticketPage);
        BookTableView *table = ticketPage->table();
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, kWait);

        // ---- modify: Enter on the row opens its modify panel; a stop-loss typed ----------
        QVERIFY(tabTo(table));
        // Enter acts on the current row, so Down is pressed first to make the only ticket current.
        key(Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 0);
        QVERIFY(buttonsOpen());
        key(Qt::Key_Return);
        TicketOperatePanelWidget *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = panelWindow()->findChild<TicketOperatePanelWidget *>()) != nullptr,
                                 kWait);
        // The panel closes itself once the change is made.
        QPointer<TicketOperatePanelWidget> openPanel(panel);
        TicketModifyWidget *modify = panel->modifyForm();
        QVERIFY(modify);
        QTRY_VERIFY(modify->isVisible());
        OrderSlTpDoneWidget *slTp = modify->slTpSection();
        // Space is pressed only when the section is collapsed, so a section that opens expanded is
        // left as it is.
        if (!slTp->isExpanded()) {
            // The section's header opens it.
            QVERIFY(tabUntil([slTp](QWidget *now) {
                return now->parentWidget() == slTp && qobject_cast<HoverWidget *>(now);
            }));
            key(Qt::Key_Space);
            QTRY_VERIFY(slTp->isExpanded());
        }
        StepperOperateRowWidget *slRow = slTp->slRow();
        // The same care as with the section: the radio is pressed only when it is not yet
        // selected.
        if (!slRow->radioSelected()) {
            QVERIFY(tabUntil([slRow](QWidget *now) {
                return slRow->isAncestorOf(now) && now->objectName() == "stepperRadio"_L1;
            }));
            key(Qt::Key_Space);
            QVERIFY(slRow->radioSelected());
        }
        const double bid = ams()->findSymbolByName(kEur)->bid;
        // A long position's stop-loss belongs below the bid: 1.08500 less 0.00500 is 1.08000.
        // Rounding to five decimals removes the binary remainder, so the number matches the text
        // typed below and the value read from the broker.
        const double stopLoss = std::round((bid - 0.00500) * 1e5) / 1e5;
        QVERIFY(tabTo(slRow->stepper()->field()));
        retypeFocused(QString::number(stopLoss, 'f', 5));
        QVERIFY(buttonsOpen());
        QVERIFY(tabTo(modify->modifyButton()));
        key(Qt::Key_Return);
        const QString modified = confirmWithEnter();
        qInfo().noquote() << "confirmed:" << modified;
        QTRY_COMPARE_WITH_TIMEOUT(serverStopLoss(tktId), stopLoss, kWait);
        QVERIFY(requestsDone());
        // Escape is sent only while the panel is still showing; once it has closed itself, the key
        // would go to some other widget.
        if (openPanel && openPanel->isVisible()) {
            key(Qt::Key_Escape);
            QTRY_VERIFY(!openPanel || !openPanel->isVisible());
        }

        // ---- close: Delete on the row asks as the close button does; SELL and Enter -------
        QVERIFY(tabTo(table));
        // The current row may have been lost when the ticket changed; without one, Delete would
        // have no ticket to act on.
        if (!table->currentIndex().isValid()) {
            key(Qt::Key_Down);
        }
        QVERIFY(buttonsOpen());
        key(Qt::Key_Delete);
        // Modify and close share one panel class, so finding a panel does not suffice: its close
        // form must exist and be visible, which rules out a leftover modify panel.
        QTRY_VERIFY_WITH_TIMEOUT((panel = panelWindow()->findChild<TicketOperatePanelWidget *>()) !=
                                         nullptr &&
                                     panel->closeForm() && panel->closeForm()->isVisible(),
                                 kWait);
        BookCloseFormWidget *closeForm = panel->closeForm();
        QVERIFY(buttonsOpen());
        // The left tile sells, the opposite side of the BUY ticket, which is what closes it.
        QVERIFY(tabTo(closeForm->priceButtons()->leftTile()));
        key(Qt::Key_Return);
        const QString sold = confirmWithEnter();
        // Here the text itself is checked, so an unanswered question, which gives an empty text,
        // fails at once.
        QVERIFY2(sold.startsWith(u"Sell "_s) && sold.endsWith(u" at market price?"_s), qPrintable(sold));
        QTRY_COMPARE_WITH_TIMEOUT(serverHolding(), 0.0, kWait);
        QVERIFY(requestsDone());
        // The broker's books are already flat; this checks that the terminal's own table drops the
        // row too.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 0, kWait);
    }
};

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    // Set before the application object is built, because Qt picks its platform plugin then. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Flags already in the environment are kept and these are appended; trimmed() drops the
    // leading space when there were none.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --no-sandbox --disable-gpu --disable-dev-shm-usage";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZendraApplication app(argc, argv);
    TestKeyboardTrading test;
    // qExec() returns 0 when every check passed, so the result serves as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard_trading.moc"
