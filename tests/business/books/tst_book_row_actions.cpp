// The pinned action icons of the Order and Ticket tables, offscreen with the
// books filled in code and scrolled under the pinned column: after rows are
// added, removed, sorted and (tickets) selected, every shown row has exactly
// one action cell on its own band (no cell left over from an earlier layout),
// and a tap on an icon where the trader sees it acts on that row's order or
// ticket.
#include "app/global.h"
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "book_settings_fixture.h"
#include "business/books/book_action_hooks.h"
#include "business/books/book_table_model.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/order_page_model.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/ticket_page_model.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_action_widgets.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/books_registration.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/session_store_fixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include <memory>
#include <optional>

using namespace BookFixtures;

namespace {

// What the icons asked for: "modify <id> <tab>", "close <id> <tab>".
class RecordingHooks final : public BookActionHooks
{
public:
    QStringList calls;
    QStringList questions;
    void ask(QWidget *, const QString &question, std::function<void()>) override { questions << question; }
    void openTicketPanel(QWidget *, const Ticket &ticket, int tab) override
    {
        calls << (tab == 1 ? QStringLiteral("close ") : QStringLiteral("modify ")) + ticket.tktId;
    }
    void openOrderPanel(QWidget *, const Order &order, int) override
    {
        calls << QStringLiteral("modify ") + order.clOrdId;
    }
};

const QDateTime kMorning(QDate(2026, 1, 2), QTime(9, 0));

} // namespace

