// Dragging a book row onto the chart, offscreen with the books filled in
// code: a ticket row and a position row released over the chart show their
// symbol on the main chart; released over the books they change nothing; a
// click still selects (tickets) or opens the row (positions); the working
// orders and the rows without a symbol start no drag; a row rebuilt under a
// running drag takes its bubble with it.
#include "app/global.h"
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "book_settings_fixture.h"
#include "business/books/book_table_model.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/order_page_model.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_symbol_drag.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/books_registration.h"
#include "business/books/ui/position_rows.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/session_store_fixture.h"

#include <QApplication>
#include <QtTest>

#include <memory>
#include <optional>

using namespace BookFixtures;

namespace {

const QString kChartSymbol = QStringLiteral("US30");
const QString kEur = QStringLiteral("EUR/USD");
const QString kGbp = QStringLiteral("GBP/USD");

// The window's books area starts this far down: a release there is below
// the chart (the chart of a 469 px panel ends 106 + 469 px down).
constexpr int kBooksTop = 640;
// A window point over the chart, right of the market watch.
const QPoint kOverChart(700, 300);
// A window point over the books.
const QPoint kOverBooks(700, kBooksTop + 150);

} // namespace

class TestBookSymbolDrag : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the state of
    // each case's store fixture.
    HttpUtils m_http;

    // The chart hooks the main models made here are handed.
    MainChartHooks m_chartHooks;

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    std::unique_ptr<SessionStoreFixture> m_store;
    std::shared_ptr<ChartAndBooksPanelModel> m_panel;
    std::shared_ptr<MainDataManager> m_chart;
    std::unique_ptr<PositionPool> m_pool;
    std::unique_ptr<QWidget> m_window;

    MainDataModel *chart() const { return m_chart->dataManager(); }

    // The window of 1200 x 1000: the page fills its books area.
    template<class Page>
    Page *showPage()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 1000);
        auto *page = new Page(m_context.globalData, m_window.get());
        page->setGeometry(0, kBooksTop, 1200, 1000 - kBooksTop);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        return page;
    }

    // Presses at a point of the view, moves by steps to a point of the
    // window and releases there.
    void drag(QWidget *view, QPoint from, QPoint toInWindow)
    {
        const QPoint to = view->mapFrom(view->window(), toInWindow);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(1, 1));
        QVERIFY(!m_panel->symbolDragging()); // not past the drag distance yet
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }

    void fillTickets()
    {
        auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(m_context.globalData.ticketManager());
        const SymbolPtr eur = symbol(kEur, 5, 1.1, 1.1002);
        const SymbolPtr gbp = symbol(kGbp, 5, 1.3, 1.3002);
        tickets->viewModel()->ticketsChanged(
            {ticket(QStringLiteral("T1"), OrderSide::buy, eur, 1000, 1.09),
             ticket(QStringLiteral("T2"), OrderSide::sell, gbp, 2000, 1.31)});
        tickets->updateTicketValues();
        tickets->viewModel()->notify();
    }

    QList<bool> ticketFlags()
    {
        return std::dynamic_pointer_cast<TicketPageDataManager>(m_context.globalData.ticketManager())
            ->viewModel()
            ->selectFlags();
    }

    static int tableRowOf(const BookTableView *table, const QString &name)
    {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const DataCellTypeObj *cell = table->bookModel()->cell(row, BookTableTitleType::symbol);
            if (cell && cell->text == name) {
                return row;
            }
        }
        return -1;
    }

    static QPoint rowCentre(const BookTableView *table, int row)
    {
        // The first column: clear of the action column at the end.
        return table->visualRect(table->model()->index(row, 0)).center();
    }

    // Ticket mode: EUR/USD long of three tickets, GBP/USD without tickets.
    void fillPositions()
    {
        GlobalDataManager &global = m_context.globalData;
        auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager());
        auto positions = std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager());
        positions->init(tickets->viewModel());
        const SymbolPtr eur = symbol(kEur, 5, 1.1, 1.1002);
        const SymbolPtr gbp = symbol(kGbp, 5, 1.3, 1.3002);
        m_pool = std::make_unique<PositionPool>();
        const PositionPtr long3 = position(*m_pool, eur, OrderSide::buy, 3000, 1.1, -5);
        const PositionPtr other = position(*m_pool, gbp, OrderSide::buy, 1000, 1.3);
        const QList<TicketPtr> three{ticket(QStringLiteral("T1"), OrderSide::buy, eur, 1000, 1.09, 8),
                                     ticket(QStringLiteral("T2"), OrderSide::buy, eur, 1000, 1.11, -6),
                                     ticket(QStringLiteral("T3"), OrderSide::buy, eur, 1000, 1.12, -7)};
        for (const TicketPtr &held : three) {
            long3->tickets.insert(held->tktId, held);
        }
        tickets->viewModel()->ticketsChanged(three);
        positions->positionModel()->positionsChanged({long3, other});
        PositionPageModel::PositionRefresh refresh;
        refresh.ticketModel = tickets->viewModel().get();
        positions->positionModel()->setPositionValues(refresh);
    }

    PositionItemWidget *positionRow(PositionPageView *page, const QString &name)
    {
        const auto positions =
            std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager());
        const QList<PositionPtr> &held = positions->positionModel()->positions();
        for (int i = 0; i < held.size() && i < page->rowCount(); ++i) {
            if (held.at(i)->sym == name) {
                return page->rowViews().at(i);
            }
        }
        return nullptr;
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
        m_store->session().userInfo().chartIndexInSymbols = 0;
        BooksRegistration::install(
            m_context, std::make_shared<TradeMessageManager>(nullptr, m_context.app, *m_accountSettings,
                                                             m_store->session(), m_context.serverEvents));
        Global::resetForTest();
        m_context.globalData.bookTabType = BookPanelTitleType::ticket;

        // The main window's chart, 1200 wide, with the market watch at the start.
        m_panel = m_context.globalData.chartAndBooksPanelModel();
        m_panel->layoutChartHeight(800);
        m_panel->updatePositionByScreenSize(892, 1200);
        QVERIFY(m_panel->isOverChart(kOverChart, false));
        QVERIFY(!m_panel->isOverChart(kOverBooks, false));
        m_chart = std::make_shared<MainDataManager>(m_chartHooks, m_configs, *m_accountSettings,
                                                    m_store->session(), m_store->store(), kChartSymbol, false,
                                                    QStringList{kChartSymbol});
        m_context.globalData.setMainDataManager(m_chart);
    }

    void cleanup()
    {
        m_window.reset();
        m_chart->clear();
        m_chart.reset();
        m_panel->clear();
        m_panel.reset();
        m_context.globalData.clear();
        m_context.globalData.pageModels.clear();
        m_pool.reset();
        m_accountSettings.reset();
        m_store.reset();
    }

    // A ticket row dragged over the chart shows its symbol there and leaves
    // the selection as it was; released over the books it changes nothing;
    // a click still selects the row alone.
    void ticketRows_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QString>("title");
        QTest::newRow("over the chart") << kOverChart << kGbp;
        QTest::newRow("over the books") << kOverBooks << kChartSymbol;
    }

    void ticketRows()
    {
        QFETCH(QPoint, release);
        QFETCH(QString, title);
        auto *page = showPage<TicketPageView>();
        QVERIFY(page);
        fillTickets();
        BookTableView *table = page->table();
        QTRY_COMPARE(table->model()->rowCount(), 2);
        const int gbp = tableRowOf(table, kGbp);
        QVERIFY(gbp >= 0);
        QWidget *view = table->viewport();

        // The drag shows the name while it runs.
        const QPoint from = rowCentre(table, gbp);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(0, -QApplication::startDragDistance() - 1));
        QVERIFY(m_panel->symbolDragging());
        QCOMPARE(m_panel->draggedSymbol(), kGbp);
        QTest::mouseRelease(view, Qt::LeftButton, {}, view->mapFrom(m_window.get(), release));
        QVERIFY(!m_panel->symbolDragging());
        QCOMPARE(m_panel->draggedSymbol(), QString());
        QCOMPARE(chart()->title(), title);
        // No row became selected, in the book or on screen.
        QVERIFY(!ticketFlags().contains(true));
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());

        // A plain click selects the row, as before.
        QTest::mouseClick(view, Qt::LeftButton, {}, rowCentre(table, gbp));
        QTRY_VERIFY(ticketFlags().value(gbp));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(chart()->title(), title);

        // A drag of a selected row keeps it selected.
        drag(view, rowCentre(table, gbp), kOverBooks);
        QVERIFY(ticketFlags().value(gbp));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    }

    // A second symbol goes to its own new tab; the first drag's tab stays.
    void ticketRowsOpenTabs()
    {
        auto *page = showPage<TicketPageView>();
        QVERIFY(page);
        fillTickets();
        BookTableView *table = page->table();
        QTRY_COMPARE(table->model()->rowCount(), 2);
        drag(table->viewport(), rowCentre(table, tableRowOf(table, kEur)), kOverChart);
        QCOMPARE(chart()->title(), kEur);
        drag(table->viewport(), rowCentre(table, tableRowOf(table, kGbp)), kOverChart);
        QCOMPARE(chart()->title(), kGbp);
        QCOMPARE(chart()->chartPanelSymbols().symbols, (QStringList{kChartSymbol, kEur, kGbp}));
    }

    // Below the last row there is no symbol: the press stays the view's.
    void noRowNoDrag()
    {
        auto *page = showPage<TicketPageView>();
        QVERIFY(page);
        fillTickets();
        BookTableView *table = page->table();
        QTRY_COMPARE(table->model()->rowCount(), 2);
        const QPoint below = rowCentre(table, 1) + QPoint(0, 3 * BookTableView::kRowHeight);
        QCOMPARE(table->indexAt(below).row(), -1);
        drag(table->viewport(), below, kOverChart);
        QVERIFY(!m_panel->symbolDragging());
        QCOMPARE(chart()->title(), kChartSymbol);
    }

    // The working orders' rows are not dragged.
    void orderRowsStay()
    {
        auto orders = std::dynamic_pointer_cast<OrderPageDataManager>(m_context.globalData.orderManager());
        auto *page = showPage<OrderPageView>();
        QVERIFY(page);
        const SymbolPtr eur = symbol(kEur, 5, 1.1, 1.1002);
        orders->viewModel()->ordersChanged(
            {order(QStringLiteral("O1"), OrderSide::buy, OrderType::limit, eur, 1000, 1.05)});
        orders->updateOrderValues();
        orders->viewModel()->notify();
        BookTableView *table = page->table();
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QVERIFY(!table->symbolDrag());
        drag(table->viewport(), rowCentre(table, 0), kOverChart);
        QVERIFY(!m_panel->symbolDragging());
        QCOMPARE(chart()->title(), kChartSymbol);
    }

    // A position row: dragged over the chart it shows its symbol and does
    // not open; over the books nothing; a tap still opens it into its tickets.
    void positionRows()
    {
        auto *page = showPage<PositionPageView>();
        QVERIFY(page);
        fillPositions();
        QCOMPARE(page->rowCount(), 2);
        PositionItemWidget *eur = positionRow(page, kEur);
        QVERIFY(eur);
        QWidget *view = eur->rowView();
        const QPoint from = view->rect().center();

        drag(view, from, kOverBooks);
        QCOMPARE(chart()->title(), kChartSymbol);
        QVERIFY(!eur->isExpanded());
        QVERIFY(!m_panel->symbolDragging());

        drag(view, from, kOverChart);
        QCOMPARE(chart()->title(), kEur);
        QVERIFY(!eur->isExpanded());

        QTest::mouseClick(view, Qt::LeftButton, {}, from);
        QTRY_VERIFY(eur->isExpanded());
        QCOMPARE(page->subTableHeight(), 3 * 44 + 35);
    }

    // A new position list rebuilds the rows under a running drag: the bubble
    // goes with the row, and the next press starts afresh.
    void rowRebuiltUnderTheDrag()
    {
        auto *page = showPage<PositionPageView>();
        QVERIFY(page);
        fillPositions();
        QPointer<PositionItemWidget> gbp = positionRow(page, kGbp);
        QVERIFY(gbp);
        QWidget *view = gbp->rowView();
        const QPoint from = view->rect().center();
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(40, -40));
        QVERIFY(m_panel->symbolDragging());
        QCOMPARE(m_panel->draggedSymbol(), kGbp);
        fillPositions();
        QTRY_VERIFY(gbp.isNull());
        QVERIFY(!m_panel->symbolDragging());
        QCOMPARE(m_panel->draggedSymbol(), QString());
        QCOMPARE(chart()->title(), kChartSymbol);
        // The button is still down in the test's mouse state: let it go.
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, kOverBooks);

        drag(positionRow(page, kGbp)->rowView(), from, kOverChart);
        QCOMPARE(chart()->title(), kGbp);
    }
};

QTEST_MAIN(TestBookSymbolDrag)
#include "tst_book_symbol_drag.moc"