class TestBookRowActions : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the state of
    // each case's store fixture.
    HttpUtils m_http;

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    std::unique_ptr<SessionStoreFixture> m_store;
    std::shared_ptr<RecordingHooks> m_hooks;
    std::unique_ptr<QWidget> m_window;
    SymbolPtr m_eur;

    template<class Page>
    Page *showPage()
    {
        m_window = std::make_unique<QWidget>();
        // A short book: rows scroll under the pinned action column.
        m_window->resize(1200, 250);
        auto *page = new Page(m_context.globalData, m_window.get());
        page->setGeometry(m_window->rect());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        return page;
    }

    std::shared_ptr<OrderPageDataManager> orders()
    {
        return std::dynamic_pointer_cast<OrderPageDataManager>(m_context.globalData.orderManager());
    }
    std::shared_ptr<TicketPageDataManager> tickets()
    {
        return std::dynamic_pointer_cast<TicketPageDataManager>(m_context.globalData.ticketManager());
    }

    Order limit(const QString &id, int minute)
    {
        return order(id, OrderSide::buy, OrderType::limit, m_eur, 1000, 1.05, kMorning.addSecs(minute * 60));
    }

    // The orders as the trading server lists them (the book shows the newest first).
    void listOrders(const QList<Order> &list) { orders()->onOrders(list); }

    void listTickets(const QList<TicketPtr> &list)
    {
        tickets()->viewModel()->ticketsChanged(list);
        tickets()->updateTicketValues();
        tickets()->viewModel()->notify();
    }

    // The text of a row's cell of a kind.
    static QString cellText(const BookTableView *table, int row, BookTableTitleType type)
    {
        const DataCellTypeObj *cell = table->bookModel()->cell(row, type);
        return cell ? cell->text : QString();
    }

    // The band of a row as the trader sees it: the row's height in the table's
    // body, across the pinned action column, in the action column's viewport.
    static QRect rowBand(const BookTableView *table, int row)
    {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QWidget *viewport = table->actionColumn()->viewport();
        const QPoint top = viewport->mapFromGlobal(table->viewport()->mapToGlobal(cell.topLeft()));
        return QRect(0, top.y(), viewport->width(), cell.height());
    }

    // Every action cell the trader can see lies on one row's band, one per
    // shown row, and (its identity) belongs to that row.
    template<class Action>
    static void checkCellsOnTheirRows(const BookTableView *table,
                                      const std::function<QString(const Action *)> &idOf,
                                      BookTableTitleType idColumn)
    {
        QVERIFY(table->actionColumn());
        QWidget *viewport = table->actionColumn()->viewport();
        const int rows = table->model()->rowCount();
        // What the trader sees once the views have laid their rows out.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
        QList<int> cellsPerRow(rows, 0);
        QList<int> shownRows;
        for (int row = 0; row < rows; ++row) {
            if (viewport->rect().intersects(rowBand(table, row))) {
                shownRows << row;
            }
        }
        QVERIFY(!shownRows.isEmpty());
        for (const Action *cell : viewport->findChildren<Action *>()) {
            if (!cell->isVisibleTo(viewport) || !viewport->rect().intersects(cell->geometry())) {
                continue;
            }
            int onRow = -1;
            for (int row = 0; row < rows; ++row) {
                if (rowBand(table, row).contains(cell->geometry().center())) {
                    onRow = row;
                }
            }
            QVERIFY2(onRow >= 0, qPrintable(QStringLiteral("an action cell off every row, at y ") +
                                            QString::number(cell->geometry().y())));
            QCOMPARE(idOf(cell), cellText(table, onRow, idColumn));
            QCOMPARE(cell->geometry().top(), rowBand(table, onRow).top());
            ++cellsPerRow[onRow];
        }
        for (int row : std::as_const(shownRows)) {
            QCOMPARE(cellsPerRow.at(row), 1);
        }
    }

    // The rows whose whole band shows.
    static QList<int> wholeRows(const BookTableView *table)
    {
        QList<int> rows;
        const QRect body = table->actionColumn()->viewport()->rect();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (body.contains(rowBand(table, row))) {
                rows << row;
            }
        }
        return rows;
    }

    // Taps what the trader sees at the middle of an icon on a row: the
    // topmost widget there, as a mouse would reach it.
    void tapOnRow(const BookTableView *table, int row, const std::function<QWidget *(QWidget *)> &icon)
    {
        QWidget *viewport = table->actionColumn()->viewport();
        const QRect band = rowBand(table, row);
        QWidget *any = viewport->childAt(band.center());
        QVERIFY(any);
        while (any && any->parentWidget() != viewport) {
            any = any->parentWidget();
        }
        QWidget *button = icon(any);
        QVERIFY(button);
        const QPoint at = button->mapTo(viewport, button->rect().center());
        QVERIFY(band.contains(at));
        QWidget *top = viewport->childAt(at);
        QVERIFY(top);
        Global::resetForTest(); // the 2 s click gate
        QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(viewport, at));
    }

    static void scrollToEnd(BookTableView *table)
    {
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_store = BookFixtures::freshSettings(m_configs);
        m_http.setSession(m_store->session());
        m_context.http = &m_http;
        m_context.session = &m_store->session();
        m_context.preferencesStore = &m_store->store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        CurrentTheme::instance().show(true);
        m_store->session().userInfo().account = QStringLiteral("10001");
        m_store->session().setSvrAddress(QStringLiteral("books.test"));
        m_store->session().setExecutionMode(QStringLiteral("ticket"));
        BooksRegistration::install(
            m_context, std::make_shared<TradeMessageManager>(nullptr, m_context.app, *m_accountSettings,
                                                             m_store->session(), m_context.serverEvents));
        Global::resetForTest();
        m_hooks = std::make_shared<RecordingHooks>();
        m_context.bookActions = m_hooks;
        m_eur = symbol(QStringLiteral("EUR/USD"), 5, 1.1, 1.1002);
    }

    void cleanup()
    {
        m_window.reset();
        m_context.bookActions = nullptr;
        m_context.globalData.clear();
        m_context.globalData.pageModels.clear();
        m_accountSettings.reset();
        m_store.reset();
    }

    // Orders arrive, one goes, the book is sorted: each pencil stays beside
    // its own order and opens that order's panel.
    void orderIconsFollowTheirRows()
    {
        auto *page = showPage<OrderPageView>();
        QVERIFY(page);
        BookTableView *table = page->table();
        const auto idOf = [](const OrderActionWidget *cell) {
            return cell->order().clOrdId;
        };
        const auto modify = [](QWidget *cell) -> QWidget * {
            auto *action = qobject_cast<OrderActionWidget *>(cell);
            return action ? action->modifyButton() : nullptr;
        };
        const auto check = [&](const QStringList &rows) {
            QTRY_COMPARE(table->model()->rowCount(), rows.size());
            for (int row = 0; row < rows.size(); ++row) {
                QCOMPARE(cellText(table, row, BookTableTitleType::orderId), rows.at(row));
            }
            checkCellsOnTheirRows<OrderActionWidget>(table, idOf, BookTableTitleType::orderId);
            for (int row : wholeRows(table)) {
                m_hooks->calls.clear();
                tapOnRow(table, row, modify);
                QCOMPARE(m_hooks->calls, QStringList{QStringLiteral("modify ") + rows.at(row)});
            }
        };

        // Six orders, the newest first; the book scrolled to its end.
        QList<Order> listed;
        QStringList shown;
        for (int i = 1; i <= 6; ++i) {
            const QString id = QStringLiteral("70000") + QString::number(i);
            listed << limit(id, i);
            shown.prepend(id);
        }
        listOrders(listed);
        check(shown);
        scrollToEnd(table);
        check(shown);
        // New orders stand first: every row moves down.
        listed << limit(QStringLiteral("700007"), 7);
        shown.prepend(QStringLiteral("700007"));
        listOrders(listed);
        check(shown);
        scrollToEnd(table);
        listed << limit(QStringLiteral("700008"), 8);
        shown.prepend(QStringLiteral("700008"));
        listOrders(listed);
        check(shown);
        // One goes.
        listed.removeAt(2);
        shown.removeAll(QStringLiteral("700003"));
        listOrders(listed);
        check(shown);
        table->verticalScrollBar()->setValue(0);
        check(shown);
        // Orders that arrive while another tab shows, seen when the tab comes back.
        page->hide();
        listed << limit(QStringLiteral("700009"), 9);
        shown.prepend(QStringLiteral("700009"));
        listOrders(listed);
        QCoreApplication::processEvents();
        page->show();
        check(shown);
        // Sorted by the order id column, then the other way.
        const int section = table->bookModel()->sectionOf(BookTableTitleType::orderId);
        QVERIFY(section >= 0);
        table->horizontalHeader()->sectionClicked(section);
        QStringList sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        if (cellText(table, 0, BookTableTitleType::orderId) != sorted.first()) {
            std::reverse(sorted.begin(), sorted.end());
        }
        check(sorted);
        table->horizontalHeader()->sectionClicked(section);
        std::reverse(sorted.begin(), sorted.end());
        check(sorted);
    }

    // The keyboard on a book's rows: the arrows move the current row, Enter
    // opens its modify as its pencil does, Delete asks to cancel or close it
    // as its icon does, Space selects a ticket as a click does.
    void keysOnTheRows()
    {
        auto *orderPage = showPage<OrderPageView>();
        QVERIFY(orderPage);
        BookTableView *table = orderPage->table();
        QVERIFY(table->focusPolicy() & Qt::TabFocus);
        listOrders({limit(QStringLiteral("700001"), 1), limit(QStringLiteral("700002"), 2)});
        QTRY_COMPARE(table->model()->rowCount(), 2);
        table->setCurrentIndex(table->model()->index(0, 0));
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 1);
        const QString second = cellText(table, 1, BookTableTitleType::orderId);
        m_hooks->calls.clear();
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(m_hooks->calls, QStringList{QStringLiteral("modify ") + second});
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(m_hooks->questions.size(), 1);
        QVERIFY2(m_hooks->questions.first().contains(second), qPrintable(m_hooks->questions.first()));
        // Control with Enter is no press of the row.
        QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_hooks->calls.size(), 1);

        Global::resetForTest();
        auto *ticketPage = showPage<TicketPageView>();
        QVERIFY(ticketPage);
        table = ticketPage->table();
        listTickets({ticket(QStringLiteral("800001"), OrderSide::buy, m_eur, 1000, 1.09, 0,
                            QStringLiteral("20260102-09:01:00")),
                     ticket(QStringLiteral("800002"), OrderSide::buy, m_eur, 1000, 1.09, 0,
                            QStringLiteral("20260102-09:02:00"))});
        QTRY_COMPARE(table->model()->rowCount(), 2);
        table->setCurrentIndex(table->model()->index(0, 0));
        const QString first = cellText(table, 0, BookTableTitleType::ticket);
        m_hooks->calls.clear();
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(m_hooks->calls, QStringList{QStringLiteral("modify ") + first});
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(m_hooks->calls.last(), QStringLiteral("close ") + first);
        QVERIFY(!tickets()->viewModel()->selectFlags().value(0));
        QTest::keyClick(table, Qt::Key_Space);
        QVERIFY(tickets()->viewModel()->selectFlags().value(0));
        QVERIFY(table->selectionModel()->isRowSelected(0, QModelIndex()));
    }

    // The same for the tickets, with a selection toggled in between (which
    // remakes the cells in place).
    void ticketIconsFollowTheirRows()
    {
        auto *page = showPage<TicketPageView>();
        QVERIFY(page);
        BookTableView *table = page->table();
        const auto idOf = [](const TicketActionWidget *cell) {
            return cell->ticket().tktId;
        };
        const auto close = [](QWidget *cell) -> QWidget * {
            auto *action = qobject_cast<TicketActionWidget *>(cell);
            return action ? action->closeButton() : nullptr;
        };
        const auto made = [this](const QString &id, int minute) {
            return ticket(id, OrderSide::buy, m_eur, 1000, 1.09, 0,
                          kMorning.addSecs(minute * 60).toString(QStringLiteral("yyyyMMdd-HH:mm:ss")));
        };
        const auto check = [&](const QStringList &rows) {
            QTRY_COMPARE(table->model()->rowCount(), rows.size());
            for (int row = 0; row < rows.size(); ++row) {
                QCOMPARE(cellText(table, row, BookTableTitleType::ticket), rows.at(row));
            }
            checkCellsOnTheirRows<TicketActionWidget>(table, idOf, BookTableTitleType::ticket);
            for (int row : wholeRows(table)) {
                m_hooks->calls.clear();
                tapOnRow(table, row, close);
                QCOMPARE(m_hooks->calls, QStringList{QStringLiteral("close ") + rows.at(row)});
            }
        };
        const TicketPtr t1 = made(QStringLiteral("800001"), 1);
        const TicketPtr t2 = made(QStringLiteral("800002"), 2);
        const TicketPtr t3 = made(QStringLiteral("800003"), 3);
        const TicketPtr t5 = made(QStringLiteral("800005"), 5);
        listTickets({t2, t1});
        QTRY_COMPARE(table->model()->rowCount(), 2);
        check(
            {cellText(table, 0, BookTableTitleType::ticket), cellText(table, 1, BookTableTitleType::ticket)});
        listTickets({t5, t3, t2, t1});
        QTRY_COMPARE(table->model()->rowCount(), 4);
        QStringList four;
        for (int row = 0; row < 4; ++row) {
            four << cellText(table, row, BookTableTitleType::ticket);
        }
        check(four);
        // A tap on the first row selects it: its cell is made anew.
        page->toggleRow(0);
        QVERIFY(tickets()->viewModel()->selectFlags().value(0));
        page->toggleRow(0);
        check(four);
        listTickets({t5, t3, t1});
        QTRY_COMPARE(table->model()->rowCount(), 3);
        QStringList three = four;
        three.removeAll(QStringLiteral("800002"));
        check(three);
        const int section = table->bookModel()->sectionOf(BookTableTitleType::ticket);
        table->horizontalHeader()->sectionClicked(section);
        QStringList sorted;
        for (int row = 0; row < 3; ++row) {
            sorted << cellText(table, row, BookTableTitleType::ticket);
        }
        QCOMPARE(QSet<QString>(sorted.cbegin(), sorted.cend()), QSet<QString>(three.cbegin(), three.cend()));
        check(sorted);
    }
};

QTEST_MAIN(TestBookRowActions)
#include "tst_book_row_actions.moc"
